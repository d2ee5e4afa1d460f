// The save and load menus, the loading and saving screens and the single-player escape menus,
// driven through the window over a quick battle of greenvale's duel for eight and over campaigns
// of the saved-game store.

#include "game/screens/frontend/campaignescapemenu.hpp"
#include "game/screens/frontend/campaignescapemenucontext.hpp"
#include "game/screens/frontend/gameloadingcontext.hpp"
#include "game/screens/frontend/gamesavingcontext.hpp"
#include "game/screens/frontend/loadsavedgamemenu.hpp"
#include "game/screens/frontend/loadsavedgamemenucontext.hpp"
#include "game/screens/frontend/optionsmenunavigator.hpp"
#include "game/screens/frontend/qbspescapemenucontext.hpp"
#include "game/screens/frontend/qbspgameloadingcontext.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/savedgamefiles.hpp"
#include "game/screens/frontend/savedgamerow.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/frontend/savegamemenu.hpp"
#include "game/screens/frontend/savegamemenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/campaign/tests/campaigntest.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/objectdata.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "persistence/persistence.hpp"
#include "platform/system/userfolders.hpp"
#include "gui/resourcestring.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/pausablerealtimesource.hpp"
#include "simulation/simtime.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iomanip>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;

namespace
{
// Buttons in window pixels, on the plates beside their captions (the dialogs' y runs up).
constexpr Spot QB_LOAD{160, 90}, QB_RETURN{160, 148}, QB_SAVE{160, 206}, QB_OPTIONS{160, 264}, QB_QUIT{160, 322};
// When the campaign's escape menu shows Retry, its buttons sit elsewhere than in the quick
// battle's: Quit is at y 380 instead of 322, and CP_SAVE lands where the quick battle has Options.
// Without Retry the tests click this menu at the QB_ spots, so pick the constants by whether a
// battle is behind the menu.
constexpr Spot CP_RETRY{160, 148}, CP_SAVE{160, 264}, CP_QUIT{160, 380};
// The save menu's spots. EDIT is the name's edit box, clicked to give it the focus before typing.
constexpr Spot SAVE{400, 234}, DELETE{400, 288}, SAVE_CANCEL{400, 396}, EDIT{210, 370};
constexpr Spot LOAD_OK{60, 410}, LOAD_CANCEL{320, 410};
// The OK of the message that a failed load puts up over the loading screen.
constexpr Spot POPUP_OK{270, 292};
// A save cut this short ends inside its header's descriptors.
constexpr std::size_t HEADER_CUT = 40;
// The options' Cancel (tools/gui/options.py).
constexpr Spot OPTIONS_CANCEL{240, 440};

// The text the entry was given, not what is drawn: a row wider than the list is shown cut, and
// only shownItemText() tells that.
std::string rowText(const VLGuiListBox& list, std::size_t row)
{
    return list.itemText(row).c_str();
}

// The quick battle of the duel for eight with the player and one computer race, as the set-up
// hands it to its loading screen.
VLGuiQBSPGameLoadingContext* newQuickBattleLoad()
{
    ingametest::readModels();
    VLGuiQBSPOptions options;
    // Each slot goes back to its default first, so that only the two set below differ from an
    // untouched one.
    for (VLGuiQBSPSlotSelection& slot : options.slots_)
        slot = VLGuiQBSPSlotSelection();
    options.slots_[0] = {false, 0, 1};
    options.slots_[1] = {false, 1, 2};
    options.whichScenario_ = 1;
    options.statisticsAndTalisman_ = 0;
    options.winConditions_ = 0;
    options.lives_ = 3;
    // The context is handed out as a raw pointer. Most tests pass it straight to a Flow; the retry
    // test wraps it in a unique_ptr and steps it by hand.
    return new VLGuiQBSPGameLoadingContext(
        std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("r1", "wizard_law")), options);
}

// The cast is unchecked, so the caller must already know which context is current, from runUntil()
// or flow.current(); naming another type is undefined behaviour. The reference belongs to the
// context shown now, which is why the tests keep it in a short block and ask again after a change
// of screen.
template <class Context>
const Context& current(const Flow& flow)
{
    return static_cast<const Context&>(*flow.sequencer().context());
}

// The battle's clock. While a menu has the battle paused it does not move at all, so the tests
// compare two readings for exact equality.
double simulationTime()
{
    return SimManager::instance().simTime().time();
}

// The frames let the click take effect and the next screen come up. Pass 1 or 0 where the test
// must catch a screen that soon moves on by itself, such as a loading screen whose load succeeded,
// or must read the state before the clock runs further.
void clickAndWait(ScreenApp& app, Spot spot, int frames = 3)
{
    app.click(spot.x, spot.y);
    app.frames(frames);
}

// The names in the store's own order, which is newest first: "A" saved and then "B" gives {"B",
// "A"}. The quick save is kept apart from these and does not appear here.
std::vector<std::string> savedNames()
{
    std::vector<std::string> names;
    for (const auto& entry : VLGuiSavedGameStore::instance().savedGames())
        names.push_back(entry.second->name().c_str());
    return names;
}

// The live actors by world id: class, race, hit points and the position to a centimetre.
std::string liveActors()
{
    // Keyed by id, so the text comes out in the same order whatever order the scenario lists its
    // actors in; a battle that was loaded again can then be compared as one string.
    std::map<std::uint32_t, std::string> actors;
    // Dead actors may still be in the scenario's list. They are left out, so the text does not
    // depend on them.
    for (const VLLogActor* pActor : VLLogScenario::instance().allActors())
        if (!pActor->isDead())
        {
            const MexPoint3d at = pActor->globalTransform().position();
            char line[200];
            // Two decimals hide movement below a hundredth: x at 12.341 and at 12.344 both print
            // 12.34, and the actors count as unchanged. A line longer than the buffer is cut by
            // snprintf, not written past its end.
            std::snprintf(line, sizeof line, "%s race %d hp %g at %.2f %.2f %.2f",
                          pActor->physicalData().name().c_str(), int(pActor->race()), double(pActor->hitPoints()),
                          at.x(), at.y(), at.z());
            actors[pActor->clientData()] = line;
        }
    std::string text;
    for (const auto& [id, line] : actors)
        text += std::to_string(id) + ' ' + line + '\n';
    return text;
}

// Frames until the actors differ from what was saved: how soon the computer's creatures set off
// depends on the frames' lengths, which a loaded machine stretches.
bool battleGoesOnFrom(ScreenApp& app, const std::string& saved)
{
    // 600 is only a bound that lets a battle standing still fail the test; the loop ends at the
    // first frame in which an actor moved by a visible hundredth, lost hit points, appeared or
    // died.
    for (int frame = 0; frame < 600; ++frame)
    {
        app.frames(1);
        if (liveActors() != saved)
            return true;
    }
    return false;
}

// The scenario is a singleton and keeps its race names and cast after a battle's screens are gone.
// Tests that ran a battle call this at their end, so that the next one does not start with them.
void forgetRaces()
{
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}

// What a failed load must leave of the battle: its actors, its simulation time and the player's
// wizard.
struct BattleState
{
    std::size_t actors = 0;
    double time = 0.0;
    // Hit points and mana stay 0 when the local race has no controller or no wizard, so two such
    // states still compare equal on them.
    std::int32_t hitPoints = 0;
    std::int32_t mana = 0;

