// The screens over a running network battle on one computer outside a session: the escape menu,
// the option tabs, the game over menu's network form and the chat editing screen, each over a
// battle that goes on behind it, driven through the window.

#include "game/screens/frontend/gameoverentry.hpp"
#include "game/screens/frontend/gameovermenu.hpp"
#include "game/screens/frontend/optionsmenunavigator.hpp"
#include "game/screens/frontend/optionstabs.hpp"
#include "game/screens/frontend/qbmpchateditingscreen.hpp"
#include "game/screens/frontend/qbmpchateditingscreencontext.hpp"
#include "game/screens/frontend/qbmpescapemenu.hpp"
#include "game/screens/frontend/qbmpescapemenucontext.hpp"
#include "game/screens/frontend/qbmpgameloadingscreen.hpp"
#include "game/screens/frontend/qbmpgameovermenucontext.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/core/sessionpopup.hpp"
#include "game/screens/core/valueslider.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "testsupport/testfolder.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "libdev/base/tests/recordingreporter.hpp"
#include "music/player.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;

namespace
{
// The menus' buttons in window pixels (tools/gui/qbmpbattle.py, gameover.py; the dialogs' y runs
// up): a plate left of its caption.
constexpr Spot RETURN{160, 128}, OPTIONS{160, 244}, QUIT{160, 302};
constexpr Spot GAME_OVER_EXIT{90, 456}, GAME_OVER_RETURN{240, 456};
// The OK button of a "Big_Message_Popup" (tools/gui/core.py).
constexpr Spot MESSAGE_OK{290, 290};

// The id works without a session too. newBattle derives the other players' ids from it by adding
// 50 and 100, which keeps the three records apart.
std::uint32_t localId()
{
    return NetNetwork::instance().localPlayerId();
}

// Simulated time, not the wall clock, so it shows whether the battle behind a screen is being run.
double simSeconds()
{
    return SimManager::instance().simTime().time();
}

// Dereferences the scenario's sheet unchecked, so a battle has to exist first. Setting an outcome
// on it is how these tests decide a battle without playing it.
VLLogScoreSheet& scoreSheet()
{
    return *VLLogScenario::instance().scoreSheet();
}

// The frames after the click give the screen time to handle it, so callers can look at popups and
// focus straight away.
void click(ScreenApp& app, Spot spot)
{
    app.click(spot.x, spot.y);
    app.frames(3);
}

// Frames until the condition holds, at most the bound.
bool framesUntil(ScreenApp& app, const std::function<bool()>& condition, int bound = 600)
{
    // The condition is tested before each frame, so one that already holds costs no frame, and it
    // is asked again for the result. It should therefore have no side effects.
    for (int i = 0; i < bound && !condition(); ++i)
        app.frame();
    return condition();
}

// The simulation goes on: its clock moves on over some frames.
bool battleRunsOn(ScreenApp& app)
{
    const double before = simSeconds();
    // Measures from the time of the call, so it can be used repeatedly in one test. A battle that
    // stands still gives false after the default 600 frames instead of hanging.
    return framesUntil(app, [&] { return simSeconds() > before + 0.2; });
}

// Owns a battle until a context takes it over. Both pointers are moved out then and become null,
// so a test that needs the store or the battle later takes a reference or pointer beforehand; the
// objects themselves stay where they are. Members are destroyed in reverse order, so an unclaimed
// battle goes before its store.
struct Battle
{
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore;
    std::unique_ptr<VLGuiIngame> pIngame;
};

// Builds one record of the store. The parameters are what the game over ranking test varies; the
// preplay status is the same for all players, and the bool is stored as 1 or 0.
VLGuiMultiplayerPlayerData player(std::uint32_t id, std::uint32_t race, std::uint8_t wizard, std::uint32_t lives,
                                  bool ai)
{
    VLGuiMultiplayerPlayerData record(id);
    record.race = race;
    record.wizardMesh = wizard;
    record.livesRemaining = lives;
    record.preplayStatus = 5;
    record.isAI = ai ? 1 : 0;
    return record;
}

// Greenvale's network battle as the loading screen builds it: the local player (race 1, two
// lives), a computer player (race 2) and a remote human (race 3) by the given records; the player
// "Hana" on connection 1.
Battle newBattle(std::uint32_t aiWizard = 1, std::uint32_t aiLives = 2, std::uint32_t remoteLives = 2)
{
    ingametest::readModels();
    auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    pStore->setScenarioIndex(0);
    pStore->setStatisticsAndTalisman(0);
    pStore->setWinConditions(0);
    pStore->setGameTime(1);
    pStore->setPlayerName(string("Hana"));
    pStore->setConnectionType(1);
    // The local player's lives are fixed at two, while the other two records take theirs from the
    // arguments. This lets a test place the local player between them in the ranking.
    pStore->setPlayer(player(localId(), 1, 0, 2, false));
    pStore->setPlayer(player(localId() + 50, 2, std::uint8_t(aiWizard), aiLives, true));
    pStore->setPlayer(player(localId() + 100, 3, 1, remoteLives, false));
    const VLLogCharacterLabel label("r1", "wizard_law");
    // The character is added to the cast before the same label is named as the player's.
    pStore->castOfCharacters().add(new VLLogCharacterData(label));
    pStore->castOfCharacters().setPcCharacter(label);
    std::unique_ptr<VLGuiIngame> pIngame;
    {
        // The loading screen builds the battle from the finished store, so everything above has to
        // be set by now. The inner block ends its life once the battle is released, so it is gone
        // before a test opens its own screen.
        VLGuiQBMPGameLoadingScreen loading(*pStore);
        pIngame = loading.releaseIngame();
    }
    return {std::move(pStore), std::move(pIngame)};
}

// The cast is unchecked, so the caller must already know which context is current, either because
// the flow was just started with it or because runUntil has waited for its name.
template <class Context>
const Context& current(const Flow& flow)
{
    return *static_cast<const Context*>(flow.sequencer().context());
}

// Unlike current, this may be called at any frame: it gives null when the current context is not a
// menu context or shows another kind of screen.
template <class Screen>
const Screen* shownScreen(const Flow& flow)
{
    const auto* pContext = dynamic_cast<const VLGuiMenuContext*>(flow.sequencer().context());
    return pContext ? dynamic_cast<const Screen*>(pContext->screen()) : nullptr;
}
} // namespace

