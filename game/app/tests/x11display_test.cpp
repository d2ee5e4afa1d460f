// The game program on a real X server (Xvfb), as a player's desktop runs it: SDL's x11 driver with
// GLX on Mesa. The screen is read back from the server, and the pointer moves and clicks through
// the XTest extension.

#include "x11desktop.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace x11test;

namespace
{
struct DisplayCase
{
    const char* name;
    bool windowed;
    int width = 1024;
    int height = 768;
};

void PrintTo(const DisplayCase& displayCase, std::ostream* pOut)
{
    *pOut << displayCase.name;
}

class GameOnX11 : public ::testing::TestWithParam<DisplayCase>
{
};

// The main menu: its Quit button (frame 215, 394) and the colour of the confirmation panel
// (frame 187, 250) that a click on it opens; the panel's Yes button at frame 240, 289.
TEST_P(GameOnX11, ShowsTheMainMenuAndTakesThePlayersClicks)
{
    const std::string xvfb = findOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no X server to show the game on";
    XServer server;
    ASSERT_TRUE(server.start(xvfb, GetParam().width, GetParam().height))
        << testsupport::readFile(testsupport::testRoot() / "xvfb.log");

    Game game(server);
    ASSERT_TRUE(game.start(GetParam().windowed
                               ? "[SOFTWARE\\Orvane\\Velmora 2\\display]\n\"windowed mode\"=dword:00000001\n"
                               : ""));
    ASSERT_TRUE(game.waitForWindow()) << "no game window";
    // The frame sits in the window's client area; full screen covers the screen.
    const Frame& frame = game.frame();
    if (GetParam().windowed)
    {
        EXPECT_EQ(game.windowWidth(), 640);
        EXPECT_EQ(game.windowHeight(), 480);
    }
    else
    {
        EXPECT_EQ(game.windowWidth(), server.width());
        EXPECT_EQ(game.windowHeight(), server.height());
    }

    // Anything but black first (the preload screen or a film), then the menu's Quit button.
    std::vector<std::uint32_t> pixels;
    const bool shown = waitForScreen(server, startBound, &pixels,
                                     [&](const std::vector<std::uint32_t>& p) { return game.at(p, 320, 240) != 0; });
    writePicture(server, pixels, std::string("first-") + GetParam().name + ".png");
    ASSERT_TRUE(shown) << "the screen stayed black";
    ASSERT_TRUE(waitForScreen(server, startBound, &pixels,
                              [&](const std::vector<std::uint32_t>& p) { return showsMainMenu(game, p); }))
        << "the Quit button's pixel is " << std::hex << game.at(pixels, 215, 394);
    writePicture(server, pixels, std::string("menu-") + GetParam().name + ".png");
    EXPECT_TRUE(near(game.at(pixels, 28, 56), 8, 12, 41, 8)) << "the night sky, " << std::hex << game.at(pixels, 28, 56);
    if (frame.x > 0)
    {
        // The frame keeps its shape: on a wider screen it stands centred between black bars.
        EXPECT_EQ(pixels[std::size_t(server.height() / 2) * server.width() + std::size_t(frame.x / 2)], 0u)
            << "the bar beside the frame";
    }

    game.click(320, 394);
    EXPECT_TRUE(waitForScreen(server, stepBound, &pixels, [&](const std::vector<std::uint32_t>& p) {
        return near(game.at(p, 187, 250), 33, 36, 57, 8);
    })) << "no confirmation panel: " << std::hex << game.at(pixels, 187, 250);
    writePicture(server, pixels, std::string("quit-") + GetParam().name + ".png");

    game.click(240, 289);
    int status = 0;
    ASSERT_TRUE(game.waitForExit(stepBound, &status)) << "the game did not leave after Yes";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Displays, GameOnX11,
                         ::testing::Values(DisplayCase{"window", true}, DisplayCase{"fullscreen", false},
                                           DisplayCase{"widescreen", false, 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