    // The clock is set through an offset from the kernel's: read back, a time is the same to
    // within a microsecond.
    bool operator==(const BattleState& other) const
    {
        // Times 4e-7 apart count as the same, times 2e-6 apart do not. A single step of the battle
        // is far longer than that, so a clock that really ran is still noticed.
        return actors == other.actors && std::abs(time - other.time) < 1e-6 && hitPoints == other.hitPoints &&
               mana == other.mana;
    }
};

// Lets a failed EXPECT_EQ print both states in words instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const BattleState& state)
{
    // Seventeen digits show any difference between two doubles. With the stream's default of six,
    // 12.345678 and 12.345681 would both print as 12.3457, and a failed comparison would show two
    // equal times.
    return out << state.actors << " actors at " << std::setprecision(17) << state.time << " s, the wizard's hit points " << state.hitPoints
               << " and mana " << state.mana;
}

BattleState battleState()
{
    BattleState state;
    VLLogScenario& scenario = VLLogScenario::instance();
    // Counts the scenario's whole list, the dead included, unlike liveActors().
    state.actors = scenario.allActors().size();
    state.time = simulationTime();
    // The order of the two questions matters: the controller is only asked for its wizard once the
    // local race is known to have one.
    if (scenario.localRaceHasController() && scenario.localController().hasWizard())
    {
        const auto& wizard = static_cast<const VLLogWizard&>(*scenario.localController().wizard());
        state.hitPoints = wizard.hitPoints();
        state.mana = wizard.mana();
    }
    return state;
}
} // namespace

// The time is shown as the ticks hold it, with no shift to a local zone, so the expected texts are
// the same on every machine. The second case lies 0.999 s after the first and still reads 34:56,
// because the fraction is dropped and not rounded; its empty name leaves the three separating
// spaces at the end.
TEST(VLGuiSavedGameRows, ShowTheStoredCalendarTimeAndTheName)
{
    const struct
    {
        std::uint64_t ticks;
        const char* name;
        const char* expected;
    } cases[] = {{134120900960000000ull, "A", "Mon, Jan 05 12:34:56   A"},
                 {134120900969990000ull, "", "Mon, Jan 05 12:34:56   "},
                 {133800000000000000ull, "Before the siege", "Mon, Dec 30 02:40:00   Before the siege"}};
    for (const auto& c : cases)
    {
        VLGuiCampaignDescriptor descriptor;
        VLGuiTimePoint point;
        // The 64-bit count goes in as two halves, the low one first: the plain cast keeps the
        // lower 32 bits and the shift brings down the upper ones. A count of 4294967301, which is
        // 2^32 + 5, would become {5, 1}.
        point.setFileTime({std::uint32_t(c.ticks), std::uint32_t(c.ticks >> 32)});
        descriptor.setTimePoint(point);
        descriptor.setName(c.name);
        // The ticks name the failing case in the output.
        EXPECT_EQ(std::string(vlGuiSavedGameRowText(descriptor).c_str()), c.expected) << c.ticks;
    }
}

TEST(VLGuiLoadSavedGameMenu, PreselectsTheLatestOrdinarySaveAndOkNeedsARow)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        // A campaign with no battle. It lives as long as the whole test, because the quick save
        // and both ordinary saves below are written from it.
        VLGuiCampaign campaign;
        {
            // Nothing saved: OK disabled, only Cancel works.
            Flow flow(new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::MAIN_MENU), app);
            // The menu has to be built and drawn before its list and buttons can be asked about.
            app.frames(2);
            const VLGuiLoadSavedGameMenu& menu = *current<VLGuiLoadSavedGameMenuContext>(flow).menu();
            EXPECT_EQ(menu.listBox().size(), 0u);
            EXPECT_TRUE(menu.okButton().isDisabled());
            screentest::picture("load_menu_empty");
            // A click on the disabled button must leave the context where it is.
            clickAndWait(app, LOAD_OK);
            EXPECT_EQ(flow.current(), "VLGuiLoadSavedGameMenuContext");
            clickAndWait(app, LOAD_CANCEL);
            ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        }

        // Written only after the empty case, which needs a store with nothing in it; each block
        // below builds on the saves made before it.
        ASSERT_TRUE(store.quickSave(campaign));
        {
            // The quick save alone is preselected; OK loads it (a campaign between battles: no
            // screen of ours continues it yet).
            Flow flow(new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::MAIN_MENU), app);
            app.frames(2);
            const VLGuiLoadSavedGameMenu& menu = *current<VLGuiLoadSavedGameMenuContext>(flow).menu();
            ASSERT_EQ(menu.listBox().size(), 1u);
            // With no ordinary save to prefer, the quick save's row is the one selected.
            EXPECT_EQ(menu.listBox().selectedIndex(), 0u);
            EXPECT_EQ(rowText(menu.listBox(), 0),
                      std::string(vlGuiSavedGameRowText(*store.quickSaveDescriptor()).c_str()));
            screentest::picture("load_menu_quick_save");
            // A successful load leaves the loading screen again within the frames clickAndWait()
            // runs, so looking afterwards would be too late. The hook looks in each frame, and
            // checks the context's name before the cast.
            bool loaded = false;
            flow.onFrame = [&] {
                if (flow.current() == "VLGuiGameLoadingContext")
                    loaded = current<VLGuiGameLoadingContext>(flow).loaded();
            };
            clickAndWait(app, LOAD_OK);
            EXPECT_TRUE(loaded) << "the quick save loaded";
        }

        ASSERT_TRUE(store.newSave(campaign, "A"));
        // "B" is saved after "A" and is therefore the newer one, which both the row order and the
        // preselected row below depend on.
        ASSERT_TRUE(store.newSave(campaign, "B"));
        {
            Flow flow(new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::MAIN_MENU), app);
            app.frames(2);
            const VLGuiLoadSavedGameMenu& menu = *current<VLGuiLoadSavedGameMenuContext>(flow).menu();
            ASSERT_EQ(menu.listBox().size(), 3u);
            // The quick save holds row 0 although both ordinary saves are newer, so the latest
            // ordinary save is row 1.
            EXPECT_EQ(menu.listBox().selectedIndex(), 1u) << "the latest ordinary save";
            EXPECT_NE(rowText(menu.listBox(), 0).find("   Quick Save"), std::string::npos);
            EXPECT_NE(rowText(menu.listBox(), 1).find("   B"), std::string::npos);
            EXPECT_NE(rowText(menu.listBox(), 2).find("   A"), std::string::npos);
            screentest::picture("load_menu_three_rows");

            // OK with no row selected does nothing.
            const_cast<VLGuiListBox&>(menu.listBox()).clearSelection();
            // A row was selected when the menu opened, so it is the cleared selection alone that
            // makes this click do nothing.
            clickAndWait(app, LOAD_OK);
            EXPECT_EQ(flow.current(), "VLGuiLoadSavedGameMenuContext");
            EXPECT_FALSE(flow.sequencer().context()->isFinished());
        }
        {
            // "B" unreadable: the message, then the load menu again.
            const VLGuiCampaignDescriptor& b = *store.savedGames().begin()->second;
            // The first entry of savedGames() is "B", since the quick save is not among them. Only
            // the save's own file is emptied; the store still lists it, so the menu offers it and
            // the failure comes at the load.
            testsupport::writeFile(VLGuiSavedGameFiles::fileOf(b.path()), "");
            Flow flow(new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::MAIN_MENU), app);
            app.frames(2);
            clickAndWait(app, LOAD_OK, 1);
            ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
            // The load has already failed by now, and the context stays current only for its
            // message.
            EXPECT_FALSE(current<VLGuiGameLoadingContext>(flow).loaded());
            clickAndWait(app, POPUP_OK);
            ASSERT_TRUE(flow.runUntil("VLGuiLoadSavedGameMenuContext", 10));
            // A failed load does not take the unreadable save off the list.
            EXPECT_EQ(savedNames(), (std::vector<std::string>{"B", "A"}));
        }
    });
}

