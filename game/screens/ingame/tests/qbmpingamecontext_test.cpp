// The multiplayer battle's context on one computer outside a session, as the loading screen hands
// it over: which request or state leads where, the popup of a lost session, and the league table
// of the session's records.

#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/frontend/qbmpgameloadingcontext.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/leaguetable.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/resourcestring.hpp"
#include "maths/transform3d.hpp"
#include "gui/w4dtext.hpp"
#include "network/network.hpp"
#include "network/playerinfo.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
// The OK button of a "Big_Message_Popup" (tools/gui/core.py), in window points.
constexpr int MESSAGE_OK_X = 290, MESSAGE_OK_Y = 290;

// Asked of the network at each use, so the records made in battle() and the ids the tests look up
// later come from the same source.
std::uint32_t localId()
{
    return NetNetwork::instance().localPlayerId();
}

// Fills in just the fields these tests depend on; the rest stays as the record's constructor
// leaves it. The status 5 is the same for each player and marks the record as loaded, so the
// loading screen in battle() can finish without another computer reporting in.
VLGuiMultiplayerPlayerData player(std::uint32_t id, std::uint32_t race, std::uint8_t wizard, std::uint32_t lives,
                                  bool ai = false)
{
    VLGuiMultiplayerPlayerData record(id);
    record.race = race;
    record.wizardMesh = wizard;
    record.preplayStatus = 5;
    record.livesRemaining = lives;
    record.isAI = ai ? 1 : 0;
    return record;
}

// The local player (race 1, 3 lives), a computer player (race 3, 3 lives) and a remote human
// (race 2, 1 life), every one loaded; the local player's character in the cast.
std::unique_ptr<VLGuiQBMPInGameContext> battle(ScreenApp& app)
{
    // The ids rise from the local player to the computer (+50) to the remote human (+100). The
    // league test relies on this: the local player and the computer both have 3 lives, so their
    // ids alone settle which row comes first.
    auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    pStore->setScenarioIndex(0);
    pStore->setStatisticsAndTalisman(0);
    pStore->setWinConditions(0);
    pStore->setPlayer(player(localId(), 1, 0, 3));
    pStore->setPlayer(player(localId() + 50, 3, 1, 3, true));
    pStore->setPlayer(player(localId() + 100, 2, 1, 1));
    // The same label adds the character to the cast and then picks it as the player's own, so the
    // two calls must agree on it.
    const VLLogCharacterLabel label("r1", "wizard_law");
    pStore->castOfCharacters().add(new VLLogCharacterData(label));
    pStore->castOfCharacters().setPcCharacter(label);
    // The store moves into the loading context here and pStore is empty afterwards, so the records
    // and the cast have to be complete before this line. Later access goes through the battle's
    // dataStore().
    VLGuiQBMPGameLoadingContext loading(std::move(pStore));
    // No flow drives the contexts in these tests, so each one is updated by hand after a frame.
    // The limit of 20 rounds turns a loading that never ends into a failed expectation instead of
    // a hanging test.
    for (int i = 0; i < 20 && !loading.isFinished(); ++i)
    {
        app.frame();
        loading.update();
    }
    // An EXPECT, since the fatal ASSERT macros need a function that returns void.
    EXPECT_TRUE(loading.isFinished());
    // The cast is unchecked: it holds as long as a finished loading leads to the multiplayer
    // battle and to no other context. The raw pointer goes straight into a unique_ptr, so the
    // caller owns the battle, while the loading context is destroyed on return.
    return std::unique_ptr<VLGuiQBMPInGameContext>(static_cast<VLGuiQBMPInGameContext*>(loading.createNextContext()));
}

// The scenario is a single instance that outlives each context, so the races of one battle would
// still be there for the next. Call it after the contexts are destroyed, as each test here does at
// its end.
void forgetBattle()
{
    VLLogScenario::instance().setRaceNames({});
}

// Empty lines inside the text are kept, which the league test needs for its blank heading:
// "\na\nb" gives "", "a" and "b". A newline at the very end adds no further entry, and an empty
// text gives no entries at all.
std::vector<std::string> lines(const string& text)
{
    std::vector<std::string> result;
    std::stringstream in{std::string(text.view())};
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// One row of the table: raise() puts the requests or the state in place after an update that found
// nothing, and the next update must end with exitCode and lead to the context named pNext. pWhat
// names the row in a failure's trace.
struct Case
{
    const char* pWhat;
    std::function<void(VLGuiIngame&)> raise;
    int exitCode;
    const char* pNext;
};
} // namespace

