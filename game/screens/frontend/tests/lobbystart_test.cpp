// A game that a lobby launched as the host of its session: the preload leads straight to the
// multiplayer options menu as host, and leaving it ends the game through the shutdown context.

#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/preloadcontext.hpp"
#include "game/screens/core/startupcontext.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/frontend/qbmpoptionsmenu.hpp"
#include "game/screens/frontend/qbmpoptionsmenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "network/network.hpp"
#include "platform/session/session.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using screentest::ScreenApp;

// The game is steered from the beforeFrame hook, which acts only while the options menu is the
// current context and counts just those frames. Its steps therefore hang on the menu's own first,
// third and sixth frame and not on how long the start-up takes. What the hook sees is kept in
// locals and checked after run() has returned, when the menu no longer exists.
TEST(VLGuiPreloadLobby, ALobbysHostStartLeadsToTheOptionsMenuAsHostAndLeavingEndsTheGame)
{
    // The parent process only starts this test again in a child and checks that it passed, so the
    // environment variable and the whole start-up and shutdown stay out of the parent.
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiPreloadLobby.*"));
        return;
    }
    screentest::useDemoGameRoot();
    const std::string launch = (testsupport::testRoot() / "launch.txt").string();
    testsupport::writeFile(launch, "lobby=current\nrole=host\nsession=Arena\nplayer=Ann\nguid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\nport=" +
                                       std::to_string(platform::session::sessionPortBase() + 3) + "\n");
    // Set before app.run(), because the start-up contexts that lead to the menu run inside it.
    setenv("VELMORA2_LOBBY_LAUNCH", launch.c_str(), 1);

    ScreenApp app;
    int lobbyFrames = 0;
    bool lobbied = false, sawHost = false, sawOwnRecord = false, asked = false;
    app.body = [&](ScreenApp& a) {
        VLGuiManager::instance().setRenderEnabled(true);
        a.pSequencer = new VLGuiContextSequencer(new VLGuiStartupContext(), &a);
        return true;
    };
    app.beforeFrame = [&](int) {
        // The cast gives null during the contexts before and after the options menu, so their
        // frames are not counted.
        const auto* pContext = dynamic_cast<const VLGuiQBMPOptionsMenuContext*>(app.pSequencer->context());
        if (!pContext || !pContext->screen())
            return;
        const auto& lobby = static_cast<const VLGuiQBMPOptionsMenu&>(*pContext->screen());
        ++lobbyFrames;
        if (lobbyFrames == 1)
        {
            lobbied = NetNetwork::instance().isLobbiedGame();
            sawHost = lobby.isHost();
            sawOwnRecord = pContext->dataStore()->players().size() == 1;
        }
        if (lobbyFrames == 3)
        {
            screentest::picture("lobby_launched_host");
            app.tap(SDL_SCANCODE_ESCAPE);
        }
        if (lobbyFrames == 6)
        {
            // Three frames after Escape the question should be up. It is noted before the click on
            // Yes, which may close it.
            asked = lobby.popup() != nullptr;
            app.click(frontendtest::YES.x, frontendtest::YES.y);
        }
        // A bound, should the click not land.
        if (lobbyFrames > 60)
            app.quit();
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_TRUE(lobbied);
    EXPECT_TRUE(sawHost);
    EXPECT_TRUE(sawOwnRecord) << "the host's own record";
    EXPECT_TRUE(asked) << "Escape asks whether to leave";
    EXPECT_GE(lobbyFrames, 6);
    // A run that only the bound stopped would have counted 61 frames and fails here.
    EXPECT_LT(lobbyFrames, 60) << "Yes ended the game";
    EXPECT_FALSE(app.pSequencer->hasContext()) << "through the shutdown context";
    EXPECT_FALSE(NetNetwork::instance().isConnectionInitialised());
    delete app.pSequencer;
    unsetenv("VELMORA2_LOBBY_LAUNCH");
}