TEST(VLGuiQBMPEscapeMenu, OverTheRunningBattleLoadAndSaveAreDisabledNoKeepsItAndEscapeReturns)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle = newBattle();
        // Taken before the move below empties battle, to tell at the end whether the flow returned
        // the very same battle object.
        VLGuiIngame* pIngame = battle.pIngame.get();
        Flow flow(new VLGuiQBMPEscapeMenuContext(std::move(battle.pStore), std::move(battle.pIngame)), app);
        app.frames(3);
        const VLGuiQBMPEscapeMenu& menu = *current<VLGuiQBMPEscapeMenuContext>(flow).menu();
        EXPECT_TRUE(menu.loadButton().isDisabled());
        EXPECT_TRUE(menu.saveButton().isDisabled());
        EXPECT_FALSE(menu.returnButton().isDisabled());
        EXPECT_TRUE(battleRunsOn(app)) << "the battle goes on under the menu";
        // Moves the pointer to the window's right edge, away from the buttons at x 160, so the
        // picture does not depend on where the last click left it.
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("qbmp_escape_menu");

        // A notice longer than the display's width keeps all of its words, wrapped.
        const std::string notice = "System: Jo lost the connection to the session, and the battle goes on without them.";
        EXPECT_EQ(frontendtest::shownNotice(app, notice), notice);
        screentest::picture("qbmp_escape_menu_long_notice");

        click(app, QUIT);
        ASSERT_NE(menu.popup(), nullptr) << "the leave question";
        EXPECT_TRUE(battleRunsOn(app)) << "also while it asks";
        screentest::picture("qbmp_escape_menu_quit_question");
        // No must remove the question only. The menu may not count as finished, or the flow would
        // leave it at the next frame.
        click(app, frontendtest::NO);
        EXPECT_EQ(menu.popup(), nullptr);
        EXPECT_FALSE(menu.isFinished());

        // The cancel key closes a focused chat line only; then it returns to the battle.
        app.tap(SDL_SCANCODE_F4);
        // Escape has two meanings here, so the line's focus is asserted first: otherwise the first
        // Escape could return to the battle and the checks after it would be about the wrong key
        // press.
        app.frames(2);
        ASSERT_TRUE(menu.chat().chatLine()->hasFocus());
        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(2);
        EXPECT_FALSE(menu.chat().chatLine()->isOpen());
        EXPECT_FALSE(menu.isFinished());
        EXPECT_TRUE(menu.returnButton().hasFocus()) << "the closed chat line hands the focus to Return";
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPInGameContext", 60));
        EXPECT_EQ(&current<VLGuiQBMPInGameContext>(flow).ingame(), pIngame) << "the same battle";
    });
}

