// A whole run through the game's main loop as a player sees it: the start-up, the preload, the
// three films without input, the main menu with its music, the quick battle menu and back, and
// the quit question answered with Yes, which ends the game.

#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/startupcontext.hpp"

#include "music/channel.hpp"
#include "music/player.hpp"

#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

using screentest::ScreenApp;
namespace ft = frontendtest;

namespace
{
using Clock = std::chrono::steady_clock;

// What plays on the GUI's music channel.
const SndSample* menuStream()
{
    MusicPlayer* pPlayer = VLGuiManager::instance().musicPlayer();
    const MusicChannel* pChannel = pPlayer ? pPlayer->channel("main") : nullptr;
    return pChannel ? pChannel->currentStream() : nullptr;
}

// The player's part: no input through the films; on the main menu Quick Battle, on the quick
// battle menu Back, then on the main menu again Quit and Yes.
class Player
{
public:
    explicit Player(ScreenApp& app) : app_(app) {}

    void frame(int frame)
    {
        const std::string name = app_.pSequencer->context()->name().c_str();
        const auto now = Clock::now();
        if (names.empty() || names.back() != name)
        {
            names.push_back(name);
            entered_ = now;
            framesIn_ = 0;
            pictured_ = false;
        }
        ++framesIn_;
        if (!askedToQuit_)
            deepestStack = std::max(deepestStack, VLGuiDialogScaffoldStack::instance().size());
        const double seconds = std::chrono::duration<double>(now - entered_).count();
        if (name.starts_with("VLGuiZare"))
        {
            filmSeconds[name] = seconds;
            if (seconds > 1.0 && !pictured_)
                pictured_ = (screentest::picture("run_" + name), true);
        }
        else if (name == "VLGuiMainMenuContext" && framesIn_ == 4)
        {
            screentest::picture("run_main_menu_" + std::to_string(names.size()));
            menuStates.push_back(VLGuiManager::instance().musicState());
            menuStreams.push_back(menuStream());
            if (menuStreams.size() == 1)
                app_.click(ft::QUICK_BATTLE.x, ft::QUICK_BATTLE.y);
            else
            {
                app_.click(ft::QUIT.x, ft::QUIT.y);
                askedToQuit_ = true;
            }
        }
        else if (name == "VLGuiMainMenuContext" && askedToQuit_ && framesIn_ == 8)
            app_.click(ft::YES.x, ft::YES.y);
        else if (name == "VLGuiQuickBattleMenuContext" && framesIn_ == 4)
        {
            screentest::picture("run_quick_battle_menu");
            app_.click(ft::CANCEL.x, ft::CANCEL.y);
        }
        // A bound, should a screen not answer.
        if (frame > 50000)
            app_.quit();
    }

    std::vector<std::string> names;
    std::map<std::string, double> filmSeconds;
    std::vector<VLGuiManager::MusicState> menuStates;
    std::vector<const SndSample*> menuStreams;
    std::size_t deepestStack = 0;

private:
    ScreenApp& app_;
    Clock::time_point entered_;
    int framesIn_ = 0;
    bool pictured_ = false;
    bool askedToQuit_ = false;
};
} // namespace

TEST(VLGuiFrontEnd, ARunPlaysTheFilmsShowsTheMainMenuWithItsMusicAndEndsThroughItsQuitQuestion)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiFrontEnd.ARun*"));
        return;
    }
    screentest::useDemoGameRoot();
    ScreenApp app;
    Player player(app);
    app.body = [](ScreenApp& a) {
        VLGuiManager::instance().setRenderEnabled(true);
        a.pSequencer = new VLGuiContextSequencer(new VLGuiStartupContext(), &a);
        return true;
    };
    app.beforeFrame = [&player](int frame) { player.frame(frame); };
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.pSequencer->hasContext()) << "the shutdown context was the last";

    const std::vector<std::string> expected{
        "VLGuiStartupContext",  "VLGuiPreloadContext",         "VLGuiZareBrenwickIdentContext",
        "VLGuiZareOrvaneContext", "VLGuiZareContext",          "VLGuiMainMenuContext",
        "VLGuiQuickBattleMenuContext", "VLGuiMainMenuContext", "VLGuiShutdownContext"};
    EXPECT_EQ(player.names, expected);
    for (const char* pFilm : {"VLGuiZareBrenwickIdentContext", "VLGuiZareOrvaneContext", "VLGuiZareContext"})
    {
        // Each film plays to its end, 2 s; a loaded machine may take longer.
        EXPECT_GE(player.filmSeconds[pFilm], 1.7) << pFilm;
        EXPECT_LT(player.filmSeconds[pFilm], 60.0) << pFilm;
    }
    EXPECT_EQ(player.deepestStack, 1u) << "never two menu scaffolds on the stack";

    // Each entry of the main menu asks for the menu music; the second finds it playing and leaves
    // the track alone.
    ASSERT_EQ(player.menuStates.size(), 2u);
    EXPECT_EQ(player.menuStates[0], VLGuiManager::MENU_MUSIC);
    EXPECT_EQ(player.menuStates[1], VLGuiManager::MENU_MUSIC);
    ASSERT_NE(player.menuStreams[0], nullptr) << "the demo's options have sound";
    EXPECT_EQ(player.menuStreams[1], player.menuStreams[0]);
    delete app.pSequencer;
}