// The first row that holds decides; the next context takes the store and the battle, or the game
// is left for the main menu.
TEST(VLGuiQBMPInGameContext, TheFirstRequestThatHoldsDecidesTheExitAndTheNextContext)
{
    // The rows form a chain, each setting a request against one that ranks lower: main menu,
    // escape, diplomacy, chat, outcome. The first three raise the winner last and the chat row
    // raises it first, so neither "the latest wins" nor "the earliest wins" would pass them all.
    const std::vector<Case> cases = {
        {"main menu before all",
         [](VLGuiIngame& battle) {
             battle.requestChat(1);
             battle.requestEscapeMenu(true);
             battle.requestMainMenu();
         },
         VLGuiQBMPInGameContext::MAIN_MENU, "VLGuiMainMenuContext"},
        {"escape before diplomacy",
         [](VLGuiIngame& battle) {
             battle.requestDiplomacy(true);
             battle.requestEscapeMenu(true);
         },
         VLGuiQBMPInGameContext::ESCAPE_MENU, "VLGuiQBMPEscapeMenuContext"},
        {"diplomacy before chat",
         [](VLGuiIngame& battle) {
             battle.requestChat(3);
             battle.requestDiplomacy(true);
         },
         VLGuiQBMPInGameContext::DIPLOMACY, "VLGuiDiplomacySetupScreenContext"},
        {"chat before an outcome",
         [](VLGuiIngame& battle) {
             // Reopened rather than requested with a number, because the loop below also checks
             // that this way of asking leaves the chat in mode 2.
             battle.reopenChat();
             VLLogScenario::instance().scoreSheet()->setOutcome(VLLogScoreSheet::VICTORY);
         },
         VLGuiQBMPInGameContext::CHAT, "VLGuiQBMPChatEditingScreenContext"},
        {"an outcome", [](VLGuiIngame&) { VLLogScenario::instance().scoreSheet()->setOutcome(VLLogScoreSheet::DEFEAT); },
         VLGuiQBMPInGameContext::GAME_OVER, "VLGuiQBMPGameOverMenuContext"},
        // The local race out of lives and one other left: 0 + 1 + 0.
        {"one race left",
         [](VLGuiIngame&) {
             // Race 2 keeps the 1 life it got in battle(), so the lives of races 1, 2 and 3 are 0,
             // 1 and 0. No outcome is set in this row: the count of races with lives left must end
             // the game by itself.
             VLLogGameData& data = VLLogScenario::instance().gameData();
             data.setLives(1, 0);
             data.setLives(3, 0);
         },
         VLGuiQBMPInGameContext::GAME_OVER, "VLGuiQBMPGameOverMenuContext"},
    };
    screentest::runScreen([&](ScreenApp& app) {
        ingametest::readModels();
        // Each row gets a battle of its own, since a raised request or changed lives would
        // otherwise decide the rows after it. A failed ASSERT leaves the whole lambda, so the
        // remaining rows are then not run.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.pWhat);
            std::unique_ptr<VLGuiQBMPInGameContext> pContext = battle(app);
            ASSERT_TRUE(pContext);
            EXPECT_EQ(SimManager::instance().simTime().maxFrameTime(), 0.0) << "no limit on the clock's advance";
            // With lives of 3, 1 and 3 and no request, the battle must go on. This shows that the
            // exit checked further down comes from what the row raises and not from the set-up.
            pContext->update();
            EXPECT_FALSE(pContext->isFinished()) << "nothing raised yet";
            c.raise(pContext->ingame());
            pContext->update();
            ASSERT_TRUE(pContext->isFinished());
            EXPECT_EQ(pContext->exitCode(), c.exitCode);
            // Reads as "if the exit is CHAT, then mode 2": for the other rows the first half is
            // true and the mode is not looked at.
            EXPECT_TRUE(c.exitCode != VLGuiQBMPInGameContext::CHAT || pContext->ingame().chatModeIs2())
                << "reopened in mode 2";
            // createNextContext() hands over a raw pointer that the caller must delete, hence the
            // unique_ptr.
            std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
            ASSERT_TRUE(pNext);
            EXPECT_EQ(std::string(pNext->name().c_str()), c.pNext);
            app.frames(2);
            // The next context goes before the battle it came from, and the races are forgotten
            // once both are gone.
            pNext.reset();
            pContext.reset();
            forgetBattle();
        }
    });
}

