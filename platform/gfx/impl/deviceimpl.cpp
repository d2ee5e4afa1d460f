/*
 * Carries out a Direct3D-style device with OpenGL's compatibility profile. Setters store state and
 * mark what it touches as dirty, sending gathered draws first where the change would alter them. A
 * draw is checked, then either added to the gathered triangle lists in world space or sent at
 * once, after latch has brought OpenGL up to the stored state. Drawing goes to an off-screen
 * framebuffer, which present copies, scales into the window and swaps. Because devices can share a
 * context, makeCurrent drops all knowledge of OpenGL's state whenever another device or context
 * was in use.
 */
#include "platform/gfx/impl/deviceimpl.hpp"

#include "platform/gfx/direct3d.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/impl/gl.hpp"
#include "platform/gfx/impl/pixels.hpp"
#include "platform/gfx/impl/program.hpp"
#include "platform/gfx/indexbuffer.hpp"
#include "platform/gfx/surface.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/trace.hpp"
#include "platform/gfx/vertexbuffer.hpp"
#include "platform/system/frameshares.hpp"
#include "platform/window/frameview.hpp"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::gfx
{

namespace
{
// The device whose settings OpenGL holds. When another device becomes current in the same context,
// the cached knowledge of OpenGL's state no longer fits, and makeCurrent goes by this pointer to
// notice it.
DeviceImpl* g_pCurrent = nullptr;

// Render and stage states are stored as 32-bit integers. A float state travels through them as its
// raw bits: 1.0f is held as 0x3F800000, not as 1.
std::uint32_t floatBits(float f) { return std::bit_cast<std::uint32_t>(f); }
float bitsFloat(std::uint32_t u) { return std::bit_cast<float>(u); }

void unpackColour(Colour c, float* p)
{
    // The colour is packed as 0xAARRGGBB and comes out in the order red, green, blue, alpha:
    // 0x80FF4000 gives 1.0, about 0.25, 0.0 and about 0.5.
    p[0] = float((c >> 16) & 0xFF) / 255.0f;
    p[1] = float((c >> 8) & 0xFF) / 255.0f;
    p[2] = float(c & 0xFF) / 255.0f;
    p[3] = float(c >> 24) / 255.0f;
}

GLenum compareOf(std::uint32_t value)
{
    // The comparison "always" has no case of its own: it takes the default, and so does a value
    // not listed, which then lets everything pass.
    switch (value)
    {
    case cmp::never: return GL_NEVER;
    case cmp::less: return GL_LESS;
    case cmp::equal: return GL_EQUAL;
    case cmp::lessEqual: return GL_LEQUAL;
    case cmp::greater: return GL_GREATER;
    case cmp::notEqual: return GL_NOTEQUAL;
    case cmp::greaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum blendOf(std::uint32_t value)
{
    // The two "both" factors have no place here, since each stands for a pair: applyRaster
    // replaces them before it calls this.
    switch (value)
    {
    case blend::zero: return GL_ZERO;
    case blend::one: return GL_ONE;
    case blend::srcColour: return GL_SRC_COLOR;
    case blend::invSrcColour: return GL_ONE_MINUS_SRC_COLOR;
    case blend::srcAlpha: return GL_SRC_ALPHA;
    case blend::invSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case blend::destAlpha: return GL_DST_ALPHA;
    case blend::invDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case blend::destColour: return GL_DST_COLOR;
    case blend::invDestColour: return GL_ONE_MINUS_DST_COLOR;
    case blend::srcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum addressOf(std::uint32_t value)
{
    // Wrapping takes the default, as does any value not listed.
    switch (value)
    {
    case address::mirror: return GL_MIRRORED_REPEAT;
    case address::clamp: return GL_CLAMP_TO_EDGE;
    case address::border: return GL_CLAMP_TO_BORDER;
    case address::mirrorOnce: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

GLenum modeOf(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::pointList: return GL_POINTS;
    case PrimitiveType::lineList: return GL_LINES;
    case PrimitiveType::lineStrip: return GL_LINE_STRIP;
    case PrimitiveType::triangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::triangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// How many vertices, or indices for an indexed draw, a number of primitives takes. Four triangles
// take 12 as a list but 4 + 2 = 6 as a strip or fan. Zero primitives must give 0 and not the extra
// vertices, because draw takes 0 to mean there is nothing to do.
std::uint32_t verticesOf(PrimitiveType type, std::uint32_t count)
{
    switch (type)
    {
    case PrimitiveType::pointList: return count;
    case PrimitiveType::lineList: return count * 2;
    case PrimitiveType::lineStrip: return count ? count + 1 : 0;
    case PrimitiveType::triangleList: return count * 3;
    case PrimitiveType::triangleStrip:
    case PrimitiveType::triangleFan: return count ? count + 2 : 0;
    }
    return 0;
}

// draw refuses other values by this test before modeOf sees them, which would take them for
// triangle lists.
bool validPrimitive(PrimitiveType type)
{
    return std::uint32_t(type) >= 1 && std::uint32_t(type) <= 6;
}

// The number of blend weights stored after the position. The codes are taken to rise by 2 for each
// weight from xyzRhw on, so a code 4 above it means 2 weights. Formats below xyzB1 have none.
std::uint32_t blendWeightsOf(std::uint32_t vertexFormat)
{
    const std::uint32_t position = vertexFormat & fvf::positionMask;
    return position >= fvf::xyzB1 ? (position - fvf::xyzRhw) / 2 : 0;
}

// The two pitches may differ. Just rowBytes are copied for each row, so padding at the end of the
// destination's rows keeps its content.
void copyRows(const std::uint8_t* pFrom, std::uint32_t fromPitch, std::uint8_t* pTo, std::uint32_t toPitch,
              std::uint32_t rowBytes, std::uint32_t rows)
{
    for (std::uint32_t y = 0; y < rows; ++y)
        std::memcpy(pTo + std::size_t(y) * toPitch, pFrom + std::size_t(y) * fromPitch, rowBytes);
}

// How pixels of the back buffer are exchanged with OpenGL, chosen so that the bytes in memory are
// those of the Direct3D format; bytes is the size of one pixel.
struct TargetPixels
{
    GLenum format;
    GLenum type;
    std::uint32_t bytes;
};

TargetPixels targetPixelsOf(Format format)
{
    if (format == Format::r5g6b5)
        return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
}
} // namespace

// Sets up the stored state and calls no OpenGL: that is left to initialise, which can fail and
// give a reason.
DeviceImpl::DeviceImpl(Direct3D* pDirect3D, std::shared_ptr<GlContext> pContext, const PresentParameters& parameters,
                       const CreationParameters& creation, const Caps& caps)
    : pDirect3D_(pDirect3D), pContext_(std::move(pContext)), parameters_(parameters), creation_(creation), caps_(caps)
{
    // This reference keeps the Direct3D object alive as long as the device. Both ways out of the
    // destructor give it back.
    pDirect3D_->addRef();
    view_ = Matrix::identity();
    projection_ = Matrix::identity();
    world_.fill(Matrix::identity());
    textureMatrices_.fill(Matrix::identity());
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        // A ramp that changes nothing, with 8-bit steps spread over the 16-bit range: 255 * 257 =
        // 65535, and 128 gives 32896.
        const std::uint16_t v = std::uint16_t(i * 257);
        gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = v;
    }
    setDefaultStates();
}

DeviceImpl::~DeviceImpl()
{
    // Nothing will show draws still gathered.
    gatheredLists_ = 0;
    // At the end of the process no OpenGL call may be made any more, so the one thing left to do
    // is to give back the reference.
    if (GlContext::processEnding())
    {
        pDirect3D_->release();
        return;
    }
    // The flush inside makeCurrent finds no lists, since their count was set to 0 above.
    makeCurrent();
    for (auto& [key, program] : programs_)
        glDeleteProgram(program.program);
    if (presentProgram_)
        glDeleteProgram(presentProgram_);
    glDeleteSamplers(GLsizei(samplers_.size()), samplers_.data());
    glDeleteTextures(1, &whiteTexture_);
    glDeleteTextures(1, &gammaTexture_);
    releaseTarget();
    if (pSdlCursor_)
        SDL_FreeCursor(static_cast<SDL_Cursor*>(pSdlCursor_));
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Left set, the pointer could match a later device made at the same address, and makeCurrent
    // would then trust OpenGL state that is not that device's.
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
    pDirect3D_->release();
}

// Gives every render and stage state its starting value; a state not named here starts at 0.
// Nothing is sent to OpenGL: initialise ends by marking everything dirty, so the first latch sends
// it.
void DeviceImpl::setDefaultStates()
{
    auto& rs = renderStates_;
    rs.fill(0);
    auto set = [&](RenderState s, std::uint32_t v) { rs[std::uint32_t(s)] = v; };
    set(RenderState::zEnable, parameters_.enableAutoDepthStencil ? zBuffer::on : zBuffer::off);
    set(RenderState::fillMode, fill::solid);
    set(RenderState::shadeMode, shade::gouraud);
    set(RenderState::zWriteEnable, 1);
    set(RenderState::lastPixel, 1);
    set(RenderState::srcBlend, blend::one);
    set(RenderState::destBlend, blend::zero);
    set(RenderState::cullMode, cull::counterClockwise);
    set(RenderState::zFunc, cmp::lessEqual);
    set(RenderState::alphaFunc, cmp::always);
    set(RenderState::fogEnd, floatBits(1.0f));
    set(RenderState::fogDensity, floatBits(1.0f));
    set(RenderState::stencilFail, 1);
    set(RenderState::stencilZFail, 1);
    set(RenderState::stencilPass, 1);
    set(RenderState::stencilFunc, cmp::always);
    set(RenderState::stencilMask, 0xFFFFFFFFu);
    set(RenderState::stencilWriteMask, 0xFFFFFFFFu);
    set(RenderState::textureFactor, 0xFFFFFFFFu);
    set(RenderState::clipping, 1);
    set(RenderState::lighting, 1);
    set(RenderState::colourVertex, 1);
    set(RenderState::localViewer, 1);
    set(RenderState::diffuseMaterialSource, materialSource::colour1);
    set(RenderState::specularMaterialSource, materialSource::colour2);
    set(RenderState::softwareVertexProcessing,
        (creation_.behaviourFlags & create::softwareVertexProcessing) ? 1u : 0u);
    set(RenderState::pointSize, floatBits(1.0f));
    set(RenderState::pointSizeMin, floatBits(1.0f));
    set(RenderState::pointScaleA, floatBits(1.0f));
    set(RenderState::multiSampleAntialias, 1);
    set(RenderState::multiSampleMask, 0xFFFFFFFFu);
    set(RenderState::patchSegments, floatBits(1.0f));
    set(RenderState::pointSizeMax, floatBits(64.0f));
    set(RenderState::colourWriteEnable, 0xF);
    set(RenderState::blendOp, blendOp::add);

    for (std::uint32_t stage = 0; stage < maxStages; ++stage)
    {
        auto& ss = stageStates_[stage];
        ss.fill(0);
        auto put = [&](StageState s, std::uint32_t v) { ss[std::uint32_t(s)] = v; };
        // Stage 0 multiplies the texture with the incoming colour and the later stages are off. As
        // activeStages stops at the first stage that is off, a new device uses one stage at most.
        put(StageState::colourOp, stage == 0 ? textureOp::modulate : textureOp::disable);
        put(StageState::colourArg1, textureArg::texture);
        put(StageState::colourArg2, textureArg::current);
        put(StageState::alphaOp, stage == 0 ? textureOp::selectArg1 : textureOp::disable);
        put(StageState::alphaArg1, textureArg::texture);
        put(StageState::alphaArg2, textureArg::current);
        // The low 16 bits choose the vertex's coordinate set, here the one with the stage's own
        // number. The upper 16 bits are 0: no generated coordinates.
        put(StageState::texCoordIndex, stage);
        put(StageState::addressU, address::wrap);
        put(StageState::addressV, address::wrap);
        put(StageState::addressW, address::wrap);
        put(StageState::magFilter, filter::point);
        put(StageState::minFilter, filter::point);
        put(StageState::mipFilter, filter::none);
        put(StageState::maxAnisotropy, 1);
        put(StageState::colourArg0, textureArg::current);
        put(StageState::alphaArg0, textureArg::current);
        put(StageState::resultArg, textureArg::current);
    }
}

// Makes what the device needs in OpenGL. It must succeed before anything is drawn; on failure it
// returns false with a message, and what was made by then stays in the members for the destructor
// to delete.
bool DeviceImpl::initialise(std::string* pError)
{
    makeCurrent();
    // Clip-space depth runs from 0 to 1, as Direct3D's projection matrices give it, and not from
    // -1 to 1. The origin stays at the lower left, which is why rows are turned over wherever the
    // target is read, written or clipped.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // With flat shading a primitive takes the colour of its first vertex; OpenGL's own default is
    // the last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glFogi(GL_FOG_COORDINATE_SOURCE, GL_FRAGMENT_DEPTH);
    if (!makeTarget(pError))
        return false;

    // One opaque white texel, bound for a stage in use that has no texture, so that sampling there
    // gives 1 in every channel.
    const std::uint32_t white = 0xFFFFFFFFu;
    glCreateTextures(GL_TEXTURE_2D, 1, &whiteTexture_);
    glTextureStorage2D(whiteTexture_, 1, GL_RGBA8, 1, 1);
    glTextureSubImage2D(whiteTexture_, 0, 0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);

    glCreateTextures(GL_TEXTURE_2D, 1, &gammaTexture_);
    // One texel for each of the 256 ramp entries, 16 bits a channel. Nearest filtering takes an
    // entry as it is, without mixing neighbours.
    glTextureStorage2D(gammaTexture_, 1, GL_RGB16, 256, 1);
    glTextureParameteri(gammaTexture_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(gammaTexture_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTextureParameteri(gammaTexture_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);

    glCreateSamplers(GLsizei(samplers_.size()), samplers_.data());
    presentProgram_ = buildPresentProgram(pError);
    if (!presentProgram_)
        return false;
    // The calls above changed OpenGL's state without the cache knowing, so nothing is assumed
    // about it from here on.
    invalidateGl();
    return true;
}

// Makes the back buffer's texture, a second one that keeps the frame last shown, the framebuffer
// and, when asked for, a 16-bit depth buffer. On failure the objects already made stay in their
// members until releaseTarget deletes them.
bool DeviceImpl::makeTarget(std::string* pError)
{
    const GLsizei w = GLsizei(parameters_.backBufferWidth);
    const GLsizei h = GLsizei(parameters_.backBufferHeight);
    const GLenum internal = parameters_.backBufferFormat == Format::r5g6b5 ? GL_RGB565 : GL_RGBA8;
    glCreateTextures(GL_TEXTURE_2D, 1, &colourTexture_);
    glTextureStorage2D(colourTexture_, 1, internal, w, h);
    // The frame may be scaled to the window's size. Linear filtering smooths that, and clamping
    // keeps the opposite edge from mixing in at the borders.
    glTextureParameteri(colourTexture_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(colourTexture_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(colourTexture_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(colourTexture_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glCreateTextures(GL_TEXTURE_2D, 1, &frontTexture_);
    glTextureStorage2D(frontTexture_, 1, internal, w, h);
    glCreateFramebuffers(1, &framebuffer_);
    glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, colourTexture_, 0);
    if (parameters_.enableAutoDepthStencil)
    {
        glCreateRenderbuffers(1, &depthBuffer_);
        glNamedRenderbufferStorage(depthBuffer_, GL_DEPTH_COMPONENT16, w, h);
        glNamedFramebufferRenderbuffer(framebuffer_, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    }
    if (glCheckNamedFramebufferStatus(framebuffer_, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        *pError = "the back buffer cannot be drawn into";
        return false;
    }
    // Black, as a new device's buffers are.
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glClearNamedFramebufferfv(framebuffer_, GL_COLOR, 0, black);
    if (depthBuffer_)
    {
        // 1.0 is the far end of the depth range, so the first thing drawn passes a "less" test.
        const float one = 1.0f;
        glClearNamedFramebufferfv(framebuffer_, GL_DEPTH, 0, &one);
    }
    // The front texture starts with the same black, so frontBuffer has a defined picture to return
    // before the first present.
    glCopyImageSubData(colourTexture_, GL_TEXTURE_2D, 0, 0, 0, 0, frontTexture_, GL_TEXTURE_2D, 0, 0, 0, 0, w, h, 1);
    // A new target also means a new viewport covering all of it; the one set before could reach
    // past the new size.
    viewport_ = {0, 0, parameters_.backBufferWidth, parameters_.backBufferHeight, 0.0f, 1.0f};
    targetBound_ = false;
    return true;
}

// OpenGL ignores the name 0 when deleting, so this also serves a target that was made in part or
// has no depth buffer. Setting the names to 0 keeps them from being deleted twice.
void DeviceImpl::releaseTarget()
{
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &colourTexture_);
    glDeleteTextures(1, &frontTexture_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    framebuffer_ = colourTexture_ = frontTexture_ = depthBuffer_ = 0;
    targetBound_ = false;
}

void DeviceImpl::trace(const char* format, ...) const
{
    Trace& t = Trace::instance();
    if (!t.enabled())
        return;
    // Longer text is cut at 511 characters. Nothing is formatted while tracing is off.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    t.record(text);
}

// Comes before OpenGL work of the device. The flush here and latch call each other: flushGathered
// calls latch, latch calls this, and the flushing_ flag then makes the inner flush return at once.
void DeviceImpl::makeCurrent()
{
    // Whatever comes next may read or change what the gathered draws depend on.
    flushGathered();
    // Another device may have used the shared context, or another context may be current. In both
    // cases what the members say about OpenGL's state is worthless and everything has to be sent
    // again.
    if (g_pCurrent != this || !pContext_->isCurrent())
    {
        pContext_->makeCurrent();
        g_pCurrent = this;
        invalidateGl();
    }
}

// Whoever binds another framebuffer must clear targetBound_, as readTarget and presentToWindow do;
// otherwise the next draw would go into that one.
void DeviceImpl::bindTarget()
{
    if (!targetBound_)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        targetBound_ = true;
    }
}

// Forgets what is known of OpenGL's state, so that the next latch and bindArrays send it all.
// 0xFFFFFFFF serves as a format or source that matches no real one. The programs themselves are
// kept; their remembered uniform values are reset so that applyUniforms sends them anew.
void DeviceImpl::invalidateGl()
{
    dirty_ = dirtyAll;
    dirtyTextures_ = dirtySamplers_ = dirtyTextureMatrices_ = 0xFF;
    pProgram_ = nullptr;
    targetBound_ = false;
    boundTextures_.fill(nullptr);
    arraysFormat_ = 0xFFFFFFFFu;
    materialKnown_ = false;
    modelViewKnown_ = false;
    texGenSources_.fill(0xFFFFFFFFu);
    for (auto& [key, built] : programs_)
        built.uniformValues = GlProgram::nanValues();
}

// Loss comes from the level held in Faults, not from OpenGL. While it lasts, clear and draw do
// nothing and still return ok, present returns deviceLost, and a successful reset result sets the
// level back.
bool DeviceImpl::lost() const
{
    return Faults::instance().cooperativeLevel() != ok;
}

Result DeviceImpl::testCooperativeLevel()
{
    const Result r = Faults::instance().cooperativeLevel();
    trace("testCooperativeLevel -> 0x%08x", unsigned(r));
    return r;
}

std::uint32_t DeviceImpl::availableTextureMemory() const
{
    return Faults::instance().availableTextureMemory();
}

Result DeviceImpl::direct3D(Direct3D** pp) const
{
    if (!pp)
        return err::invalidCall;
    // The caller gets a reference of its own and has to release it.
    pDirect3D_->addRef();
    *pp = pDirect3D_;
    return ok;
}

// Takes new presentation parameters and writes the values it filled in back to the caller.
// Textures, buffers, transforms and render states are kept. A change of size, format or depth
// buffer makes the target anew, which clears it and sets the viewport to its whole area.
Result DeviceImpl::reset(PresentParameters* pParameters)
{
    if (!pParameters)
        return err::invalidCall;
    // A failure set in Faults ends the call here, before any parameter or OpenGL object is
    // changed.
    const Result r = Faults::instance().resetResult();
    trace("reset %ux%u format=%u backBuffers=%u -> 0x%08x", pParameters->backBufferWidth,
          pParameters->backBufferHeight, unsigned(pParameters->backBufferFormat), pParameters->backBufferCount,
          unsigned(r));
    if (failed(r))
        return r;
    Faults::instance().setCooperativeLevel(ok);
    makeCurrent();
    PresentParameters next = *pParameters;
    // One side being 0 replaces both: a width of 0 with a height of 600 keeps the present width
    // and height.
    if (next.backBufferWidth == 0 || next.backBufferHeight == 0)
    {
        next.backBufferWidth = parameters_.backBufferWidth;
        next.backBufferHeight = parameters_.backBufferHeight;
    }
    if (next.backBufferFormat == Format::unknown)
        next.backBufferFormat = Format::x8r8g8b8;
    if (next.backBufferFormat != Format::r5g6b5 && next.backBufferFormat != Format::x8r8g8b8 &&
        next.backBufferFormat != Format::a8r8g8b8)
        return err::invalidCall;
    // Making the target again loses the picture, so it is done just when something the target is
    // built from differs.
    const bool remake = next.backBufferWidth != parameters_.backBufferWidth ||
                        next.backBufferHeight != parameters_.backBufferHeight ||
                        next.backBufferFormat != parameters_.backBufferFormat ||
                        next.enableAutoDepthStencil != parameters_.enableAutoDepthStencil;
    // The context belongs to the window the device was made with, so another window in the
    // parameters has no effect.
    next.deviceWindow = parameters_.deviceWindow;
    parameters_ = next;
    *pParameters = next;
    if (remake)
    {
        releaseTarget();
        std::string error;
        if (!makeTarget(&error))
            return err::notAvailable;
    }
    invalidateGl();
    return ok;
}

// beginScene and endScene check that they come in pairs and do no more: draw does not ask whether
// a scene is open.
Result DeviceImpl::beginScene()
{
    trace("beginScene");
    if (inScene_)
        return err::invalidCall;
    inScene_ = true;
    return ok;
}

Result DeviceImpl::endScene()
{
    trace("endScene");
    if (!inScene_)
        return err::invalidCall;
    inScene_ = false;
    return ok;
}

// Clears colour, depth or both within the viewport, for the whole of it or for each rectangle
// given. Rectangles count rows from the top and have their right and bottom one past the last
// pixel.
Result DeviceImpl::clear(std::uint32_t count, const Rect* pRects, std::uint32_t flags, Colour colour, float z)
{
    trace("clear %u 0x%x 0x%08x %g", count, flags, colour, double(z));
    if ((flags & clear::zBuffer) && !depthBuffer_)
        return err::invalidCall;
    // The target has no stencil, so asking to clear it is an error, as is a number of rectangles
    // without a list.
    if ((flags & clear::stencil) || (count && !pRects))
        return err::invalidCall;
    if (lost())
        return ok;
    const system::FrameShareScope share(system::FrameShare::submission);
    makeCurrent();
    bindTarget();
    float c[4];
    unpackColour(colour, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(z);
    // glClear obeys the write masks, which an earlier draw may have left closed. They are opened
    // here, and the raster mark at the end has the next latch put back the masks of the render
    // states.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    GLbitfield mask = 0;
    if (flags & clear::target)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & clear::zBuffer)
        mask |= GL_DEPTH_BUFFER_BIT;
    const std::int32_t h = std::int32_t(targetHeight());
    const Rect vp{std::int32_t(viewport_.x), std::int32_t(viewport_.y), std::int32_t(viewport_.x + viewport_.width),
                  std::int32_t(viewport_.y + viewport_.height)};
    glEnable(GL_SCISSOR_TEST);
    // Cuts a rectangle to the viewport and turns its rows over for OpenGL. In a target 600 high,
    // top 100 and bottom 200 give a scissor box starting at row 400 with height 100. Nothing left
    // after cutting means nothing to clear; a negative size would be an OpenGL error.
    auto clearRect = [&](const Rect& r) {
        const std::int32_t left = std::max(r.left, vp.left);
        const std::int32_t top = std::max(r.top, vp.top);
        const std::int32_t right = std::min(r.right, vp.right);
        const std::int32_t bottom = std::min(r.bottom, vp.bottom);
        if (right <= left || bottom <= top)
            return;
        glScissor(left, h - bottom, right - left, bottom - top);
        glClear(mask);
    };
    // The observer is called before the clear, with the target bound, so it can still find the
    // picture as it was. It is told of one clear of the viewport, not of the separate rectangles.
    if (observer_)
    {
        ObservedDraw observed;
        observed.clear = true;
        observed.clearFlags = flags;
        observed.clearColour = colour;
        observed.clearZ = z;
        glScissor(vp.left, h - vp.bottom, vp.right - vp.left, vp.bottom - vp.top);
        observer_(observed, pObserverContext_);
    }
    if (count == 0)
        clearRect(vp);
    else
        for (std::uint32_t i = 0; i < count; ++i)
            clearRect(pRects[i]);
    // The masks and the scissor box no longer match the stored states. These marks have the next
    // latch set both again.
    dirty_ |= dirtyRaster | dirtyViewport;
    return ok;
}

Result DeviceImpl::present()
{
    trace("present");
    const system::FrameShareScope share(system::FrameShare::wait);
    // Cursor changes come before the test for a lost device, so they take effect even while no
    // frame can be shown.
    applyCursor();
    if (lost())
        return err::deviceLost;
    makeCurrent();
    const GLsizei w = GLsizei(targetWidth());
    const GLsizei h = GLsizei(targetHeight());
    // Keeps the finished frame for frontBuffer. It is a copy, so the back buffer still holds its
    // picture for the next frame.
    glCopyImageSubData(colourTexture_, GL_TEXTURE_2D, 0, 0, 0, 0, frontTexture_, GL_TEXTURE_2D, 0, 0, 0, 0, w, h, 1);
    presentToWindow();
    pContext_->swap();
    // presentToWindow switched off much of the state behind the cache's back, so all of it must be
    // sent again before the next draw.
    invalidateGl();
    GlContext::noteFrameShown();
    return ok;
}

// Draws the back buffer's texture over the window's own framebuffer, scaled and with the gamma
// ramp's texture bound beside it. It leaves OpenGL's state changed, so the caller has to
// invalidate it.
void DeviceImpl::presentToWindow()
{
    if (gammaChanged_)
    {
        // The three separate ramps are interleaved to red, green, blue for each entry, as the
        // texture takes them. This is done just after a change.
        std::vector<std::uint16_t> texels(256 * 3);
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            texels[i * 3] = gamma_.red[i];
            texels[i * 3 + 1] = gamma_.green[i];
            texels[i * 3 + 2] = gamma_.blue[i];
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTextureSubImage2D(gammaTexture_, 0, 0, 0, 256, 1, GL_RGB, GL_UNSIGNED_SHORT, texels.data());
        gammaChanged_ = false;
    }
    int dw = 0;
    int dh = 0;
    pContext_->drawableSize(&dw, &dh);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetBound_ = false;
    glDepthRange(0.0, 1.0);
    // The scissor box still holds the last viewport and would cut both the black bars and the
    // frame.
    glDisable(GL_SCISSOR_TEST);
    // The frame scaled whole with its own shape and centred: black bars where the window's shape
    // differs (a wide desktop in full screen).
    const window::FrameView view = window::frameView(dw, dh, int(targetWidth()), int(targetHeight()));
    const GLint vx = view.x, vy = view.y, vw = view.width, vh = view.height;
    // When the frame fills the window this clear is left out, since the frame then covers every
    // pixel.
    if (vw != dw || vh != dh)
    {
        static constexpr GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glViewport(0, 0, dw, dh);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearBufferfv(GL_COLOR, 0, black);
    }
    glViewport(vx, vy, vw, vh);
    // The last draw may have left any of these on, and each could alter the picture or drop it.
    // The render states are not touched, so they still say what the next draw needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glUseProgram(presentProgram_);
    // With no sampler object bound, the textures' own settings count: linear for the frame,
    // nearest for the ramp. A stage's sampler would override them.
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    glBindTextureUnit(0, colourTexture_);
    glBindTextureUnit(1, gammaTexture_);
    glMatrixMode(GL_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
    // Unit 0 may still hold the texture matrix of the last draw; the coordinates below are meant
    // to be taken as they stand.
    glLoadIdentity();
    // The texture and the window both count rows from the bottom, so coordinate (0, 0) belongs to
    // the lower left corner and the picture needs no turning over.
    glBegin(GL_TRIANGLE_STRIP);
    glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glMultiTexCoord2f(GL_TEXTURE0, 1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glEnd();
    // Model-view has to be the current matrix mode afterwards: applyModelView loads its matrix
    // without choosing the mode.
    glMatrixMode(GL_MODELVIEW);
}

void DeviceImpl::setGammaRamp(const GammaRamp& ramp)
{
    trace("setGammaRamp");
    // The ramp is just stored here; the next presentToWindow sends it, so it shows from that frame
    // on.
    gamma_ = ramp;
    gammaChanged_ = true;
}

void DeviceImpl::gammaRamp(GammaRamp* pRamp) const
{
    if (pRamp)
        *pRamp = gamma_;
}

// Copies a rectangle of the back buffer, given with rows from the top, to pOut, whose rows lie
// pitch bytes apart. It does not check the bounds: copyRects has done that before it calls.
void DeviceImpl::readTarget(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                            std::uint8_t* pOut, std::uint32_t pitch)
{
    makeCurrent();
    const TargetPixels px = targetPixelsOf(targetFormat());
    std::vector<std::uint8_t> rows(std::size_t(width) * height * px.bytes);
    // Rows are read without padding. Three 16-bit pixels take 6 bytes, which OpenGL's default
    // alignment of 4 would stretch to 8 and so shift every later row.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // OpenGL counts rows from the bottom: in a target 480 high, y = 10 and height 20 start at row
    // 450. The rows arrive bottom first, and the loop below writes them out in reverse.
    glReadPixels(GLint(x), GLint(targetHeight() - y - height), GLsizei(width), GLsizei(height), px.format, px.type,
                 rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The read binding no longer points at the target, so bindTarget must bind it again for
    // drawing and reading alike.
    targetBound_ = false;
    const std::uint32_t rowBytes = width * px.bytes;
    for (std::uint32_t r = 0; r < height; ++r)
    {
        std::uint8_t* pRow = pOut + std::size_t(r) * pitch;
        std::memcpy(pRow, rows.data() + std::size_t(height - 1 - r) * rowBytes, rowBytes);
        // The texture stores an alpha even for the format that has none, and drawing may have left
        // anything there; the unused byte is given out as 0xFF.
        if (targetFormat() == Format::x8r8g8b8)
            for (std::uint32_t i = 0; i < width; ++i)
                pRow[i * 4 + 3] = 0xFF;
    }
}

// The way back from readTarget, with the same turning over of rows and again without a bounds
// check. It writes into the texture behind the framebuffer, so no framebuffer binding changes and
// targetBound_ stays true.
void DeviceImpl::writeTarget(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                             const std::uint8_t* pIn, std::uint32_t pitch)
{
    makeCurrent();
    const TargetPixels px = targetPixelsOf(targetFormat());
    const std::uint32_t rowBytes = width * px.bytes;
    std::vector<std::uint8_t> rows(std::size_t(rowBytes) * height);
    for (std::uint32_t r = 0; r < height; ++r)
        std::memcpy(rows.data() + std::size_t(height - 1 - r) * rowBytes, pIn + std::size_t(r) * pitch, rowBytes);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTextureSubImage2D(colourTexture_, 0, GLint(x), GLint(targetHeight() - y - height), GLsizei(width),
                        GLsizei(height), px.format, px.type, rows.data());
}

// Each call makes a new Surface object that describes the target. Its kind tells copyRects to go
// through readTarget and writeTarget instead of the surface's own memory.
Result DeviceImpl::backBuffer(Surface** pp)
{
    if (!pp)
        return err::invalidCall;
    SurfaceDesc desc;
    desc.format = targetFormat();
    desc.type = ResourceType::surface;
    desc.usage = usage::renderTarget;
    desc.pool = Pool::defaultPool;
    desc.width = targetWidth();
    desc.height = targetHeight();
    // In bytes: 800 by 600 at 32 bits gives 1,920,000.
    desc.size = desc.width * desc.height * bitsPerPixel(desc.format) / 8;
    *pp = new Surface(pOwner_, Surface::Kind::backBuffer, desc);
    return ok;
}

// Gives the frame last shown, from the copy present made, so anything drawn since then is missing
// from it. The destination must be a8r8g8b8, have the target's exact size and not be the back
// buffer itself.
Result DeviceImpl::frontBuffer(Surface* pDestination)
{
    if (!pDestination || pDestination->desc_.format != Format::a8r8g8b8 || pDestination->kind_ == Surface::Kind::backBuffer ||
        pDestination->desc_.width != targetWidth() || pDestination->desc_.height != targetHeight())
        return err::invalidCall;
    makeCurrent();
    const TargetPixels px = targetPixelsOf(targetFormat());
    const std::uint32_t w = targetWidth();
    const std::uint32_t h = targetHeight();
    std::vector<std::uint8_t> rows(std::size_t(w) * h * px.bytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTextureImage(frontTexture_, 0, px.format, px.type, GLsizei(rows.size()), rows.data());
    std::uint8_t* pBits = pDestination->bits();
    const std::uint32_t pitch = pDestination->pitch();
    for (std::uint32_t r = 0; r < h; ++r)
    {
        // OpenGL returns the rows tightly packed and bottom first, so the destination's row 0
        // comes from the last one.
        const std::uint8_t* pFrom = rows.data() + std::size_t(h - 1 - r) * w * px.bytes;
        std::uint8_t* pTo = pBits + std::size_t(r) * pitch;
        for (std::uint32_t i = 0; i < w; ++i)
        {
            std::uint32_t c = readArgb(targetFormat(), pFrom + i * px.bytes);
            // The alpha kept in a 32-bit target is no part of the picture shown, so every pixel is
            // made opaque.
            if (targetFormat() != Format::r5g6b5)
                c |= 0xFF000000u;
            writeArgb(Format::a8r8g8b8, c, pTo + i * 4);
        }
    }
    // A texture level changed in memory has to be sent to OpenGL before it is next used;
    // uploadTexture goes by this bit.
    if (pDestination->kind_ == Surface::Kind::textureLevel)
        pDestination->pTexture_->dirtyLevels_ |= 1u << pDestination->level_;
    return ok;
}

// Takes a copy of the image at once, so the surface may change or go afterwards. SDL is not called
// here: applyCursor does that in the next present. The hotspot must lie inside the image.
Result DeviceImpl::setCursorProperties(std::uint32_t hotspotX, std::uint32_t hotspotY, Surface* pImage)
{
    if (!pImage || pImage->desc_.format != Format::a8r8g8b8 || pImage->kind_ == Surface::Kind::backBuffer)
        return err::invalidCall;
    const std::uint32_t w = pImage->desc_.width;
    const std::uint32_t h = pImage->desc_.height;
    if (hotspotX >= w || hotspotY >= h)
        return err::invalidCall;
    std::vector<std::uint32_t> image(std::size_t(w) * h);
    const std::uint8_t* pBits = pImage->bits();
    // Copied row by row, since the surface's pitch may be larger than the width times 4, while the
    // copy has no padding.
    for (std::uint32_t r = 0; r < h; ++r)
        std::memcpy(image.data() + std::size_t(r) * w, pBits + std::size_t(r) * pImage->pitch(), std::size_t(w) * 4);
    trace("setCursorProperties %u %u %ux%u", hotspotX, hotspotY, w, h);
    std::lock_guard<std::mutex> guard(cursorMutex_);
    pendingCursor_.image = std::move(image);
    pendingCursor_.width = w;
    pendingCursor_.height = h;
    pendingCursor_.hotspotX = hotspotX;
    pendingCursor_.hotspotY = hotspotY;
    // Counting the changes lets applyCursor see that there is a new image without comparing
    // pixels.
    ++pendingCursor_.imageChanges;
    cursorPending_ = true;
    return ok;
}

void DeviceImpl::setCursorPosition(std::int32_t x, std::int32_t y)
{
    trace("setCursorPosition %d %d", x, y);
    std::lock_guard<std::mutex> guard(cursorMutex_);
    // The position is recorded and can be read back through appliedCursor; applyCursor makes no
    // SDL call that moves the pointer.
    pendingCursor_.x = x;
    pendingCursor_.y = y;
    cursorPending_ = true;
}

bool DeviceImpl::showCursor(bool show)
{
    trace("showCursor %d", int(show));
    std::lock_guard<std::mutex> guard(cursorMutex_);
    // The answer is what was last asked for, even if no present has applied it yet.
    const bool before = pendingCursor_.visible;
    pendingCursor_.visible = show;
    cursorPending_ = true;
    return before;
}

// Brings SDL up to the pending cursor. The state is copied under the lock and used without it, so
// a thread that sets the cursor does not wait for SDL. With a headless context the state is taken
// over as applied but SDL is left alone.
void DeviceImpl::applyCursor()
{
    CursorState next;
    {
        std::lock_guard<std::mutex> guard(cursorMutex_);
        if (!cursorPending_)
            return;
        next = pendingCursor_;
        cursorPending_ = false;
    }
    const bool newImage = next.imageChanges != appliedCursor_.imageChanges;
    const bool headless = pContext_->headless();
    if (newImage && !headless && next.width && next.height)
    {
        // The SDL surface borrows the pixels of next.image and does not copy them, so next has to
        // outlive it.
        SDL_Surface* pSurface = SDL_CreateRGBSurfaceWithFormatFrom(next.image.data(), int(next.width),
                                                                   int(next.height), 32, int(next.width * 4),
                                                                   SDL_PIXELFORMAT_ARGB8888);
        if (pSurface)
        {
            SDL_Cursor* pCursor = SDL_CreateColorCursor(pSurface, int(next.hotspotX), int(next.hotspotY));
            SDL_FreeSurface(pSurface);
            if (pCursor)
            {
                // The new cursor is put in use before the old one is freed, so the one freed is no
                // longer the current one. If SDL cannot make the new one, the old one stays.
                SDL_SetCursor(pCursor);
                if (pSdlCursor_)
                    SDL_FreeCursor(static_cast<SDL_Cursor*>(pSdlCursor_));
                pSdlCursor_ = pCursor;
            }
        }
    }
    if (!headless && next.visible != appliedCursor_.visible)
        SDL_ShowCursor(next.visible ? SDL_ENABLE : SDL_DISABLE);
    // The lock is taken a second time because appliedCursor may read this state from another
    // thread.
    std::lock_guard<std::mutex> guard(cursorMutex_);
    appliedCursor_ = std::move(next);
}

CursorState DeviceImpl::appliedCursor() const
{
    std::lock_guard<std::mutex> guard(cursorMutex_);
    return appliedCursor_;
}

// ---- resources ----

Result DeviceImpl::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t use,
                                 Format format, Pool pool, Texture** pp)
{
    // A failure from Faults is asked for only once the arguments have passed, so a bad call gives
    // invalidCall and leaves the Faults object alone. The result is traced in either case.
    Result fault = ok;
    if (!pp || width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
        !isStorableFormat(format) || (use & (usage::renderTarget | usage::depthStencil)))
        fault = err::invalidCall;
    else
        Faults::instance().takeResourceCreationFailure(&fault);
    trace("createTexture %ux%u levels=%u format=%u pool=%u -> 0x%08x", width, height, levels, unsigned(format),
          unsigned(pool), unsigned(fault));
    if (failed(fault))
        return fault;
    // Counts the levels down to 1 by 1, going by the longer side: 256 by 64 halves eight times and
    // gives 9 levels. Asking for 0 levels, or for more than that, gives the full chain.
    std::uint32_t full = 1;
    for (std::uint32_t s = std::max(width, height); s > 1; s >>= 1)
        ++full;
    if (levels == 0 || levels > full)
        levels = full;
    *pp = new Texture(pOwner_, width, height, levels, use, format, pool);
    return ok;
}

Result DeviceImpl::createVertexBuffer(std::uint32_t length, std::uint32_t use, std::uint32_t vertexFormat, Pool pool,
                                      VertexBuffer** pp)
{
    Result fault = ok;
    // A vertex format of 0 is accepted and means that none is declared; any other must be one
    // vertexSize knows.
    if (!pp || length == 0 || (vertexFormat && vertexSize(vertexFormat) == 0))
        fault = err::invalidCall;
    else
        Faults::instance().takeResourceCreationFailure(&fault);
    trace("createVertexBuffer %u usage=0x%x fvf=0x%x pool=%u -> 0x%08x", length, use, vertexFormat, unsigned(pool),
          unsigned(fault));
    if (failed(fault))
        return fault;
    VertexBufferDesc desc;
    desc.usage = use;
    desc.pool = pool;
    desc.size = length;
    desc.fvf = vertexFormat;
    *pp = new VertexBuffer(pOwner_, desc);
    return ok;
}

Result DeviceImpl::createIndexBuffer(std::uint32_t length, std::uint32_t use, Format format, Pool pool,
                                     IndexBuffer** pp)
{
    Result fault = ok;
    // Of all formats, the two index formats are the ones taken; the length is in bytes, not in
    // indices.
    if (!pp || length == 0 || (format != Format::index16 && format != Format::index32))
        fault = err::invalidCall;
    else
        Faults::instance().takeResourceCreationFailure(&fault);
    trace("createIndexBuffer %u usage=0x%x format=%u pool=%u -> 0x%08x", length, use, unsigned(format),
          unsigned(pool), unsigned(fault));
    if (failed(fault))
        return fault;
    IndexBufferDesc desc;
    desc.format = format;
    desc.usage = use;
    desc.pool = pool;
    desc.size = length;
    *pp = new IndexBuffer(pOwner_, desc);
    return ok;
}

// Makes a surface in plain memory, which has no OpenGL object. copyRects is the way its pixels get
// to a texture or to the back buffer.
Result DeviceImpl::createImageSurface(std::uint32_t width, std::uint32_t height, Format format, Surface** pp)
{
    Result fault = ok;
    if (!pp || width == 0 || height == 0 || width > 16384 || height > 16384 || !isStorableFormat(format))
        fault = err::invalidCall;
    else
        Faults::instance().takeResourceCreationFailure(&fault);
    trace("createImageSurface %ux%u format=%u -> 0x%08x", width, height, unsigned(format), unsigned(fault));
    if (failed(fault))
        return fault;
    SurfaceDesc desc;
    desc.format = format;
    desc.pool = Pool::systemMemory;
    desc.width = width;
    desc.height = height;
    desc.size = width * height * bitsPerPixel(format) / 8;
    *pp = new Surface(pOwner_, Surface::Kind::image, desc);
    return ok;
}

// Copies rectangles between two different surfaces of the same format, without scaling or
// conversion. The back buffer goes through readTarget and writeTarget, every other kind through
// its memory.
Result DeviceImpl::copyRects(Surface* pSource, const Rect* pRects, std::uint32_t count, Surface* pDestination,
                             const Point* pPoints)
{
    trace("copyRects %u", count);
    // Gathered draws may belong in the picture about to be read, or may use a texture about to be
    // changed, so they have to go first.
    flushGathered();
    if (!pSource || !pDestination || pSource == pDestination || pSource->desc_.format != pDestination->desc_.format)
        return err::invalidCall;
    const Rect whole{0, 0, std::int32_t(pSource->desc_.width), std::int32_t(pSource->desc_.height)};
    // Without rectangles the whole source is copied once. If points are given, the first still
    // says where it goes.
    if (count == 0 || !pRects)
    {
        pRects = &whole;
        count = 1;
    }
    const std::uint32_t bytes = bitsPerPixel(pSource->desc_.format) / 8;
    // Check every rectangle before copying any.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const Rect& r = pRects[i];
        const Point to = pPoints ? pPoints[i] : Point{r.left, r.top};
        // Right and bottom lie one past the last pixel, so right may equal the width. Empty and
        // reversed rectangles are refused, and so is a copy that would reach past the destination:
        // nothing is cut to fit.
        if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top ||
            std::uint32_t(r.right) > pSource->desc_.width || std::uint32_t(r.bottom) > pSource->desc_.height ||
            to.x < 0 || to.y < 0 || std::uint32_t(to.x + (r.right - r.left)) > pDestination->desc_.width ||
            std::uint32_t(to.y + (r.bottom - r.top)) > pDestination->desc_.height)
            return err::invalidCall;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const Rect& r = pRects[i];
        const Point to = pPoints ? pPoints[i] : Point{r.left, r.top};
        const std::uint32_t w = std::uint32_t(r.right - r.left);
        const std::uint32_t h = std::uint32_t(r.bottom - r.top);
        const std::uint32_t rowBytes = w * bytes;
        std::vector<std::uint8_t> staging;
        const std::uint8_t* pFrom = nullptr;
        std::uint32_t fromPitch = 0;
        if (pSource->kind_ == Surface::Kind::backBuffer)
        {
            // The back buffer has no memory to point into, so its pixels are first read into rows
            // without padding.
            staging.resize(std::size_t(rowBytes) * h);
            readTarget(std::uint32_t(r.left), std::uint32_t(r.top), w, h, staging.data(), rowBytes);
            pFrom = staging.data();
            fromPitch = rowBytes;
        }
        else
        {
            fromPitch = pSource->pitch();
            pFrom = pSource->bits() + std::size_t(r.top) * fromPitch + std::size_t(r.left) * bytes;
        }
        if (pDestination->kind_ == Surface::Kind::backBuffer)
            writeTarget(std::uint32_t(to.x), std::uint32_t(to.y), w, h, pFrom, fromPitch);
        else
        {
            const std::uint32_t toPitch = pDestination->pitch();
            copyRows(pFrom, fromPitch, pDestination->bits() + std::size_t(to.y) * toPitch + std::size_t(to.x) * bytes,
                     toPitch, rowBytes, h);
            // Tells uploadTexture to send this level again before the texture is next drawn with.
            if (pDestination->kind_ == Surface::Kind::textureLevel)
                pDestination->pTexture_->dirtyLevels_ |= 1u << pDestination->level_;
        }
    }
    return ok;
}

// Makes the OpenGL texture on first use and afterwards sends just the levels marked in
// dirtyLevels_. The memory copy in levels_ stays the one that counts. The context must be current;
// applyTextures calls this from within latch.
void DeviceImpl::uploadTexture(Texture& t)
{
    const GlUpload u = glUploadOf(t.format_);
    const std::uint32_t levels = std::uint32_t(t.levels_.size());
    if (!t.glTexture_)
    {
        glCreateTextures(GL_TEXTURE_2D, 1, &t.glTexture_);
        glTextureStorage2D(t.glTexture_, GLsizei(levels), u.internalFormat, GLsizei(t.levels_[0].width),
                           GLsizei(t.levels_[0].height));
        glTextureParameteri(t.glTexture_, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        // Sampling then returns an alpha of 1, whatever the unused bits in memory hold.
        if (u.alphaOne)
            glTextureParameteri(t.glTexture_, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        // The new storage has no content, so every level is marked: 4 levels give binary 1111.
        // Shifting a 32-bit value by 32 is undefined in C++, so that many levels are handled
        // apart.
        t.dirtyLevels_ = (levels >= 32) ? 0xFFFFFFFFu : ((1u << levels) - 1);
        t.lodChanged_ = true;
    }
    if (t.dirtyLevels_)
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (std::uint32_t i = 0; i < levels; ++i)
        {
            if (!(t.dirtyLevels_ & (1u << i)))
                continue;
            const Texture::Level& level = t.levels_[i];
            std::vector<std::uint8_t> converted;
            const std::uint8_t* pData = level.bits.data();
            const std::uint32_t bytes = bitsPerPixel(t.format_) / 8;
            // OpenGL wants the row length in pixels: a pitch of 1024 bytes at 2 bytes a pixel is
            // 512.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(level.pitch / bytes));
            if (u.viaArgb)
            {
                // These formats are turned into 32-bit ARGB pixel by pixel. The converted rows
                // have no padding, so the row length goes back to 0 below, which means the width
                // of the level.
                converted.resize(std::size_t(level.width) * level.height * 4);
                for (std::uint32_t y = 0; y < level.height; ++y)
                    for (std::uint32_t x = 0; x < level.width; ++x)
                    {
                        const std::uint32_t c = readArgb(t.format_, pData + std::size_t(y) * level.pitch + x * bytes);
                        std::memcpy(converted.data() + (std::size_t(y) * level.width + x) * 4, &c, 4);
                    }
                pData = converted.data();
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            }
            // Rows go up in OpenGL's texture space: row 0 of the level is v = 0, as Direct3D's.
            glTextureSubImage2D(t.glTexture_, GLint(i), 0, 0, GLsizei(level.width), GLsizei(level.height), u.format,
                                u.type, pData);
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        t.dirtyLevels_ = 0;
    }
    if (t.lodChanged_)
    {
        // The number of detailed levels to leave out, held to the last level so that one always
        // remains: a value of 5 with 4 levels gives base level 3.
        glTextureParameteri(t.glTexture_, GL_TEXTURE_BASE_LEVEL, GLint(std::min(t.lod_, levels - 1)));
        t.lodChanged_ = false;
    }
}

// Drops every pointer to the texture, after sending the gathered draws that may still use it. The
// bound pointers go too: a new texture at the same address would otherwise look as if it were
// bound already.
void DeviceImpl::forget(const Texture* pTexture)
{
    flushGathered();
    for (std::uint32_t i = 0; i < maxStages; ++i)
        if (textures_[i] == pTexture)
        {
            textures_[i] = nullptr;
            dirtyTextures_ |= 1u << i;
        }
    for (auto& p : boundTextures_)
        if (p == pTexture)
            p = nullptr;
}

// Needs no flush, unlike the one for textures: the gathered lists hold copies of their vertices
// and do not look at the buffer again.
void DeviceImpl::forget(const VertexBuffer* pBuffer)
{
    if (pStream_ == pBuffer)
    {
        pStream_ = nullptr;
        dirty_ |= dirtyArrays;
    }
}

void DeviceImpl::forget(const IndexBuffer* pBuffer)
{
    if (pIndices_ == pBuffer)
        pIndices_ = nullptr;
}

void DeviceImpl::deleteGlTexture(unsigned name)
{
    if (!name || GlContext::processEnding())
        return;
    makeCurrent();
    glDeleteTextures(1, &name);
    // Deleting a texture unbinds it, and OpenGL may give its name to another one. No unit's
    // binding is trusted after that, and all stages are marked to be bound again.
    for (auto& p : boundTextures_)
        p = nullptr;
    dirtyTextures_ = 0xFF;
}

void DeviceImpl::deleteGlBuffer(unsigned name)
{
    if (!name || GlContext::processEnding())
        return;
    makeCurrent();
    glDeleteBuffers(1, &name);
    // A new buffer may get the same name, and bindArrays would take it for the one already set up.
    // The impossible format makes it set the arrays again.
    arraysFormat_ = 0xFFFFFFFFu;
}

// ---- state ----

Result DeviceImpl::setTransform(TransformState state, const Matrix& matrix)
{
    // Besides view and projection, codes from 16 on are the stages' texture matrices and codes
    // from 256 on the world matrices. For example, 17 is the texture matrix of stage 1 and 257 the
    // second world matrix.
    const std::uint32_t s = std::uint32_t(state);
    trace("setTransform %u", s);
    if (state == TransformState::view)
    {
        // Gathered lists are drawn with the view of the moment they are sent, so they have to go
        // before a different one is stored. Setting an equal matrix keeps gathering.
        if (!(view_ == matrix))
        {
            flushGathered();
            ++counters_.stateChanges;
        }
        view_ = matrix;
        // OpenGL transforms a light by the model-view matrix in force when the light is given, so
        // a new view means giving the lights again.
        dirty_ |= dirtyModelView | dirtyLights | dirtyTexGen;
    }
    else if (state == TransformState::projection)
    {
        if (!(projection_ == matrix))
        {
            flushGathered();
            ++counters_.stateChanges;
        }
        projection_ = matrix;
        dirty_ |= dirtyProjection;
    }
    else if (s >= 16 && s < 16 + maxStages)
    {
        if (!(textureMatrices_[s - 16] == matrix))
        {
            flushGathered();
            ++counters_.stateChanges;
        }
        textureMatrices_[s - 16] = matrix;
        dirtyTextureMatrices_ |= 1u << (s - 16);
    }
    else if (s >= 256 && s < 260)
    {
        // No flush is needed: gathered vertices have already been moved to world space. That is
        // what lets objects with different world matrices share one draw. The comparison adds 1 to
        // the count when the matrix differs.
        counters_.stateChanges += !(world_[s - 256] == matrix);
        world_[s - 256] = matrix;
        // Just the first world matrix goes into OpenGL's model-view; the others are read by
        // blendVertices when it runs.
        if (s == 256)
            dirty_ |= dirtyModelView;
    }
    else if (s > 259 && s < 512)
        return ok; // world matrices past the fourth are not used for blending here
    else
        return err::invalidCall;
    return ok;
}

// Reads back what setTransform stored. Codes 260 to 511, which setTransform accepts without
// storing them, give the identity.
Result DeviceImpl::transform(TransformState state, Matrix* pMatrix) const
{
    if (!pMatrix)
        return err::invalidCall;
    const std::uint32_t s = std::uint32_t(state);
    if (state == TransformState::view)
        *pMatrix = view_;
    else if (state == TransformState::projection)
        *pMatrix = projection_;
    else if (s >= 16 && s < 16 + maxStages)
        *pMatrix = textureMatrices_[s - 16];
    else if (s >= 256 && s < 260)
        *pMatrix = world_[s - 256];
    else if (s > 259 && s < 512)
        *pMatrix = Matrix::identity();
    else
        return err::invalidCall;
    return ok;
}

Result DeviceImpl::setViewport(const Viewport& viewport)
{
    trace("setViewport %u %u %u %u %g %g", viewport.x, viewport.y, viewport.width, viewport.height,
          double(viewport.minZ), double(viewport.maxZ));
    // The viewport must have an area, lie inside the target and have a depth range within 0 to 1
    // in rising order. A refused one leaves the old in force.
    if (viewport.width == 0 || viewport.height == 0 || viewport.x + viewport.width > targetWidth() ||
        viewport.y + viewport.height > targetHeight() || viewport.minZ < 0.0f || viewport.maxZ > 1.0f ||
        viewport.minZ > viewport.maxZ)
        return err::invalidCall;
    if (std::memcmp(&viewport_, &viewport, sizeof viewport) != 0)
    {
        flushGathered();
        ++counters_.stateChanges;
    }
    viewport_ = viewport;
    // The projection is marked too, because the half-pixel shift in applyProjection is worked out
    // from the viewport's size.
    dirty_ |= dirtyViewport | dirtyProjection;
    return ok;
}

Result DeviceImpl::setMaterial(const Material& material)
{
    trace("setMaterial");
    if (std::memcmp(&material_, &material, sizeof material) != 0)
    {
        // Each gathered list keeps its own material. While the order of drawing does not matter,
        // gathering goes on and the next draw finds or opens a list for this material; otherwise
        // the earlier draws must be sent first.
        if (!orderFree())
            flushGathered();
        ++counters_.stateChanges;
    }
    material_ = material;
    dirty_ |= dirtyMaterial;
    return ok;
}

Result DeviceImpl::setLight(std::uint32_t index, const Light& light)
{
    trace("setLight %u type=%u", index, unsigned(light.type));
    if (light.type != LightType::point && light.type != LightType::spot && light.type != LightType::directional)
        return err::invalidCall;
    // Gathered lists are lit when they are sent, so the earlier ones have to go with the light as
    // it was. The light is not compared with the old one, so setting an equal light also ends the
    // gathering.
    flushGathered();
    ++counters_.stateChanges;
    // A light set for the first time gets its slot here. For one that exists, whether it is
    // enabled stays as it was.
    lights_[index].light = light;
    dirty_ |= dirtyLights;
    return ok;
}

Result DeviceImpl::light(std::uint32_t index, Light* pLight) const
{
    const auto it = lights_.find(index);
    if (!pLight || it == lights_.end())
        return err::invalidCall;
    *pLight = it->second.light;
    return ok;
}

Result DeviceImpl::lightEnable(std::uint32_t index, bool enable)
{
    trace("lightEnable %u %d", index, int(enable));
    auto it = lights_.find(index);
    if (it == lights_.end())
    {
        // Enabling a light never set gives the default light: white, straight ahead.
        LightSlot slot;
        slot.light.type = LightType::directional;
        slot.light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.direction = {0.0f, 0.0f, 1.0f};
        it = lights_.emplace(index, slot).first;
    }
    // Enabling a light that is already on changes nothing for the gathered draws, so they can
    // stay.
    if (it->second.enabled != enable)
    {
        flushGathered();
        ++counters_.stateChanges;
    }
    it->second.enabled = enable;
    dirty_ |= dirtyLights;
    return ok;
}

Result DeviceImpl::lightEnabled(std::uint32_t index, bool* pEnable) const
{
    const auto it = lights_.find(index);
    if (!pEnable || it == lights_.end())
        return err::invalidCall;
    *pEnable = it->second.enabled;
    return ok;
}

Result DeviceImpl::setRenderState(RenderState state, std::uint32_t value)
{
    const std::uint32_t s = std::uint32_t(state);
    if (s >= renderStateCount)
        return err::invalidCall;
    trace("setRenderState %u %u", s, value);
    // A gathered list does not carry render states with it, so a change has to send the lists
    // first. Setting the value already held does not.
    if (renderStates_[s] != value)
    {
        flushGathered();
        ++counters_.stateChanges;
    }
    renderStates_[s] = value;
    // Each group is marked for the apply function that reads it. A state not named here falls to
    // applyRaster, which sets its whole group again.
    switch (state)
    {
    case RenderState::lighting:
    case RenderState::ambient:
    case RenderState::colourVertex:
    case RenderState::localViewer:
    case RenderState::normalizeNormals:
    case RenderState::diffuseMaterialSource:
    case RenderState::ambientMaterialSource:
    case RenderState::emissiveMaterialSource:
    case RenderState::specularMaterialSource:
        dirty_ |= dirtyLighting;
        break;
    case RenderState::specularEnable:
        // Whether specular is on is part of the program's key, so another program may be needed.
        dirty_ |= dirtyProgram | dirtyMaterial;
        break;
    case RenderState::fogEnable:
    case RenderState::fogTableMode:
    case RenderState::fogVertexMode:
        dirty_ |= dirtyProgram;
        break;
    case RenderState::fogColour:
    case RenderState::fogStart:
    case RenderState::fogEnd:
    case RenderState::fogDensity:
    case RenderState::textureFactor:
        dirty_ |= dirtyUniforms;
        break;
    case RenderState::vertexBlend:
        // Vertices blended on the processor are already in world space and need the view alone, so
        // the model-view matrix depends on this state.
        dirty_ |= dirtyModelView;
        break;
    default:
        dirty_ |= dirtyRaster;
        break;
    }
    return ok;
}

Result DeviceImpl::renderState(RenderState state, std::uint32_t* pValue) const
{
    const std::uint32_t s = std::uint32_t(state);
    if (!pValue || s >= renderStateCount)
        return err::invalidCall;
    *pValue = renderStates_[s];
    return ok;
}

Result DeviceImpl::setStageState(std::uint32_t stage, StageState state, std::uint32_t value)
{
    const std::uint32_t s = std::uint32_t(state);
    if (stage >= maxStages || s >= stageStateCount)
        return err::invalidCall;
    trace("setTextureStageState %u %u %u", stage, s, value);
    const std::uint32_t old = stageStates_[stage][s];
    if (old != value)
    {
        // Like the material, the stage states are kept with each gathered list, so a change need
        // not send the lists while the order of drawing does not matter.
        if (!orderFree())
            flushGathered();
        ++counters_.stateChanges;
    }
    stageStates_[stage][s] = value;
    stageStateChanged(stage, state, old, value);
    return ok;
}

// Marks what a changed stage state touches. restoreStageStates uses it as well, so states swapped
// in for a gathered list are marked in the same way as those set by a caller.
void DeviceImpl::stageStateChanged(std::uint32_t stage, StageState state, std::uint32_t old, std::uint32_t value)
{
    switch (state)
    {
    case StageState::colourOp:
        dirty_ |= dirtyProgram;
        // The stages in use, and with them the arrays, generated coordinates and textures,
        // change only when a stage is switched on or off.
        if ((old == textureOp::disable) != (value == textureOp::disable))
        {
            dirty_ |= dirtyArrays | dirtyTexGen;
            dirtyTextures_ |= 1u << stage;
        }
        break;
    case StageState::colourArg1:
    case StageState::colourArg2:
    case StageState::alphaOp:
    case StageState::alphaArg1:
    case StageState::alphaArg2:
    case StageState::colourArg0:
    case StageState::alphaArg0:
    case StageState::resultArg:
        dirty_ |= dirtyProgram;
        break;
    case StageState::texCoordIndex:
        // This state chooses both the vertex's coordinate set and the generated coordinates.
        // applyTextureMatrix also looks at it to decide which row holds the translation.
        dirty_ |= dirtyArrays | dirtyTexGen;
        dirtyTextureMatrices_ |= 1u << stage;
        break;
    case StageState::textureTransformFlags:
        dirtyTextureMatrices_ |= 1u << stage;
        break;
    default:
        // What remains are addressing, filtering and the other sampler settings.
        dirtySamplers_ |= 1u << stage;
        break;
    }
}

Result DeviceImpl::stageState(std::uint32_t stage, StageState state, std::uint32_t* pValue) const
{
    const std::uint32_t s = std::uint32_t(state);
    if (!pValue || stage >= maxStages || s >= stageStateCount)
        return err::invalidCall;
    *pValue = stageStates_[stage][s];
    return ok;
}

Result DeviceImpl::setTexture(std::uint32_t stage, Texture* pTexture)
{
    if (stage >= maxStages)
        return err::invalidCall;
    trace("setTexture %u %p", stage, static_cast<void*>(pTexture));
    if (textures_[stage] == pTexture)
        return ok;
    // A gathered list does not record its textures, so the lists must go before another texture
    // takes the stage, whatever the order of drawing allows.
    flushGathered();
    ++counters_.stateChanges;
    // Held without a reference: forget has to be called before the texture goes away, or this
    // pointer would outlive it.
    textures_[stage] = pTexture;
    dirtyTextures_ |= 1u << stage;
    return ok;
}

Result DeviceImpl::texture(std::uint32_t stage, Texture** pp) const
{
    if (!pp || stage >= maxStages)
        return err::invalidCall;
    *pp = textures_[stage];
    // The caller gets a reference of its own. An empty stage gives null and still returns ok.
    if (*pp)
        (*pp)->addRef();
    return ok;
}

Result DeviceImpl::setVertexShader(std::uint32_t vertexFormat)
{
    trace("setVertexShader 0x%x", vertexFormat);
    // A size of 0 marks a format that cannot be drawn; the one in force is then kept.
    if (vertexSize(vertexFormat) == 0)
        return err::invalidCall;
    if (vertexFormat != fvf_)
    {
        flushGathered();
        ++counters_.stateChanges;
        fvf_ = vertexFormat;
        // Lighting looks at whether the vertices carry a diffuse colour, and the program's key at
        // whether they are already transformed, so both have to be looked at again.
        dirty_ |= dirtyArrays | dirtyLighting | dirtyProgram;
    }
    return ok;
}

Result DeviceImpl::setStreamSource(std::uint32_t stream, VertexBuffer* pBuffer, std::uint32_t stride)
{
    trace("setStreamSource %u %p %u", stream, static_cast<void*>(pBuffer), stride);
    // There is one stream. Clearing another is accepted as having no effect; setting one is an
    // error.
    if (stream != 0)
        return pBuffer ? err::invalidCall : ok;
    // No flush here, since gathered lists hold copies of their vertices. The buffer is kept
    // without a reference, and forget clears it.
    if (pStream_ != pBuffer || streamStride_ != stride)
    {
        ++counters_.stateChanges;
        dirty_ |= dirtyArrays;
    }
    pStream_ = pBuffer;
    streamStride_ = stride;
    return ok;
}

Result DeviceImpl::setIndices(IndexBuffer* pBuffer, std::uint32_t baseVertexIndex)
{
    trace("setIndices %p %u", static_cast<void*>(pBuffer), baseVertexIndex);
    // Nothing is marked dirty: draw reads the index buffer and the base vertex afresh each time.
    counters_.stateChanges += pIndices_ != pBuffer || baseVertex_ != baseVertexIndex;
    pIndices_ = pBuffer;
    baseVertex_ = baseVertexIndex;
    return ok;
}

// ---- latching ----

std::uint32_t DeviceImpl::activeStages() const
{
    // Counts the stages up to the first that is off: modulate, disable, modulate gives 1, and the
    // third has no effect. The caps can lower the limit below maxStages.
    const std::uint32_t units = std::min<std::uint32_t>(caps_.maxTextureBlendStages, maxStages);
    std::uint32_t n = 0;
    while (n < units && stageStates_[n][std::uint32_t(StageState::colourOp)] != textureOp::disable)
        ++n;
    return n;
}

// Whether draw has to combine world matrices itself before OpenGL sees the vertices. Vertices
// already transformed are left out, and weights0 takes the plain way, with the first world matrix
// in the model-view.
bool DeviceImpl::blendOnProcessor() const
{
    const std::uint32_t blendState = renderStates_[std::uint32_t(RenderState::vertexBlend)];
    return (fvf_ & fvf::positionMask) != fvf::xyzRhw && blendState != vertexBlend::disable &&
           blendState != vertexBlend::weights0;
}

void DeviceImpl::applyRaster()
{
    const auto& rs = renderStates_;
    auto at = [&](RenderState s) { return rs[std::uint32_t(s)]; };
    // The test also needs a depth buffer; without one it stays off whatever the state says.
    if (at(RenderState::zEnable) != zBuffer::off && depthBuffer_)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(at(RenderState::zWriteEnable) ? GL_TRUE : GL_FALSE);
    glDepthFunc(compareOf(at(RenderState::zFunc)));
    switch (at(RenderState::cullMode))
    {
    // Direct3D names the winding to remove, OpenGL the winding that is the front. To remove
    // clockwise triangles, counter-clockwise is made the front and the back is dropped; the other
    // case is the mirror of this.
    case cull::clockwise:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        break;
    case cull::counterClockwise:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    const std::uint32_t fillMode = at(RenderState::fillMode);
    glPolygonMode(GL_FRONT_AND_BACK, fillMode == fill::point ? GL_POINT : fillMode == fill::wireframe ? GL_LINE : GL_FILL);
    glShadeModel(at(RenderState::shadeMode) == shade::flat ? GL_FLAT : GL_SMOOTH);
    if (at(RenderState::alphaBlendEnable))
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    std::uint32_t src = at(RenderState::srcBlend);
    std::uint32_t dst = at(RenderState::destBlend);
    // These two stand for a pair of factors and override the destination factor set beside them.
    if (src == blend::bothSrcAlpha)
    {
        src = blend::srcAlpha;
        dst = blend::invSrcAlpha;
    }
    else if (src == blend::bothInvSrcAlpha)
    {
        src = blend::invSrcAlpha;
        dst = blend::srcAlpha;
    }
    glBlendFunc(blendOf(src), blendOf(dst));
    switch (at(RenderState::blendOp))
    {
    case blendOp::subtract: glBlendEquation(GL_FUNC_SUBTRACT); break;
    case blendOp::revSubtract: glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); break;
    case blendOp::min: glBlendEquation(GL_MIN); break;
    case blendOp::max: glBlendEquation(GL_MAX); break;
    default: glBlendEquation(GL_FUNC_ADD); break;
    }
    if (at(RenderState::alphaTestEnable))
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
    // Just the low 8 bits of the reference count: 128 gives about 0.502.
    glAlphaFunc(compareOf(at(RenderState::alphaFunc)), float(at(RenderState::alphaRef) & 0xFF) / 255.0f);
    if (at(RenderState::ditherEnable))
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
    const std::uint32_t mask = at(RenderState::colourWriteEnable);
    // Bits 1, 2, 4 and 8 let red, green, blue and alpha through: 0xF writes all of them and 7
    // leaves the alpha as it is.
    glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    const std::uint32_t bias = at(RenderState::zBias);
    if (bias)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glEnable(GL_POLYGON_OFFSET_POINT);
        // A larger bias brings the primitive nearer, hence the minus sign; the units are capped at
        // 16. A bias of 3 gives -3 and one of 40 gives -16. The first argument is 0, so the slope
        // has no influence.
        glPolygonOffset(0.0f, -float(std::min<std::uint32_t>(bias, 16)));
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
        glDisable(GL_POLYGON_OFFSET_POINT);
    }
    const float pointSize = bitsFloat(at(RenderState::pointSize));
    // The bits may come from any integer a caller stored. OpenGL refuses sizes of 0 and below, so
    // those, infinities and NaN become 1.
    glPointSize(std::isfinite(pointSize) && pointSize > 0.0f ? pointSize : 1.0f);
}

void DeviceImpl::applyLighting()
{
    const auto& rs = renderStates_;
    auto at = [&](RenderState s) { return rs[std::uint32_t(s)]; };
    if (at(RenderState::lighting))
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    float ambient[4];
    unpackColour(at(RenderState::ambient), ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, at(RenderState::localViewer) ? GL_TRUE : GL_FALSE);
    // Keeps the specular light out of the main colour, so that the texture stages do not multiply
    // it.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    if (at(RenderState::normalizeNormals))
        glEnable(GL_NORMALIZE);
    else
        glDisable(GL_NORMALIZE);
    // Vertex colours stand in for material colours as the sources say; OpenGL takes one
    // tracked property, and every combination the renderer uses is one of these.
    GLenum tracked = 0;
    if (at(RenderState::colourVertex) && (fvf_ & fvf::diffuse))
    {
        const bool d = at(RenderState::diffuseMaterialSource) == materialSource::colour1;
        const bool a = at(RenderState::ambientMaterialSource) == materialSource::colour1;
        const bool e = at(RenderState::emissiveMaterialSource) == materialSource::colour1;
        // The first match wins: diffuse with ambient, then diffuse alone, ambient alone, emission
        // alone. 0 means that no property follows the vertex colour.
        tracked = d && a ? GL_AMBIENT_AND_DIFFUSE : d ? GL_DIFFUSE : a ? GL_AMBIENT : e ? GL_EMISSION : 0;
    }
    if (tracked)
    {
        glColorMaterial(GL_FRONT_AND_BACK, tracked);
        glEnable(GL_COLOR_MATERIAL);
    }
    else
        glDisable(GL_COLOR_MATERIAL);
    dirty_ |= dirtyMaterial;
}

void DeviceImpl::applyMaterial()
{
    // The mark says that the material may differ, not that it does: flushGathered sets it for
    // every list. Comparing with the material last sent saves the calls.
    if (materialKnown_ && std::memcmp(&glMaterial_, &material_, sizeof material_) == 0)
        return;
    materialKnown_ = true;
    glMaterial_ = material_;
    // Passing the address of r hands OpenGL four floats, so the colour's members must lie in
    // memory as r, g, b, a.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &material_.diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &material_.ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &material_.emissive.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &material_.specular.r);
    // OpenGL takes a shininess from 0 to 128 and reports an error outside that.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.power, 0.0f, 128.0f));
}

void DeviceImpl::applyLights()
{
    glMatrixMode(GL_MODELVIEW);
    // Lights are stored in world space, and OpenGL transforms them by the matrix loaded when they
    // are given. With the view alone loaded they end up in camera space, whatever object is drawn
    // next.
    glLoadMatrixf(&view_.m[0][0]);
    const std::uint32_t limit = std::min<std::uint32_t>(caps_.maxActiveLights, 8);
    std::uint32_t n = 0;
    for (const auto& [index, slot] : lights_)
    {
        // Enabled lights fill OpenGL's slots without gaps: lights 2 and 5 take the first two
        // slots. Those past the limit are left out.
        if (!slot.enabled || n >= limit)
            continue;
        const Light& l = slot.light;
        const GLenum id = GL_LIGHT0 + n;
        glEnable(id);
        glLightfv(id, GL_DIFFUSE, &l.diffuse.r);
        glLightfv(id, GL_SPECULAR, &l.specular.r);
        glLightfv(id, GL_AMBIENT, &l.ambient.r);
        if (l.type == LightType::directional)
        {
            // A w of 0 makes this a direction. Direct3D gives the way the light travels and OpenGL
            // wants the way towards the light, so the sign is turned.
            const float position[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
            glLightfv(id, GL_POSITION, position);
            // A slot may have held a spot or a fading light before, so the cone and the
            // attenuation are set back as well.
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
        }
        else
        {
            const float position[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
            glLightfv(id, GL_POSITION, position);
            // With all three factors 0 the attenuation would divide by 0; a constant factor of 1
            // gives a light that does not fade.
            const bool none = l.attenuation0 == 0.0f && l.attenuation1 == 0.0f && l.attenuation2 == 0.0f;
            glLightf(id, GL_CONSTANT_ATTENUATION, none ? 1.0f : l.attenuation0);
            glLightf(id, GL_LINEAR_ATTENUATION, l.attenuation1);
            glLightf(id, GL_QUADRATIC_ATTENUATION, l.attenuation2);
            if (l.type == LightType::spot)
            {
                const float direction[3] = {l.direction.x, l.direction.y, l.direction.z};
                glLightfv(id, GL_SPOT_DIRECTION, direction);
                // phi is the whole cone in radians and OpenGL wants half of it in degrees: 1.5708
                // gives 45. A spot's cutoff may be 90 at most.
                glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.phi * 0.5f * 57.29578f, 0.0f, 90.0f));
                glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
            }
            else
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
        ++n;
    }
    // Slots used by an earlier, longer set of lights have to be switched off.
    for (std::uint32_t i = n; i < 8; ++i)
        glDisable(GL_LIGHT0 + i);
    // OpenGL now holds the view alone. With that recorded, applyModelView, which latch runs next,
    // can skip its load when the view is also what the draw needs.
    glModelView_ = view_;
    modelViewKnown_ = true;
    dirty_ |= dirtyModelView;
}

// Vectors are rows here, so the world matrix stands before the view in the product. Vertices
// blended on the processor are in world space already and take the view alone.
void DeviceImpl::applyModelView()
{
    // Every function of the layer leaves the model-view matrix as the current one. OpenGL works
    // out much from a matrix it is given: the one it holds is not given again.
    const Matrix modelView = blendOnProcessor() ? view_ : world_[0] * view_;
    if (modelViewKnown_ && modelView == glModelView_)
        return;
    glLoadMatrixf(&modelView.m[0][0]);
    glModelView_ = modelView;
    modelViewKnown_ = true;
}

void DeviceImpl::applyProjection()
{
    // Direct3D's pixel centres are whole numbers: shift clip space by half a pixel. The y shift
    // stops 1/256 pixel short, so that an edge on a whole row lies just above that row's centre:
    // the flipped image would otherwise take rows by the opposite edge rule (top rows left out,
    // bottom ones drawn).
    Matrix shift = Matrix::identity();
    // Clip space is 2 wide across the viewport, so half a pixel is 1 / width: 0.0015625 for 640.
    // The shift sits in the translation row and is multiplied by w, so it is still half a pixel
    // after the division by w. For a height of 480 the y shift is about -0.002067.
    shift.m[3][0] = 1.0f / float(viewport_.width);
    shift.m[3][1] = -(1.0f - 2.0f / 256.0f) / float(viewport_.height);
    const Matrix p = projection_ * shift;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&p.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
}

void DeviceImpl::applyViewport(bool pretransformed)
{
    const GLint h = GLint(targetHeight());
    // The viewport's lower edge counted from the bottom: in a target 600 high, y = 50 and height
    // 200 give 350.
    const GLint y = h - GLint(viewport_.y + viewport_.height);
    if (pretransformed)
    {
        // Vertices already transformed hold pixels of the whole target, not of the viewport, so
        // OpenGL's viewport covers the target. The scissor box below still keeps the drawing
        // inside the viewport that was set.
        glViewport(0, 0, GLsizei(targetWidth()), GLsizei(targetHeight()));
        glDepthRange(0.0, 1.0);
    }
    else
    {
        glViewport(GLint(viewport_.x), y, GLsizei(viewport_.width), GLsizei(viewport_.height));
        glDepthRange(viewport_.minZ, viewport_.maxZ);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(viewport_.x), y, GLsizei(viewport_.width), GLsizei(viewport_.height));
    // latch compares this with the next draw, as the two kinds of vertices need different OpenGL
    // viewports.
    viewportPretransformed_ = pretransformed;
}

// Builds a program the first time its key turns up and keeps it until the device is destroyed. A
// failure is printed and gives null; it is not remembered, so a later request tries again.
GlProgram* DeviceImpl::program(const ProgramKey& key)
{
    auto it = programs_.find(key);
    if (it == programs_.end())
    {
        std::string error;
        GlProgram built = buildProgram(key, &error);
        if (!built.program)
        {
            std::fprintf(stderr, "graphics: %s\n", error.c_str());
            return nullptr;
        }
        it = programs_.emplace(key, built).first;
    }
    return &it->second;
}

void DeviceImpl::applyProgram()
{
    const auto& rs = renderStates_;
    auto at = [&](RenderState s) { return rs[std::uint32_t(s)]; };
    ProgramKey key;
    key.stageCount = std::uint8_t(activeStages());
    // Just the stages in use go into the key, so settings left behind in stages that are off do
    // not lead to further programs.
    for (std::uint32_t i = 0; i < key.stageCount; ++i)
    {
        const auto& ss = stageStates_[i];
        auto& st = key.stages[i];
        st.colourOp = std::uint8_t(ss[std::uint32_t(StageState::colourOp)]);
        st.colourArg[0] = std::uint8_t(ss[std::uint32_t(StageState::colourArg0)]);
        st.colourArg[1] = std::uint8_t(ss[std::uint32_t(StageState::colourArg1)]);
        st.colourArg[2] = std::uint8_t(ss[std::uint32_t(StageState::colourArg2)]);
        st.alphaOp = std::uint8_t(ss[std::uint32_t(StageState::alphaOp)]);
        st.alphaArg[0] = std::uint8_t(ss[std::uint32_t(StageState::alphaArg0)]);
        st.alphaArg[1] = std::uint8_t(ss[std::uint32_t(StageState::alphaArg1)]);
        st.alphaArg[2] = std::uint8_t(ss[std::uint32_t(StageState::alphaArg2)]);
        st.resultArg = std::uint8_t(ss[std::uint32_t(StageState::resultArg)]);
    }
    key.pretransformed = (fvf_ & fvf::positionMask) == fvf::xyzRhw;
    key.specular = at(RenderState::specularEnable) ? 1 : 0;
    if (at(RenderState::fogEnable))
    {
        // Table fog comes before vertex fog. Without table fog, vertices already transformed get
        // kind 4, and the others take the vertex fog mode as their kind.
        const std::uint32_t table = at(RenderState::fogTableMode);
        const std::uint32_t vertex = at(RenderState::fogVertexMode);
        if (table != fog::none)
            key.fogKind = std::uint8_t(table);
        else if (key.pretransformed)
            key.fogKind = 4;
        else
            key.fogKind = std::uint8_t(vertex);
    }
    // An equal key needs no lookup. After a switch the uniforms are marked, because every OpenGL
    // program holds its own values and the new one may have old ones.
    if (!pProgram_ || !(key == programKey_))
    {
        GlProgram* p = program(key);
        if (p && p != pProgram_)
        {
            glUseProgram(p->program);
            dirty_ |= dirtyUniforms;
        }
        pProgram_ = p;
        programKey_ = key;
    }
}

void DeviceImpl::applyUniforms()
{
    if (!pProgram_)
        return;
    const auto& rs = renderStates_;
    auto at = [&](RenderState s) { return rs[std::uint32_t(s)]; };
    // A program keeps its uniforms: only what changed since it last had them is sent.
    std::array<float, 13> v{};
    // The layout of v: 0 to 3 texture factor, 4 to 7 fog colour, 8 to 10 fog start, end and
    // density, 11 and 12 the factors from pixels to clip space. A target 640 wide gives 2 / 640 =
    // 0.003125.
    unpackColour(at(RenderState::textureFactor), &v[0]);
    unpackColour(at(RenderState::fogColour), &v[4]);
    v[8] = bitsFloat(at(RenderState::fogStart));
    v[9] = bitsFloat(at(RenderState::fogEnd));
    v[10] = bitsFloat(at(RenderState::fogDensity));
    v[11] = 2.0f / float(targetWidth());
    v[12] = 2.0f / float(targetHeight());
    std::array<float, 13>& last = pProgram_->uniformValues;
    // Compares the bits and not the numbers, so a NaN that has not changed counts as unchanged.
    auto changed = [&](std::size_t from, std::size_t n) {
        return std::memcmp(&v[from], &last[from], n * sizeof(float)) != 0;
    };
    if (changed(0, 4))
        glUniform4fv(pProgram_->textureFactor, 1, &v[0]);
    if (changed(4, 4))
        glUniform4fv(pProgram_->fogColour, 1, &v[4]);
    if (changed(8, 3))
        glUniform3f(pProgram_->fogParameters, v[8], v[9], v[10]);
    // A negative location means that this program has no such uniform.
    if (pProgram_->targetScale >= 0 && changed(11, 2))
        glUniform2f(pProgram_->targetScale, v[11], v[12]);
    last = v;
}

// Translates a stage's addressing and filters into its sampler object and binds that. As the
// settings sit in the sampler and not in the texture, one texture can be used by two stages in
// different ways.
void DeviceImpl::applySamplers(std::uint32_t stage)
{
    const auto& ss = stageStates_[stage];
    auto at = [&](StageState s) { return ss[std::uint32_t(s)]; };
    const unsigned sampler = samplers_[stage];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(addressOf(at(StageState::addressU))));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(addressOf(at(StageState::addressV))));
    // Filters from linear upwards all count as linear; any below it takes the nearest texel.
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, at(StageState::magFilter) >= filter::linear ? GL_LINEAR : GL_NEAREST);
    const bool minLinear = at(StageState::minFilter) >= filter::linear;
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    // In OpenGL's names the first part is the filter within a level and the last the one between
    // levels. Without a mip filter the base level alone is used.
    switch (at(StageState::mipFilter))
    {
    case filter::point:
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        break;
    case filter::none:
        break;
    default:
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        break;
    }
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    float border[4];
    unpackColour(at(StageState::borderColour), border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, bitsFloat(at(StageState::mipMapLodBias)));
    // Direct3D's "max" level is the most detailed one allowed, which is the lowest level number
    // and so OpenGL's minimum.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(at(StageState::maxMipLevel)));
    glBindSampler(stage, sampler);
}

void DeviceImpl::applyTextureMatrix(std::uint32_t stage)
{
    glActiveTexture(GL_TEXTURE0 + stage);
    glMatrixMode(GL_TEXTURE);
    const auto& ss = stageStates_[stage];
    // The low 8 bits decide; flags above them have no effect here.
    const std::uint32_t flags = ss[std::uint32_t(StageState::textureTransformFlags)] & 0xFF;
    if (flags == transformFlags::disable)
        glLoadIdentity();
    else
    {
        Matrix m = textureMatrices_[stage];
        // Two vertex coordinates enter Direct3D as (u, v, 1, 0) and OpenGL as (s, t, 0, 1):
        // the third row does the translation there.
        if ((ss[std::uint32_t(StageState::texCoordIndex)] >> 16) == 0)
        {
            // Moves the third row to the fourth and leaves the third as the identity's. A shift of
            // u by 0.25, stored in m[2][0], ends up in m[3][0], where the constant 1 that OpenGL
            // supplies picks it up. Generated coordinates have a third component of their own and
            // keep the matrix as it is.
            for (int c = 0; c < 4; ++c)
            {
                m.m[3][c] = textureMatrices_[stage].m[2][c];
                m.m[2][c] = c == 2 ? 1.0f : 0.0f;
            }
        }
        glLoadMatrixf(&m.m[0][0]);
    }
    glMatrixMode(GL_MODELVIEW);
}

void DeviceImpl::applyTexGen(std::uint32_t stage)
{
    // The planes are given in camera space, so a source's generation does not change with the view.
    const std::uint32_t source = stageStates_[stage][std::uint32_t(StageState::texCoordIndex)] >> 16;
    // A source already set needs no calls. The marks that lead here also come from changes of the
    // view, which do not matter to it.
    if (texGenSources_[stage] == source)
        return;
    texGenSources_[stage] = source;
    glActiveTexture(GL_TEXTURE0 + stage);
    const GLenum coords[3] = {GL_S, GL_T, GL_R};
    const GLenum enables[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
    if (source == 0)
    {
        // Coordinates come from the vertices again, so a generator left on by an earlier source
        // must not replace them.
        for (GLenum e : enables)
            glDisable(e);
        glDisable(GL_TEXTURE_GEN_Q);
        return;
    }
    // Source 1 gives the normal in camera space, 2 the position in camera space and 3 the
    // reflection vector. A source not listed is treated like 1.
    GLint mode = GL_NORMAL_MAP;
    if (source == 2)
        mode = GL_EYE_LINEAR;
    else if (source == 3)
        mode = GL_REFLECTION_MAP;
    for (int i = 0; i < 3; ++i)
    {
        glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, mode);
        glEnable(enables[i]);
    }
    glDisable(GL_TEXTURE_GEN_Q);
    if (mode == GL_EYE_LINEAR)
    {
        // Planes given under an identity model-view give camera-space positions.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        const float planes[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        for (int i = 0; i < 3; ++i)
            glTexGenfv(coords[i], GL_EYE_PLANE, planes[i]);
        glPopMatrix();
    }
}

// Brings the stages in use up to date, each with its texture, sampler, matrix and generated
// coordinates. It runs in every latch, since a texture's content can change without any call that
// marks the device.
void DeviceImpl::applyTextures()
{
    const std::uint32_t n = activeStages();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        Texture* pTexture = textures_[i];
        // Besides a new pointer, a level written in memory, a changed level of detail or a texture
        // that has no OpenGL object yet also calls for work.
        const bool changed = (dirtyTextures_ & (1u << i)) || boundTextures_[i] != pTexture ||
                             (pTexture && (pTexture->dirtyLevels_ || pTexture->lodChanged_ || !pTexture->glTexture_));
        if (changed)
        {
            if (pTexture)
            {
                uploadTexture(*pTexture);
                glBindTextureUnit(i, pTexture->glTexture_);
            }
            else
                glBindTextureUnit(i, whiteTexture_);
            boundTextures_[i] = pTexture;
        }
        if (dirtySamplers_ & (1u << i))
            applySamplers(i);
        if (dirtyTextureMatrices_ & (1u << i))
            applyTextureMatrix(i);
        // A stage switched on later is not missed: stageStateChanged sets this mark again when
        // that happens.
        if (dirty_ & dirtyTexGen)
            applyTexGen(i);
    }
    // Just the marks of the stages in use are cleared: with 2 stages the mask is 3. Changes to the
    // stages above wait until those are used.
    const std::uint32_t mask = n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1;
    dirtyTextures_ &= ~mask;
    dirtySamplers_ &= ~mask;
    dirtyTextureMatrices_ &= ~mask;
    // bindArrays goes by this count, so it has to run after latch.
    enabledStages_ = n;
}

// Brings OpenGL up to the stored state before a draw. The order matters: an apply function may
// mark work for one that follows. applyLighting marks the material, applyLights loads the view and
// marks the model-view matrix, and applyProgram marks the uniforms. Running a marked step before
// the one that marks it would leave it undone.
void DeviceImpl::latch(bool pretransformed)
{
    makeCurrent();
    bindTarget();
    // The kind of vertices can change while the viewport stays the same, and OpenGL's viewport
    // differs between the two.
    if (pretransformed != viewportPretransformed_)
        dirty_ |= dirtyViewport;
    if (dirty_ & dirtyRaster)
        applyRaster();
    // For vertices already transformed these steps are left out, and their marks stay set until a
    // draw needs them.
    if (!pretransformed)
    {
        if (dirty_ & dirtyLighting)
            applyLighting();
        if (dirty_ & dirtyMaterial)
            applyMaterial();
        if (dirty_ & dirtyLights)
            applyLights();
        if (dirty_ & dirtyModelView)
            applyModelView();
        if (dirty_ & dirtyProjection)
            applyProjection();
        dirty_ &= ~(dirtyLighting | dirtyMaterial | dirtyLights | dirtyModelView | dirtyProjection);
    }
    if (dirty_ & dirtyViewport)
        applyViewport(pretransformed);
    if (dirty_ & dirtyProgram)
        applyProgram();
    if (dirty_ & dirtyUniforms)
        applyUniforms();
    applyTextures();
    // Clears what was dealt with above. The lighting and matrix marks that remain are those left
    // out for transformed vertices, and the arrays' mark is left for bindArrays.
    dirty_ &= (dirtyLighting | dirtyMaterial | dirtyLights | dirtyModelView | dirtyProjection | dirtyArrays);
}

// Points OpenGL's vertex arrays at the fields of one vertex format. With buffer 0, pBase is an
// address in memory, which must stay valid until the draw has been made.
void DeviceImpl::bindArrays(const std::uint8_t* pBase, unsigned buffer, std::uint32_t vertexFormat,
                            std::uint32_t stride)
{
    const std::uint32_t stages = enabledStages_;
    std::array<std::uint32_t, maxStages> texSources{};
    for (std::uint32_t i = 0; i < stages; ++i)
        texSources[i] = stageStates_[i][std::uint32_t(StageState::texCoordIndex)];
    // Setting the arrays costs many calls, so nothing is done while the source, the layout and the
    // stages' coordinate sets are all the same as last time.
    if (!(dirty_ & dirtyArrays) && pBase == arraysBase_ && buffer == arraysBuffer_ && vertexFormat == arraysFormat_ &&
        stride == arraysStride_ && stages == arraysStages_ && texSources == arraysTexSources_)
        return;
    arraysBase_ = pBase;
    arraysBuffer_ = buffer;
    arraysFormat_ = vertexFormat;
    arraysStride_ = stride;
    arraysStages_ = stages;
    arraysTexSources_ = texSources;
    dirty_ &= ~std::uint32_t(dirtyArrays);

    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei s = GLsizei(stride);
    // With a buffer bound the base is null and the pointers are offsets into it.
    auto at = [pBase](std::size_t offset) {
        return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(pBase) + offset);
    };
    const bool pretransformed = (vertexFormat & fvf::positionMask) == fvf::xyzRhw;
    std::size_t offset = 0;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(pretransformed ? 4 : 3, GL_FLOAT, s, at(0));
    // Fields follow each other in a fixed order: position, weights, normal, point size, diffuse,
    // specular, texture coordinates. A transformed position takes 16 bytes; with two weights the
    // normal starts at 12 + 8 = 20. Each field present moves the offset on, even one that is not
    // used.
    offset = pretransformed ? 16 : 12 + 4 * blendWeightsOf(vertexFormat);
    if (vertexFormat & fvf::normal)
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, s, at(offset));
        offset += 12;
    }
    else
    {
        glDisableClientState(GL_NORMAL_ARRAY);
        // With its array off, a field takes one current value for all vertices. Drawing with the
        // array on can leave that value undefined, so it is set each time, as for the colours and
        // coordinates below.
        glNormal3f(0.0f, 0.0f, 0.0f);
    }
    if (vertexFormat & fvf::pointSize)
        offset += 4;
    if (vertexFormat & fvf::diffuse)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        // The BGRA order matches the bytes of a 0xAARRGGBB colour in memory, lowest byte first.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, s, at(offset));
        offset += 4;
    }
    else
    {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (vertexFormat & fvf::specular)
    {
        // For transformed vertices the specular colour goes with all four components to the
        // generic attribute 7, for the others to the secondary colour. The way not taken is
        // switched off, or OpenGL would go on reading from its old pointer.
        if (pretransformed)
        {
            glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
            glEnableVertexAttribArray(7);
            glVertexAttribPointer(7, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at(offset));
        }
        else
        {
            glDisableVertexAttribArray(7);
            glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
            glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, s, at(offset));
        }
        offset += 4;
    }
    else
    {
        glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
        glDisableVertexAttribArray(7);
        glSecondaryColor3f(0.0f, 0.0f, 0.0f);
        glVertexAttrib4f(7, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    const std::uint32_t sets = (vertexFormat & fvf::texCountMask) >> fvf::texCountShift;
    for (std::uint32_t i = 0; i < maxStages; ++i)
    {
        glClientActiveTexture(GL_TEXTURE0 + i);
        const std::uint32_t index = stageStates_[i][std::uint32_t(StageState::texCoordIndex)];
        const std::uint32_t set = index & 0xFFFF;
        // Each set is 2 floats, 8 bytes. A set number past the last takes the last: number 3 in a
        // format with 2 sets reads set 1, at offset + 8. Stages that are off or have generated
        // coordinates need no array.
        if (i < stages && (index >> 16) == 0 && sets > 0)
        {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, s, at(offset + 8 * std::min(set, sets - 1)));
        }
        else
        {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glMultiTexCoord4f(GL_TEXTURE0 + i, 0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    glClientActiveTexture(GL_TEXTURE0);
}

// Does the vertex blending OpenGL's fixed functions lack: each vertex becomes the weighted sum of
// its positions under several world matrices, and the weights are dropped from the format. The
// result lies in blendScratch_ and holds until the next call, which may move it.
const std::uint8_t* DeviceImpl::blendVertices(const std::uint8_t* pVertices, std::uint32_t stride,
                                              std::uint32_t first, std::uint32_t count, std::uint32_t* pOutFormat,
                                              std::uint32_t* pOutStride)
{
    const system::FrameShareScope share(system::FrameShare::animation);
    const std::uint32_t weights = blendWeightsOf(fvf_);
    // The output has no weights: 40 bytes with 2 weights become 32.
    const std::uint32_t outStride = stride - 4 * weights;
    // The state says how many weights to use, held to the number the format has. There is one
    // matrix more than weights, as the last weight is worked out from the others.
    const std::uint32_t matrices =
        std::min<std::uint32_t>(renderStates_[std::uint32_t(RenderState::vertexBlend)], weights) + 1;
    *pOutFormat = (fvf_ & ~std::uint32_t(fvf::positionMask)) | fvf::xyz;
    *pOutStride = outStride;
    // Sized from vertex 0 although the work starts at first, so that each vertex keeps its number
    // and the indices can be used unchanged.
    blendScratch_.resize(std::size_t(first + count) * outStride);
    const bool hasNormal = (fvf_ & fvf::normal) != 0;
    for (std::uint32_t v = first; v < first + count; ++v)
    {
        const std::uint8_t* pIn = pVertices + std::size_t(v) * stride;
        std::uint8_t* pOut = blendScratch_.data() + std::size_t(v) * outStride;
        float p[3];
        float w[5] = {};
        std::memcpy(p, pIn, 12);
        std::memcpy(w, pIn + 12, 4 * weights);
        float n[3] = {};
        if (hasNormal)
            std::memcpy(n, pIn + 12 + 4 * weights, 12);
        // What the given weights leave over goes to the last matrix: 0.5 and 0.25 leave 0.25.
        float last = 1.0f;
        float outP[3] = {};
        float outN[3] = {};
        for (std::uint32_t m = 0; m < matrices; ++m)
        {
            float weight = 0.0f;
            if (m + 1 < matrices)
            {
                weight = w[m];
                last -= weight;
            }
            else
                weight = last;
            const Matrix& M = world_[m];
            for (int c = 0; c < 3; ++c)
            {
                outP[c] += weight * (p[0] * M.m[0][c] + p[1] * M.m[1][c] + p[2] * M.m[2][c] + M.m[3][c]);
                // A normal is a direction, so the matrix's translation row is left out for it. Its
                // length is not restored here.
                outN[c] += weight * (n[0] * M.m[0][c] + n[1] * M.m[1][c] + n[2] * M.m[2][c]);
            }
        }
        std::memcpy(pOut, outP, 12);
        // Copies all that follows the weights, with the old normal first if there is one; the
        // blended normal then replaces that.
        std::memcpy(pOut + 12, pIn + 12 + 4 * weights, stride - 12 - 4 * weights);
        if (hasNormal)
            std::memcpy(pOut + 12, outN, 12);
    }
    return blendScratch_.data();
}

// The common way of the four draw methods. With pUserVertices set, vertices and indices come from
// the caller's memory, otherwise from the buffers set before. All checks come before any state is
// sent, so a refused draw leaves OpenGL untouched.
Result DeviceImpl::draw(PrimitiveType type, std::uint32_t primitiveCount, bool indexed, std::uint32_t firstVertex,
                        std::uint32_t minIndex, std::uint32_t vertexCount, std::uint32_t startIndex,
                        const void* pUserVertices, std::uint32_t userStride, const void* pUserIndices,
                        Format userIndexFormat)
{
    if (!validPrimitive(type) || fvf_ == 0)
        return err::invalidCall;
    const system::FrameShareScope share(system::FrameShare::submission);
    const std::uint32_t count = verticesOf(type, primitiveCount);
    if (count == 0)
        return ok;
    // A lost device accepts draws and drops them; present is what reports the loss.
    if (lost())
        return ok;
    const bool user = pUserVertices != nullptr;
    VertexBuffer* pStream = user ? nullptr : pStream_;
    IndexBuffer* pIndices = user ? nullptr : pIndices_;
    const std::uint32_t stride = user ? userStride : streamStride_;
    if (!user && (!pStream || stride == 0))
        return err::invalidCall;
    if (indexed && !user && !pIndices)
        return err::invalidCall;
    // A stride larger than the format is allowed and the extra bytes are skipped. A smaller one
    // would make fields of neighbouring vertices overlap.
    if (stride < vertexSize(fvf_))
        return err::invalidCall;
    const Format indexFormat = user ? userIndexFormat : (pIndices ? pIndices->desc_.format : Format::index16);
    const std::uint32_t indexBytes = indexFormat == Format::index32 ? 4 : 2;

    // Bounds: every vertex a draw may read lies in the buffer.
    if (pStream)
    {
        // Worked out in 64 bits, as base vertex and index together can pass 32. Vertices 100 to
        // 149 at 32 bytes each need 150 * 32 = 4800 bytes in the buffer.
        const std::uint64_t base = indexed ? std::uint64_t(baseVertex_) + minIndex : firstVertex;
        const std::uint64_t n = indexed ? vertexCount : count;
        if ((base + n) * stride > pStream->data_.size())
            return err::invalidCall;
        // A locked buffer may be half written, so drawing from it is refused.
        if (pStream->locked_)
            return err::invalidCall;
    }
    // Only an indexed draw reads the index buffer: the one left set by an earlier draw is no bound.
    if (indexed && pIndices && (std::uint64_t(startIndex) + count) * indexBytes > pIndices->data_.size())
        return err::invalidCall;

    const bool pretransformed = (fvf_ & fvf::positionMask) == fvf::xyzRhw;
    const bool blending = blendOnProcessor();
    // A new vertex format can switch blending on or off without marking the model-view matrix,
    // though the matrix depends on it. Comparing with the last draw catches that.
    if (blending != lastBlending_)
    {
        dirty_ |= dirtyModelView;
        lastBlending_ = blending;
    }
    // Small indexed triangle lists with plain positions are gathered, so that many become one
    // OpenGL draw. With an observer nothing is gathered, since it is told of each draw as it is
    // made.
    if (indexed && type == PrimitiveType::triangleList && !blending && !observer_ &&
        (fvf_ & fvf::positionMask) == fvf::xyz && vertexCount > 0 && vertexCount <= gatherLimit)
    {
        const std::uint8_t* pVertices =
            user ? static_cast<const std::uint8_t*>(pUserVertices) : pStream->data_.data() + std::size_t(baseVertex_) * stride;
        const std::uint8_t* pIndexData = (user ? static_cast<const std::uint8_t*>(pUserIndices) : pIndices->data_.data()) +
                                         std::size_t(startIndex) * indexBytes;
        // When the list cannot be gathered, the draw goes on below by itself.
        if (gather(pVertices, stride, minIndex, vertexCount, pIndexData, indexBytes, count))
        {
            counters_.triangles += primitiveCount;
            return ok;
        }
    }
    // The lists gathered so far were asked for earlier and have to reach the target before this
    // draw.
    flushGathered();
    latch(pretransformed);

    const GLenum mode = modeOf(type);
    const GLenum indexType = indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // Dynamic buffers are rewritten between draws (a whole one locked for a few vertices): drawn
    // from their copies here, OpenGL takes just the range each draw reads, and no draw waits for
    // the ones before it to finish with the buffer.
    const bool streamInMemory = pStream && (pStream->desc_.usage & usage::dynamic);
    const bool indicesInMemory = indexed && pIndices && (pIndices->desc_.usage & usage::dynamic);
    if (pStream && !blending)
    {
        if (streamInMemory)
            bindArrays(pStream->data_.data(), 0, fvf_, stride);
        else
            bindArrays(nullptr, uploaded(*pStream, pStream->desc_.usage), fvf_, stride);
    }
    const std::uint8_t* pVertexData = user ? static_cast<const std::uint8_t*>(pUserVertices) : pStream->data_.data();
    ObservedDraw observed;
    if (blending)
    {
        std::uint32_t outFormat = 0;
        std::uint32_t outStride = 0;
        // The base vertex is added to the pointer here, so the blended copy starts at it and is
        // drawn without a base.
        const std::uint8_t* pBase = pVertexData + (indexed && !user ? std::size_t(baseVertex_) * stride : 0);
        const std::uint8_t* pBlended = blendVertices(pBase, stride, indexed ? minIndex : firstVertex,
                                                     indexed ? vertexCount : count, &outFormat, &outStride);
        bindArrays(pBlended, 0, outFormat, outStride);
        arraysFormat_ = 0xFFFFFFFFu; // the scratch moves
        observed.pVertices = pBlended;
        observed.vertexFormat = outFormat;
        observed.stride = outStride;
    }
    else
    {
        if (user)
        {
            bindArrays(pVertexData, 0, fvf_, stride);
            // The arrays point into the caller's memory, which counts for this call alone; the
            // impossible format has the next draw set them again.
            arraysFormat_ = 0xFFFFFFFFu;
        }
        observed.pVertices = pVertexData;
        observed.vertexFormat = fvf_;
        observed.stride = stride;
        // The observer gets the indices as they are in the buffer and has to add this to each to
        // find its vertex.
        observed.base = indexed && !user ? std::int64_t(baseVertex_) : 0;
    }
    ++counters_.drawCalls;
    if (type == PrimitiveType::triangleList || type == PrimitiveType::triangleStrip ||
        type == PrimitiveType::triangleFan)
        counters_.triangles += primitiveCount;
    // Called with the state latched and the arrays set, but before the primitives are drawn. The
    // pointers it gets lead into buffers or scratch memory and are not kept for it.
    if (observer_)
    {
        observed.type = type;
        observed.primitiveCount = primitiveCount;
        observed.first = indexed ? minIndex : firstVertex;
        observed.vertexCount = indexed ? vertexCount : count;
        if (indexed)
        {
            const std::uint8_t* pIndexData =
                user ? static_cast<const std::uint8_t*>(pUserIndices) : pIndices->data_.data();
            observed.pIndices = pIndexData + std::size_t(startIndex) * indexBytes;
            observed.indexBytes = indexBytes;
            observed.indexCount = count;
        }
        observer_(observed, pObserverContext_);
    }

    const bool lines = type == PrimitiveType::lineList || type == PrimitiveType::lineStrip;
    // OpenGL leaves out the last pixel of a line. When the state asks for it, drawLastPixels adds
    // it as a point.
    const bool lastPixel = lines && renderStates_[std::uint32_t(RenderState::lastPixel)] != 0;
    if (!indexed)
    {
        glDrawArrays(mode, GLint(firstVertex), GLsizei(count));
        if (lastPixel)
            drawLastPixels(type, primitiveCount, count, firstVertex, nullptr, 0, 0);
    }
    else if (user || blending)
    {
        // With no index buffer bound, the pointer is taken as an address in memory. Neither the
        // caller's vertices nor the blended ones need a base vertex.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        const std::uint8_t* pIndexData = user ? static_cast<const std::uint8_t*>(pUserIndices) : pIndices->data_.data();
        // The range names the lowest and highest index, both included: 20 vertices from index 10
        // give 10 to 29. A count of 0 is taken as 1, so that the end does not fall below the
        // start.
        glDrawRangeElements(mode, minIndex, minIndex + std::max(vertexCount, 1u) - 1, GLsizei(count), indexType,
                            pIndexData + std::size_t(startIndex) * indexBytes);
        if (lastPixel)
            drawLastPixels(type, primitiveCount, count, 0, pIndexData + std::size_t(startIndex) * indexBytes,
                           indexBytes, 0);
    }
    else
    {
        const void* pIndexData = nullptr;
        if (indicesInMemory)
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            pIndexData = pIndices->data_.data() + std::size_t(startIndex) * indexBytes;
        }
        else
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uploaded(*pIndices, pIndices->desc_.usage));
            // With an index buffer bound, the pointer argument is an offset into it in bytes.
            pIndexData = reinterpret_cast<const void*>(std::uintptr_t(startIndex) * indexBytes);
        }
        // OpenGL adds the base vertex after reading each index, so the range is given without it.
        glDrawRangeElementsBaseVertex(mode, minIndex, minIndex + std::max(vertexCount, 1u) - 1, GLsizei(count),
                                      indexType, pIndexData, GLint(baseVertex_));
        // drawLastPixels reads the indices itself, so it gets the copy in memory even when the
        // draw used the OpenGL buffer.
        if (lastPixel)
            drawLastPixels(type, primitiveCount, count, 0, pIndices->data_.data() + std::size_t(startIndex) * indexBytes,
                           indexBytes, baseVertex_);
    }
    sent(primitiveCount);
    return ok;
}

void DeviceImpl::sent(std::uint32_t primitives)
{
    // The rasteriser's threads start on what has been sent while the rest of the frame follows.
    unflushedPrimitives_ += primitives;
    // The count runs on over draws of all sizes, so many small ones lead to a flush just as a
    // large one does.
    if (unflushedPrimitives_ >= flushPrimitives)
    {
        glFlush();
        unflushedPrimitives_ = 0;
    }
}

// Adds a triangle list to a gathered one with the same material and stage states, its vertices
// moved to world space. False means that nothing was added and the caller has to draw the list by
// itself: the world matrix has no usable inverse or an index lies outside the range given.
bool DeviceImpl::gather(const std::uint8_t* pVertices, std::uint32_t stride, std::uint32_t minIndex,
                        std::uint32_t vertexCount, const std::uint8_t* pIndices, std::uint32_t indexBytes,
                        std::uint32_t indexCount)
{
    // Normals go by the inverse transpose of the world matrix, as OpenGL's would with it in the
    // model-view matrix; a world matrix that has none is drawn as it is.
    const Matrix& w = world_[0];
    const float a = w.m[0][0], b = w.m[0][1], c = w.m[0][2];
    const float d = w.m[1][0], e = w.m[1][1], f = w.m[1][2];
    const float g = w.m[2][0], h = w.m[2][1], k = w.m[2][2];
    const float cofactors[3][3] = {{e * k - f * h, f * g - d * k, d * h - e * g},
                                   {c * h - b * k, a * k - c * g, b * g - a * h},
                                   {b * f - c * e, c * d - a * f, a * e - b * d}};
    // Expanded along the first row from the cofactors above. A matrix that flattens an axis gives
    // 0, and dividing by that would spoil the normals.
    const float determinant = a * cofactors[0][0] + b * cofactors[0][1] + c * cofactors[0][2];
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1.0e-20f)
        return false;
    // The indices checked and the vertices numbered in the order the triangles first use them,
    // before anything is gathered: a list that fails is drawn as it is.
    // gatherIndices_: the source vertex of each one taken, in that order.
    const auto indexAt = [pIndices, indexBytes](std::uint32_t i) {
        // Read byte by byte, lowest first, so the address needs no alignment: 0x34, 0x12 gives
        // 0x1234.
        const std::uint8_t* p = pIndices + std::size_t(i) * indexBytes;
        return indexBytes == 4 ? std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24
                               : std::uint32_t(p[0] | p[1] << 8);
    };
    gatherIndices_.resize(indexCount);
    // Maps a source vertex, counted from minIndex, to its new number; 0xFFFFFFFF means not used
    // yet. Vertices no triangle uses are thus not copied.
    gatherMap_.assign(vertexCount, 0xFFFFFFFFu);
    std::uint32_t added = 0;
    for (std::uint32_t i = 0; i < indexCount; ++i)
    {
        const std::uint32_t index = indexAt(i);
        if (index < minIndex || index - minIndex >= vertexCount)
            return false;
        std::uint32_t& to = gatherMap_[index - minIndex];
        if (to == 0xFFFFFFFFu)
        {
            // With minIndex 5, the indices 7, 5, 7 number vertex 7 as 0 and vertex 5 as 1, and the
            // second 7 finds its number again. gatherIndices_ then holds 2 and 0.
            to = added++;
            gatherIndices_[to] = index - minIndex;
        }
    }

    // All gathered lists share one format and stride, because flushGathered keeps a single pair
    // for them.
    if (gatheredLists_ && (gatheredFormat_ != fvf_ || gatheredStride_ != stride))
        flushGathered();
    Gathered* pGathered = nullptr;
    // A list is reused if its material and all stage states are equal, not just if it is the
    // latest one. That can move a draw ahead of others, which the setters allow only while
    // orderFree holds.
    for (std::uint32_t i = 0; i < gatheredLists_ && !pGathered; ++i)
        if (std::memcmp(&gathered_[i].material, &material_, sizeof material_) == 0 &&
            gathered_[i].stageStates == stageStates_)
            pGathered = &gathered_[i];
    // Gathered indices have 16 bits, so a list is held to 65535 vertices. The test takes all of
    // vertexCount, the most that could be added.
    if (pGathered && pGathered->vertices.size() / stride + vertexCount > 65535)
    {
        flushGathered();
        pGathered = nullptr;
    }
    if (!pGathered)
    {
        // Every slot is taken, so the lists are sent to make room, which starts again at slot 0.
        if (gatheredLists_ == gatherMaterials)
            flushGathered();
        pGathered = &gathered_[gatheredLists_++];
        pGathered->material = material_;
        pGathered->stageStates = stageStates_;
        // Clearing keeps the memory of earlier frames, so later lists seldom need to allocate.
        pGathered->vertices.clear();
        pGathered->indices.clear();
        gatheredFormat_ = fvf_;
        gatheredStride_ = stride;
    }
    Gathered& g0 = *pGathered;
    // The number of vertices already in the list, added to each new index: after 100 vertices, the
    // new vertex 3 is number 103.
    const std::uint32_t first = std::uint32_t(g0.vertices.size() / stride);
    const bool hasNormal = (fvf_ & fvf::normal) != 0;
    const float inverse = 1.0f / determinant;
    // Row i of the inverse transpose: cofactor row i over the determinant.
    float n[3][3];
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            n[r][col] = cofactors[r][col] * inverse;
    const std::size_t at = g0.vertices.size();
    g0.vertices.resize(at + std::size_t(added) * stride);
    std::uint8_t* pOut = g0.vertices.data() + at;
    for (std::uint32_t v = 0; v < added; ++v, pOut += stride)
    {
        const std::uint8_t* pIn = pVertices + std::size_t(minIndex + gatherIndices_[v]) * stride;
        // The whole vertex is copied first, so colours and texture coordinates pass through
        // unchanged; position and normal are then written over.
        std::memcpy(pOut, pIn, stride);
        // Each result stored by itself: a wide read of floats just stored one by one waits for
        // them.
        float in[3];
        std::memcpy(in, pIn, 12);
        for (int col = 0; col < 3; ++col)
        {
            // The position as a row vector times the world matrix, with the translation from row
            // 3.
            const float out = in[0] * w.m[0][col] + in[1] * w.m[1][col] + in[2] * w.m[2][col] + w.m[3][col];
            std::memcpy(pOut + 4 * col, &out, 4);
        }
        if (hasNormal)
        {
            // The normal starts at byte 12, right after the position, because draw gathers no
            // format with weights. Its length is not restored here, as it would not be by the
            // matrix alone.
            std::memcpy(in, pIn + 12, 12);
            for (int col = 0; col < 3; ++col)
            {
                const float out = in[0] * n[0][col] + in[1] * n[1][col] + in[2] * n[2][col];
                std::memcpy(pOut + 12 + 4 * col, &out, 4);
            }
        }
    }
    const std::size_t firstIndex = g0.indices.size();
    g0.indices.resize(firstIndex + indexCount);
    std::uint16_t* pIndexOut = g0.indices.data() + firstIndex;
    // The indices are read a second time and translated; the first pass has already found each to
    // be in range.
    for (std::uint32_t i = 0; i < indexCount; ++i)
        pIndexOut[i] = std::uint16_t(first + gatherMap_[indexAt(i) - minIndex]);
    return true;
}

// Puts back a whole set of stage states through stageStateChanged, marking just what differs.
// Unlike setStageState it neither flushes nor counts a change, as flushGathered uses it in the
// middle of its work.
void DeviceImpl::restoreStageStates(const StageStates& states)
{
    for (std::uint32_t stage = 0; stage < maxStages; ++stage)
        for (std::uint32_t s = 0; s < stageStateCount; ++s)
        {
            const std::uint32_t old = stageStates_[stage][s];
            if (old == states[stage][s])
                continue;
            stageStates_[stage][s] = states[stage][s];
            stageStateChanged(stage, StageState(s), old, states[stage][s]);
        }
}

// True when the depth buffer alone decides which of two surfaces at different depths is seen:
// opaque drawing, test and writing on, the nearer one wins. The lists may then be sent in another
// order than they were asked for.
bool DeviceImpl::orderFree() const
{
    auto at = [&](RenderState s) { return renderStates_[std::uint32_t(s)]; };
    const std::uint32_t z = at(RenderState::zFunc);
    return depthBuffer_ && !at(RenderState::alphaBlendEnable) && at(RenderState::zEnable) && at(RenderState::zWriteEnable) &&
           (z == cmp::less || z == cmp::lessEqual) && !at(RenderState::stencilEnable);
}

// Sends each gathered list as one draw. Material and stage states come from the list, all else
// from the members as they are now, which is why a setter flushes before it stores a value that
// would matter.
void DeviceImpl::flushGathered()
{
    // latch below calls makeCurrent, which comes back here; the flag ends that circle.
    if (gatheredLists_ == 0 || flushing_)
        return;
    const system::FrameShareScope share(system::FrameShare::submission);
    flushing_ = true;
    // The vertices are in world space: drawn under the view alone.
    const Matrix world = world_[0];
    world_[0] = Matrix::identity();
    // latch reads the members, so each list's values are put into them in turn. The caller's own
    // are kept here and put back after the loop.
    const Material material = material_;
    const StageStates stageStates = stageStates_;
    for (std::uint32_t i = 0; i < gatheredLists_; ++i)
    {
        Gathered& g = gathered_[i];
        material_ = g.material;
        restoreStageStates(g.stageStates);
        dirty_ |= dirtyModelView | dirtyMaterial;
        // Only formats with plain positions are gathered, so the vertices are not the transformed
        // kind.
        latch(false);
        // From the gathered copies: a buffer given new storage for each list costs the driver more
        // than taking the range a draw reads.
        bindArrays(g.vertices.data(), 0, gatheredFormat_, gatheredStride_);
        arraysFormat_ = 0xFFFFFFFFu; // the gathered vertices move
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        const GLuint vertices = GLuint(g.vertices.size() / gatheredStride_);
        // Vertices are numbered from 0 without gaps, so the highest index is one less than their
        // number.
        glDrawRangeElements(GL_TRIANGLES, 0, vertices - 1, GLsizei(g.indices.size()), GL_UNSIGNED_SHORT,
                            g.indices.data());
        ++counters_.drawCalls;
        sent(std::uint32_t(g.indices.size() / 3));
        g.vertices.clear();
        g.indices.clear();
    }
    gatheredLists_ = 0;
    material_ = material;
    restoreStageStates(stageStates);
    world_[0] = world;
    // OpenGL still holds the last list's matrix and material, so both are marked to be looked at
    // again for the next draw.
    dirty_ |= dirtyModelView | dirtyMaterial;
    flushing_ = false;
}

// Gives the OpenGL buffer for one kept in memory, sending what has changed since the last time:
// everything when the buffer is new, otherwise the bytes from dirtyBegin_ up to, not including,
// dirtyEnd_. Equal ends mean that nothing is waiting.
std::uint32_t DeviceImpl::uploaded(LockableBuffer& buffer, std::uint32_t use)
{
    if (!buffer.glBuffer_)
    {
        glCreateBuffers(1, &buffer.glBuffer_);
        glNamedBufferData(buffer.glBuffer_, GLsizeiptr(buffer.data_.size()), buffer.data_.data(),
                          (use & usage::dynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        buffer.dirtyBegin_ = buffer.dirtyEnd_ = 0;
    }
    else if (buffer.dirtyEnd_ > buffer.dirtyBegin_)
    {
        glNamedBufferSubData(buffer.glBuffer_, GLintptr(buffer.dirtyBegin_),
                             GLsizeiptr(buffer.dirtyEnd_ - buffer.dirtyBegin_),
                             buffer.data_.data() + buffer.dirtyBegin_);
        buffer.dirtyBegin_ = buffer.dirtyEnd_ = 0;
    }
    return buffer.glBuffer_;
}

// Draws the end pixels OpenGL leaves out of lines, as points with the state and arrays of the
// lines themselves. It has to follow the line draw directly, while those are still set.
void DeviceImpl::drawLastPixels(PrimitiveType type, std::uint32_t primitiveCount, std::uint32_t count,
                                std::uint32_t firstVertex, const std::uint8_t* pIndices, std::uint32_t indexBytes,
                                std::int64_t base)
{
    // The end of every line of a list; only the strip's last vertex ends a line that no other starts.
    const std::uint32_t ends = type == PrimitiveType::lineList ? primitiveCount : 1;
    std::vector<GLuint> vertices;
    vertices.reserve(ends);
    for (std::uint32_t i = 0; i < ends; ++i)
    {
        // For a list of 3 lines these are the positions 1, 3 and 5; a strip with 4 vertices has
        // just position 3.
        const std::uint32_t position = type == PrimitiveType::lineList ? 2 * i + 1 : count - 1;
        std::int64_t vertex = firstVertex + std::int64_t(position);
        if (pIndices)
        {
            const std::uint8_t* p = pIndices + std::size_t(position) * indexBytes;
            const std::uint32_t index = indexBytes == 4 ? std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24
                                                        : std::uint32_t(p[0] | p[1] << 8);
            // The indices are looked up here and the base is added, so the points can be drawn
            // with plain vertex numbers, whatever kind of draw the lines were.
            vertex = base + index;
        }
        if (vertex >= 0)
            vertices.push_back(GLuint(vertex));
    }
    // Points of one pixel, whatever the point size.
    glPointSize(1.0f);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(GL_POINTS, GLsizei(vertices.size()), GL_UNSIGNED_INT, vertices.data());
    // Puts back the size applyRaster works out. The change above was not marked, so no later latch
    // would mend it.
    const float pointSize = bitsFloat(renderStates_[std::uint32_t(RenderState::pointSize)]);
    glPointSize(std::isfinite(pointSize) && pointSize > 0.0f ? pointSize : 1.0f);
}

Result DeviceImpl::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    trace("drawPrimitive %u %u %u", unsigned(type), startVertex, primitiveCount);
    // The zeros stand for the index range and start, which a draw without indices does not read;
    // the null pointer makes draw use the stream.
    return draw(type, primitiveCount, false, startVertex, 0, 0, 0, nullptr, 0, nullptr, Format::index16);
}

Result DeviceImpl::drawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                        std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    trace("drawIndexedPrimitive %u %u %u %u %u", unsigned(type), minIndex, vertexCount, startIndex, primitiveCount);
    // Here the first vertex is 0, since the indices and the base vertex say where the vertices
    // are.
    return draw(type, primitiveCount, true, 0, minIndex, vertexCount, startIndex, nullptr, 0, nullptr,
                Format::index16);
}

Result DeviceImpl::drawPrimitiveUp(PrimitiveType type, std::uint32_t primitiveCount, const void* pVertices,
                                   std::uint32_t stride)
{
    trace("drawPrimitiveUP %u %u %u", unsigned(type), primitiveCount, stride);
    if (!pVertices)
        return err::invalidCall;
    const Result r = draw(type, primitiveCount, false, 0, 0, 0, 0, pVertices, stride, nullptr, Format::index16);
    // Drawing from the caller's memory also unsets the stream and the indices, even when the draw
    // failed. A drawPrimitive after this is refused until a stream is set again.
    setStreamSource(0, nullptr, 0);
    setIndices(nullptr, 0);
    return r;
}

Result DeviceImpl::drawIndexedPrimitiveUp(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                          std::uint32_t primitiveCount, const void* pIndices, Format indexFormat,
                                          const void* pVertices, std::uint32_t stride)
{
    trace("drawIndexedPrimitiveUP %u %u %u %u %u", unsigned(type), minIndex, vertexCount, primitiveCount, stride);
    if (!pVertices || !pIndices || (indexFormat != Format::index16 && indexFormat != Format::index32))
        return err::invalidCall;
    // The start index is 0, so pIndices must point at the first index to use. The indices count
    // from pVertices, and a base vertex set earlier is not applied.
    const Result r =
        draw(type, primitiveCount, true, 0, minIndex, vertexCount, 0, pVertices, stride, pIndices, indexFormat);
    // As after drawPrimitiveUp, the caller has to set the stream and indices again before drawing
    // from buffers.
    setStreamSource(0, nullptr, 0);
    setIndices(nullptr, 0);
    return r;
}

} // namespace platform::gfx
