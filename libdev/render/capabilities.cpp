/*
 * Reads the device's capabilities once, in the RenICapabilities constructor, and keeps them as
 * plain fields that the RenCapabilities accessors hand out. The constructor first queries
 * Direct3D, then checks the required features, and only then records limits, memory sizes and
 * texture formats. A failed requirement ends the process from inside the constructor, so an object
 * that exists has passed the checks. Some values are narrowed on the way, by the registry or by
 * fixed engine limits, and so can be lower than what the driver reports.
 */
#include "render/capabilities.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/capabilitiesi.hpp"
#include "render/impl/devicei.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/direct3d.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/window/window.hpp"
#include "system/registry.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace gfx = platform::gfx;

// The title of the message box; the body text is put together by the helpers below.
const char* renHardwareSupportErrorCaption()
{
    return "Hardware support error";
}

namespace
{
// The box blocks until it is dismissed, then the process ends. std::exit does not unwind the
// stack, so destructors of local objects in the callers do not run.
[[noreturn]] void hardwareSupportError(const std::string& text)
{
    platform::window::messageBox(renHardwareSupportErrorCaption(), text);
    std::exit(1);
}

// Takes the feature as the start of a sentence: "Fog" gives "Fog is not supported." and the rest.
[[noreturn]] void missingFeature(const char* feature)
{
    hardwareSupportError(std::string(feature) + " is not supported.  This engine doesn't work without it.");
}

// One common bit is enough, so a flag made of several bits would pass with just one of them set.
bool has(std::uint32_t bits, std::uint32_t flag)
{
    return (bits & flag) != 0;
}
} // namespace