// A name too long for the lists: in both menus its row shows cut to the list's inner width, ending
// with "..."; a short row shows whole; the save, its file and the save menu's edit box keep the
// whole name.
TEST(VLGuiSaveGameMenu, ARowWiderThanTheListIsCutInsideItAndTheSaveKeepsItsWholeName)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        const std::string name = "The Meadow by the Old Mill (automatic save)";
        VLGuiCampaign other;
        // "A" goes first so that the long name is the newest save, and so row 0 in both menus.
        ASSERT_TRUE(store.newSave(other, "A"));
        // Allocated with new because the save menu's context is given it further down; the test
        // does not delete it. It is saved first so that the menu opens with this campaign's own
        // save selected.
        auto* pCampaign = new VLGuiCampaign;
        ASSERT_TRUE(store.newSave(*pCampaign, name.c_str()));
        // A reference into the store that is still used at the end of the test, so no step in
        // between may delete or overwrite this save.
        const VLGuiCampaignDescriptor& longSave = *store.savedGames().begin()->second;
        ASSERT_EQ(std::string(longSave.name().c_str()), name);
        // The expected row includes the time before the name; the cut is made on this whole text,
        // not on the name alone.
        const std::string whole(vlGuiSavedGameRowText(longSave).c_str());
        const std::string shortRow(vlGuiSavedGameRowText(*std::next(store.savedGames().begin())->second).c_str());

        // Shared by both menus, whose lists may differ in width; the text is therefore measured
        // with the named dialog's own data. A failed ASSERT in here leaves only the lambda, and
        // the test goes on after it.
        const auto checkRows = [&](const VLGuiListBox& list, const char* dialogName) {
            ASSERT_EQ(list.size(), 2u);
            EXPECT_EQ(rowText(list, 0), whole) << "the entry's text as given";
            const std::string cut = list.shownItemText(0).c_str();
            // Without this, the substr() below would start before the beginning of a very short
            // text; the wrapped position would make it throw.
            ASSERT_GT(cut.size(), 3u);
            EXPECT_EQ(cut.substr(cut.size() - 3), "...") << cut;
            // rfind() with position 0 can only match at the very start, so this asks whether the
            // text without its dots is a prefix of the whole: "Mon, Ja..." passes for "Mon, Jan
            // 05", "on, Ja..." does not.
            EXPECT_EQ(whole.rfind(cut.substr(0, cut.size() - 3), 0), 0u) << cut << " begins " << whole;
            EXPECT_EQ(std::string(list.shownItemText(1).c_str()), shortRow);
            const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData(dialogName);
            const VLGuiScaffoldRoot root(dialog);
            const VLGuiDialogText probe(dialog.itemData("List_Text"), root, "");
            float width = 0.0f, height = 0.0f;
            probe.measure(cut, &width, &height);
            // The measured width includes the three dots: they too must fit inside the list.
            EXPECT_LE(width, list.innerWidth()) << cut;
            // A check on the fixture itself: if the whole text fitted, a list that never cuts
            // would pass unnoticed.
            probe.measure(whole, &width, &height);
            EXPECT_GT(width, list.innerWidth()) << "the fixture's name is too long for " << dialogName;
        };
        {
            Flow flow(new VLGuiSaveGameMenuContext(false, pCampaign), app);
            app.frames(2);
            const VLGuiSaveGameMenu& menu = *current<VLGuiSaveGameMenuContext>(flow).menu();
            checkRows(menu.listBox(), "Save_Game_Menu");
            EXPECT_EQ(menu.listBox().selectedIndex(), 0u);
            // The name alone and uncut: saving again from here must not shorten it to what the row
            // shows.
            EXPECT_EQ(std::string(menu.editBox().text().c_str()), name);
            screentest::picture("save_menu_long_name");
        }
        {
            Flow flow(new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::MAIN_MENU), app);
            app.frames(2);
            checkRows(current<VLGuiLoadSavedGameMenuContext>(flow).menu()->listBox(), "Load_Saved_Game_Menu");
            screentest::picture("load_menu_long_name");
        }
        // Read as binary, so that no byte is translated and the name can be searched for as it was
        // written.
        std::ifstream file(VLGuiSavedGameFiles::fileOf(longSave.path()), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(bytes.find(name), std::string::npos) << "the file keeps the whole name";
    });
}