// Quit takes effect only after Yes. The flow then ends at the main menu, and the network
// connection must be closed as well, not just the battle dropped.
TEST(VLGuiQBMPEscapeMenu, QuitDeletesTheBattleAndLeavesForTheMainMenu)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle = newBattle();
        Flow flow(new VLGuiQBMPEscapeMenuContext(std::move(battle.pStore), std::move(battle.pIngame)), app);
        app.frames(3);
        click(app, QUIT);
        click(app, frontendtest::YES);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 60));
        EXPECT_FALSE(NetNetwork::instance().isConnectionInitialised());
    });
}

// Follows one battle through three owners: the escape menu's context, the options navigator while
// a tab is open, and the game over context once the outcome is set. At the handovers it checks
// that the battle still runs, that the navigator lets go of it, and that an unconfirmed volume
// change does not survive.
TEST(VLGuiOptionsMenu, OverANetworkBattleTheTabsRunItShowTheChatAndItsDecisionUndoesTheVolumeForTheGameOverMenu)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiManager& manager = VLGuiManager::instance();
        // The progress data and the sound are set up before anything else, because the test reads
        // the volume from the music player and that must exist.
        manager.readProgressData();
        RecordingReporter reporter;
        manager.initSound(reporter);
        ASSERT_NE(manager.musicPlayer(), nullptr);
        // Remembered before the slider is touched, as the value that has to come back when the tab
        // is left without being confirmed.
        const float storedVolume = manager.musicPlayer()->musicVolume();
        VLGuiOptionsMenuNavigator& navigator = VLGuiOptionsMenuNavigator::instance();
        // The navigator is one instance for the process, so the tab is set explicitly. The Options
        // button then leads to the sound tab whatever was open before.
        navigator.setTab(VLGuiOptionsMenuNavigator::SOUND_TAB);

        Battle battle = newBattle();
        VLGuiIngame& ingame = *battle.pIngame;
        Flow flow(new VLGuiQBMPEscapeMenuContext(std::move(battle.pStore), std::move(battle.pIngame)), app);
        app.frames(3);
        click(app, OPTIONS);
        ASSERT_TRUE(flow.runUntil("VLGuiSoundOptionsMenuContext", 60));
        ASSERT_NE(navigator.ingame(), nullptr) << "the navigator holds the battle";
        int exitCode = -1;
        // Looks at the screen in each frame because the sound menu is gone by the time runUntil
        // reports the next context. The last code seen while it was finished is kept; -1 means it
        // was not seen to finish.
        flow.onFrame = [&] {
            if (const auto* pSound = shownScreen<VLGuiSoundOptionsMenu>(flow); pSound && pSound->isFinished())
                exitCode = pSound->exitCode();
        };
        // This reference is good only while the sound tab is shown; after the outcome is set, the
        // test relies on exitCode instead.
        const VLGuiSoundOptionsMenu& sound = *shownScreen<VLGuiSoundOptionsMenu>(flow);
        ASSERT_NE(sound.chat(), nullptr);
        EXPECT_NE(sound.chat()->chatLine(), nullptr) << "the session's chat";
        EXPECT_TRUE(battleRunsOn(app));

        // The music slider acts at once; the battle decided meanwhile leaves with the live change
        // undone.
        app.click(320 + (560 - 320) * 4 / 10, 300);
        app.frames(3);
        EXPECT_NEAR(manager.musicPlayer()->musicVolume(), 0.4f, 0.01f);
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("qbmp_options_sound_tab");
        // Deciding the battle is what closes the tab here, with no click on any button. The code
        // GAME_ENDED tells this apart from the player leaving.
        scoreSheet().setOutcome(VLLogScoreSheet::VICTORY);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPGameOverMenuContext", 60));
        EXPECT_EQ(exitCode, VLGuiOptionsMenu::GAME_ENDED);
        EXPECT_FLOAT_EQ(manager.musicPlayer()->musicVolume(), storedVolume) << "the stored volume";
        EXPECT_FALSE(ingame.modeFlag());
        EXPECT_EQ(navigator.ingame(), nullptr) << "handed on";

        // Decided: no Return, and Exit leaves at once for the game selection with a new store of
        // the same player name and connection.
        const VLGuiGameOverMenu& menu = *current<VLGuiQBMPGameOverMenuContext>(flow).menu();
        EXPECT_EQ(menu.returnButton(), nullptr);
        EXPECT_EQ(menu.titleString(), 10397u);
        app.frames(2);
        screentest::picture("qbmp_game_over_victory");
        // No Yes follows this click: with the battle decided, Exit asks nothing. The running
        // battle in the next test does ask.
        click(app, GAME_OVER_EXIT);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPGameSelectMenuContext", 60));
        const VLGuiMultiplayerDataStore& fresh = *current<VLGuiQBMPGameSelectMenuContext>(flow).dataStore();
        EXPECT_EQ(std::string(fresh.playerName().c_str()), "Hana");
        EXPECT_EQ(fresh.connectionType(), 1);
        // An empty player list shows that the three records of the finished battle were not
        // carried over along with the name and connection.
        EXPECT_TRUE(fresh.players().empty());
    });
}