// The session lost: the battle stands still under one popup, which a second loss does not
// replace; its OK closes it: exit 5, and the main menu outside a lobby.
TEST(VLGuiQBMPInGameContext, ALostSessionStopsTheBattleUnderOnePopupWhoseClosingLeavesForTheMainMenu)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        std::unique_ptr<VLGuiQBMPInGameContext> pContext = battle(app);
        ASSERT_TRUE(pContext);
        // The broker belongs to the store that the battle holds, so this reference must not be
        // used after pContext.reset().
        VLGuiMessageBroker& broker = pContext->dataStore().messageBroker();
        EXPECT_EQ(broker.ingame(), &pContext->ingame());
        EXPECT_TRUE(broker.isGameRunning());
        // Called directly, in place of the network's own news. The battle's flag is set within the
        // call, while the popup is looked for after the next update.
        broker.sessionLost();
        EXPECT_TRUE(pContext->ingame().sessionLost());
        pContext->update();
        const VLGuiMessagePopup* pPopup = pContext->popup();
        ASSERT_NE(pPopup, nullptr);
        // Taken after the update that raised the popup, so the five rounds below would show any
        // further step of the simulation. An exact comparison of doubles is right here: a clock
        // that stands still keeps the very same value.
        const double simulated = SimManager::instance().simTime().time();
        broker.sessionLost();
        for (int i = 0; i < 5; ++i)
        {
            app.frame();
            pContext->update();
        }
        EXPECT_EQ(pContext->popup(), pPopup) << "one popup";
        EXPECT_EQ(SimManager::instance().simTime().time(), simulated) << "the battle no longer runs";
        screentest::picture("qbmp_battle_session_lost");
        app.click(MESSAGE_OK_X, MESSAGE_OK_Y);
        // The click needs frames and updates to reach the button and close the popup; five rounds
        // are the limit, and the ASSERT after the loop reports a popup that stayed open.
        for (int i = 0; i < 5 && !pContext->isFinished(); ++i)
        {
            app.frame();
            pContext->update();
        }
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->exitCode(), VLGuiQBMPInGameContext::SESSION_LOST);
        EXPECT_EQ(pContext->popup(), nullptr);
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_TRUE(pNext);
        EXPECT_EQ(std::string(pNext->name().c_str()), "VLGuiMainMenuContext");
        pContext.reset();
        pNext.reset();
        forgetBattle();
    });
}

// A new session host starts without the gooey blobs of the old one: the battle hears of the
// migration through the broker and every race's blobs go.
TEST(VLGuiQBMPInGameContext, AMigratedHostDestroysTheGooeyBlobsOfEveryRace)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        std::unique_ptr<VLGuiQBMPInGameContext> pContext = battle(app);
        ASSERT_TRUE(pContext);
        VLLogScenario& scenario = VLLogScenario::instance();
        // The local race and the computer's race. Each must hold exactly one blob before the
        // migration, or the empty lists afterwards would prove nothing.
        for (const std::int32_t race : {1, 3})
        {
            VLLogImmobileActor* pBlob = nullptr;
            // The race number shifts the x coordinate, so the blobs stand apart at x = 6 and x =
            // 8. What counts below is the race's own list, not pBlob.
            ASSERT_TRUE(VLLogActorMaker::createImmobileActor(&scenario.raceProcess(race), "gooey_blob",
                                                             MexTransform3d(MexPoint3d(5.0f + race, 5.0f, 0.0f)), 12,
                                                             VLLogActor::ARTIFACT, &pBlob));
            ASSERT_EQ(scenario.race(race).gooeyBlobs().size(), 1u) << race;
        }
        // The blobs must be gone when this call returns: the lists are checked before any update
        // of the battle.
        pContext->dataStore().messageBroker().hostMigrated();
        EXPECT_TRUE(scenario.race(1).gooeyBlobs().empty());
        EXPECT_TRUE(scenario.race(3).gooeyBlobs().empty());
        pContext->update();
        EXPECT_FALSE(pContext->isFinished()) << "the battle goes on";
        pContext.reset();
        forgetBattle();
    });
}