TEST(VLGuiQBSPEscapeMenu, SavesOverwritesAndDeletesOverThePausedBattleAndAnUnreadableSaveChangesNothing)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(newQuickBattleLoad(), app);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 50));
        // These two pointers are kept to show identity later on: the menus must hand on this very
        // campaign and this very battle, not equal copies.
        VLGuiCampaign* pCampaign = current<VLGuiQBSPInGameContext>(flow).campaign();
        VLGuiIngame* pBattle = pCampaign->ingame();
        app.frames(5);

        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        EXPECT_EQ(current<VLGuiQBSPEscapeMenuContext>(flow).campaign(), pCampaign);
        // The reference for most of the test: until Return is clicked, each later reading must
        // equal it exactly, through saving, deleting, a failed load and the options.
        const double paused = simulationTime();
        app.moveMouse(QB_RETURN.x, QB_RETURN.y);
        app.frames(5);
        EXPECT_EQ(simulationTime(), paused) << "the battle stands still";
        screentest::picture("qbsp_escape_menu");

        // A new save under the typed name, typed at once: the edit box has the focus.
        clickAndWait(app, QB_SAVE);
        ASSERT_TRUE(flow.runUntil("VLGuiSaveGameMenuContext", 10));
        {
            const VLGuiSaveGameMenu& menu = *current<VLGuiSaveGameMenuContext>(flow).menu();
            EXPECT_EQ(menu.listBox().size(), 0u);
            // Delete needs a selected save, and an empty list has none.
            EXPECT_TRUE(menu.deleteButton().isDisabled());
            EXPECT_EQ(std::string(menu.editBox().text().c_str()), "");
            EXPECT_TRUE(menu.editBox().hasFocus());
        }
        app.text("A");
        app.frames(2);
        screentest::picture("save_menu_typed");
        // Return in the edit box does the same as the Save button, which the next round clicks.
        app.tap(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        EXPECT_EQ(savedNames(), std::vector<std::string>{"A"});
        // Copied, not referenced: overwriting the save gives it a new time point, which is its key
        // in the store, so the old entry will be gone.
        const VLGuiTimePoint first = VLGuiSavedGameStore::instance().savedGames().begin()->first;

        // Again: "A" selected and in the edit box; Save overwrites it, at the top.
        clickAndWait(app, QB_SAVE);
        ASSERT_TRUE(flow.runUntil("VLGuiSaveGameMenuContext", 10));
        {
            const VLGuiSaveGameMenu& menu = *current<VLGuiSaveGameMenuContext>(flow).menu();
            ASSERT_EQ(menu.listBox().size(), 1u);
            EXPECT_EQ(menu.listBox().selectedIndex(), 0u);
            EXPECT_EQ(std::string(menu.editBox().text().c_str()), "A");
            // The campaign's own last save is selected as the menu opens, so there is something to
            // delete.
            EXPECT_FALSE(menu.deleteButton().isDisabled());
            const VLGuiCampaignDescriptor& top = *VLGuiSavedGameStore::instance().savedGames().begin()->second;
            EXPECT_EQ(rowText(menu.listBox(), 0), std::string(vlGuiSavedGameRowText(top).c_str()));
            app.frames(2);
            screentest::picture("save_menu_selected");
        }
        clickAndWait(app, SAVE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        // Still one name: the same name over the selected save replaces it and does not add a
        // second "A".
        ASSERT_EQ(savedNames(), std::vector<std::string>{"A"});
        // Time points compare by age although the store lists the newest first, so the smaller one
        // is the older save.
        EXPECT_TRUE(first < VLGuiSavedGameStore::instance().savedGames().begin()->first) << "moved to the top";

        // "B" typed over the selected name: a new save, "A" kept.
        clickAndWait(app, QB_SAVE);
        ASSERT_TRUE(flow.runUntil("VLGuiSaveGameMenuContext", 10));
        clickAndWait(app, EDIT);
        // One Backspace empties the box because the name is a single letter; a longer fixture name
        // would need more of them.
        app.tap(SDL_SCANCODE_BACKSPACE);
        app.text("B");
        app.frames(2);
        clickAndWait(app, SAVE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        EXPECT_EQ(savedNames(), (std::vector<std::string>{"B", "A"}));

        // Delete, No: nothing deleted; Delete, Yes: the selected save ("B", the last written) goes.
        clickAndWait(app, QB_SAVE);
        ASSERT_TRUE(flow.runUntil("VLGuiSaveGameMenuContext", 10));
        // The campaign's save descriptor follows its last save, which is "B" here. The path is
        // taken before the deletion, while the descriptor still leads to it.
        const fs::path fileOfB = VLGuiSavedGameFiles::fileOf(pCampaign->saveDescriptor().path());
        ASSERT_TRUE(fs::exists(fileOfB));
        clickAndWait(app, DELETE);
        screentest::picture("save_menu_delete_question");
        clickAndWait(app, frontendtest::NO);
        // Both names still there shows that the question alone deletes nothing.
        EXPECT_EQ(savedNames(), (std::vector<std::string>{"B", "A"}));
        clickAndWait(app, DELETE);
        clickAndWait(app, frontendtest::YES);
        EXPECT_EQ(savedNames(), std::vector<std::string>{"A"});
        // The save must go from the disk as well as from the list.
        EXPECT_FALSE(fs::exists(fileOfB));
        {
            const VLGuiSaveGameMenu& menu = *current<VLGuiSaveGameMenuContext>(flow).menu();
            EXPECT_EQ(menu.listBox().size(), 1u);
            // One row is left, yet Delete is disabled: after a deletion the menu does not select
            // the next save by itself, so a second click cannot take "A" as well.
            EXPECT_TRUE(menu.deleteButton().isDisabled());
        }
        screentest::picture("save_menu_after_delete");
        clickAndWait(app, SAVE_CANCEL);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));

        // "A" cut inside its header: the message, then the escape menu over the same battle,
        // nothing changed.
        const VLGuiCampaignDescriptor& a = *VLGuiSavedGameStore::instance().savedGames().begin()->second;
        const fs::path fileOfA = VLGuiSavedGameFiles::fileOf(a.path());
        std::string bytes = testsupport::readFile(fileOfA);
        // Only the first 40 bytes stay, so the load fails while reading the header. The tests with
        // longer cuts cover the other way to fail, where the running battle has already made room.
        testsupport::writeFile(fileOfA, bytes.substr(0, HEADER_CUT));
        // Read back to compare at the end: a failed load must not rewrite or remove the file it
        // could not read.
        const std::string cut = testsupport::readFile(fileOfA);
        clickAndWait(app, QB_LOAD);
        ASSERT_TRUE(flow.runUntil("VLGuiLoadSavedGameMenuContext", 10));
        screentest::picture("load_menu_over_battle");
        // The failed load waits for its message to be answered, so there is no hurry to catch this
        // screen.
        clickAndWait(app, LOAD_OK, 2);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        {
            const VLGuiGameLoadingContext& loading = current<VLGuiGameLoadingContext>(flow);
            EXPECT_FALSE(loading.loaded());
            // After a failure the context still holds the campaign it came with and can hand it
            // back to the escape menu. After a successful load campaign() is null instead.
            EXPECT_EQ(loading.campaign(), pCampaign);
            ASSERT_NE(loading.popup(), nullptr);
        }
        app.frames(2);
        screentest::picture("load_failed_message");
        EXPECT_EQ(simulationTime(), paused);
        clickAndWait(app, POPUP_OK);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        EXPECT_EQ(current<VLGuiQBSPEscapeMenuContext>(flow).campaign(), pCampaign);
        // The same object as before the load: the battle was kept, not built anew.
        EXPECT_EQ(pCampaign->ingame(), pBattle);
        EXPECT_EQ(simulationTime(), paused);
        EXPECT_EQ(testsupport::readFile(fileOfA), cut);
        EXPECT_EQ(savedNames(), std::vector<std::string>{"A"});

        // Options over the paused battle come back to this menu with the campaign.
        clickAndWait(app, QB_OPTIONS);
        ASSERT_TRUE(flow.runUntil("VLGuiScreenOptionsMenuContext", 10));
        // While the options are open it is the navigator that holds the campaign, and this is how
        // the way back finds it.
        EXPECT_EQ(VLGuiOptionsMenuNavigator::instance().campaign(), pCampaign);
        app.frames(2);
        EXPECT_EQ(simulationTime(), paused);
        clickAndWait(app, OPTIONS_CANCEL);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        EXPECT_EQ(current<VLGuiQBSPEscapeMenuContext>(flow).campaign(), pCampaign);
        // The navigator must let go once the menu has the campaign again, or two places would hold
        // it.
        EXPECT_EQ(VLGuiOptionsMenuNavigator::instance().campaign(), nullptr);

        // Return resumes the battle; Quit, No: the menu, paused; Yes: the main menu.
        clickAndWait(app, QB_RETURN);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        app.frames(5);
        EXPECT_GT(simulationTime(), paused);
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        clickAndWait(app, QB_QUIT);
        screentest::picture("qbsp_quit_question");
        clickAndWait(app, frontendtest::NO);
        EXPECT_EQ(flow.current(), "VLGuiQBSPEscapeMenuContext");
        // A new reading is needed, because the battle has run since the first pause.
        const double stood = simulationTime();
        app.frames(3);
        EXPECT_EQ(simulationTime(), stood);
        clickAndWait(app, QB_QUIT);
        clickAndWait(app, frontendtest::YES);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        forgetRaces();
    });
}