// Ranks three players whose records are chosen to sit at the edges: lives above the maximum, an
// ordinary count and none. It then sends session events through the broker while the exit question
// and popups are open, and checks which of them gives way and whether Return stays usable.
TEST(VLGuiGameOverMenu, ANetworkGameRanksTheHostsRecordsNamesThemPlainAndShowsTheSessionsEvents)
{
    screentest::runScreen([](ScreenApp& app) {
        // Read from the game data rather than written as a number, so the computer player's count
        // stays above the limit if the setting changes.
        const std::int32_t maximum = VLPhysDataParser::instance().generalData().livesSetting().maximum;
        // The computer player's record names a wizard this program lacks, with more lives than
        // the most a game gives; the remote human has none left.
        Battle battle = newBattle(200, std::uint32_t(maximum) + 1000, 0);
        // The store and its broker are reached through references taken before the move. They stay
        // valid because only the ownership passes to the context.
        const VLGuiMultiplayerDataStore& store = *battle.pStore;
        VLGuiMessageBroker& broker = battle.pStore->messageBroker();
        Flow flow(new VLGuiQBMPGameOverMenuContext(std::move(battle.pIngame), std::move(battle.pStore)), app);
        app.frames(3);
        const VLGuiGameOverMenu& menu = *current<VLGuiQBMPGameOverMenuContext>(flow).menu();

        ASSERT_EQ(menu.entries().size(), 3u);
        const VLGuiGameOverEntry& first = *menu.entries()[0];
        EXPECT_EQ(first.race(), 2) << "lives above the most rank as the most, first";
        EXPECT_TRUE(first.name().empty()) << first.name();
        EXPECT_TRUE(first.portraitTexture().empty()) << "the blank portrait";
        // The first argument is the capped count, not the recorded maximum + 1000. Without the
        // cap, a host's record could rank above anything a game can give.
        EXPECT_EQ(menu.keys()[0], VLGuiGameOverMenu::livesKey(maximum, maximum, 0.0));
        EXPECT_EQ(menu.entries()[1]->race(), 1);
        EXPECT_EQ(menu.entries()[2]->race(), 3) << "no lives left: last";
        // The selection follows the local player and not the rank, so the second entry is selected
        // although another leads.
        ASSERT_EQ(menu.selectedEntry(), menu.entries()[1].get()) << "the local player's";
        EXPECT_EQ(menu.selectedEntry()->name(), GuiW4dText::plain(NetNetwork::instance().playerName(localId()).view()));
        EXPECT_EQ(store.players().size(), 3u);

        // The local wizard has lives: the battle goes on, Return brings a new wizard.
        EXPECT_EQ(menu.titleString(), 10215u);
        ASSERT_NE(menu.returnButton(), nullptr);
        EXPECT_TRUE(battleRunsOn(app));

        // The chat: the cancel key only closes a focused line, which hands the focus to Return.
        app.tap(SDL_SCANCODE_F4);
        app.frames(2);
        ASSERT_TRUE(menu.chat()->chatLine()->hasFocus());
        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(2);
        EXPECT_EQ(menu.popup(), nullptr) << "no question while the chat line had the focus";
        EXPECT_TRUE(menu.returnButton()->hasFocus());

        // Exit asks 10546; the host migrating drops the question for its popup, Return kept.
        click(app, GAME_OVER_EXIT);
        ASSERT_NE(menu.popup(), nullptr);
        // Called directly on the broker, since no session is there to send the event. The menu
        // reacts in the following frames.
        broker.hostMigrated();
        app.frames(2);
        EXPECT_EQ(menu.popup(), nullptr);
        EXPECT_EQ(menu.sessionPopup()->shownStringId(), 10491u);
        EXPECT_FALSE(menu.returnButton()->isDisabled());
        // The session lost: its popup in place of the first, Return disabled.
        broker.sessionLost();
        app.frames(2);
        EXPECT_EQ(menu.sessionPopup()->shownStringId(), 10015u);
        EXPECT_TRUE(menu.returnButton()->isDisabled());
        screentest::picture("qbmp_game_over_session_lost");
        // Closing the session popup must not leave the menu, even though there is no session to
        // return to.
        click(app, MESSAGE_OK);
        EXPECT_EQ(menu.sessionPopup()->popup(), nullptr);
        EXPECT_FALSE(menu.isFinished()) << "the player leaves through Exit";
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("qbmp_game_over_after_popup");
        // The question comes up again and needs its Yes, because the battle itself is still
        // undecided.
        click(app, GAME_OVER_EXIT);
        click(app, frontendtest::YES);
        EXPECT_TRUE(flow.runUntil("VLGuiQBMPGameSelectMenuContext", 60));
    });
}

