// The multiplayer loading screen on one computer outside a session, where the local player is no
// host: the dialog by the number of human players, the race entries, the wait with its slots
// until the host's records say that every human player has loaded, a player who leaves, the
// timed game's start, and the popup of a lost session.

#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/sessionpopup.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/frontend/loadingscreenplayerslot.hpp"
#include "game/screens/frontend/qbmpgameloadingcontext.hpp"
#include "game/screens/frontend/qbmpgameloadingscreen.hpp"
#include "game/screens/frontend/qbmpgameselectmenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"
#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/data/race.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
// The OK button of a "Big_Message_Popup" (tools/gui/core.py), in window points.
constexpr int MESSAGE_OK_X = 290, MESSAGE_OK_Y = 290;

// Read afresh at each use. The other players' ids are built as offsets from this value, such as
// +50 and +100, so they differ from it and sort after it whatever number the network gives outside
// a session.
std::uint32_t localId()
{
    return NetNetwork::instance().localPlayerId();
}

// The status numbers matter to the tests through 5, which counts as loaded; 1 to 4 stand for a
// player who is not there yet.
VLGuiMultiplayerPlayerData player(std::uint32_t id, std::uint32_t race, std::uint8_t wizard, std::uint32_t status,
                                  bool ai = false)
{
    VLGuiMultiplayerPlayerData record(id);
    record.race = race;
    record.wizardMesh = wizard;
    record.preplayStatus = status;
    record.isAI = ai ? 1 : 0;
    return record;
}

// The local player (race 1, in the portmanteau), a remote human (race 2, loading) and a computer
// player (race 3); the local player's character in the cast.
std::unique_ptr<VLGuiMultiplayerDataStore> session(std::uint32_t winConditions = 0)
{
    // The defaults describe an untimed game. Passing 1 for the win conditions makes the game time
    // below count, as the timed test does.
    auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    pStore->setScenarioIndex(0);
    pStore->setStatisticsAndTalisman(0);
    pStore->setWinConditions(winConditions);
    // The game time is in minutes: with win condition 1 the battle gets a limit of 1 * 60 = 60.0
    // seconds.
    pStore->setGameTime(1);
    pStore->setPlayer(player(localId(), 1, 0, 3));
    pStore->setPlayer(player(localId() + 100, 2, 1, 4));
    // Stored last, yet its id of +50 lies between the two humans' ids, so walking the players by
    // id gives the races 1, 3, 2.
    pStore->setPlayer(player(localId() + 50, 3, 1, 1, true));
    // One label serves both calls below, so the character named as the PC is the one just added,
    // and its race name "r1" agrees with race 1 of the local player's record.
    const VLLogCharacterLabel label("r1", "wizard_law");
    pStore->castOfCharacters().add(new VLLogCharacterData(label));
    pStore->castOfCharacters().setPcCharacter(label);
    return pStore;
}

// The host's answer: every human player's record with the status.
void hostSays(VLGuiMultiplayerDataStore& store, std::uint32_t status)
{
    // The loop variables are copies, so a changed status reaches the store through setPlayer
    // alone. The ids are in the store already, so no record is added while the loop runs; computer
    // players keep their status.
    for (auto [id, record] : store.players())
        if (record.isAI == 0)
        {
            record.preplayStatus = status;
            store.setPlayer(record);
        }
    // One notification after the loop, when all human records carry the new status, so a listener
    // does not act on a half-changed set.
    store.notifyChanged();
}

// Gives up after 20 rounds, so a context that does not finish fails the caller's assertion instead
// of hanging the run. A context that has finished already gets no frame and no update.
bool runUntilFinished(ScreenApp& app, VLGuiQBMPGameLoadingContext& context)
{
    for (int i = 0; i < 20 && !context.isFinished(); ++i)
    {
        app.frame();
        // The context is updated by hand after the frame; the tests hold it themselves and have
        // not handed it to the application.
        context.update();
    }
    return context.isFinished();
}

// The scenario is a singleton that outlives a test, so its race names are emptied here or the next
// test would start with them. Called once the contexts are gone.
void forgetBattle()
{
    VLLogScenario::instance().setRaceNames({});
}
} // namespace