TEST(VLGuiGameSavingContext, QuickSaveShowsItsNoticeWritesTheQuickSaveAndAFailedQuickLoadGoesBackToTheBattle)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(newQuickBattleLoad(), app);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 50));
        VLGuiCampaign* pCampaign = current<VLGuiQBSPInGameContext>(flow).campaign();
        VLGuiIngame* pBattle = pCampaign->ingame();
        app.frames(3);
        const fs::path index = VLGuiSavedGameFiles::folder() / "kwikdesc.bin";
        // The store starts without a quick save, so the file found further down can only come from
        // the key pressed here.
        ASSERT_FALSE(fs::exists(index));

        // The notice is up for a few frames only, so the picture is taken from the hook, and the
        // flag limits it to the first of them.
        bool pictured = false;
        flow.onFrame = [&] {
            if (!pictured && flow.current() == "VLGuiGameSavingContext")
            {
                pictured = true;
                screentest::picture("game_saving_screen");
            }
        };
        app.tap(SDL_SCANCODE_F5);
        // Stops as soon as the picture is taken; ten frames without the saving screen end the
        // loop, and the search in flow.names then fails the test.
        for (int i = 0; i < 10 && !pictured; ++i)
            app.frame();
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        // The flow keeps the names of the contexts it went through, so a screen that has already
        // closed can still be checked.
        EXPECT_NE(std::find(flow.names.begin(), flow.names.end(), "VLGuiGameSavingContext"), flow.names.end());
        EXPECT_TRUE(fs::exists(index));
        ASSERT_TRUE(VLGuiSavedGameStore::instance().hasQuickSave());
        EXPECT_EQ(current<VLGuiQBSPInGameContext>(flow).campaign(), pCampaign);
        // The key raises a request on the battle, which its context acts on. It must be lowered by
        // the time the battle is back, or the game would save again.
        EXPECT_FALSE(pBattle->quickSaveRequested());
        // The hook holds references to locals and has done its work.
        flow.onFrame = nullptr;
        app.frames(3);

        // A quick save that cannot be read: the message, then the same battle, its request lowered.
        const VLGuiCampaignDescriptor& quickSave = *VLGuiSavedGameStore::instance().quickSaveDescriptor();
        const fs::path quick = VLGuiSavedGameFiles::fileOf(quickSave.path());
        const std::string bytes = testsupport::readFile(quick);
        // Only the save is cut; the store still knows it as the quick save, so F6 does try to load
        // it.
        testsupport::writeFile(quick, bytes.substr(0, HEADER_CUT));
        app.tap(SDL_SCANCODE_F6);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        EXPECT_FALSE(current<VLGuiGameLoadingContext>(flow).loaded());
        // Already lowered while the message is up, so that the battle does not come back with the
        // request still pending.
        EXPECT_FALSE(pBattle->quickLoadRequested());
        app.frames(2);
        screentest::picture("quick_load_failed_message");
        clickAndWait(app, POPUP_OK);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        EXPECT_EQ(current<VLGuiQBSPInGameContext>(flow).campaign(), pCampaign);
        EXPECT_EQ(pCampaign->ingame(), pBattle);
        app.frames(5);
        // A request left standing would have led back to the loading screen within these five
        // frames.
        EXPECT_EQ(flow.current(), "VLGuiQBSPInGameContext") << "the context does not take the quick load again";
        screentest::picture("battle_after_failed_quick_load");
        forgetRaces();
    });
}

TEST(VLGuiCampaignEscapeMenu, ARetryWithoutATimePointFailsLikeAnUnreadableSaveAndQuitAsksFirst)
{
    screentest::runScreen([](ScreenApp& app) {
        // A quick save that would load: the retry must not fall back on it.
        VLGuiCampaign saved;
        ASSERT_TRUE(VLGuiSavedGameStore::instance().quickSave(saved));
        auto* pCampaign = new VLGuiCampaign();
        // An empty descriptor has no time point and so names no save.
        auto* pLoading = new VLGuiGameLoadingContext(VLGuiCampaignDescriptor(), pCampaign);
        // The load runs in the constructor: its outcome can be read before the context has had a
        // single frame.
        EXPECT_FALSE(pLoading->loaded());
        EXPECT_EQ(pLoading->campaign(), pCampaign);
        Flow flow(pLoading, app);
        app.frames(2);
        // The frame is kept because its lower part is counted for white pixels below; fewer than
        // 100 may be left.
        const rentest::Frame shown = screentest::picture("retry_failed_message");
        // No battle is left to show behind the message: the loading screen's backdrop is, not an
        // empty frame's white.
        EXPECT_LT(shown.count(0, 400, 640, 480, [](std::uint32_t p) { return rentest::near(p, 255, 255, 255); }), 100);
        clickAndWait(app, POPUP_OK);
        ASSERT_TRUE(flow.runUntil("VLGuiCampaignEscapeMenuContext", 10));
        const auto& escape = current<VLGuiCampaignEscapeMenuContext>(flow);
        EXPECT_EQ(escape.campaign(), pCampaign);
        // Between battles: the menu without Retry; Return waits for the realm map.
        EXPECT_EQ(escape.menu()->retryButton(), nullptr);
        EXPECT_TRUE(escape.menu()->returnButton().isDisabled());
        app.frames(2);
        screentest::picture("campaign_options_menu");

        // Without Retry the buttons move up, so the quick battle's spot is the right one for Quit
        // here.
        clickAndWait(app, QB_QUIT);
        clickAndWait(app, frontendtest::NO);
        EXPECT_EQ(flow.current(), "VLGuiCampaignEscapeMenuContext");
        clickAndWait(app, QB_QUIT);
        clickAndWait(app, frontendtest::YES);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
    });
}

TEST(VLGuiGameLoadingContext, AQuickLoadBringsTheSavedBattleBackAndTheSavedStepsAreKept)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(newQuickBattleLoad(), app);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 50));
        // Lets the battle run a little, so that what is saved is no longer its opening state.
        app.frames(10);
        app.tap(SDL_SCANCODE_F5);
        app.frames(3);
        ASSERT_TRUE(VLGuiSavedGameStore::instance().hasQuickSave());
        // The three frames must have covered the saving screen and the way back; otherwise the
        // actors read next would not be those of a battle on screen.
        ASSERT_EQ(flow.current(), "VLGuiQBSPInGameContext");
        // The actors as saved: the save ran between two frames of the battle.
        const std::string saved = liveActors();
        // Two empty texts would compare equal after the load and prove nothing.
        ASSERT_FALSE(saved.empty());
        // The battle has to move away from the saved state first. If it stood still, the
        // comparison after the load would hold even if nothing had been loaded.
        EXPECT_TRUE(battleGoesOnFrom(app, saved)) << "the battle went on";

        app.tap(SDL_SCANCODE_F6);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        const VLGuiGameLoadingContext& loading = current<VLGuiGameLoadingContext>(flow);
        ASSERT_TRUE(loading.loaded());
        EXPECT_EQ(loading.campaign(), nullptr) << "the battle left behind is gone";
        // Compared while the loading context is still current, before the battle runs another step
        // and its actors move on.
        EXPECT_EQ(liveActors(), saved);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        app.frames(3);
        screentest::picture("battle_after_quick_load");
        forgetRaces();
    });
}