// Return is offered because the battle is undecided and the local player has lives. It leads to
// the portmanteau context, not directly back into the battle.
TEST(VLGuiQBMPGameOverMenu, ReturnTakesTheRunningBattleToTheNetworkPortmanteau)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle = newBattle();
        Flow flow(new VLGuiQBMPGameOverMenuContext(std::move(battle.pIngame), std::move(battle.pStore)), app);
        app.frames(3);
        click(app, GAME_OVER_RETURN);
        EXPECT_TRUE(flow.runUntil("VLGuiQBMPPortmanteauContext", 60));
    });
}

// The chat line belongs to the screen, but the battle's display keeps a pointer to it. The test
// follows that pointer: set while the screen is open, and null once the screen has deleted the
// line, since the display lives on with the battle and would otherwise point at a dead object.
TEST(VLGuiQBMPChatEditingScreen, TheLineIsTheBattleDisplaysWhichForgetsItWhenTheScreenGoesAndTheRequestIsCleared)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle = newBattle();
        VLGuiIngame& ingame = *battle.pIngame;
        ASSERT_NE(ingame.overlay(), nullptr);
        VLGuiMessageDisplay* pDisplay = ingame.overlay()->messageDisplay();
        ASSERT_NE(pDisplay, nullptr) << "the battle's display";
        // Makes sure that no other display is on top, so the line compared below can only come
        // from this battle.
        ASSERT_EQ(VLGuiMessageDisplay::topDisplay(), pDisplay);
        // Requested before the context is made, so the screen finds a chat mode waiting. The
        // request must be gone on return, or the battle would ask for the chat screen again.
        ingame.requestChat(2);
        Flow flow(new VLGuiQBMPChatEditingScreenContext(std::move(battle.pStore), std::move(battle.pIngame)), app);
        app.frames(2);
        const VLGuiQBMPChatEditingScreen& screen = *current<VLGuiQBMPChatEditingScreenContext>(flow).screen();
        ASSERT_NE(screen.chatLine(), nullptr);
        EXPECT_EQ(pDisplay->chatLine(), screen.chatLine()) << "made by the battle's display";
        EXPECT_FALSE(pDisplay->ownsChatLine()) << "and given to the screen";
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPInGameContext", 60));
        // The battle is now owned by the in-game context, so the reference and the display pointer
        // taken at the start are still good here.
        EXPECT_FALSE(ingame.chatRequested());
        EXPECT_EQ(pDisplay->chatLine(), nullptr) << "the display forgot the line the screen deleted";
    });
}