// The overlay's messages: a player who lost the connection gets the notice 10487 inside 10024,
// and the store's chat history its newest entry as a line (10562), the names shown as typed.
TEST(VLGuiIngameOverlay, AMultiplayerOverlayShowsTheNoticeOfAPlayerWhoLeftAndTheChatHistory)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        std::unique_ptr<VLGuiQBMPInGameContext> pContext = battle(app);
        ASSERT_TRUE(pContext);
        VLGuiIngameOverlay* pOverlay = pContext->ingame().overlay();
        ASSERT_NE(pOverlay, nullptr);
        ASSERT_NE(pOverlay->messageDisplay(), nullptr);
        const VLGuiMessageDisplay& display = *pOverlay->messageDisplay();
        EXPECT_TRUE(display.hasChatHistory());
        VLGuiMultiplayerDataStore& store = pContext->dataStore();

        // The id is that of the remote human from battle(), so there is a record to remove. The
        // name contains something that looks like a text tag, to show that a player's name is
        // displayed and not interpreted.
        const NetPlayerInfo gone("Jo<colour:red>", localId() + 100, 0.0, false, false);
        store.messageBroker().playerRemoved(gone, 1, false);
        const string name = GuiW4dText::plain("Jo<colour:red>");
        // Built from the inside out: the plain name goes into 10487, and that text together with
        // 10490 fills the two places of 10024.
        const string notice = GuiResourceString(
            10024, ctl_vector<string>{GuiResourceString(10490).text(), GuiResourceString(10487, ctl_vector<string>{name}).text()})
                                  .text();
        // Wrapped to the display's width.
        std::string noticeShown(display.shownText().view());
        // The display breaks lines where a space stood, so turning each newline back into a space
        // restores the unwrapped text for the comparison.
        std::replace(noticeShown.begin(), noticeShown.end(), '\n', ' ');
        EXPECT_EQ(noticeShown, std::string(notice.view()));
        EXPECT_EQ(store.players().count(localId() + 100), 0u);

        // Two entries before a single notification, so the display has to choose the newest
        // itself. The second holds angle brackets, which must come out as typed, like the name
        // above.
        store.addChatText("Hana", "first");
        store.addChatText("Hana", "hi <all>");
        store.notifyChanged();
        std::string shown(display.shownText().view());
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        EXPECT_NE(shown.find(std::string(GuiW4dText::plain("hi <all>").view())), std::string::npos) << shown;
        EXPECT_EQ(shown.find("first"), std::string::npos) << "only the newest entry";
        EXPECT_TRUE(display.isBackgroundShown());
        for (int i = 0; i < 3; ++i)
        {
            app.frame();
            pContext->update();
        }
        screentest::picture("qbmp_battle_messages");
        pContext.reset();
        forgetBattle();
    });
}

// The multiplayer league: a row per record, the most lives first and equal lives in id order; a
// computer player by its class's name with the suffix, the local value through string 10558.
TEST(VLGuiLeagueTable, AMultiplayerBattleListsTheSessionsRecordsByLivesLeft)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        std::unique_ptr<VLGuiQBMPInGameContext> pContext = battle(app);
        ASSERT_TRUE(pContext);
        const VLGuiIngameOverlay* pOverlay = pContext->ingame().overlay();
        ASSERT_NE(pOverlay, nullptr);
        ASSERT_NE(pOverlay->leagueTable(), nullptr);
        const VLGuiLeagueTable& table = *pOverlay->leagueTable();
        const std::string lives = GuiResourceString(10553).text().c_str();
        const std::string own = GuiResourceString(10558, ctl_vector<string>{"3"}).text().c_str();
        // The heading, then the local player's 3 through string 10558, the computer's 3 and the
        // remote human's 1. The local player precedes the computer because its id is lower by 50.
        EXPECT_EQ(std::string(table.scoresText().text().view()), lives + "\n" + own + "\n3\n1");
        const std::vector<std::string> names = lines(table.namesText().text());
        // Four lines for three records: the names column starts with an empty line beside the
        // heading of the lives column, which keeps the rows of both columns level.
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names[0], "");
        // The rows may hold markup around the name, so the checks look for parts of a line instead
        // of comparing it whole.
        EXPECT_NE(names[1].find("r1"), std::string::npos) << names[1];
        EXPECT_NE(names[2].find("r3"), std::string::npos) << names[2];
        const std::string suffix = GuiResourceString(10570).text().c_str();
        EXPECT_NE(names[2].find(suffix), std::string::npos) << names[2];
        EXPECT_NE(names[3].find("r2"), std::string::npos) << names[3];
        // The counterpart of the check on the computer's row: without it, a table that gave the
        // suffix to everyone would pass.
        EXPECT_EQ(names[3].find(suffix), std::string::npos) << "a human's row: " << names[3];
        EXPECT_NE(names[1].find(GuiW4dText::PLAIN_BEGIN), std::string::npos) << "a player's name as plain text";
        for (int i = 0; i < 3; ++i)
        {
            app.frame();
            pContext->update();
        }
        screentest::picture("qbmp_battle_league");
        pContext.reset();
        forgetBattle();
    });
}