TEST(VLGuiQBSPEscapeMenu, LoadingASaveBringsItsBattleBackAndOneCutInHalfLeavesTheBattleRunning)
{
    screentest::runScreen([](ScreenApp& app) {
        // A save of another campaign, which no key below may touch.
        VLGuiCampaign other;
        ASSERT_TRUE(VLGuiSavedGameStore::instance().newSave(other, "other"));
        // Saving sets the campaign's save descriptor, which leads to the file. Its bytes are
        // compared after each save made below.
        const fs::path fileOfOther = VLGuiSavedGameFiles::fileOf(other.saveDescriptor().path());
        const std::string otherBytes = testsupport::readFile(fileOfOther);

        // A battle never saved: Escape, Save Game, "A" typed at once and Return.
        Flow flow(newQuickBattleLoad(), app);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 50));
        app.frames(10);
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        clickAndWait(app, QB_SAVE);
        ASSERT_TRUE(flow.runUntil("VLGuiSaveGameMenuContext", 10));
        // Typed without a click into the box, which has the focus from the start.
        app.text("A");
        app.tap(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        // The battle was never saved, so it has no row of its own to overwrite: "A" is added above
        // "other".
        EXPECT_EQ(savedNames(), (std::vector<std::string>{"A", "other"}));
        EXPECT_EQ(testsupport::readFile(fileOfOther), otherBytes);
        // The battle is paused under the menu, so these are the very actors that were written.
        const std::string saved = liveActors();

        clickAndWait(app, QB_RETURN);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        EXPECT_TRUE(battleGoesOnFrom(app, saved)) << "the battle went on";
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        clickAndWait(app, QB_LOAD);
        ASSERT_TRUE(flow.runUntil("VLGuiLoadSavedGameMenuContext", 10));
        // This store has no quick save, so the latest ordinary save is row 0 here, not row 1.
        EXPECT_EQ(current<VLGuiLoadSavedGameMenuContext>(flow).menu()->listBox().selectedIndex(), 0u);
        // One frame only: the load succeeds and its screen soon gives way to the battle, while the
        // checks below need it current.
        clickAndWait(app, LOAD_OK, 1);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        {
            const VLGuiGameLoadingContext& loading = current<VLGuiGameLoadingContext>(flow);
            ASSERT_TRUE(loading.loaded());
            EXPECT_EQ(loading.campaign(), nullptr) << "the campaign left behind is deleted";
        }
        EXPECT_EQ(liveActors(), saved) << "the same actors as at the save";
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        app.frames(3);
        screentest::picture("battle_loaded_from_a");

        // The loaded campaign opens the save menu on its save; what is typed goes after its name,
        // and Return makes a new save of the longer name beside it.
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        clickAndWait(app, QB_SAVE);
        ASSERT_TRUE(flow.runUntil("VLGuiSaveGameMenuContext", 10));
        {
            const VLGuiSaveGameMenu& menu = *current<VLGuiSaveGameMenuContext>(flow).menu();
            ASSERT_EQ(menu.listBox().size(), 2u);
            EXPECT_EQ(menu.listBox().selectedIndex(), 0u);
            EXPECT_EQ(std::string(menu.editBox().text().c_str()), "A");
        }
        const fs::path fileOfA =
            VLGuiSavedGameFiles::fileOf(VLGuiSavedGameStore::instance().savedGames().begin()->second->path());
        // Taken before the next save, to show that "A2" is written beside "A" and not over it.
        const std::string bytesOfA = testsupport::readFile(fileOfA);
        app.text("2");
        app.frames(2);
        // The cursor stands behind the preset name, so "2" makes "A2" and does not replace "A".
        EXPECT_EQ(std::string(current<VLGuiSaveGameMenuContext>(flow).menu()->editBox().text().c_str()), "A2");
        screentest::picture("save_menu_typed_after_the_name");
        app.tap(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        EXPECT_EQ(savedNames(), (std::vector<std::string>{"A2", "A", "other"}));
        EXPECT_EQ(testsupport::readFile(fileOfA), bytesOfA);
        EXPECT_EQ(testsupport::readFile(fileOfOther), otherBytes);

        // The latest, "A2", cut in half past its header: after the message the escape menu again,
        // over the battle that made way for the read and came back.
        const fs::path fileOfLatest =
            VLGuiSavedGameFiles::fileOf(VLGuiSavedGameStore::instance().savedGames().begin()->second->path());
        const std::string bytes = testsupport::readFile(fileOfLatest);
        // Half of the file still has a whole header, so the load gets as far as putting the
        // running battle aside before the data ends.
        testsupport::writeFile(fileOfLatest, bytes.substr(0, bytes.size() / 2));
        // The battle is paused, so nothing but the failed load could change this text before it is
        // compared again.
        const std::string beforeTheCut = liveActors();
        clickAndWait(app, QB_LOAD);
        ASSERT_TRUE(flow.runUntil("VLGuiLoadSavedGameMenuContext", 10));
        clickAndWait(app, LOAD_OK, 1);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        EXPECT_FALSE(current<VLGuiGameLoadingContext>(flow).loaded());
        app.frames(2);
        screentest::picture("cut_save_message");
        clickAndWait(app, POPUP_OK);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        ASSERT_NE(current<VLGuiQBSPEscapeMenuContext>(flow).campaign(), nullptr);
        // The campaign alone is not enough: it must have its battle again, which it gave up while
        // the file was read.
        EXPECT_TRUE(current<VLGuiQBSPEscapeMenuContext>(flow).campaign()->hasIngame());
        EXPECT_EQ(liveActors(), beforeTheCut);
        clickAndWait(app, QB_QUIT);
        clickAndWait(app, frontendtest::YES);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        forgetRaces();

        // A save without a battle, loaded behind the loading screen: its own two steps.
        VLGuiCampaign between;
        ASSERT_TRUE(VLGuiSavedGameStore::instance().newSave(between, "between"));
        {
            // Built without a Flow, because the constructor does the whole load. No campaign is
            // left behind here, hence the null pointer.
            const VLGuiGameLoadingContext loading(between.saveDescriptor().timePoint(), nullptr,
                                                  VLGuiGameLoadingContext::MAIN_MENU);
            EXPECT_TRUE(loading.loaded());
        }

        // The shutdown's write keeps both sequences' step times for the next run.
        VLGuiManager::instance().writeProgressData();
        // The step times go to the cache folder, apart from the saved games.
        const fs::path timings = platform::system::cacheFolder() / "PData" / "ProgressData.ppd";
        std::ifstream file(timings, std::ios::binary);
        PerIstream in(file);
        // Reading creates the object and sets this pointer; it stays null if nothing could be
        // read, which is checked before use.
        BaseProgressTaskRepository* pRead = nullptr;
        in >> pRead;
        ASSERT_FALSE(in.failed()) << in.errorText();
        ASSERT_NE(pRead, nullptr);
        // The object read belongs to the test from here on.
        std::unique_ptr<BaseProgressTaskRepository> read(pRead);
        ASSERT_TRUE(read->hasSequence("Load_Saved_Campaign_With_Ingame", 2));
        // A save with a battle takes ten steps and one without takes two. A step added to or
        // removed from either load changes these counts.
        EXPECT_EQ(read->sequence("Load_Saved_Campaign_With_Ingame", 2)->taskCount(), 10u);
        ASSERT_TRUE(read->hasSequence("Load_Saved_Campaign", 2));
        EXPECT_EQ(read->sequence("Load_Saved_Campaign", 2)->taskCount(), 2u);
    });
}

