/*
 * Creates the graphics device, builds the managers that work on it, runs each frame and takes
 * everything down again. A frame is startFrame, then a startViewport and endViewport pair for each
 * view, then endFrame, which draws the text and presents. Along the way the shader, index and
 * vertex buffers last set are remembered so that repeated settings are skipped, and firstViewport_
 * decides how much is cleared. The methods share the managers made in the constructor, whose order
 * of creation and release matters.
 */
#include "render/impl/devicei.hpp"

#include "render/alphasortlist.hpp"
#include "render/capabilities.hpp"
#include "render/cursorlist.hpp"
#include "render/d3dchecker.hpp"
#include "render/globaltexture.hpp"
#include "render/impl/capabilitiesi.hpp"
#include "render/impl/devicecreator.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/impl/uvtransformstatemanager.hpp"
#include "render/impl/viewportmanager.hpp"
#include "render/lightmanager.hpp"
#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "render/mousecursor.hpp"
#include "render/statemanager.hpp"
#include "render/statistics.hpp"
#include "render/texmanager.hpp"
#include "render/texturestatemanager.hpp"
#include "render/tribatcher.hpp"
#include "render/trigroup.hpp"
#include "render/viewportstate.hpp"

#include "base/environment.hpp"
#include "platform/gfx/device.hpp"
#include "platform/gfx/direct3d.hpp"
#include "platform/gfx/font.hpp"
#include "platform/gfx/surface.hpp"
#include "platform/window/window.hpp"
#include "system/registry.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace gfx = platform::gfx;
using RS = gfx::RenderState;

