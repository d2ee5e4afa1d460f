// The diplomacy screen over a running network battle on one computer outside a session: its rows,
// the row keys, Accept and Cancel, a departed player, the refresh of the other side's view and more
// other humans than rows, driven through the window.

#include "game/screens/frontend/diplomacycontrols.hpp"
#include "game/screens/frontend/diplomacysetupscreen.hpp"
#include "game/screens/frontend/diplomacysetupscreencontext.hpp"
#include "game/screens/frontend/diplomacytexts.hpp"
#include "game/screens/frontend/qbmpgameloadingscreen.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/chatline.hpp"
#include "game/screens/core/chatradiobutton.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dispositionradiobutton.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/sessionchat.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/qbmpingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using frontendtest::Flow;
using screentest::ScreenApp;

namespace
{
constexpr std::int32_t localRace = 1, remoteRace = 3;
// Row 0's disposition buttons and the buttons along the bottom in window pixels
// (tools/gui/diplomacy.py; the dialog's y runs up).
constexpr int ROW0_Y = 480 - 356;
// The row's other dispositions lie to the left in steps of 64: disposition 1 at 510 - 64 = 446,
// disposition 2 at 510 - 128 = 382.
constexpr int ENEMY_X = 510, CHAT_X = 580;
// A menu button's plate lies left of its caption's point.
constexpr frontendtest::Spot ACCEPT{360, 450}, CANCEL{80, 450};

std::uint32_t localId()
{
    return NetNetwork::instance().localPlayerId();
}

// Derived from the local id, which is known only at run time. The offset of 100 leaves room for
// the computer player at 50 and for further humans from 101 up.
std::uint32_t remoteId()
{
    return localId() + 100;
}

// The condition is tested before each frame and once more after the loop. One that already holds
// draws no frame, and one that the last frame makes true still counts. It is called again after it
// has succeeded, so it must bear repeating.
bool framesUntil(ScreenApp& app, const std::function<bool()>& condition, int bound = 600)
{
    for (int i = 0; i < bound && !condition(); ++i)
        app.frame();
    return condition();
}

// Only the id, the race and the computer flag differ between players; the other values are the
// same for all of them, so a test can put a difference between rows down to these three.
VLGuiMultiplayerPlayerData player(std::uint32_t id, std::uint32_t race, bool ai)
{
    VLGuiMultiplayerPlayerData record(id);
    record.race = race;
    record.wizardMesh = 1;
    record.livesRemaining = 2;
    record.preplayStatus = 5;
    record.isAI = ai ? 1 : 0;
    return record;
}

// Greenvale's network battle: the local player (race 1), a computer player (race 2) and a remote
// human (race 3).
struct Battle
{
    // Both pointers are moved into the screen's context, after which they are null here. A test
    // that needs either object later takes a raw pointer first.
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore;
    std::unique_ptr<VLGuiIngame> pIngame;
};

// Fills the data store and its cast before the loading screen is given the store, then takes the
// finished battle out of that screen.
Battle newBattle()
{
    ingametest::readModels();
    auto pStore = std::make_unique<VLGuiMultiplayerDataStore>();
    pStore->setScenarioIndex(0);
    pStore->setStatisticsAndTalisman(0);
    pStore->setWinConditions(0);
    pStore->setGameTime(1);
    pStore->setPlayerName(string("Hana"));
    pStore->setConnectionType(1);
    pStore->setPlayer(player(localId(), localRace, false));
    // This id lies between those of the two humans, so a list in id order that failed to leave out
    // computer players would show this one in row 0.
    pStore->setPlayer(player(localId() + 50, 2, true));
    pStore->setPlayer(player(remoteId(), remoteRace, false));
    const VLLogCharacterLabel label("r1", "wizard_law");
    pStore->castOfCharacters().add(new VLLogCharacterData(label));
    pStore->castOfCharacters().setPcCharacter(label);
    std::unique_ptr<VLGuiIngame> pIngame;
    {
        // The inner block ends the loading screen before the store is moved out of this function.
        // releaseIngame() has to come first, as it hands over the battle that outlives the screen.
        VLGuiQBMPGameLoadingScreen loading(*pStore);
        pIngame = loading.releaseIngame();
    }
    return {std::move(pStore), std::move(pIngame)};
}

// The cast is unchecked, so call this only while the diplomacy context is the flow's current one,
// not after runUntil has reached the battle.
const VLGuiDiplomacySetupScreen& screenOf(const Flow& flow)
{
    return *static_cast<const VLGuiDiplomacySetupScreenContext*>(flow.sequencer().context())->screen();
}

// How the local race regards the remote one. The row's ghosted button shows the opposite
// direction, so the two can differ.
std::int32_t mine()
{
    return static_cast<std::int32_t>(VLLogScenario::instance().disposition(localRace, remoteRace));
}

// Gives the index of the one ghosted button, -1 for none and -2 for several: the second hit turns
// found from an index into -2, and later hits leave it there. An emptied row has null buttons, so
// it must not be passed in.
std::int32_t ghosted(const VLGuiDiplomacyControls& row)
{
    std::int32_t found = -1;
    for (std::int32_t d = 0; d < VLGuiDiplomacyControls::nDispositions; ++d)
        if (row.dispositionButton(d)->isGhosted())
            found = found == -1 ? d : -2;
    return found;
}
} // namespace

