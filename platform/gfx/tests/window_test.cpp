// A device on a window of the caller's: the frame is shown through the gamma ramp. The window
// gets a GL context of its own, so this runs in a child process.

#include "platform/gfx/device.hpp"
#include "platform/gfx/direct3d.hpp"
#include "platform/gfx/impl/gl.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::gfx::test
{

TEST(WindowChild, PresentsThroughTheGammaRamp)
{
    if (!std::getenv("VL2_GFX_WINDOW_CHILD"))
        GTEST_SKIP() << "started by Window.PresentsInAChild";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* pWindow = SDL_CreateWindow("gfx test", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(pWindow, nullptr) << SDL_GetError();
    Ref<Direct3D> d3d(createDirect3D(sdkVersion));
    PresentParameters p;
    p.windowed = true;
    p.backBufferFormat = Format::x8r8g8b8;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = Format::d16;
    Ref<Device> device;
    ASSERT_EQ(d3d->createDevice(0, DeviceType::hal, pWindow, create::mixedVertexProcessing, &p, device.address()), ok);
    EXPECT_EQ(p.backBufferWidth, 64u) << "the window's size";
    EXPECT_EQ(p.backBufferHeight, 48u);

    GammaRamp ramp;
    for (int i = 0; i < 256; ++i)
    {
        ramp.red[i] = std::uint16_t((255 - i) * 257);
        ramp.green[i] = ramp.blue[i] = std::uint16_t(i * 257);
    }
    device->setGammaRamp(gammaFlags::noCalibration, ramp);
    device->clear(0, nullptr, clear::target, argb(255, 51, 128, 204), 1.0f, 0);
    ASSERT_EQ(device->present(), ok);
    // The window's surface is a single-buffered pbuffer here: it holds what was shown.
    std::uint8_t rgba[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_NEAR(rgba[0], 204, 1);
    EXPECT_NEAR(rgba[1], 128, 1);
    EXPECT_NEAR(rgba[2], 204, 1);
    device.reset();
    d3d.reset();
    // The window stays to the end of the process, as the game's does: destroying the last one
    // unloads the OpenGL driver, whose own blocks the leak checker would then count.
}

TEST(Window, PresentsInAChild)
{
    std::string filter = "--gtest_filter=WindowChild.PresentsThroughTheGammaRamp";
    char* argv[] = {const_cast<char*>("gfx_window_child"), filter.data(), nullptr};
    setenv("VL2_GFX_WINDOW_CHILD", "1", 1);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
    unsetenv("VL2_GFX_WINDOW_CHILD");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace platform::gfx::test
