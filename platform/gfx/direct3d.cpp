/*
 * Answers capability and format questions and builds devices over an OpenGL context. The
 * capabilities come from two limits of the context, and the format answers from a fixed table;
 * Faults can override both. Creating a device runs as a chain of steps on a private copy of the
 * parameters, each step skipped once one has failed. The caller's parameters and device pointer
 * are written only at the very end, so a failed creation leaves them as they were.
 */
#include "platform/gfx/direct3d.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/impl/context.hpp"
#include "platform/gfx/impl/deviceimpl.hpp"
#include "platform/gfx/trace.hpp"

#include <SDL.h>

#include <cstdio>

namespace platform::gfx
{

namespace
{
// Builds the full capability set from the two limits that vary by machine; the rest is fixed. What
// is claimed here must match what the device can draw, since callers choose their rendering paths
// by it.
Caps capsOf(int textureUnits, int maxTextureSize)
{
    Caps c;
    c.deviceType = DeviceType::hal;
    c.caps2 = caps2::fullScreenGamma | caps2::canRenderWindowed | caps2::canManageResource | caps2::dynamicTextures;
    c.cursorCaps = cursorCaps::colour | cursorCaps::lowRes;
    c.devCaps = 0x00010000 | 0x00000400; // transform and lighting, pre-transformed vertices
    c.primitiveMiscCaps = primitiveMiscCaps::maskZ | primitiveMiscCaps::cullNone | primitiveMiscCaps::cullClockwise |
                          primitiveMiscCaps::cullCounterClockwise | primitiveMiscCaps::colourWriteEnable |
                          primitiveMiscCaps::clipTlVerts | primitiveMiscCaps::blendOp;
    c.rasterCaps = rasterCaps::dither | rasterCaps::zTest | rasterCaps::fogVertex | rasterCaps::fogTable |
                   rasterCaps::mipMapLodBias | rasterCaps::zBias | rasterCaps::zFog;
    c.zCmpCaps = c.alphaCmpCaps = 0xFF;
    c.srcBlendCaps = c.destBlendCaps = 0x1FFF;
    c.shadeCaps = shadeCaps::colourGouraudRgb | shadeCaps::specularGouraudRgb | shadeCaps::alphaGouraudBlend |
                  shadeCaps::fogGouraud;
    c.textureCaps = textureCaps::perspective | textureCaps::alpha | textureCaps::mipMap;
    c.textureFilterCaps = filterCaps::minPoint | filterCaps::minLinear | filterCaps::mipPoint | filterCaps::mipLinear |
                          filterCaps::magPoint | filterCaps::magLinear;
    c.textureAddressCaps =
        addressCaps::wrap | addressCaps::mirror | addressCaps::clamp | addressCaps::border | addressCaps::independentUv;
    c.lineCaps = 0x1F;
    c.maxTextureWidth = c.maxTextureHeight = std::uint32_t(maxTextureSize);
    c.maxTextureRepeat = 8192;
    c.maxTextureAspectRatio = 8192;
    c.maxAnisotropy = 1;
    c.maxVertexW = 1e10f;
    // Here the value is the number of texture coordinate sets a vertex format may carry.
    c.fvfCaps = maxStages;
    // One bit is added per operation. The two bump operations and premodulate are left out because
    // the device does not carry them out as Direct3D defines them.
    for (std::uint32_t op = textureOp::disable; op <= textureOp::lerp; ++op)
        if (op != textureOp::bumpEnvMap && op != textureOp::bumpEnvMapLuminance && op != textureOp::premodulate)
            c.textureOpCaps |= textureOpCap(op);
    c.maxTextureBlendStages = c.maxSimultaneousTextures = std::uint32_t(textureUnits);
    c.vertexProcessingCaps = vertexProcessingCaps::texGen | vertexProcessingCaps::materialSource7 |
                             vertexProcessingCaps::directionalLights | vertexProcessingCaps::positionalLights |
                             vertexProcessingCaps::localViewer;
    c.maxActiveLights = 8;
    // Four matrices match world matrices 0 to 3, which are blended on the processor. The index
    // limit of 0 on the next line tells callers that indexed blending is not offered.
    c.maxVertexBlendMatrices = 4;
    c.maxVertexBlendMatrixIndex = 0;
    c.maxPointSize = 64.0f;
    c.maxPrimitiveCount = 0xFFFFF;
    c.maxVertexIndex = 0xFFFFFF;
    c.maxStreams = 1;
    c.maxStreamStride = 255;
    // This runs last so that an override sees the finished values and can replace any of them.
    // Both getDeviceCaps and createDevice pass through here, so they report alike under the same
    // override.
    Faults::instance().editCaps(&c);
    return c;
}

Caps capsOf(const GlContext& context)
{
    return capsOf(context.textureUnits(), context.maxTextureSize());
}
} // namespace

// Returns null instead of an error code, so callers have to test the pointer before using it.
Direct3D* createDirect3D(std::uint32_t version)
{
    if (version != sdkVersion || Faults::instance().noDirect3D())
        return nullptr;
    return new Direct3D();
}

std::uint32_t Direct3D::getAdapterCount() const
{
    return 1;
}

Result Direct3D::getDeviceCaps(std::uint32_t adapter, DeviceType type, Caps* pCaps) const
{
    if (!pCaps || adapter != 0 || type != DeviceType::hal)
        return err::invalidCall;
    // The limits of a context already made; only without one is the headless context made to ask.
    int units = 0;
    int size = 0;
    // The limits are asked for again after acquire, because making a context is what makes them
    // known. The context returned by acquire is not kept here.
    if (!GlContext::knownLimits(&units, &size))
    {
        std::string error;
        if (!GlContext::acquire(nullptr, &error))
            return err::notAvailable;
        GlContext::knownLimits(&units, &size);
    }
    *pCaps = capsOf(units, size);
    return ok;
}

Result Direct3D::checkDeviceFormat(std::uint32_t adapter, DeviceType type, Format, std::uint32_t usage,
                                   ResourceType resourceType, Format checkFormat) const
{
    if (adapter != 0 || type != DeviceType::hal)
        return err::invalidCall;
    // Only plain textures can be overridden. An answer of -1 means no override and falls through
    // to the table, while 0 refuses even a format that the table accepts.
    if (resourceType == ResourceType::texture && usage == 0)
    {
        const int forced = Faults::instance().textureFormatSupport(checkFormat);
        if (forced >= 0)
            return forced ? ok : err::notAvailable;
    }
    // The table looks at neither the resource type nor the usage, so a depth format such as d16
    // gets notAvailable whatever it is asked for.
    switch (checkFormat)
    {
    case Format::r5g6b5:
    case Format::x1r5g5b5:
    case Format::a1r5g5b5:
    case Format::x4r4g4b4:
    case Format::a4r4g4b4:
    case Format::x8r8g8b8:
    case Format::a8r8g8b8:
        return ok;
    default:
        return err::notAvailable;
    }
}

Result Direct3D::createDevice(std::uint32_t adapter, DeviceType type, WindowHandle focusWindow,
                              std::uint32_t behaviourFlags, PresentParameters* pParameters, Device** ppDevice)
{
    Result result = ok;
    // Exactly one of the three processing flags has to be set. Masking first lets other behaviour
    // flags through, while none or two together equal no single flag and are refused below.
    std::uint32_t vertexProcessing = behaviourFlags & (create::softwareVertexProcessing |
                                                       create::hardwareVertexProcessing | create::mixedVertexProcessing);
    // The injected failure is asked for only after the arguments pass, so an invalid call does not
    // use up one of the counted failures.
    if (!pParameters || !ppDevice || adapter != 0 || type != DeviceType::hal ||
        (vertexProcessing != create::softwareVertexProcessing && vertexProcessing != create::hardwareVertexProcessing &&
         vertexProcessing != create::mixedVertexProcessing))
        result = err::invalidCall;
    else if (Faults::instance().takeDeviceCreationFailure(&result))
    {
    }
    // Defaults are filled into a copy. With null parameters the result has already failed, and the
    // empty copy just keeps the code below valid.
    PresentParameters p = pParameters ? *pParameters : PresentParameters{};
    if (succeeded(result))
    {
        if (p.backBufferFormat == Format::unknown)
            p.backBufferFormat = Format::x8r8g8b8;
        if ((p.backBufferFormat != Format::r5g6b5 && p.backBufferFormat != Format::x8r8g8b8 &&
             p.backBufferFormat != Format::a8r8g8b8) ||
            p.backBufferCount > 3 ||
            (p.enableAutoDepthStencil && p.autoDepthStencilFormat != Format::d16 &&
             p.autoDepthStencilFormat != Format::d16Lockable))
            result = err::invalidCall;
    }
    // The context is acquired only for a request that passed every check so far. The device window
    // is preferred, then the focus window, and with both null the context has no window.
    std::shared_ptr<GlContext> pContext;
    if (succeeded(result))
    {
        std::string error;
        pContext = GlContext::acquire(p.deviceWindow ? p.deviceWindow : focusWindow, &error);
        if (!pContext)
        {
            std::fprintf(stderr, "graphics: %s\n", error.c_str());
            result = err::notAvailable;
        }
    }
    if (succeeded(result))
    {
        // One zero is enough to replace both sizes: 800 by 0 takes the window's width as well as
        // its height, or 640 by 480 when headless.
        if (p.backBufferWidth == 0 || p.backBufferHeight == 0)
        {
            int w = 640;
            int h = 480;
            if (!pContext->headless())
                pContext->drawableSize(&w, &h);
            p.backBufferWidth = std::uint32_t(w);
            p.backBufferHeight = std::uint32_t(h);
        }
        if (p.backBufferCount == 0)
            p.backBufferCount = 1;
        // Checked after the defaults are filled in, so a size taken from the window is held to the
        // same limit as one the caller gave.
        if (p.backBufferWidth > 8192 || p.backBufferHeight > 8192)
            result = err::invalidCall;
    }
    // Recorded before the early return so that refused calls appear too. The values are the
    // caller's own, so a back buffer count of 0 is logged as 0 although the device gets 1.
    if (Trace::instance().enabled())
    {
        char text[256];
        std::snprintf(text, sizeof text,
                      "createDevice adapter=%u type=%u flags=0x%x backBuffers=%u format=%u windowed=%d -> 0x%08x",
                      adapter, unsigned(type), behaviourFlags, pParameters ? pParameters->backBufferCount : 0,
                      pParameters ? unsigned(pParameters->backBufferFormat) : 0, pParameters ? int(pParameters->windowed) : 0,
                      unsigned(result));
        Trace::instance().record(text);
    }
    if (failed(result))
        return result;

    CreationParameters creation;
    creation.adapterOrdinal = adapter;
    creation.deviceType = type;
    creation.focusWindow = focusWindow;
    creation.behaviourFlags = behaviourFlags;
    p.deviceWindow = p.deviceWindow ? p.deviceWindow : focusWindow;
    auto pImpl = std::make_unique<DeviceImpl>(this, pContext, p, creation, capsOf(*pContext));
    std::string error;
    // The raw pointer is taken before the move, which leaves pImpl empty.
    DeviceImpl* pRaw = pImpl.get();
    Device* pDevice = new Device(std::move(pImpl));
    // The Device object already owns the implementation here, so a failed start is undone by
    // releasing the device.
    if (!pRaw->initialise(&error))
    {
        std::fprintf(stderr, "graphics: %s\n", error.c_str());
        pDevice->release();
        return err::notAvailable;
    }
    *pParameters = p;
    *ppDevice = pDevice;
    return ok;
}

} // namespace platform::gfx