// Follows one choice from the keys to the scenario: the row starts at enemy, is stepped round in
// both directions, ends at ally with chat selected, and Accept carries both into the battle.
TEST(VLGuiDiplomacySetupScreen, OneRowForTheOtherHumanWhoseKeysCycleAndAcceptSetsTheDispositionAndChat)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle = newBattle();
        VLGuiIngame* pIngame = battle.pIngame.get();
        // The recipients are static and outlive a screen; cleared here, an entry found at the end
        // must come from this Accept.
        VLGuiChatLine::chatDispositions().clear();
        Flow flow(new VLGuiDiplomacySetupScreenContext(std::move(battle.pStore), std::move(battle.pIngame)), app);
        app.frames(3);
        const VLGuiDiplomacySetupScreen& screen = screenOf(flow);
        EXPECT_EQ(SysRegistry::instance().queryIntegerValue("DiplomacySetupScreen", "updateInterval (ms)",
                                                            SysRegistry::CURRENT_USER),
                  1000u);
        // The registry holds milliseconds and the screen seconds: 1000 becomes 1.0.
        EXPECT_DOUBLE_EQ(screen.refreshInterval(), 1.0);

        // The computer player and the local one get no row.
        ASSERT_NE(screen.row(0), nullptr);
        // With one other human the remaining rows are null, not empty controls.
        EXPECT_EQ(screen.row(1), nullptr);
        VLGuiDiplomacyControls& row = *screen.row(0);
        ASSERT_EQ(screen.startEntries().size(), 1u);
        EXPECT_EQ(screen.startEntries()[0].record.id, remoteId());
        // A network battle starts with every race the enemy of every other.
        EXPECT_EQ(row.selectedDisposition(), 0);
        EXPECT_EQ(ghosted(row), 0) << "and so does the other side";
        EXPECT_FALSE(row.chatButton()->isSelected());
        EXPECT_EQ(row.labelText(), std::string(NetNetwork::instance().playerName(remoteId()).c_str()));
        // The simulation clock is compared rather than a frame count, since frames would also be
        // drawn over a halted battle.
        const double before = SimManager::instance().simTime().time();
        EXPECT_TRUE(framesUntil(app, [&] { return SimManager::instance().simTime().time() > before + 0.2; }))
            << "the battle runs on behind the screen";
        screentest::picture("diplomacy_setup_screen");

        // The row takes the focus with a click on a button; Right steps on, Left back, round.
        app.click(ENEMY_X, ROW0_Y);
        app.frames(2);
        // Disposition 0 was selected already, so the click moves the focus without changing the
        // choice and the key steps start from a known value.
        ASSERT_EQ(row.selectedDisposition(), 0);
        const std::int32_t forward[] = {1, 2, 3, 0};
        for (std::int32_t expected : forward)
        {
            app.tap(SDL_SCANCODE_RIGHT);
            app.frames(1);
            EXPECT_EQ(row.selectedDisposition(), expected);
        }
        // The first Left wraps from 0 to 3 and the fifth does so again, so the single Left after
        // the loop lands on 2.
        const std::int32_t backward[] = {3, 2, 1, 0, 3};
        for (std::int32_t expected : backward)
        {
            app.tap(SDL_SCANCODE_LEFT);
            app.frames(1);
            EXPECT_EQ(row.selectedDisposition(), expected);
        }
        app.tap(SDL_SCANCODE_LEFT);
        app.frames(1);
        ASSERT_EQ(row.selectedDisposition(), 2) << "ally";
        app.click(CHAT_X, ROW0_Y);
        app.frames(2);
        EXPECT_TRUE(row.chatButton()->isSelected());
        // Takes the pointer off the row's buttons before the picture.
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("diplomacy_setup_screen_ally");

        app.click(ACCEPT.x, ACCEPT.y);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPInGameContext", 60));
        // Compares addresses: the battle that comes back is the same object that was handed in,
        // not one loaded anew.
        EXPECT_EQ(&static_cast<const VLGuiQBMPInGameContext*>(flow.sequencer().context())->ingame(), pIngame);
        EXPECT_EQ(mine(), 2) << "the local race regards the other as allied";
        // Keyed by player id, not by race. The count is asserted first because at() throws on a
        // missing key.
        const VLGuiChatLine::Dispositions& recipients = VLGuiChatLine::chatDispositions();
        ASSERT_EQ(recipients.count(remoteId()), 1u) << "among the chat's recipients";
        EXPECT_EQ(recipients.at(remoteId()), Disposition::ALLY);
    });
}