// Works in two stages. First, screens are made directly on the stack, so the test keeps the battle
// and can open one after another to see modes, Escape and a decided battle. Only then does a flow
// take the battle over, to follow a sent line back into it.
TEST(VLGuiQBMPChatEditingScreen, OpensInTheBattlesModeEscapeSendsNothingAndReturnSendsWhileTheBattleRunsOn)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle = newBattle();
        VLGuiMultiplayerDataStore& store = *battle.pStore;
        VLGuiIngame& ingame = *battle.pIngame;

        // The battle's numbers and the line's are not the same scale: 1 and 2 map to themselves,
        // but 4 maps to 3.
        const struct
        {
            std::int32_t battleMode;
            int lineMode;
        } modes[] = {{1, 1}, {2, 2}, {4, 3}};
        for (const auto& mode : modes)
        {
            ingame.requestChat(mode.battleMode);
            VLGuiQBMPChatEditingScreen screen(store, ingame);
            ASSERT_NE(screen.chatLine(), nullptr);
            EXPECT_EQ(screen.chatMode(), mode.lineMode) << mode.battleMode;
            EXPECT_TRUE(screen.chatLine()->hasFocus()) << "opened";
            EXPECT_FALSE(screen.isFinished());
            screen.chatLine()->clear();
        }

        // The baseline for both outcomes: Escape must leave the size unchanged, and Return must
        // make it grow.
        const std::size_t history = store.chatHistory().size();
        {
            // Typed, then the cancel key: emptied, nothing sent, back to the battle.
            VLGuiQBMPChatEditingScreen screen(store, ingame);
            // The screen needs frames to become ready before it is given text, and more afterwards
            // before the line is looked at.
            app.frames(2);
            app.text("x");
            app.frames(2);
            EXPECT_TRUE(screen.chatLine()->hasText());
            app.moveMouse(630, 240);
            screentest::picture("qbmp_chat_typed");
            app.tap(SDL_SCANCODE_ESCAPE);
            app.frames(2);
            EXPECT_TRUE(screen.isFinished());
            EXPECT_EQ(screen.exitCode(), VLGuiQBMPChatEditingScreen::BACK_TO_BATTLE);
            EXPECT_EQ(store.chatHistory().size(), history) << "nothing sent";
        }
        {
            // The battle decided while typing.
            VLGuiQBMPChatEditingScreen screen(store, ingame);
            scoreSheet().setOutcome(VLLogScoreSheet::DRAW);
            app.frames(2);
            EXPECT_EQ(screen.exitCode(), VLGuiQBMPChatEditingScreen::BATTLE_ENDED);
            // The outcome is taken back because the same battle goes on into the flow below, where
            // a decided one would end the chat screen before anything is typed.
            scoreSheet().setOutcome(VLLogScoreSheet::NOT_CONCLUDED);
            screen.chatLine()->clear();
        }

        // "hello" and Return: the line goes out (outside a session the broker says that it could
        // not), the screen finishes and the battle, which ran on meanwhile, is back.
        ingame.requestChat(2);
        Flow flow(new VLGuiQBMPChatEditingScreenContext(std::move(battle.pStore), std::move(battle.pIngame)), app);
        app.frames(2);
        const double typingFrom = simSeconds();
        // The letters go in one at a time with three frames after each, which gives the battle 15
        // frames to show that typing does not stop it.
        for (const char* pLetter : {"h", "e", "l", "l", "o"})
        {
            app.text(pLetter);
            app.frames(3);
        }
        EXPECT_GT(simSeconds(), typingFrom) << "the battle runs on while the player types";
        screentest::picture("qbmp_chat_hello");
        app.tap(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPInGameContext", 60));
        EXPECT_FALSE(ingame.chatRequested());
        // Only growth is checked, not an exact number of entries, since the failed sending is
        // reported in the history too.
        EXPECT_GT(store.chatHistory().size(), history) << "the line's outcome in the history";
    });
}