namespace
{
// Neither pointer owns its device. makeCurrent sets both together.
RenDevice* pCurrentDevice = nullptr;
RenIDevice* pCurrentIDevice = nullptr;

// Render and stage states are passed as 32-bit integers, so a float travels as its bit pattern:
// 1.0f becomes 0x3F800000.
std::uint32_t floatBits(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

bool alphaTestDisabled()
{
    // Read on the first call; a later change of the setting has no effect in this process.
    static const bool disabled = BaseEnvironment::instance().boolValue("Render", "disable alpha test", false);
    return disabled;
}

// "BUMP_SCALE" read once, in the C numeric conventions whatever the locale.
float bumpScale()
{
    static const float scale = [] {
        const char* text = std::getenv("BUMP_SCALE");
        if (!text)
            return 0.17f;
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        float value = 0.17f;
        // A failed read may have overwritten `value` with 0, so the default is returned as a
        // literal.
        if (!(in >> value))
            return 0.17f;
        return value;
    }();
    return scale;
}

const char* creationFailureText()
{
    return "Failed to initialise Direct3D.  Perhaps there is a driver problem?\n";
}
} // namespace

// Null until a device has made itself current, and again once that device is destroyed.
RenIDevice* RenIDevice::pRenIDev()
{
    return pCurrentIDevice;
}

RenDevice* renCurrentDevice()
{
    return pCurrentDevice;
}

// The comparison keeps the end of one device from clearing another that has since become current.
void renClearCurrentDevice(const RenDevice* pDevice)
{
    if (pCurrentDevice == pDevice)
    {
        pCurrentDevice = nullptr;
        pCurrentIDevice = nullptr;
    }
}

// Called on construction and by each startFrame, so with several devices the one whose frame began
// last is current.
void RenIDevice::makeCurrent()
{
    pCurrentDevice = pOwner_;
    pCurrentIDevice = this;
}

// Builds in order of need: the statistics, the device itself, its capabilities, then the managers
// that are sized by those capabilities. A failed device creation ends the process, so code after
// that point can rely on device_.
RenIDevice::RenIDevice(WindowHandle window, RenDevice* pOwner, bool windowed, int width, int height)
    : window_(window), pOwner_(pOwner), windowed_(windowed)
{
    // Both time accumulators below are built on this object, so it comes first and, in the
    // destructor, goes after them.
    pStatistics_ = std::make_unique<RenStatistics>();
    pDxPolygonTime_ = std::make_unique<RenTimeAccumulator>(*pStatistics_, "DX polygon time=%.2fms; ", 1000.0, 2);
    pMeshTime_ = std::make_unique<RenTimeAccumulator>(*pStatistics_, "RenMesh time=%.2fms\n", 1000.0, 2);

    textX_ = BaseEnvironment::instance().intValue("Render", "text x", 0);
    textY_ = BaseEnvironment::instance().intValue("Render", "text y", 0);

    if (!createDevice(width, height))
    {
        // Without a device nothing of the renderer can run: the program stops here.
        platform::window::messageBox("Hardware support error", creationFailureText());
        std::exit(1);
    }

    // The size is read back from the render target because a windowed device is created with 0 by
    // 0 and the layer picks the real size.
    gfx::Ref<gfx::Surface> target;
    gfx::SurfaceDesc targetDesc;
    REN_TRY(device_->getRenderTarget(target.address()));
    if (target)
        REN_TRY(target->getDesc(&targetDesc));
    const RenRect full{0.0f, 0.0f, float(targetDesc.width), float(targetDesc.height)};

    caps_ = std::make_unique<RenCapabilities>(this);

    // The whole target is black once, before the first frame.
    pStateManager_ = std::make_unique<RenStateManager>(device_.get(), gfx::renderStateCount);
    // clearWithColour puts the old background_ back afterwards, so the default background is set
    // after it.
    clearWithColour(RenColour::black());
    background_ = RenColour(0.2f, 0.5f, 0.8f, 1.0f);

    if (caps_->supportsGamma())
    {
        const std::uint32_t gammaTimes1000 = renGlobalRenderSetting("gammaTimes1000", true);
        // The setting is in thousandths: 1800 gives gamma 1.8, and 0, meaning no setting, gives
        // 1.0.
        setGamma(gammaTimes1000 == 0 ? 1.0 : gammaTimes1000 * 0.001);
    }

    // From here pRenIDev returns this device, although the managers created below are still null.
    makeCurrent();

    pTextureStateManager_ = std::make_unique<RenTextureStateManager>(
        device_.get(), [](RenITexBody& body) { RenTexManager::instance().noteUse(body); }, caps_->maxTextureStages(),
        256, caps_->mipFilter());
    pUVTransformStateManager_ = std::make_unique<RenUVTransformStateManager>(device_.get(), caps_->maxTextureStages());

    pTransformManager_ = std::make_unique<RenTransformManager>(this);
    pLightManager_ = std::make_unique<RenLightManager>(this, caps_->maxLights());
    pViewportManager_ = std::make_unique<RenIViewportManager>(this, full);
    pTriBatcher_ = std::make_unique<RenTriBatcher>(this);
    pAlphaSortList_ = std::make_unique<RenAlphaSortList>();
    // Must follow the creation of the list, since it copies the list's pointer; earlier it would
    // store null and leave sorting off.
    setAlphaSortingActive(true);
    pViewportManager_->setViewport(full);

    pMouseCursor_ = std::make_unique<RenMouseCursor>(this);
    pCursorList_ = std::make_unique<RenCursorList>();
}

// Null without an owner, which startViewport checks for.
RenGlobalTexture* RenIDevice::globalTexture() const
{
    return pOwner_ ? pOwner_->globalTexture() : nullptr;
}

// Chooses the adapter and buffering from the registry, then tries up to four combinations and
// keeps the first that works. On false, device_ must not be used.
bool RenIDevice::createDevice(int width, int height)
{
    d3dim_ = gfx::Ref<gfx::Direct3D>(gfx::createDirect3D(gfx::sdkVersion));
    if (!d3dim_)
        return false;

    SysRegistry& registry = SysRegistry::instance();
    adapter_ = registry.queryIntegerValue("options", "adapter", SysRegistry::CURRENT_USER);
    // An adapter number from the registry may name a card that is no longer there; adapter 0 is
    // used then.
    if (adapter_ >= d3dim_->getAdapterCount())
        adapter_ = 0;

    if (windowed_)
    {
        // The window's client rectangle: the layer takes the drawable size for 0 by 0. A device
        // without a window keeps the size it was given.
        if (window_)
            width = height = 0;
    }
    else
        tripleBuffered_ = registry.queryIntegerValue("display", "not triple buffered", SysRegistry::CURRENT_USER) == 0;

    RenDeviceCreator creator(adapter_, window_, windowed_, width, height);

    // The registry value is a negative, so 0 turns the hardware cursor on. That in turn adds the
    // multithreaded flag to every attempt below.
    useHardwareCursor_ = registry.queryIntegerValue("display", "do not use hw cursor", SysRegistry::CURRENT_USER) == 0;
    utlReportInformation(useHardwareCursor_ ? "Multithreaded D3D.\n" : "Singlethreaded D3D.\n");
    const std::uint32_t m = useHardwareCursor_ ? std::uint32_t(gfx::create::multithreaded) : 0u;

    struct Attempt
    {
        std::uint32_t backBuffers;
        std::uint32_t flags;
        bool tripleOnly;
    };
    // Mixed vertex processing is tried before software, and within each, two back buffers before
    // one. Without triple buffering the rows marked tripleOnly are skipped, leaving two attempts.
    const Attempt attempts[] = {{2, gfx::create::mixedVertexProcessing | m, true},
                                {1, gfx::create::mixedVertexProcessing | m, false},
                                {2, gfx::create::softwareVertexProcessing | m, true},
                                {1, gfx::create::softwareVertexProcessing | m, false}};
    for (const Attempt& attempt : attempts)
    {
        if (attempt.tripleOnly && !tripleBuffered_)
            continue;
        // Each attempt starts from a fresh copy, so nothing from a failed one carries over.
        RenDeviceCreator tryCreator = creator;
        tryCreator.backBufferCount(attempt.backBuffers);
        tryCreator.vertexProcessing(attempt.flags);
        if (tryCreator.createDevice(d3dim_.get(), device_))
        {
            // startFrame passes these to reset when the device has been lost, so they must be the
            // ones that succeeded.
            presentationParams_ = tryCreator.presentParameters();
            return true;
        }
    }
    return false;
}

// Releases in a fixed order: first what uses the device, then the device, then the Direct3D object
// that made it. Anything new that holds device resources has to be released above device_.
RenIDevice::~RenIDevice()
{
    // Another device may have become current meanwhile and is left alone. pCurrentDevice is
    // cleared separately, by renClearCurrentDevice.
    if (pCurrentIDevice == this)
        pCurrentIDevice = nullptr;
    // The cursor thread ends before anything it uses goes.
    pMouseCursor_.reset();
    pCursorList_.reset();
    // The cached meshes hold buffers of this device: they go while it can still release them,
    // not at exit after the graphics library has gone.
    RenMeshManager::clear();
    RenTexManager::instance().deviceDestroyed();
    font_.reset();
    pLightManager_.reset();
    // The accumulators were given a reference to *pStatistics_ and so go before it.
    pDxPolygonTime_.reset();
    pMeshTime_.reset();
    pStatistics_.reset();
    pAlphaSortList_.reset();
    pTriBatcher_.reset();
    pViewportManager_.reset();
    pTransformManager_.reset();
    caps_.reset();
    pStateManager_.reset();
    pTextureStateManager_.reset();
    pUVTransformStateManager_.reset();
    device_.reset();
    d3dim_.reset();
}

// Asks whether `format` can be used for this type of resource on the hardware device with an
// r5g6b5 display mode, whatever mode is really in use. The checker is a separate copy, so its
// handler does not affect REN_TRY elsewhere.
bool RenIDevice::checkDeviceFormat(gfx::ResourceType rType, gfx::Format format) const
{
    static RenD3DChecker checker(renD3DChecker());
    checker.resetHandlers([](RenD3DChecker&, RenD3DChecker::Code) { return 3; });
    const gfx::DeviceType adaptType = gfx::DeviceType::hal;
    const gfx::Format adaptFmt = gfx::Format::r5g6b5;
    return REN_CHECK_WITH(checker, d3dim_->checkDeviceFormat(adapterIndex(), adaptType, adaptFmt, 0, rType, format));
}

// Off is stored as a null pointer, which endViewport tests before drawing the sorted list.
void RenIDevice::setAlphaSortingActive(bool on)
{
    pCurrentAlphaSortList_ = on ? pAlphaSortList_.get() : nullptr;
}

// All three handles have the same type, so the compiler will not notice swapped arguments: the
// order is light, view, transform.
void RenIDevice::restoreSnapshots(const RenSnapshotHandle& lightState, const RenSnapshotHandle& viewState,
                                  const RenSnapshotHandle& transformState)
{
    pLightManager_->restore(lightState);
    pTransformManager_->restore(transformState);
    pViewportManager_->restore(viewState);
}

void RenIDevice::enableAlphaBlending()
{
    REN_TRY(pStateManager()->setState(RS::alphaBlendEnable, true));
}

void RenIDevice::disableAlphaBlending()
{
    REN_TRY(pStateManager()->setState(RS::alphaBlendEnable, false));
}

// A state that getState does not fill in counts as disabled, because `value` starts at 0.
bool RenIDevice::isAlphaBlendEnabled() const
{
    std::uint32_t value = 0;
    pStateManager()->getState(RS::alphaBlendEnable, &value);
    return value != 0;
}

// Depth 1.0 is the far end of the range, so with the lessEqual test set in setDefaultStates
// anything in view can be drawn over it.
void RenIDevice::clearAll()
{
    const std::uint32_t what = gfx::clear::target | gfx::clear::zBuffer;
    const gfx::Colour col = background_.asD3DColour();
    const float depth = 1.0f;
    REN_TRY(device_->clear(0, 0, what, col, depth, 0));
}

// Leaves the colours alone, so a later viewport can be drawn over the picture of an earlier one;
// `col` is ignored without the target flag.
void RenIDevice::clearDepth()
{
    const std::uint32_t what = gfx::clear::zBuffer;
    const gfx::Colour col = 0;
    const float depth = 1.0f;
    REN_TRY(device_->clear(0, 0, what, col, depth, 0));
}

// clearAll takes its colour from background_, so that is swapped for the length of the call.
void RenIDevice::clearWithColour(const RenColour& colour)
{
    const RenColour saved = background_;
    background_ = colour;
    clearAll();
    background_ = saved;
}

void RenIDevice::setVertexShader(std::uint32_t code)
{
    if (code == vertexShader_)
        return;
    REN_TRY(device_->setVertexShader(code));
    vertexShader_ = code;
    // A new vertex format can come with a new stride. Forgetting the buffer makes the next
    // setStreamSource for stream 0 reach the device even if the buffer is the same.
    pLastVertices_[0] = nullptr;
}

void RenIDevice::setIndices(gfx::IndexBuffer* pIndices)
{
    if (pIndices == pLastIndexBuffer_)
        return;
    // The cache is updated inside the call, so it holds the new pointer whether or not the device
    // accepts it.
    REN_TRY(device_->setIndices(pLastIndexBuffer_ = pIndices, 0));
}

// Only the buffer is compared: the same buffer with another stride is skipped unless the cached
// pointer has been cleared first. streamNumber is not checked and must lie within pLastVertices_.
void RenIDevice::setStreamSource(std::uint32_t streamNumber, gfx::VertexBuffer* pVertices, std::uint32_t stride)
{
    gfx::VertexBuffer*& pLastVertices = pLastVertices_[streamNumber];
    if (pVertices == pLastVertices)
        return;
    REN_TRY(device_->setStreamSource(streamNumber, pLastVertices = pVertices, stride));
}

// Makes the next nonzero shader, index buffer and stream 0 buffer go to the device again. Other
// streams keep their cached buffers until startFrame clears them all.
void RenIDevice::resetStreamCache()
{
    vertexShader_ = 0;
    pLastIndexBuffer_ = nullptr;
    pLastVertices_[0] = nullptr;
}

// Multiplies the point as a row vector by the live world matrix, then takes only the third column
// of the view matrix, which is the view-space depth. With an identity world and a view that only
// moves z by 5, the point (0, 0, 2) gives 2 + 5 = 7.
float RenIDevice::depthOf(float x, float y, float z) const
{
    const gfx::Matrix world = pTransformManager_->liveMatrix();
    const gfx::Matrix& view = pViewportManager_->viewMatrix();
    const float p[4] = {x, y, z, 1.0f};
    float w[4];
    for (int c = 0; c < 4; ++c)
        w[c] = p[0] * world.m[0][c] + p[1] * world.m[1][c] + p[2] * world.m[2][c] + p[3] * world.m[3][c];
    return w[0] * view.m[0][2] + w[1] * view.m[1][2] + w[2] * view.m[2][2] + w[3] * view.m[3][2];
}

// Recovers a lost device if it can, then clears the per-frame caches and begins the scene. False
// means that no scene was begun, so there is nothing to draw into this time.
bool RenIDevice::startFrame()
{
    if (!REN_TRY(device_->testCooperativeLevel()))
    {
        // Only a device that reports deviceNotReset can be brought back now; for any other failure
        // the frame is given up and the next call tests again. The code has to be read before
        // another check replaces it.
        if (renD3DChecker().lastCode() != gfx::err::deviceNotReset)
            return false;
        if (!REN_TRY(device_->reset(&presentationParams_)))
            return false;
    }
    RenTexManager::instance().startFrame();
    pTextureStateManager_->forgetTextures();
    if (pStatistics_)
        pStatistics_->startFrame();
    makeCurrent();
    // After a reset, or a frame drawn by another device, the remembered bindings may no longer
    // hold, so each is sent afresh.
    vertexShader_ = 0;
    pLastIndexBuffer_ = nullptr;
    for (gfx::VertexBuffer*& p : pLastVertices_)
        p = nullptr;
    if (!REN_TRY(device_->beginScene()))
        return false;
    firstViewport_ = true;
    return true;
}

// Sets the camera and the viewport's own state first, because the clearing, lights and global
// texture that follow depend on them. `state` is held by pointer until endViewport, so it must
// live that long.
void RenIDevice::startViewport(RenViewportState& state, const RenCamera& camera)
{
    pViewportManager_->setCamera(&camera);
    pCurrentViewportState_ = &state;
    state.apply(*this);
    // The first viewport of a frame clears colour and depth. Later ones keep the picture and clear
    // depth only if they write it.
    if (firstViewport_)
        clearAll();
    else if (state.zWriting_)
        clearDepth();
    setDefaultStates();
    pLightManager_->applyForViewport();
    pTriBatcher_->setAlphaMode(false);
    if (RenGlobalTexture* pGlobal = globalTexture())
        pGlobal->apply(pViewportManager_->viewMatrix());
}

// Puts back a known set of states at the start of each viewport, so that whatever the previous one
// changed does not leak into it. Texture stage 0 starts without its alpha operation.
void RenIDevice::setDefaultStates()
{
    REN_TRY(pTextureStateManager()->setAlphaOp(0, false));
    REN_TRY(pStateManager()->setState(RS::srcBlend, gfx::blend::srcAlpha));
    REN_TRY(pStateManager()->setDestBlendState(gfx::blend::invSrcAlpha));
    REN_TRY(pStateManager()->setState(RS::clipping, true));
    REN_TRY(pStateManager()->setState(RS::shadeMode, gfx::shade::gouraud));
    REN_TRY(pStateManager()->setState(RS::zFunc, gfx::cmp::lessEqual));
    REN_TRY(pStateManager()->setState(RS::ditherEnable, true));
    REN_TRY(pStateManager()->setState(RS::lighting, true));
    REN_TRY(pStateManager()->setState(RS::specularEnable, false));
    REN_TRY(pStateManager()->setState(RS::localViewer, false));
    REN_TRY(pStateManager()->setState(RS::colourVertex, true));
    // Lighting takes diffuse, ambient and emissive colours from the material, not from the
    // vertices.
    REN_TRY(pStateManager()->setState(RS::diffuseMaterialSource, gfx::materialSource::material));
    REN_TRY(pStateManager()->setState(RS::ambientMaterialSource, gfx::materialSource::material));
    REN_TRY(pStateManager()->setState(RS::emissiveMaterialSource, gfx::materialSource::material));
    pStateManager()->setState(RS::normalizeNormals, false);
    REN_TRY(pStateManager()->setState(RS::alphaTestEnable, !alphaTestDisabled()));
    // With the reference at 0, the test drops pixels whose alpha is 0 and keeps any with some
    // opacity.
    REN_TRY(pStateManager()->setState(RS::alphaFunc, gfx::cmp::greater));
    REN_TRY(pStateManager()->setAlphaRefState(0));
    // Makes the state manager drop its remembered material after the states above have changed.
    pStateManager()->forgetMaterial();
    if (caps_->supportsBumpEnvMap())
    {
        const float s = bumpScale();
        // The four values form a 2 by 2 matrix with the scale on its diagonal and zeros elsewhere,
        // so both bump offsets shrink equally, to 0.17 of their size by default.
        REN_TRY(pTextureStateManager()->setState(1, gfx::StageState::bumpEnvMat00, floatBits(s)));
        REN_TRY(pTextureStateManager()->setState(1, gfx::StageState::bumpEnvMat01, floatBits(0.0f)));
        REN_TRY(pTextureStateManager()->setState(1, gfx::StageState::bumpEnvMat10, floatBits(0.0f)));
        REN_TRY(pTextureStateManager()->setState(1, gfx::StageState::bumpEnvMat11, floatBits(s)));
    }
}

void RenIDevice::endViewport(RenViewportState& state, const RenCamera&)
{
    // Batched solid triangles must be on the target before the transparent ones, which blend with
    // what is already there.
    pTriBatcher_->flush();
    if (pCurrentAlphaSortList_)
    {
        if (caps_->supportsZBias())
            REN_TRY(pStateManager()->setState(RS::zBias, caps_->internal().minZBias()));
        if (!pCurrentAlphaSortList_->empty())
        {
            // Transparent triangles are still tested against the depth buffer but do not write to
            // it, so they cannot hide one another.
            REN_TRY(pStateManager()->setState(RS::zWriteEnable, 0));
            enableAlphaBlending();
            pTriBatcher_->setAlphaMode(true);
            pCurrentAlphaSortList_->renderAll(this);
        }
        // Sends out what renderAll left in the batcher while blending is still on. The snapshots
        // are dropped only after this, when nothing from the list remains to be drawn.
        pTriBatcher_->flush();
        pViewportManager_->resetSnapshots();
        pLightManager_->resetSnapshots();
    }
    // Stays 0 without statistics; otherwise drawText moves its text down by this much to clear the
    // numbers.
    statisticsTextOffset_ = 0;
    if (pStatistics_)
    {
        pStatistics_->incRenderPasses();
        statisticsTextOffset_ = pStatistics_->drawNumbers(state, firstViewport_);
    }
    pViewportManager_->setCamera(nullptr);
    pCurrentViewportState_ = nullptr;
    // Cleared last, because drawNumbers above still needs to know whether this was the first
    // viewport.
    firstViewport_ = false;
}

// Gathers the statistics and the text written to out_, draws them over the finished viewports,
// then ends the scene and presents it. All drawing has to come before endScene.
void RenIDevice::endFrame()
{
    RenTexManager::instance().endFrame();
    string text;
    if (pStatistics_)
    {
        pStatistics_->endFrame();
        text = pStatistics_->text();
        if (pStatistics_->isShown() && tripleBuffered_)
            text += "Triple buffering active\n";
        if (pStatistics_->timeBarsOn())
        {
            // The bars are measured against the current viewport, so it is widened to the whole
            // target first.
            pViewportManager_->setViewport(pViewportManager_->fullViewport());
            drawTimeBars();
        }
    }
    text += out_.str();
    // Text of nothing but white space is not drawn, which also avoids creating the font. The cast
    // is needed because isspace must not be given a negative value.
    const bool blank = std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    if (!blank)
    {
        pViewportManager_->setViewport(pViewportManager_->fullViewport());
        drawText(text);
    }
    out_.clear();
    REN_TRY(device_->endScene());
    REN_TRY(device_->present());
    // Groups set aside for the end of the frame are deleted only now, once the scene that may have
    // used them has been submitted.
    renFrameEndGroups().deleteAll();
}

namespace
{
struct TextSettings
{
    RenColour colour;
    RenColour shadow;
    int style = 0;
    std::string face = "Arial";
    int size = 14;
};

// Read once per process.
const TextSettings& textSettings()
{
    static const TextSettings settings = [] {
        BaseEnvironment& env = BaseEnvironment::instance();
        TextSettings s;
        // Channels are given as 0 to 255 and scaled to 0 to 1; the defaults 255, 255, 0 make
        // yellow text.
        s.colour = RenColour(float(env.intValue("Render", "font red", 255)) / 255.0f,
                             float(env.intValue("Render", "font green", 255)) / 255.0f,
                             float(env.intValue("Render", "font blue", 0)) / 255.0f, 1.0f);
        s.shadow = RenColour(float(env.intValue("Render", "shadow font red", 0)) / 255.0f,
                             float(env.intValue("Render", "shadow font green", 0)) / 255.0f,
                             float(env.intValue("Render", "shadow font blue", 0)) / 255.0f, 1.0f);
        s.style = env.intValue("Render", "text style (0=normal, 1=shadow, 2=outline)", 0);
        // "face:size", empty pieces dropped.
        const string value = env.stringValue("Render", "render font", "");
        std::vector<std::string> pieces;
        std::string piece;
        // "Verdana::18" gives the pieces "Verdana" and "18", and so the face and the size. An
        // empty setting leaves both defaults in place.
        for (const char c : std::string(value.c_str()))
        {
            if (c == ':')
            {
                if (!piece.empty())
                    pieces.push_back(piece);
                piece.clear();
            }
            else
                piece += c;
        }
        if (!piece.empty())
            pieces.push_back(piece);
        if (!pieces.empty())
        {
            s.face = pieces[0];
            if (pieces.size() > 1)
                s.size = std::atoi(pieces[1].c_str());
        }
        return s;
    }();
    return settings;
}
} // namespace

// Draws two bars, for the last cycle and the last frame, with a two-pixel upright mark where the
// target time falls. At 800 pixels and a span of 0.05 seconds, a frame of 0.02 seconds is 320
// pixels long, and a target rate of 50 puts the mark there too. The span and the rate must not be
// zero.
void RenIDevice::drawTimeBars()
{
    const gfx::Viewport& vp = pViewportManager_->currentViewport();
    const double width = double(vp.width);
    const double span = pStatistics_->timeBarsSpan();
    // At least a pixel, at most the width.
    const auto length = [&](double seconds) {
        return std::int32_t(std::clamp(width * seconds / span, 1.0, width));
    };
    const std::int32_t x = std::int32_t(vp.x);
    const std::int32_t y = std::int32_t(vp.y);
    const std::int32_t mark = x + length(1.0 / pStatistics_->targetRate());
    const gfx::Rect bars[] = {
        {x, y + 2, x + length(pStatistics_->lastCycleTime()), y + 6},
        {x, y + 8, x + length(pStatistics_->lastFrameTime()), y + 12},
        {mark - 1, y, mark + 1, y + 14},
    };
    // Clearing rectangles paints solid bars without touching any render state or vertex buffer.
    // The count must match the entries in `bars`.
    REN_TRY(device_->clear(3, bars, gfx::clear::target, RenColour::yellow().asD3DColour(), 1.0f, 0));
}

// Shadow copies go first so that the text itself ends up on top: one copy a pixel down and right
// for style 1, eight around the text for style 2.
void RenIDevice::drawText(const string& text)
{
    const TextSettings& settings = textSettings();
    const int x = textX_;
    const int y = textY_ + statisticsTextOffset_;
    if (settings.style == 1)
        drawTextOnce(text, x + 1, y + 1, settings.shadow);
    else if (settings.style == 2)
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                if (i != 0 || j != 0)
                    drawTextOnce(text, x + i, y + j, settings.shadow);
    drawTextOnce(text, x, y, settings.colour);
}

// Creates the font on first use and keeps it until the device is destroyed, so the face and size
// are fixed from then on.
void RenIDevice::drawTextOnce(const string& text, int x, int y, const RenColour& colour)
{
    if (!font_)
    {
        // A font that cannot be made is not asked for again; the text is then not drawn.
        if (fontFailed_)
            return;
        gfx::FontDesc desc;
        desc.face = textSettings().face;
        // By the Windows font convention, a negative height asks for the height of the characters,
        // not of the whole line cell.
        desc.height = -textSettings().size;
        if (!REN_TRY(gfx::createFont(device_.get(), desc, font_.address())) || !font_)
        {
            fontFailed_ = true;
            // Makes sure font_ is empty after a failure, so later calls meet the fontFailed_ test
            // instead of drawing with it.
            font_.reset();
            return;
        }
    }
    if (!REN_TRY(font_->begin()))
        return;
    renSetAlphaFactor(1.0f);
    const gfx::Viewport& vp = pViewportManager_->currentViewport();
    // The right and bottom edges come from the viewport's size, while x and y move only the top
    // left corner.
    gfx::Rect rect{x, y, std::int32_t(vp.width) - 1, std::int32_t(vp.height) - 1};
    const gfx::Colour d3dCol = colour.asD3DColour();
    font_->drawText(std::string_view(text.c_str(), text.length()), &rect, gfx::textFormat::expandTabs, d3dCol);
    REN_TRY(font_->end());
}

// The back buffer count and background are printed only while there is a device.
std::ostream& operator<<(std::ostream& out, const RenIDevice& device)
{
    out << "RenIDevice: " << (device.windowed_ ? "windowed" : "full screen") << " adapter " << device.adapter_;
    if (device.device_)
        out << ", " << device.presentationParams_.backBufferCount << " back buffer(s), background "
            << device.background_;
    else
        out << ", no device";
    return out;
}