// Changes the other side's disposition in the scenario and then removes the player from the store,
// to show that the row's ghosted button follows the first while the local choice stays, and that
// the second empties the row.
TEST(VLGuiDiplomacySetupScreen, TheOtherSidesViewFollowsWithinARefreshAndADepartedPlayersRowEmptiesAndIsNotApplied)
{
    screentest::runScreen([](ScreenApp& app) {
        // Set before the screen is built; the 100 ms come back below as an interval of 0.1 s.
        SysRegistry::instance().setIntegerValue("DiplomacySetupScreen", "updateInterval (ms)", 100,
                                                SysRegistry::CURRENT_USER);
        Battle battle = newBattle();
        // Taken before the move, because the test later removes a player through it while the
        // context owns the store.
        VLGuiMultiplayerDataStore* pStore = battle.pStore.get();
        Flow flow(new VLGuiDiplomacySetupScreenContext(std::move(battle.pStore), std::move(battle.pIngame)), app);
        app.frames(3);
        const VLGuiDiplomacySetupScreen& screen = screenOf(flow);
        EXPECT_DOUBLE_EQ(screen.refreshInterval(), 0.1);
        VLGuiDiplomacyControls& row = *screen.row(0);
        ASSERT_EQ(ghosted(row), 0);

        // The other computer's change reaches the scenario; the row shows it at the next refresh.
        VLLogScenario::instance().setDisposition(remoteRace, localRace, Disposition::ALLY);
        // Index 2 is ally. The wait is needed because the row picks up the scenario's value at its
        // next refresh, not at the call.
        EXPECT_TRUE(framesUntil(app, [&] { return ghosted(row) == 2; }));
        EXPECT_EQ(row.selectedDisposition(), 0) << "the local choice stays";
        // A value beyond the four ghosts none.
        VLLogScenario::instance().setDisposition(remoteRace, localRace, Disposition::SAME_RACE);
        // Here -1 matters as distinct from -2: the old ghost has gone and no other has taken its
        // place.
        EXPECT_TRUE(framesUntil(app, [&] { return ghosted(row) == -1; }));
        EXPECT_EQ(row.selectedDisposition(), 0);

        // The player leaves: his row empties and keeps its place; Accept sets nothing for him.
        app.click(ENEMY_X - 64 * 3 + 2, ROW0_Y);
        app.frames(2);
        // Removal and notification are two calls, and the frames that follow let the screen act on
        // them before the row is checked.
        pStore->removePlayer(remoteId());
        pStore->notifyChanged();
        app.frames(2);
        // The row object stays and its label changes to string 10308, but its buttons are gone, so
        // code that walks the rows has to allow for null buttons.
        EXPECT_TRUE(row.isEmpty());
        EXPECT_EQ(row.dispositionButton(0), nullptr);
        EXPECT_EQ(row.chatButton(), nullptr);
        EXPECT_EQ(row.labelText(), std::string(GuiResourceString(10308).text().c_str()));
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("diplomacy_setup_screen_departed");
        app.click(ACCEPT.x, ACCEPT.y);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPInGameContext", 60));
        // The click before the departure was aimed at another disposition, three steps left of
        // enemy, so a 0 here speaks for the choice having been dropped.
        EXPECT_EQ(mine(), 0) << "nothing applied for the departed player";
    });
}