namespace
{
// The block of the dialog file's text that starts at the line "<header>", through its closing
// brace; empty when there is none.
std::string blockOf(const std::string& text, const std::string& header, std::size_t from = 0)
{
    // The newline is part of the search, so a header does not match a longer line that merely
    // begins with it.
    const std::size_t start = text.find(header + "\n", from);
    if (start == std::string::npos)
        return std::string();
    // Counts braces from the first one after the header, so nested items stay inside: in "{ a { }
    // }" the depth goes 1, 2, 1, 0 and the text ends at the last brace. A block that is never
    // closed falls out of the loop and gives the empty string.
    int depth = 0;
    for (std::size_t i = text.find('{', start); i < text.size(); ++i)
        if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth == 0)
            return text.substr(start, i + 1 - start);
    return std::string();
}

// The demo's prototype items and its battle overlay without the message display.
std::string overlayWithoutMessages()
{
    const std::string demo = testsupport::readFile(testsupport::demoDir() / "data" / "Dialog.dat");
    std::string text;
    // Only matches at the start of a line count as headers. The whole header line is looked up
    // again from the same position, so each prototype gives its own block even if a header occurs
    // twice.
    for (std::size_t at = demo.find("prototype_item "); at != std::string::npos; at = demo.find("prototype_item ", at + 1))
        if (at == 0 || demo[at - 1] == '\n')
            text += blockOf(demo, demo.substr(at, demo.find('\n', at) - at), at) + "\n";
    std::string overlay = blockOf(demo, "dialog Ingame_Gui_Overlay");
    // The header's four leading spaces are part of the block, so erasing it removes the item from
    // the start of its line.
    const std::string messages = blockOf(overlay, "    item Messages");
    // An expectation and not an assertion, because this function returns a value. If the item were
    // missing, the erase below would remove nothing and the test would stop at its check for a
    // null display.
    EXPECT_FALSE(messages.empty());
    overlay.erase(overlay.find(messages), messages.size());
    return text + overlay + "\n";
}
} // namespace

// A battle whose overlay has no message display (its dialog has none): the chat key's screen has
// nothing to type into and goes straight back to the same battle, which runs on.
TEST(VLGuiQBMPChatEditingScreen, WithoutAMessageDisplayTheChatKeyGoesStraightBackToTheBattle)
{
    // The altered dialogs are read by the last argument, ahead of the test's body, because
    // newBattle builds the overlay from them. The display then has to be null from the start.
    screentest::runScreen(
        [](ScreenApp& app) {
            Battle battle = newBattle();
            VLGuiIngame* pIngame = battle.pIngame.get();
            ASSERT_NE(pIngame->overlay(), nullptr);
            ASSERT_EQ(pIngame->overlay()->messageDisplay(), nullptr);
            // There must also be no display left from elsewhere that the chat screen could use for
            // its line.
            ASSERT_EQ(VLGuiMessageDisplay::topDisplay(), nullptr);
            Flow flow(new VLGuiQBMPInGameContext(std::move(battle.pIngame), std::move(battle.pStore)), app);
            app.frames(3);
            app.tap(SDL_SCANCODE_F2);
            // The chat context has to be seen first. The flow starts in the in-game context, so
            // waiting for that alone would succeed even if the key did nothing.
            ASSERT_TRUE(flow.runUntil("VLGuiQBMPChatEditingScreenContext", 60));
            ASSERT_TRUE(flow.runUntil("VLGuiQBMPInGameContext", 60));
            EXPECT_EQ(&current<VLGuiQBMPInGameContext>(flow).ingame(), pIngame) << "the same battle";
            // Were the request still set, the battle would open the chat screen again and again,
            // with nothing in it to type into.
            EXPECT_FALSE(pIngame->chatRequested());
            EXPECT_TRUE(battleRunsOn(app));
            screentest::picture("battle_without_a_message_display");
        },
        640, 480, [] { screentest::readDialogs(overlayWithoutMessages()); });
}