TEST(VLGuiQBMPGameLoading, WaitsWithASlotPerHumanPlayerUntilTheHostSaysAllLoadedThenEntersTheBattle)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        // Construction already does the load: the dialog, the races and the wait are checked below
        // before a first frame has run.
        auto pContext = std::make_unique<VLGuiQBMPGameLoadingContext>(session());
        // The screen and the store are reached through the context, so neither reference may be
        // used after the context is reset.
        VLGuiQBMPGameLoadingScreen& screen = *pContext->screen();
        VLGuiMultiplayerDataStore& store = *pContext->dataStore();
        // Two humans make the even dialog. The computer player is not counted, or the three
        // records would have given the odd one.
        EXPECT_EQ(std::string(screen.dialogName().c_str()), "Quick_Battle_Multiplayer_Game_Loading_Screen_Even");

        // Not the host: the local record keeps its status until the host answers.
        EXPECT_EQ(store.players().at(localId()).preplayStatus, 3u);
        ASSERT_TRUE(screen.waited());
        EXPECT_EQ(std::string(screen.loadingText().text().c_str()), "");

        // The races in id order: the local human PC, the computer AI_REMOTE, the other human
        // PC_REMOTE; a class only for the local player.
        const ctl_pvector<VLLogRaceData>& races = VLLogScenarioImpl::instance().logicalRaces();
        ASSERT_EQ(races.size(), 3u);
        EXPECT_EQ(races[0]->raceType(), VLLogRaceType::PC);
        EXPECT_EQ(races[1]->raceType(), VLLogRaceType::AI_REMOTE);
        EXPECT_EQ(races[2]->raceType(), VLLogRaceType::PC_REMOTE);
        EXPECT_EQ(std::string(races[2]->name().c_str()), "r2");
        ASSERT_NE(screen.ingame(), nullptr);
        // The argument is the race number, not an index into the list above: 3 is the computer
        // player's race, which stands at index 1.
        EXPECT_EQ(std::string(screen.ingame()->gameData().raceWizardClass(3).c_str()), "") << "no class for a remote computer player";
        EXPECT_EQ(screen.ingame()->gameData().gameType(), VLLogGameType::MULTIPLAYER_GAME);
        EXPECT_EQ(store.messageBroker().ingame(), screen.ingame());

        // Two slots, humans only, in id order; the portrait hidden until the player has loaded.
        app.frames(3);
        EXPECT_EQ(screen.slot(0).playerId(), localId());
        // The computer player's id of +50 comes between the two humans but takes no slot, so +100
        // follows directly in slot 1 and slot 2 stays hidden.
        EXPECT_EQ(screen.slot(1).playerId(), localId() + 100);
        EXPECT_FALSE(screen.slot(2).isShowing());
        EXPECT_FALSE(screen.slot(0).portraitVisible());
        // The expected text is built from the same string resource with the race name and the
        // player's name, so the check does not depend on the wording.
        const std::string name(
            GuiResourceString(10020, ctl_vector<string>{"r1", NetNetwork::instance().playerName(localId())})
                .text()
                .c_str());
        EXPECT_EQ(std::string(screen.slot(0).nameText().c_str()), name) << "a player of id 0 is shown too";
        EXPECT_TRUE(screen.slot(0).ringVisible());
        const std::string status(GuiResourceString(10021, ctl_vector<string>{"r2", GuiResourceString(10294).text()})
                                     .text()
                                     .c_str());
        EXPECT_EQ(std::string(screen.slot(1).statusText().c_str()), status);
        screentest::picture("qbmp_loading_waiting");

        // A notice longer than the chat's width keeps all of its words, wrapped.
        const std::string notice = "System: Jo lost the connection to the session while the others were loading.";
        EXPECT_EQ(frontendtest::shownNotice(app, notice), notice);
        screentest::picture("qbmp_loading_long_notice");

        // A copy of the record: the new status counts once it is stored again and the change is
        // notified.
        VLGuiMultiplayerPlayerData remote = store.players().at(localId() + 100);
        remote.preplayStatus = 5;
        store.setPlayer(remote);
        store.notifyChanged();
        app.frames(2);
        EXPECT_TRUE(screen.slot(1).portraitVisible());
        // The remote record is at 5 but the local one is still at 3, and the wait needs both.
        EXPECT_FALSE(pContext->isFinished()) << "the local player's own record is not loaded yet";
        screentest::picture("qbmp_loading_one_loaded");

        hostSays(store, 5);
        ASSERT_TRUE(runUntilFinished(app, *pContext));
        // The next context comes back as a raw pointer that the caller owns, hence the unique_ptr.
        std::unique_ptr<GuiContext> pBattle(pContext->createNextContext());
        ASSERT_TRUE(pBattle);
        EXPECT_EQ(std::string(pBattle->name().c_str()), "VLGuiQBMPInGameContext");
        // The loading context goes first while the battle still exists, so the battle must not
        // lean on it afterwards.
        pContext.reset();
        pBattle.reset();
        forgetBattle();
    });
}