// Each way out runs in a fresh application with a battle of its own, so the second pass cannot
// inherit a disposition from the first.
TEST(VLGuiDiplomacySetupScreen, CancelAndEscapeLeaveTheDispositionsAsTheyWereAndEscapeFirstClosesAnOpenChatLine)
{
    for (const bool escape : {false, true})
    {
        screentest::runScreen([escape](ScreenApp& app) {
            Battle battle = newBattle();
            Flow flow(new VLGuiDiplomacySetupScreenContext(std::move(battle.pStore), std::move(battle.pIngame)), app);
            app.frames(3);
            const VLGuiDiplomacySetupScreen& screen = screenOf(flow);
            if (escape)
            {
                // The cancel key first closes a focused chat line, which hands the focus to Accept.
                app.tap(SDL_SCANCODE_F4);
                app.frames(2);
                ASSERT_TRUE(screen.chat().chatLine()->hasFocus());
                app.tap(SDL_SCANCODE_ESCAPE);
                app.frames(2);
                // The first Escape is used up by the chat line, so the screen is still open; it
                // takes the second Escape below to leave.
                EXPECT_FALSE(screen.chat().chatLine()->isOpen());
                EXPECT_FALSE(screen.isFinished());
                EXPECT_TRUE(screen.acceptButton().hasFocus());
            }
            app.click(ENEMY_X - 64, ROW0_Y);
            app.frames(2);
            // A pending change is needed before leaving: with the row still at 0, the final check
            // would hold even if Cancel applied the choices.
            ASSERT_EQ(screen.row(0)->selectedDisposition(), 1);
            if (escape)
                app.tap(SDL_SCANCODE_ESCAPE);
            else
                app.click(CANCEL.x, CANCEL.y);
            ASSERT_TRUE(flow.runUntil("VLGuiQBMPInGameContext", 60));
            EXPECT_EQ(mine(), 0) << (escape ? "Escape" : "Cancel");
        });
    }
}