// The Direct3D object and its device must both exist already, as the body queries them at once.
RenICapabilities::RenICapabilities(RenIDevice* pDevice) : pDevice_(pDevice)
{
    gfx::Device* dev = pDevice->d3dDevice();
    gfx::CreationParameters creationParams;
    gfx::Caps caps;
    // A refused query leaves no capabilities to judge: the hardware counts as unsupported.
    if (!REN_TRY(dev->getCreationParameters(&creationParams)))
        hardwareSupportError("Failed to initialise Direct3D.  Perhaps there is a driver problem?\n");
    // The capabilities are asked for the adapter and device type that the device was really
    // created with, not for a default adapter.
    gfx::Direct3D* d3d = pDevice->direct3D();
    if (!REN_TRY(d3d->getDeviceCaps(creationParams.adapterOrdinal, creationParams.deviceType, &caps)))
        hardwareSupportError("Failed to initialise Direct3D.  Perhaps there is a driver problem?\n");

    // Either kind of hardware cursor counts, and neither is required.
    hardwareCursor_ = has(caps.cursorCaps, gfx::cursorCaps::colour) || has(caps.cursorCaps, gfx::cursorCaps::lowRes);

    // The required features are tested one by one, and the first one missing ends the program, so
    // a user sees a single message even if several are absent. For fog, either the table or the
    // vertex kind will do; tableFog_ below records whether the table kind is there.
    if (!has(caps.rasterCaps, gfx::rasterCaps::fogTable) && !has(caps.rasterCaps, gfx::rasterCaps::fogVertex))
        missingFeature("Fog");
    if (!has(caps.textureCaps, gfx::textureCaps::alpha))
        missingFeature("Texture alpha");
    if (!has(caps.textureCaps, gfx::textureCaps::perspective))
        missingFeature("Prespective texture");
    if (!has(caps.textureCaps, gfx::textureCaps::mipMap))
        missingFeature("Mip-mapping");
    if (!has(caps.textureFilterCaps, gfx::filterCaps::magLinear))
        missingFeature("Linear texture minification");
    if (!has(caps.textureFilterCaps, gfx::filterCaps::mipLinear))
        missingFeature("Linear texture mip-mapping");
    if (!has(caps.textureAddressCaps, gfx::addressCaps::clamp))
        missingFeature("Texture address clamping");
    if (!has(caps.textureAddressCaps, gfx::addressCaps::wrap))
        missingFeature("Texture address clamping");
    if (!has(caps.primitiveMiscCaps, gfx::primitiveMiscCaps::cullCounterClockwise))
        missingFeature("Counter-clockwise polygon culling");
    if (!has(caps.primitiveMiscCaps, gfx::primitiveMiscCaps::cullNone))
        missingFeature("Double-sided (unculled) polygons");
    if (!has(caps.zCmpCaps, gfx::cmpCaps::equal))
        missingFeature("Z-buffer equality testing");

    // From here on features are optional: a missing one is recorded as false and the callers have
    // to ask.
    supportsZBias_ = has(caps.rasterCaps, gfx::rasterCaps::zBias);
    tableFog_ = has(caps.rasterCaps, gfx::rasterCaps::fogTable);
    supportsGamma_ = has(caps.caps2, gfx::caps2::fullScreenGamma);
    supportsBumpEnvMap_ = has(caps.textureOpCaps, gfx::textureOpCap(gfx::textureOp::bumpEnvMap));

    maxTextureStages_ = caps.maxTextureBlendStages;
    maxSimultaneousTextures_ = caps.maxSimultaneousTextures;
    // Tested before the registry limit is applied, so a 0 here can only come from the driver.
    if (maxSimultaneousTextures_ == 0 || maxTextureStages_ == 0)
        hardwareSupportError("Multi-texturing");

    SysRegistry& registry = SysRegistry::instance();
    // The registry can only be asked once its root is set; without it the driver's number stands.
    if (registry.isRootSet())
    {
        // The limit can lower the number of stages but not raise it: with 8 in hardware, 2 gives 2
        // and 12 gives 8, while 0 or a negative value is ignored. maxSimultaneousTextures_ is not
        // affected.
        const auto limit = std::int32_t(registry.queryIntegerValue("display", "Max Texture Stages", SysRegistry::CURRENT_USER));
        if (limit > 0)
            maxTextureStages_ = std::min(maxTextureStages_, std::uint32_t(limit));
    }

    maxTextureWidth_ = caps.maxTextureWidth;
    maxTextureHeight_ = caps.maxTextureHeight;
    if (has(caps.textureFilterCaps, gfx::filterCaps::mipLinear))
        mipFilter_ = gfx::filter::linear;
    else if (has(caps.textureFilterCaps, gfx::filterCaps::mipPoint))
        mipFilter_ = gfx::filter::point;
    // 32 bits of bytes, as the budget compares it: more memory than that counts as 4 GB less a byte.
    totalPhysicalMemory_ = std::uint32_t(std::min<std::uint64_t>(gfx::physicalMemory(), 0xFFFFFFFFu));
    // A single reading taken at construction; the accessor returns this number, not the memory
    // free at the time of the call.
    availableTextureMemory_ = dev->getAvailableTextureMem();

    // The order of the candidates is the order of preference. If the device takes none of them the
    // result is Format::unknown, which is not an error here, so users of a format must be ready
    // for it.
    const auto firstSupported = [pDevice](std::initializer_list<Format> candidates) {
        for (const Format f : candidates)
            if (pDevice->checkDeviceFormat(gfx::ResourceType::texture, f))
                return f;
        return Format::unknown;
    };
    // If r5g6b5 is refused and x1r5g5b5 accepted, the latter is chosen and the third is not tried.
    standardOpaque_ = firstSupported({Format::r5g6b5, Format::x1r5g5b5, Format::x4r4g4b4});
    oneBitAlpha_ = firstSupported({Format::a1r5g5b5});
    standardAlpha_ = firstSupported({Format::a4r4g4b4, Format::a8r3g3b2, Format::a1r5g5b5});
    best32Opaque_ = firstSupported({Format::r8g8b8, Format::x8r8g8b8});
    // With a single candidate this is either a8r8g8b8 or unknown, which is what supportsA8R8G8B8
    // tests.
    best32Alpha_ = firstSupported({Format::a8r8g8b8});

    // Capped at 4, the same number that maxBlendLimit returns; the two should change together.
    maxVertexBlendMatrices_ = std::min<std::uint32_t>(caps.maxVertexBlendMatrices, 4);
    maxVertexBlendMatrixIndex_ = caps.maxVertexBlendMatrixIndex;
    // A driver that reports 0 is taken to allow 8 lights; otherwise 16 becomes 8 and 4 stays 4.
    maxLights_ = caps.maxActiveLights == 0 ? 8 : std::min<std::uint32_t>(caps.maxActiveLights, 8);
}