TEST(VLGuiQBMPGameLoading, APlayerWhoLeavesNoLongerHoldsTheStartAndAnOddCountTakesTheOddDialog)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        auto pStore = session();
        pStore->removePlayer(localId() + 100);
        // One human: the local record already loaded as the host had said.
        VLGuiMultiplayerPlayerData local = pStore->players().at(localId());
        local.preplayStatus = 5;
        pStore->setPlayer(local);
        // With the local player this makes three humans, at 5, 2 and 5, so the dialog is the odd
        // one and the record at status 2 is all that holds the start.
        pStore->setPlayer(player(localId() + 200, 4, 0, 2));
        pStore->setPlayer(player(localId() + 300, 5, 1, 5));
        auto pContext = std::make_unique<VLGuiQBMPGameLoadingContext>(std::move(pStore));
        VLGuiQBMPGameLoadingScreen& screen = *pContext->screen();
        VLGuiMultiplayerDataStore& store = *pContext->dataStore();
        EXPECT_EQ(std::string(screen.dialogName().c_str()), "Quick_Battle_Multiplayer_Game_Loading_Screen_Odd");
        app.frames(3);
        screentest::picture("qbmp_loading_odd");
        EXPECT_EQ(screen.slot(2).playerId(), localId() + 300);

        // The player in the character menu leaves: the broker removes the record and notifies.
        store.removePlayer(localId() + 200);
        // No status changes here. Removing the record at 2 leaves two humans at 5, and the
        // notification makes the screen look again and end the wait.
        store.notifyChanged();
        ASSERT_TRUE(runUntilFinished(app, *pContext));
        EXPECT_EQ(screen.exitCode(), VLGuiQBMPGameLoadingScreen::ALL_LOADED);
        EXPECT_FALSE(screen.slot(2).isShowing()) << "the slots moved up";
        // The player of +300 was in slot 2 before the removal and now follows the local player
        // directly.
        EXPECT_EQ(screen.slot(1).playerId(), localId() + 300);
        pContext.reset();
        forgetBattle();
    });
}

TEST(VLGuiQBMPGameLoading, ATimedGameStartsItsEndRuleAndTheCountdownFromTheTimeLimit)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        auto pStore = session(1);
        // Without the remote human the local player is the one human left, and at status 5 there
        // is nobody to wait for; the computer player's status of 1 does not count.
        pStore->removePlayer(localId() + 100);
        VLGuiMultiplayerPlayerData local = pStore->players().at(localId());
        local.preplayStatus = 5;
        pStore->setPlayer(local);
        auto pContext = std::make_unique<VLGuiQBMPGameLoadingContext>(std::move(pStore));
        EXPECT_FALSE(pContext->screen()->waited()) << "everybody had loaded: no wait";
        ASSERT_TRUE(runUntilFinished(app, *pContext));
        std::unique_ptr<GuiContext> pBattle(pContext->createNextContext());
        ASSERT_TRUE(pBattle);
        // The cast is unchecked and relies on the loading context handing over a multiplayer
        // battle, whose name the first test checks.
        auto& battle = static_cast<VLGuiQBMPInGameContext&>(*pBattle);
        EXPECT_DOUBLE_EQ(VLLogScenario::instance().gameData().timeLimit_, 60.0);
        VLGuiIngameOverlay* pOverlay = battle.ingame().overlay();
        ASSERT_NE(pOverlay, nullptr);
        ASSERT_NE(pOverlay->countdownTimer(), nullptr);
        // The countdown may already be running when it is read, so a value from 58 to 62 seconds
        // passes.
        EXPECT_NEAR(pOverlay->countdownTimer()->remainingTime(), 60.0, 2.0);
        std::ostringstream rules;
        // The conditions manager is written out as text and searched for the end rule by name.
        rules << *SimManager::instance().pConditionsManager();
        EXPECT_NE(rules.str().find("MP_Timed_Game"), std::string::npos);
        app.frames(2);
        screentest::picture("qbmp_timed_battle");
        pContext.reset();
        pBattle.reset();
        forgetBattle();
    });
}

TEST(VLGuiQBMPGameLoading, ALostSessionWhileWaitingEndsInThePopupAndLeavesTheSession)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        auto pContext = std::make_unique<VLGuiQBMPGameLoadingContext>(session());
        VLGuiQBMPGameLoadingScreen& screen = *pContext->screen();
        // The loss is reported straight to the store's broker, so the test needs no real session
        // to break.
        pContext->dataStore()->messageBroker().sessionLost();
        // The popup has to be on the screen before the click below, which goes to fixed window
        // points.
        app.frames(2);
        EXPECT_EQ(screen.sessionPopup().shownStringId(), 10015u);
        screentest::picture("qbmp_loading_session_lost");
        app.click(MESSAGE_OK_X, MESSAGE_OK_Y);
        ASSERT_TRUE(runUntilFinished(app, *pContext));
        // The exit code decides the way on: an abandoned wait leads back to the game selection,
        // not into the battle.
        EXPECT_EQ(screen.exitCode(), VLGuiQBMPGameLoadingScreen::ABANDONED);
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_TRUE(pNext);
        EXPECT_EQ(std::string(pNext->name().c_str()), "VLGuiQBMPGameSelectMenuContext");
        pContext.reset();
        pNext.reset();
        forgetBattle();
    });
}
