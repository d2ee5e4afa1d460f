// A game that a lobby launched, whose lobby start fails: the preload ends on a popup of string
// 10495 over the preload screen, and its OK button, clicked through the window, ends the game through the shutdown
// context. The lobby is the session layer's launch file, naming a port no session can have.

#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/preloadcontext.hpp"
#include "game/screens/core/startupcontext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using screentest::ScreenApp;

TEST(VLGuiPreloadLobby, AFailedLobbyStartShowsThePopupWhoseOkButtonEndsTheGame)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiPreloadLobby.*"));
        return;
    }
    screentest::useDemoGameRoot();
    const std::string launch = (testsupport::testRoot() / "launch.txt").string();
    testsupport::writeFile(launch, "lobby=current\nrole=join\nplayer=Ann\naddress=127.0.0.1\nport=99999\n"
                                   "guid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n");
    setenv("VELMORA2_LOBBY_LAUNCH", launch.c_str(), 1);

    ScreenApp app;
    int popupFrames = 0;
    std::string message;
    app.body = [&](ScreenApp& a) {
        VLGuiManager::instance().setRenderEnabled(true);
        a.pSequencer = new VLGuiContextSequencer(new VLGuiStartupContext(), &a);
        return true;
    };
    app.beforeFrame = [&](int) {
        const auto* pPreload = dynamic_cast<const VLGuiPreloadContext*>(app.pSequencer->context());
        if (!pPreload)
            return;
        ASSERT_NE(pPreload->lobbyFailurePopup(), nullptr);
        EXPECT_FALSE(pPreload->isFinished());
        ++popupFrames;
        if (popupFrames == 1)
            message = GuiResourceString(10495).text();
        if (popupFrames == 3)
        {
            const rentest::Frame frame = screentest::picture("lobby_failure");
            EXPECT_GT(frame.count(200, 150, 440, 330, [](std::uint32_t p) { return rentest::near(p, 255, 255, 255); }), 50)
                << "the message's text";
            // The preload screen stays behind the popup: its backdrop, not an empty frame's white.
            EXPECT_LT(frame.count(0, 420, 640, 480, [](std::uint32_t p) { return rentest::near(p, 255, 255, 255); }),
                      100)
                << "the backdrop below the popup";
            app.moveMouse(370, 294);
        }
        if (popupFrames == 7)
        {
            screentest::picture("lobby_failure_ok_focused");
            app.click(370, 294);
        }
        // A bound, should the click not land.
        if (popupFrames > 60)
            app.quit();
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(app.finished());
    EXPECT_TRUE(NetNetwork::instance().isLobbiedGame());
    EXPECT_GE(popupFrames, 7);
    EXPECT_LT(popupFrames, 60) << "the OK button ended the preload";
    EXPECT_FALSE(app.pSequencer->hasContext()) << "through the shutdown context";
    EXPECT_EQ(VLGuiManager::instance().renderDevice(), nullptr) << "shut down";
    EXPECT_EQ(message, "Connected to another session.");
    delete app.pSequencer;
    unsetenv("VELMORA2_LOBBY_LAUNCH");
}