RenCapabilities::RenCapabilities(RenIDevice* pDevice) : pImpl_(std::make_unique<RenICapabilities>(pDevice)) {}
// Defined here because the unique_ptr needs the complete RenICapabilities to delete it, and the
// header only declares that class.
RenCapabilities::~RenCapabilities() = default;

bool RenCapabilities::tableFog() const { return pImpl_->tableFog_; }
bool RenCapabilities::supportsZBias() const { return pImpl_->supportsZBias_; }
bool RenCapabilities::supportsGamma() const { return pImpl_->supportsGamma_; }
bool RenCapabilities::supportsBumpEnvMap() const { return pImpl_->supportsBumpEnvMap_; }
bool RenCapabilities::hardwareCursor() const { return pImpl_->hardwareCursor_; }
std::uint32_t RenCapabilities::maxTextureStages() const { return pImpl_->maxTextureStages_; }
std::uint32_t RenCapabilities::maxSimultaneousTextures() const { return pImpl_->maxSimultaneousTextures_; }
std::uint32_t RenCapabilities::mipFilter() const { return pImpl_->mipFilter_; }
std::uint32_t RenCapabilities::maxLights() const { return pImpl_->maxLights_; }
std::uint32_t RenCapabilities::maxVertexBlendMatrices() const { return pImpl_->maxVertexBlendMatrices_; }
std::uint32_t RenCapabilities::maxVertexBlendMatrixIndex() const { return pImpl_->maxVertexBlendMatrixIndex_; }
std::uint32_t RenCapabilities::maxTextureWidth() const { return pImpl_->maxTextureWidth_; }
std::uint32_t RenCapabilities::maxTextureHeight() const { return pImpl_->maxTextureHeight_; }
std::uint32_t RenCapabilities::availableTextureMemory() const { return pImpl_->availableTextureMemory_; }
std::uint32_t RenCapabilities::totalPhysicalMemory() const { return pImpl_->totalPhysicalMemory_; }
RenCapabilities::Format RenCapabilities::standardOpaqueFormat() const { return pImpl_->standardOpaque_; }
RenCapabilities::Format RenCapabilities::oneBitAlphaFormat() const { return pImpl_->oneBitAlpha_; }
RenCapabilities::Format RenCapabilities::standardAlphaFormat() const { return pImpl_->standardAlpha_; }
RenCapabilities::Format RenCapabilities::best32BitOpaqueFormat() const { return pImpl_->best32Opaque_; }
RenCapabilities::Format RenCapabilities::best32BitAlphaFormat() const { return pImpl_->best32Alpha_; }

std::ostream& operator<<(std::ostream& out, const RenCapabilities& caps)
{
    return out << "RenCapabilities: " << caps.maxTextureStages() << " texture stages, " << caps.maxLights()
               << " lights, mip filter " << caps.mipFilter() << ", texture memory " << caps.availableTextureMemory()
               << ", physical memory " << caps.totalPhysicalMemory() << ", z-bias " << caps.supportsZBias()
               << ", table fog " << caps.tableFog() << ", gamma " << caps.supportsGamma();
}