// A save cut short past its header, through the escape menu's Load and through the quick load:
// the message over the battle, which comes back as it was and goes on; then the whole save loads.
TEST(VLGuiGameLoadingContext, ASaveCutShortKeepsTheRunningBattleThroughEitherLoadAndTheWholeSaveLoadsAfter)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(newQuickBattleLoad(), app);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 50));
        app.frames(10);
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        clickAndWait(app, QB_SAVE);
        ASSERT_TRUE(flow.runUntil("VLGuiSaveGameMenuContext", 10));
        clickAndWait(app, EDIT);
        app.text("A");
        app.tap(SDL_SCANCODE_RETURN);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        // Taken under the paused menu right after the save, so it is the state that the undamaged
        // file must bring back at the very end.
        const std::string atA = liveActors();
        clickAndWait(app, QB_RETURN);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        // The battle runs on before F5, so the quick save holds a later moment than "A".
        app.frames(5);
        app.tap(SDL_SCANCODE_F5);
        app.frames(2);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        ASSERT_TRUE(store.hasQuickSave());
        const fs::path fileOfA = VLGuiSavedGameFiles::fileOf(store.savedGames().begin()->second->path());
        const fs::path quick = VLGuiSavedGameFiles::fileOf(store.quickSaveDescriptor()->path());
        // Both files are kept whole in memory: each cut starts from these bytes and not from the
        // last damaged file, and "A" is restored from them at the end.
        const std::string wholeA = testsupport::readFile(fileOfA), wholeQuick = testsupport::readFile(quick);

        const struct
        {
            const char* name;
            // A plain function pointer is enough, as the lambdas capture nothing. For a file of
            // 1001 bytes they give 500, 333 and 1000.
            std::size_t (*length)(std::size_t);
        } cuts[] = {{"half", [](std::size_t n) { return n / 2; }},
                    {"third", [](std::size_t n) { return n / 3; }},
                    {"last_byte", [](std::size_t n) { return n - 1; }}};
        // Six rounds over one and the same battle: the three cuts through the menu, then the three
        // through F6. Each round needs the battle that the round before gave back, so an ASSERT
        // stops the test where it is lost.
        for (const bool quickLoad : {false, true})
            for (const auto& cut : cuts)
            {
                const std::string what = std::string(quickLoad ? "quick_load_" : "load_") + cut.name;
                const fs::path& file = quickLoad ? quick : fileOfA;
                const std::string& whole = quickLoad ? wholeQuick : wholeA;
                const std::string damaged = whole.substr(0, cut.length(whole.size()));
                testsupport::writeFile(file, damaged);
                app.frames(3);
                BattleState before;
                if (quickLoad)
                {
                    // Read last thing before the key, since the battle is not paused on this way.
                    before = battleState();
                    app.tap(SDL_SCANCODE_F6);
                }
                else
                {
                    app.tap(SDL_SCANCODE_ESCAPE);
                    ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10)) << what;
                    // Read only once the menu is up: until then the clock may still run, and the
                    // state would differ from the paused one that has to come back.
                    before = battleState();
                    clickAndWait(app, QB_LOAD);
                    ASSERT_TRUE(flow.runUntil("VLGuiLoadSavedGameMenuContext", 10)) << what;
                    clickAndWait(app, LOAD_OK, 1);
                }
                ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10)) << what;
                {
                    const VLGuiGameLoadingContext& loading = current<VLGuiGameLoadingContext>(flow);
                    EXPECT_FALSE(loading.loaded()) << what;
                    ASSERT_NE(loading.campaign(), nullptr) << what;
                    // The battle is back in the campaign while the message is still up, before OK
                    // is clicked.
                    EXPECT_TRUE(loading.campaign()->hasIngame()) << what;
                    ASSERT_NE(loading.popup(), nullptr) << what;
                }
                // Equal on actors, wizard and clock: neither putting the battle aside nor bringing
                // it back may cost it any time.
                EXPECT_EQ(battleState(), before) << what;
                app.frames(2);
                screentest::picture("failed_" + what);
                // OK: back where the load was asked for, the escape menu over the paused battle or the
                // running battle itself.
                clickAndWait(app, POPUP_OK, 0);
                ASSERT_TRUE(flow.runUntil(quickLoad ? "VLGuiQBSPInGameContext" : "VLGuiQBSPEscapeMenuContext", 10))
                    << what;
                // No frames were run beyond those needed to get here, so even the running battle
                // of the quick load has not moved on yet.
                EXPECT_EQ(battleState(), before) << what;
                if (!quickLoad)
                {
                    EXPECT_TRUE(pausableRealTimeSource().isPaused()) << what << ": the battle stands under the menu";
                    // Back to the battle, where the next round starts whichever way it loads.
                    clickAndWait(app, QB_RETURN, 0);
                    ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10)) << what;
                }
                // The damaged file is left exactly as it was, neither repaired nor removed.
                EXPECT_EQ(testsupport::readFile(file), damaged) << what;
                EXPECT_EQ(savedNames(), std::vector<std::string>{"A"}) << what;
                // Further than the step a resumed clock takes at once.
                for (int frame = 0; frame < 600 && simulationTime() < before.time + 0.05; ++frame)
                    app.frame();
                // From 2.0 s the clock must reach 2.05 s. If it stays stopped, the wait above ends
                // after 600 frames and this check reports it.
                EXPECT_GE(simulationTime(), before.time + 0.05) << what << ": the battle goes on";
            }

        // Whole again: its battle comes, the running one gone.
        testsupport::writeFile(fileOfA, wholeA);
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        clickAndWait(app, QB_LOAD);
        ASSERT_TRUE(flow.runUntil("VLGuiLoadSavedGameMenuContext", 10));
        // Again a single frame, because this load succeeds and the screen does not wait for an
        // answer.
        clickAndWait(app, LOAD_OK, 1);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        {
            const VLGuiGameLoadingContext& loading = current<VLGuiGameLoadingContext>(flow);
            ASSERT_TRUE(loading.loaded());
            EXPECT_EQ(loading.campaign(), nullptr);
        }
        // The state at the first save, although the battle has since gone on through six failed
        // loads.
        EXPECT_EQ(liveActors(), atA);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        app.frames(3);
        screentest::picture("battle_loaded_after_failures");
        forgetRaces();
    });
}

