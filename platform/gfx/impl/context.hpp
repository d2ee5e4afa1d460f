#pragma once
// OpenGL contexts: one on a window given by the caller, or the process's one headless context
// (an SDL window of the offscreen video driver), made once and kept to the end of the process.

#include "platform/gfx/types.hpp"

#include <memory>
#include <string>

struct SDL_Window;

namespace platform::gfx
{

class GlContext
{
public:
    // Null window: the headless context. On failure null and a message.
    static std::shared_ptr<GlContext> acquire(WindowHandle window, std::string* pError);
    ~GlContext();

    void makeCurrent();
    bool isCurrent() const;
    // The limits of the first context made in the process (false before there is one).
    static bool knownLimits(int* pTextureUnits, int* pMaxTextureSize);
    // The process is ending (its exit handlers run, once a frame has been shown): OpenGL objects
    // go with it, and the driver's own libraries may already be torn down, so nothing calls
    // OpenGL any more.
    static bool processEnding();
    // Called after every frame shown.
    static void noteFrameShown();
    void swap();
    void drawableSize(int* pWidth, int* pHeight) const;
    SDL_Window* window() const { return pWindow_; }
    bool headless() const { return headless_; }
    int textureUnits() const { return textureUnits_; }
    int maxTextureSize() const { return maxTextureSize_; }

private:
    GlContext() = default;
    SDL_Window* pWindow_ = nullptr;
    void* context_ = nullptr;
    bool headless_ = false;
    bool ownsWindow_ = false;
    int textureUnits_ = 1;
    int maxTextureSize_ = 1024;
};

} // namespace platform::gfx