// Nine other humans compete for seven rows. Row i belongs to the player with id remoteId() + i,
// and the last two are collected without getting a row.
TEST(VLGuiDiplomacySetupScreen, MoreThanSevenOtherHumansFillTheSevenRowsInIdOrderAndTheRestGetNone)
{
    screentest::runScreen([](ScreenApp& app) {
        Battle battle = newBattle();
        // Eight more humans: with the first remote one, seven with races of their own, then two
        // who share races with earlier ones.
        const std::uint32_t races[] = {4, 5, 6, 7, 8, 0, 3, 4};
        // Ids run from remoteId() + 1 to remoteId() + 8. Row 0 is the first remote human, so
        // races[i] belongs to row i + 1: race 0, at i = 5, comes to row 6.
        for (std::uint32_t i = 0; i < std::size(races); ++i)
            battle.pStore->setPlayer(player(remoteId() + 1 + i, races[i], false));
        Flow flow(new VLGuiDiplomacySetupScreenContext(std::move(battle.pStore), std::move(battle.pIngame)), app);
        app.frames(3);
        const VLGuiDiplomacySetupScreen& screen = screenOf(flow);
        // The entries are not capped at the number of rows, so an index into them may have no row:
        // here 7 and 8.
        ASSERT_EQ(screen.startEntries().size(), 9u) << "every other human collected";
        for (std::size_t i = 0; i < VLGuiDiplomacySetupScreen::nRows; ++i)
        {
            ASSERT_NE(screen.row(i), nullptr) << i;
            EXPECT_EQ(screen.row(i)->entry().record.id, remoteId() + i) << i;
        }
        app.moveMouse(630, 240);
        app.frames(2);
        screentest::picture("diplomacy_setup_screen_seven_rows");

        // The last row's player (race 0) made an ally; the others keep what they had.
        const std::vector<VLGuiDiplomacyEntry> start = screen.startEntries();
        // If this race were an ally from the start, the check after Accept would prove nothing.
        // The entries are a copy because they are read again once the flow has left the screen.
        ASSERT_NE(start[6].myDisposition, 2);
        // Rows are 38 pixels apart: 124 + 6 * 38 = 352.
        constexpr int ROW6_Y = ROW0_Y + 6 * 38;
        app.click(ENEMY_X - 64 * 2, ROW6_Y);
        app.frames(2);
        ASSERT_EQ(screen.row(6)->selectedDisposition(), 2);
        app.click(ACCEPT.x, ACCEPT.y);
        ASSERT_TRUE(flow.runUntil("VLGuiQBMPInGameContext", 60));
        const VLLogScenario& scenario = VLLogScenario::instance();
        EXPECT_EQ(scenario.disposition(localRace, 0), Disposition::ALLY);
        // Rows 0 to 5 hold the races 3 to 8, one each, so every comparison concerns a different
        // race. Row 6, the one changed, is left out.
        for (std::size_t i = 0; i < 6; ++i)
        {
            const auto race = static_cast<std::int32_t>(start[i].record.race);
            EXPECT_EQ(int(scenario.disposition(localRace, race)), start[i].myDisposition) << race;
        }
    });
}

// Needs no battle: it reads the truncation settings straight from a dialog written here, one item
// per case. The width and the ending are read independently, so a fault in one leaves the other
// usable.
TEST(VLGuiDiplomacySetupScreen, AMissingOrUnreadableTruncationWidthCutsNothing)
{
    screentest::runScreen([](ScreenApp&) {
        screentest::readDialogs(R"(dialog Truncation_Test
{
    viewport_rect 0 0 640 480
    item Missing
    {
        TruncatedStringEnd IDS_TRUNCATED_END
    }
    item Unreadable
    {
        MaxLengthBeforeTruncation wide
    }
    item Given
    {
        MaxLengthBeforeTruncation 80
        TruncatedStringEnd NO_SUCH_NAME
    }
}
)");
        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Truncation_Test");
        const VLGuiTextTruncation missing = vlGuiReadTextTruncation(dialog, "Missing");
        // An absent width is an empty optional, not 0, which keeps "no limit" apart from a limit
        // of zero.
        EXPECT_FALSE(missing.maxWidth.has_value());
        EXPECT_FALSE(missing.ending.empty()) << "the ending still read";
        // The word "wide" is not a number, and is treated like a width that was never given.
        EXPECT_FALSE(vlGuiReadTextTruncation(dialog, "Unreadable").maxWidth.has_value());
        // Even an item the dialog does not have gives a result without a width.
        EXPECT_FALSE(vlGuiReadTextTruncation(dialog, "Absent_Item").maxWidth.has_value());
        const VLGuiTextTruncation given = vlGuiReadTextTruncation(dialog, "Given");
        // Asserted before the value is read, since dereferencing an empty optional is undefined.
        ASSERT_TRUE(given.maxWidth.has_value());
        EXPECT_DOUBLE_EQ(*given.maxWidth, 80.0);
        EXPECT_TRUE(given.ending.empty()) << "a name the string file lacks";
    });
}