// Between battles, from the campaign's options menu: a save of a battle cut in half leaves the
// campaign as it was, and the menu's Return goes on to its realm map.
TEST(VLGuiCampaignEscapeMenu, ADamagedSaveLoadedBetweenBattlesGoesBackToTheRealmMap)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        {
            // The campaign with the battle lives only in this block: it is there to write the
            // save, and must be gone before the menu opens on another campaign.
            std::unique_ptr<VLGuiCampaign> pInBattle(campaigntest::demoCampaignInBattle());
            ASSERT_TRUE(store.newSave(*pInBattle, "meadow"));
        }
        // The deleted campaign's battle leaves its races in the scenario, and the campaign read
        // below has none of its own yet.
        forgetRaces();
        const fs::path file = VLGuiSavedGameFiles::fileOf(store.savedGames().begin()->second->path());
        const std::string bytes = testsupport::readFile(file);
        testsupport::writeFile(file, bytes.substr(0, bytes.size() / 2));

        // Read from the game's own campaign file, so unlike an empty campaign it has a realm map
        // for Return to go to.
        VLGuiCampaign* pCampaign = VLGuiCampaign::fromFile(SysPathName("data/campaign.dat"));
        ASSERT_NE(pCampaign, nullptr);
        Flow flow(new VLGuiCampaignEscapeMenuContext(pCampaign), app);
        app.frames(2);
        // There is no battle and so no Retry button, which puts Load and Return at the quick
        // battle's spots.
        clickAndWait(app, QB_LOAD);
        ASSERT_TRUE(flow.runUntil("VLGuiLoadSavedGameMenuContext", 10));
        clickAndWait(app, LOAD_OK, 1);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        EXPECT_FALSE(current<VLGuiGameLoadingContext>(flow).loaded());
        EXPECT_EQ(current<VLGuiGameLoadingContext>(flow).campaign(), pCampaign);
        app.frames(2);
        screentest::picture("damaged_save_between_battles");
        clickAndWait(app, POPUP_OK);
        ASSERT_TRUE(flow.runUntil("VLGuiCampaignEscapeMenuContext", 10));
        EXPECT_EQ(current<VLGuiCampaignEscapeMenuContext>(flow).campaign(), pCampaign);
        // The half-read save must not leave its battle in the campaign that was kept.
        EXPECT_FALSE(pCampaign->hasIngame());
        // Reaching the realm map shows that the campaign is not only the same object but can still
        // be played on.
        clickAndWait(app, QB_RETURN);
        ASSERT_TRUE(flow.runUntil("VLGuiRealmMapContext", 10));
        app.frames(3);
        screentest::picture("realm_map_after_the_damaged_save");
    });
}

TEST(VLGuiCampaignEscapeMenu, RetryLoadsTheRetrySaveOverThePausedBattleAndItsFileDecidesTheButton)
{
    screentest::runScreen([](ScreenApp& app) {
        // The quick battle's campaign, taken from its escape menu's context.
        std::unique_ptr<VLGuiQBSPGameLoadingContext> pLoad(newQuickBattleLoad());
        // Stepped by hand and not by a Flow, because the test has to get hold of the escape menu's
        // context itself to take the campaign out of it.
        for (int i = 0; i < 50 && !pLoad->isFinished(); ++i)
            app.frame();
        ASSERT_TRUE(pLoad->isFinished());
        // The next context is made while the old one still exists, since it is the old one that
        // hands over the campaign; only then is the old one deleted.
        std::unique_ptr<GuiContext> pBattleContext(pLoad->createNextContext());
        pLoad.reset();
        app.frames(10);
        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(2);
        ASSERT_TRUE(pBattleContext->isFinished());
        std::unique_ptr<GuiContext> pEscape(pBattleContext->createNextContext());
        pBattleContext.reset();
        // Takes the campaign out of the context, so that it outlives the reset below and can be
        // given to the campaign's escape menu.
        VLGuiCampaign* pCampaign = static_cast<VLGuiQBSPEscapeMenuContext&>(*pEscape).takeCampaign();
        pEscape.reset();

        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        ASSERT_TRUE(store.saveRetryPoint(*pCampaign));
        // A copy: the retry deletes this campaign, and its old time point is still needed to look
        // for the save afterwards.
        const VLGuiCampaignDescriptor retry = pCampaign->retryDescriptor();
        const fs::path retryFile = VLGuiSavedGameFiles::fileOf(retry.path());
        ASSERT_TRUE(fs::exists(retryFile));
        // The battle is paused, so this is the state the retry save holds.
        const std::string atRetryPoint = liveActors();

        // Its file gone: Retry disabled.
        const std::string retryBytes = testsupport::readFile(retryFile);
        fs::remove(retryFile);
        // The file is removed before the context is made, so the menu finds it gone when it opens.
        Flow flow(new VLGuiCampaignEscapeMenuContext(pCampaign), app);
        app.frames(2);
        // With a battle behind the menu the button exists, disabled if need be; between battles
        // there is none at all.
        ASSERT_NE(current<VLGuiCampaignEscapeMenuContext>(flow).menu()->retryButton(), nullptr);
        EXPECT_TRUE(current<VLGuiCampaignEscapeMenuContext>(flow).menu()->retryButton()->isDisabled());
        screentest::picture("campaign_escape_menu_no_retry");

        // Back again through the save menu, the file restored: Retry enabled.
        testsupport::writeFile(retryFile, retryBytes);
        // Leaving for the save menu and coming back makes the escape menu look for the file again.
        clickAndWait(app, CP_SAVE);
        ASSERT_TRUE(flow.runUntil("VLGuiSaveGameMenuContext", 10));
        EXPECT_TRUE(current<VLGuiSaveGameMenuContext>(flow).menu()->editBox().hasFocus()) << "the campaign's too";
        clickAndWait(app, SAVE_CANCEL);
        ASSERT_TRUE(flow.runUntil("VLGuiCampaignEscapeMenuContext", 10));
        // Only the file has come back; the campaign and its descriptor are the same as before.
        EXPECT_FALSE(current<VLGuiCampaignEscapeMenuContext>(flow).menu()->retryButton()->isDisabled());
        app.frames(2);
        screentest::picture("campaign_escape_menu");

        // Quit, No: the menu over the paused battle.
        const double paused = simulationTime();
        clickAndWait(app, CP_QUIT);
        clickAndWait(app, frontendtest::NO);
        EXPECT_EQ(flow.current(), "VLGuiCampaignEscapeMenuContext");
        app.frames(3);
        EXPECT_EQ(simulationTime(), paused);

        // Retry: the retry save loaded, gone from the list and the disk, a new one written.
        clickAndWait(app, CP_RETRY, 1);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        const VLGuiGameLoadingContext& loading = current<VLGuiGameLoadingContext>(flow);
        ASSERT_TRUE(loading.loaded());
        // Checked before the battle gets a frame of its own.
        EXPECT_EQ(liveActors(), atRetryPoint);
        EXPECT_FALSE(fs::exists(retryFile));
        // Looked up by the old time point, which is the key of the retry saves.
        EXPECT_EQ(store.retrySaves().count(retry.timePoint()), 0u);
        // Copied because the loaded campaign will be deleted on quitting, and the last check still
        // asks for its file.
        const VLGuiCampaignDescriptor fresh = loading.loadedCampaign()->retryDescriptor();
        EXPECT_TRUE(fresh.fileExists());
        // The new retry save is listed under its own time point, so the player can retry again
        // from the same place.
        EXPECT_EQ(store.retrySaves().count(fresh.timePoint()), 1u);
        // The loaded campaign is a quick battle's, so it goes on in that context and Escape opens
        // the quick battle's menu from here on.
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        app.frames(3);
        screentest::picture("battle_after_retry");

        // Quitting deletes the campaign and with it its retry save.
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        clickAndWait(app, QB_QUIT);
        clickAndWait(app, frontendtest::YES);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        // The copy asks the disk anew: the same descriptor found its file above and must not find
        // it now.
        EXPECT_FALSE(fresh.fileExists());
        forgetRaces();
    });
}
