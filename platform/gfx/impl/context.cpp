/*
 * Makes OpenGL contexts through SDL, on a caller's window or on a hidden window of its own, and
 * hands them out as shared pointers. Making one starts SDL video, sets the attributes, creates the
 * context, checks its version and then reads its limits; each step relies on the one before. A
 * request without a window is first answered with the headless context already made. The first
 * context's limits and the flag that the process is ending belong to the whole process, so they
 * can be asked for without a context.
 */
#include "platform/gfx/impl/context.hpp"

#include "platform/gfx/impl/gl.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace platform::gfx
{

namespace
{
bool initialiseVideo(std::string* pError)
{
    // Video that already runs keeps its driver: the hint below has an effect only on a driver
    // chosen later.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // Without a chosen driver, a headless context needs no display.
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        *pError = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    return true;
}

void setContextAttributes()
{
    // SDL reads these when a window or context is created, so they must be set before both. The
    // compatibility profile keeps the fixed-function calls the device makes.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool finishContext(GlContext* pContext, std::string* pError)
{
    int major = 0;
    int minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // The version as one number: 4.5 gives 45 and passes, 4.4 gives 44 and fails.
    if (major * 10 + minor < 45)
    {
        *pError = "OpenGL 4.5 compatibility profile needed, got " + std::to_string(major) + "." + std::to_string(minor);
        return false;
    }
    (void)pContext;
    return true;
}

struct Limits
{
    std::mutex mutex;
    bool known = false;
    int textureUnits = 1;
    int maxTextureSize = 1024;
};

Limits& limits()
{
    // Allocated and not deleted, so that the limits and their mutex still exist while static
    // objects are destroyed at exit.
    static Limits* pLimits = new Limits();
    return *pLimits;
}

std::atomic<bool>& ending()
{
    static std::atomic<bool> flag{false};
    return flag;
}

std::weak_ptr<GlContext>& headlessSlot()
{
    static std::weak_ptr<GlContext> slot;
    return slot;
}
// The headless context lives to the end of the process once made, so that every device of a
// test program shares one context.
std::shared_ptr<GlContext>& headlessKeeper()
{
    static auto* keeper = new std::shared_ptr<GlContext>();
    return *keeper;
}
} // namespace

std::shared_ptr<GlContext> GlContext::acquire(WindowHandle window, std::string* pError)
{
    if (!window)
    {
        if (auto existing = headlessSlot().lock())
        {
            existing->makeCurrent();
            return existing;
        }
    }
    if (!initialiseVideo(pError))
        return nullptr;
    setContextAttributes();

    // Each early return below destroys this object, and its destructor frees what was set by then.
    // A caller's window is left alone, because ownsWindow_ stays false for it.
    std::shared_ptr<GlContext> context(new GlContext());
    if (window)
        context->pWindow_ = static_cast<SDL_Window*>(window);
    else
    {
        context->pWindow_ = SDL_CreateWindow("velmora2 headless", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                                             480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!context->pWindow_)
        {
            *pError = std::string("cannot make a headless window: ") + SDL_GetError();
            return nullptr;
        }
        context->ownsWindow_ = true;
        context->headless_ = true;
    }
    context->context_ = SDL_GL_CreateContext(context->pWindow_);
    if (!context->context_)
    {
        *pError = std::string("cannot make an OpenGL context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(context->pWindow_, context->context_);
    if (!finishContext(context.get(), pError))
        return nullptr;
    SDL_GL_SetSwapInterval(0);

    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    GLint coords = 1;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &coords);
    // A stage needs both a texture unit and a coordinate set, so the smaller count decides, capped
    // by maxStages and at least 1.
    context->textureUnits_ = std::max(1, std::min({int(units), int(coords), int(maxStages)}));
    GLint size = 1024;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    context->maxTextureSize_ = std::min(int(size), 8192);

    if (!window)
    {
        headlessSlot() = context;
        headlessKeeper() = context;
    }
    {
        std::lock_guard<std::mutex> guard(limits().mutex);
        if (!limits().known)
        {
            // The first context alone writes these, so the answer of knownLimits does not change
            // with later ones.
            limits().known = true;
            limits().textureUnits = context->textureUnits_;
            limits().maxTextureSize = context->maxTextureSize_;
        }
    }
    return context;
}

GlContext::~GlContext()
{
    if (context_)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (ownsWindow_ && pWindow_)
        SDL_DestroyWindow(pWindow_);
}

void GlContext::makeCurrent()
{
    if (SDL_GL_GetCurrentContext() != context_)
        SDL_GL_MakeCurrent(pWindow_, static_cast<SDL_GLContext>(context_));
}

bool GlContext::isCurrent() const
{
    return SDL_GL_GetCurrentContext() == context_;
}

bool GlContext::processEnding()
{
    return ending().load();
}

void GlContext::noteFrameShown()
{
    // Registered once a frame has been drawn, after what the driver's libraries set up for it,
    // so that it runs before their exit handlers.
    static const bool registered = [] { return std::atexit([] { ending().store(true); }) == 0; }();
    (void)registered;
}

bool GlContext::knownLimits(int* pTextureUnits, int* pMaxTextureSize)
{
    // Before there is a context the outputs are still written, with the defaults 1 and 1024, and
    // the result is false.
    std::lock_guard<std::mutex> guard(limits().mutex);
    *pTextureUnits = limits().textureUnits;
    *pMaxTextureSize = limits().maxTextureSize;
    return limits().known;
}

void GlContext::swap()
{
    SDL_GL_SwapWindow(pWindow_);
}

void GlContext::drawableSize(int* pWidth, int* pHeight) const
{
    SDL_GL_GetDrawableSize(pWindow_, pWidth, pHeight);
}

} // namespace platform::gfx
