// The quick battle set-up on this machine, reached from the main menu and driven through the
// window: the options screen on a fresh registry, the lists deciding which sliders act, the ways
// out (Escape, Change Map and back, Proceed) with what reaches the registry, a data base without
// maps, and the player's character that Proceed makes from the record. Pictures: options_*.png.

#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/qbspoptionsmenu.hpp"
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"
#include "game/screens/frontend/qbspplayerslot.hpp"
#include "game/screens/frontend/tests/qbspoptionsvalues.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/database.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/core/tests/labelcontrast.hpp"
#include "game/screens/core/valueslider.hpp"

#include "game/data/objectdata.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/ingredientdata.hpp"
#include "game/data/spelldata.hpp"
#include "gui/resourcestring.hpp"
#include "render/texmanager.hpp"
#include "render/textureset.hpp"
#include "render/texturesetmanager.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;
namespace ft = frontendtest;

using qbsptest::demoDefaults;
using qbsptest::valuesOf;

namespace
{
using Menu = VLGuiQBSPOptionsMenu;

// The dialog's layout in window positions (tools/gui/qbspoptions.py, y turned down).
constexpr Spot CHANGE_MAP{520, 120}, PROCEED{520, 218};
constexpr const char* dialog = "Quick_Battle_Options_Menu";
// The entries of the three lists, read from the dialog.
Spot magicItemsEntry(int entry)
{
    return ft::listEntrySpot(dialog, "Magic_Items_List_Box_Frame", entry);
}
Spot statisticsEntry(int entry)
{
    return ft::listEntrySpot(dialog, "Statistics_And_Talisman_List_Box_Frame", entry);
}
Spot winConditionsEntry(int entry)
{
    return ft::listEntrySpot(dialog, "Win_Conditions_List_Box_Frame", entry);
}
// The lives slider's upper nudge button; PlayerSlot2's race ring.
Spot livesUp()
{
    return ft::upperNudgeSpot(dialog, "Lives_Slider");
}
constexpr Spot SLOT2_RING{177, 55};
// The change map menu (tools/gui/quickbattle.py): the cycle button, a nudge of the food slider,
// Cancel and Select.
constexpr Spot CYCLE_MAP{440, 140}, FOOD_UP{450, 344}, MAP_CANCEL{240, 456}, MAP_SELECT{400, 456};

constexpr const char* section = "QBSPOptions";
// The sliders' items in the screen's order.
constexpr const char* sliderTags[Menu::N_SLIDERS] = {
    "Experience_Points_Slider", "Magic_Items_Slider", "Lives_Slider", "Game_Time_Slider", "Selection_Time_Slider",
    "No_Of_Chaos_Talisman_Slider", "No_Of_Neutral_Talisman_Slider", "No_Of_Law_Talisman_Slider", "Mana_Level_Slider",
    "Health_Level_Slider", "Control_Limit_Slider"};

std::string text(std::uint32_t id)
{
    return GuiResourceString(id).text().c_str();
}

const VLGuiScenarioData& map(std::size_t index)
{
    return VLGuiDataBase::instance().skirmishScenario(index);
}

bool isLocked(const string& group)
{
    const RenTextureSet* pSet = RenTexManager::instance().textureSetManager().set(group);
    return pSet && pSet->isLocked();
}

std::string hiveText()
{
    return testsupport::readFile(std::filesystem::path(std::getenv("VELMORA2_CONFIG_DIR")) / "current_user.reg");
}

std::string storedText(const char* name)
{
    return SysRegistry::instance().queryStringValue(section, name, SysRegistry::CURRENT_USER).c_str();
}

const Menu& optionsScreen(const Flow& flow)
{
    const auto* pContext = static_cast<const VLGuiMenuContext*>(flow.sequencer().context());
    return *static_cast<const Menu*>(pContext->screen());
}

std::string captionOf(const VLGuiAnimatedPushButton& button)
{
    return button.caption() ? std::string(button.caption()->text().c_str()) : "";
}

// The sliders in the record's order, "x" for a disabled one and "." for one that acts.
std::string disabledSliders(const Menu& menu)
{
    std::string states;
    for (int i = 0; i < Menu::N_SLIDERS; ++i)
        states += menu.slider(static_cast<Menu::Slider>(i)).isDisabled() ? "x" : ".";
    return states;
}

// The pointer moves off afterwards, so that the pictures show no focus.
void clickAndWait(ScreenApp& app, Spot spot)
{
    app.click(spot.x, spot.y);
    app.frames(2);
    app.moveMouse(630, 470);
    app.frames(2);
}

// From the main menu through Quick Battle and Single Player.
void openOptions(ScreenApp& app, Flow& flow)
{
    app.frames(2);
    app.click(ft::QUICK_BATTLE.x, ft::QUICK_BATTLE.y);
    ASSERT_TRUE(flow.runUntil("VLGuiQuickBattleMenuContext", 10));
    app.frames(2);
    app.click(ft::SINGLE_PLAYER.x, ft::SINGLE_PLAYER.y);
    ASSERT_TRUE(flow.runUntil("VLGuiQBSPOptionsMenuContext", 10));
    app.moveMouse(630, 470);
    app.frames(3);
}

void clickUntil(ScreenApp& app, Flow& flow, Spot spot, const char* context)
{
    app.click(spot.x, spot.y);
    ASSERT_TRUE(flow.runUntil(context, 10)) << "still " << flow.current();
    app.moveMouse(630, 470);
    app.frames(3);
}
} // namespace

TEST(VLGuiQBSPOptionsMenu, AFreshRegistryGivesTheDefaultsTheListsChooseTheActiveSlidersAndEscapeWritesNothing)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow);
        const std::string hiveBefore = hiveText();
        const Menu& menu = optionsScreen(flow);
        screentest::picture("options_fresh");

        EXPECT_EQ(menu.options().slots_[0], (VLGuiQBSPSlotSelection{false, 0, 1})) << "law";
        EXPECT_EQ(menu.options().slots_[1], (VLGuiQBSPSlotSelection{false, 1, 2})) << "chaos";
        for (int slot = 2; slot < VLGuiQBSPOptions::nSlots; ++slot)
            EXPECT_EQ(menu.playerSlot(slot).nameText(), "") << "slot " << slot << " locked";
        EXPECT_NE(std::string(menu.playerSlot(0).nameText().c_str()).find(text(10167)), std::string::npos);
        EXPECT_EQ(menu.magicItemsList().selectedIndex(), 2u) << "in character";
        EXPECT_EQ(menu.statisticsList().selectedIndex(), 0u);
        EXPECT_EQ(menu.winConditionsList().selectedIndex(), 0u);
        EXPECT_EQ(menu.magicItemsList().itemText(2).c_str(), text(10158));
        EXPECT_EQ(menu.slider(Menu::EXPERIENCE_POINTS).value(), 200);
        EXPECT_EQ(menu.slider(Menu::CONTROL_LIMIT).value(), 10);
        EXPECT_EQ(captionOf(menu.proceedButton()), text(10447));
        EXPECT_FALSE(menu.proceedButton().isDisabled());
        EXPECT_EQ(menu.mapText().c_str(), text(map(2).displayStringId())) << "broadfield";
        EXPECT_EQ(menu.previewKey(), "broadfield_places") << "the map's picture on the button";
        EXPECT_EQ(menu.lockedPreviewGroup(), map(2).previewGroupName());
        EXPECT_TRUE(isLocked(map(2).previewGroupName()));

        // Sliders: experience, magic items, lives, game time, selection time, chaos, neutral and
        // law talismans, mana, health, control limit.
        EXPECT_EQ(disabledSliders(menu), "xx.x.xxx...") << "fixed statistics, in character, last man standing";
        struct Step
        {
            Spot entry;
            const char* picture; // null: none
            const char* disabled;
            std::uint32_t proceedText;
        };
        const Step steps[] = {
            {magicItemsEntry(2), "options_items_in_character", "xx.x.xxx...", 10447},
            {magicItemsEntry(0), nullptr, "x..x.......", 10447},
            {statisticsEntry(1), "options_configurable", "...x.xxxxxx", 10448},
            {statisticsEntry(0), nullptr, "x..x.......", 10447},
            {winConditionsEntry(1), "options_timed_score", "x.x........", 10447},
        };
        for (const Step& step : steps)
        {
            clickAndWait(app, step.entry);
            if (step.picture)
                screentest::picture(step.picture);
            EXPECT_EQ(disabledSliders(menu), step.disabled) << "after the entry at y " << step.entry.y;
            EXPECT_EQ(captionOf(menu.proceedButton()), text(step.proceedText));
        }

        // The cancel key goes back to the quick battle menu and stores nothing.
        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQuickBattleMenuContext", 10));
        EXPECT_EQ(hiveText(), hiveBefore);
        EXPECT_FALSE(isLocked(map(2).previewGroupName())) << "the screen unlocked its map's group";
        EXPECT_EQ(flow.deepestStack, 1u);
    });
}

TEST(VLGuiQBSPOptionsMenu, TheChangeMapMenuEditsACopyThatOnlySelectHandsBackAndProceedStoresTheSetUp)
{
    screentest::runScreen([](ScreenApp& app) {
        const string firstGroup = map(0).previewGroupName();
        const string secondGroup = map(1).previewGroupName();
        const string thirdGroup = map(2).previewGroupName();
        Flow flow(new VLGuiMainMenuContext(), app);
        // Never two maps' preview groups locked at once.
        std::size_t mostLocked = 0;
        flow.onFrame = [&] {
            mostLocked = std::max(mostLocked, std::size_t(isLocked(firstGroup)) + std::size_t(isLocked(secondGroup)) +
                                                  std::size_t(isLocked(thirdGroup)));
        };
        openOptions(app, flow);
        const std::string hiveBefore = hiveText();

        // Change Map, Cycle twice (from the default third map round to the second), Select: the
        // options show the second map.
        clickUntil(app, flow, CHANGE_MAP, "VLGuiQBSPChangeMapMenuContext");
        for (int i = 0; i < 2; ++i)
        {
            app.click(CYCLE_MAP.x, CYCLE_MAP.y);
            app.frames(2);
        }
        clickUntil(app, flow, MAP_SELECT, "VLGuiQBSPOptionsMenuContext");
        screentest::picture("options_second_map");
        {
            const Menu& menu = optionsScreen(flow);
            EXPECT_EQ(menu.options().whichScenario_, 1);
            EXPECT_EQ(menu.mapText().c_str(), text(map(1).displayStringId()));
            EXPECT_EQ(menu.previewKey(), "greenvale_duel8_starts");
            EXPECT_EQ(menu.lockedPreviewGroup(), secondGroup);
        }
        EXPECT_TRUE(isLocked(secondGroup));
        EXPECT_FALSE(isLocked(firstGroup));
        EXPECT_EQ(hiveText(), hiveBefore) << "nothing stored on the way";

        // A slot edit, then Change Map with a slider moved there and Cancel: the options as they
        // were, the slot edit kept.
        clickAndWait(app, SLOT2_RING);
        EXPECT_EQ(optionsScreen(flow).playerSlot(1).ringKey(), "quickbattlemenu_wizring3_ba");
        clickUntil(app, flow, CHANGE_MAP, "VLGuiQBSPChangeMapMenuContext");
        app.click(FOOD_UP.x, FOOD_UP.y);
        app.frames(2);
        app.click(CYCLE_MAP.x, CYCLE_MAP.y);
        app.frames(2);
        screentest::picture("options_change_map_moved");
        clickUntil(app, flow, MAP_CANCEL, "VLGuiQBSPOptionsMenuContext");
        {
            const Menu& menu = optionsScreen(flow);
            EXPECT_EQ(menu.options().whichScenario_, 1);
            EXPECT_EQ(menu.options().food_, 4) << "the moved slider is forgotten";
            EXPECT_EQ(menu.options().slots_[1], (VLGuiQBSPSlotSelection{false, 1, 3}));
            EXPECT_EQ(menu.playerSlot(1).ringKey(), "quickbattlemenu_wizring3_ba");
            EXPECT_EQ(menu.mapText().c_str(), text(map(1).displayStringId()));
        }
        EXPECT_EQ(hiveText(), hiveBefore);

        // A timed score, one life more on the slider (disabled, so the pointer cannot move it),
        // then Proceed: the set-up is stored with one life and, the statistics being fixed, the
        // character's portmanteau follows, whose Cancel leads back.
        clickAndWait(app, winConditionsEntry(1));
        clickAndWait(app, livesUp());
        EXPECT_EQ(optionsScreen(flow).slider(Menu::LIVES).value(), 3);
        app.moveMouse(PROCEED.x, PROCEED.y);
        app.frames(3);
        screentest::picture("options_proceed_focused");
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frames(3);
        screentest::picture("options_proceed_pressed");
        app.mouseButton(SDL_BUTTON_LEFT, false);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPPortmanteauContext", 10));
        app.frames(2);
        screentest::picture("options_proceed_portmanteau");
        // The portmanteau's Cancel comes back to the set-up.
        app.click(80, 480 - 456);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPOptionsMenuContext", 10));
        std::vector<std::int32_t> expected = demoDefaults;
        expected[2] = 1;  // win conditions
        expected[5] = 1;  // lives
        expected[14] = 1; // map
        EXPECT_EQ(valuesOf(VLGuiQBSPOptions()), expected);
        EXPECT_EQ(storedText("wizardSelections"), "0,1");
        EXPECT_EQ(storedText("raceSelections"), "1,3");

        EXPECT_EQ(mostLocked, 1u);
        EXPECT_EQ(flow.deepestStack, 1u);
        const std::vector<std::string> expectedFlow{
            "VLGuiMainMenuContext",        "VLGuiQuickBattleMenuContext",   "VLGuiQBSPOptionsMenuContext",
            "VLGuiQBSPChangeMapMenuContext", "VLGuiQBSPOptionsMenuContext", "VLGuiQBSPChangeMapMenuContext",
            "VLGuiQBSPOptionsMenuContext", "VLGuiQBSPPortmanteauContext",   "VLGuiQBSPOptionsMenuContext"};
        EXPECT_EQ(flow.names, expectedFlow);
    });
}

TEST(VLGuiQBSPOptionsMenu, WithoutMapsTheScreenShowsAQuestionMarkAndProceedIsDisabled)
{
    screentest::runScreen([](ScreenApp& app) {
        // A data base without skirmish maps, read from disk before the game's is first made (and
        // not from the cache that an earlier test of this program may have left).
        SysMetaFile::setUseMetaFile(false);
        testsupport::writeFile("data/db.dat", "skirmish\n{\n}\n");
        std::error_code ignored;
        std::filesystem::remove(VLGuiDataBase::cacheFile(), ignored);
        ASSERT_EQ(VLGuiDataBase::instance().skirmishScenarioCount(), 0u);
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow);
        const Menu& menu = optionsScreen(flow);
        screentest::picture("options_without_maps");
        EXPECT_EQ(menu.mapText(), "?");
        EXPECT_EQ(menu.previewKey(), "") << "no picture";
        EXPECT_EQ(menu.lockedPreviewGroup(), "");
        EXPECT_TRUE(menu.proceedButton().isDisabled());
        clickAndWait(app, PROCEED);
        EXPECT_EQ(flow.current(), "VLGuiQBSPOptionsMenuContext");
        EXPECT_FALSE(menu.isFinished());
        // The change map menu still opens, to choose a map once there is one.
        clickUntil(app, flow, CHANGE_MAP, "VLGuiQBSPChangeMapMenuContext");
    });
}

namespace
{
struct CharacterCase
{
    const char* name;
    std::int32_t magicItemsType;
    std::int32_t statistics;
    std::int32_t talismans;
    bool upgradeLimit;
};

VLGuiQBSPOptions recordFor(const CharacterCase& c)
{
    VLGuiQBSPOptions options;
    options.magicItemsType_ = c.magicItemsType;
    options.statisticsAndTalisman_ = c.statistics;
    options.experiencePoints_ = 300;
    options.magicItems_ = 3;
    options.noOfChaosTalisman_ = options.noOfNeutralTalisman_ = options.noOfLawTalisman_ = 2;
    options.manaLevel_ = options.healthLevel_ = 100;
    options.controlLimit_ = 10;
    return options;
}

std::size_t ingredientsOnTheShelf(const VLLogPortmanteau& portmanteau)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < VLLogIngredientShelf::capacity(); ++i)
        n += !portmanteau.ingredientShelf().isSlotEmpty(i);
    return n;
}
} // namespace

TEST(VLGuiQBSPOptionsMenuContext, TheCharacterTakesFixedStatisticsOrTheFreeTalismanStepsAndItsStartingBook)
{
    screentest::runScreen([](ScreenApp&) {
        const CharacterCase cases[] = {
            {"fixed", 0, 0, 6, false},
            {"configurable, random items", 1, 1, 6, true},
            {"configurable, in character", 2, 1, 0, false},
        };
        EXPECT_EQ(VLLogCharacterData(VLLogCharacterLabel("r1", "wizard_law")).talismanCount(), 0)
            << "the class's wizard before any step";
        for (const CharacterCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            const auto pCharacter = VLGuiQBSPOptionsMenuContext::createCharacter(recordFor(c));
            EXPECT_EQ(pCharacter->label(), VLLogCharacterLabel("r1", "wizard_law"));
            EXPECT_EQ(pCharacter->talismanCount(), c.talismans);
            EXPECT_EQ(pCharacter->hasUpgradeLimit(TALISMANS), c.upgradeLimit);
            ASSERT_TRUE(pCharacter->hasPortmanteau());
            if (c.statistics == 0)
            {
                EXPECT_EQ(pCharacter->controlLimit(), 10);
                EXPECT_EQ(pCharacter->maxMana(), 100);
                EXPECT_EQ(pCharacter->maxHitPoints(), 100);
                EXPECT_EQ(pCharacter->experiencePot().points(), 0);
                // Two empty talismans a bank, the ingredients on the shelf.
                const VLLogPortmanteau& book = pCharacter->portmanteau();
                for (std::size_t bank = 0; bank < VLLogPortmanteau::nBanks; ++bank)
                {
                    EXPECT_EQ(book.talismanBank(bank).size(), 2u) << "bank " << bank;
                    for (std::size_t i = 0; i < book.talismanBank(bank).size(); ++i)
                        EXPECT_TRUE(book.talismanBank(bank).at(i).isEmpty());
                }
                EXPECT_EQ(ingredientsOnTheShelf(book), 3u);
            }
            else
            {
                EXPECT_EQ(pCharacter->experiencePot().points(), 300);
                if (c.upgradeLimit)
                {
                    EXPECT_EQ(pCharacter->upgradeLimit(TALISMANS), 6) << "max(6 free steps, 3 magic items)";
                }
            }
        }
    });
}

// A new player who proceeds at once past the set-up and the portmanteau fights with the spells of
// the character the set-up made by default: a summon and an attack, whichever wizard the slot shows
// and whatever the record's seed.
TEST(VLGuiQBSPOptionsMenuContext, TheDefaultCharacterCanSummonAndAttackAtOnce)
{
    screentest::runScreen([](ScreenApp&) {
        const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
        for (std::int32_t wizard = 0; wizard < std::int32_t(general.nWizardNames()); ++wizard)
            for (std::int32_t seed = 0; seed < 10; ++seed)
            {
                VLGuiQBSPOptions options;
                options.slots_[0].wizardIndex = wizard;
                options.randomSeed_ = seed;
                const auto pCharacter = VLGuiQBSPOptionsMenuContext::createCharacter(options);
                ASSERT_TRUE(pCharacter->hasPortmanteau());
                const VLLogPortmanteau& book = pCharacter->portmanteau();
                std::string spells;
                bool summons = false;
                bool attacks = false;
                for (std::size_t bank = 0; bank < VLLogPortmanteau::nBanks; ++bank)
                    for (std::size_t i = 0; i < book.talismanBank(bank).size(); ++i)
                    {
                        const VLLogTalisman& talisman = book.talismanBank(bank).at(i);
                        if (talisman.isEmpty())
                            continue;
                        const VLPhysIngredientData* pIngredient =
                            VLPhysIngredientDataStore::instance().ingredient(talisman.ingredient()->name().view());
                        const VLPhysSpellData* pSpell = pIngredient ? pIngredient->spell(talisman.alignment()) : nullptr;
                        if (!pSpell)
                            continue;
                        spells += " " + std::string(pSpell->name().c_str());
                        summons = summons || pSpell->hasSummons();
                        attacks = attacks || pSpell->isAggressive();
                    }
                EXPECT_TRUE(summons && attacks) << "wizard " << wizard << " seed " << seed << ":" << spells;
            }
    });
}

TEST(VLGuiQBSPOptionsMenuContext, FreeTalismanStepsStopAtTheStatisticsMaximum)
{
    screentest::runScreen([](ScreenApp&) {
        // The demo's general data with 20 free steps, where talismans reach at most 18.
        SysMetaFile::setUseMetaFile(false);
        std::string data = testsupport::readFile("data/parmdata.dat");
        const std::string key = "no_of_free_talismans_increments_in_a_configurable_skirmish ";
        const std::size_t at = data.find(key + "6\n");
        ASSERT_NE(at, std::string::npos);
        data.replace(at, key.size() + 2, key + "20\n");
        testsupport::writeFile("data/parmdata.dat", data);

        const auto pCharacter = VLGuiQBSPOptionsMenuContext::createCharacter(recordFor({"", 1, 1, 0, true}));
        EXPECT_EQ(pCharacter->talismanCount(), 18);
        EXPECT_EQ(pCharacter->upgradeLimit(TALISMANS), 20);
    });
}

namespace
{
// The set-up opened on the default record: the two wizards' name lines each hold the whole name,
// and their pictured boxes stand apart, each readable.
void expectWholeNamesApart(ScreenApp& app, const char* picture)
{
    Flow flow(new VLGuiQBSPOptionsMenuContext(), app);
    const rentest::Frame window = rentest::readBack();
    app.moveMouse(int(window.width) - 10, int(window.height) - 10);
    app.frames(3);
    const Menu& menu = optionsScreen(flow);
    screentest::picture(picture);
    const std::vector<screentest::LabelContrast> labels = screentest::labelContrasts(app);
    const screentest::LabelContrast* boxes[2] = {nullptr, nullptr};
    for (int slot = 0; slot < 2; ++slot)
    {
        const std::string line = menu.playerSlot(slot).nameText().c_str();
        const char* className = slot == 0 ? "wizard_law" : "wizard_chaos";
        const std::string name = text(std::uint32_t(VLPhysDataParser::instance().objectData(className)->stringId()));
        EXPECT_EQ(line.substr(0, line.find('\n')), name) << "slot " << slot;
        for (const screentest::LabelContrast& label : labels)
            if (label.text == line)
                boxes[slot] = &label;
        ASSERT_NE(boxes[slot], nullptr) << line << " not pictured:\n" << screentest::describe(labels);
        EXPECT_GE(boxes[slot]->ratio, 4.5) << screentest::describe({*boxes[slot]});
    }
    EXPECT_LT(boxes[0]->right, boxes[1]->left) << screentest::describe({*boxes[0], *boxes[1]});
}
} // namespace

TEST(VLGuiQBSPOptionsMenu, TheWizardsWholeNamesStandApartAt640x480)
{
    screentest::runScreen([](ScreenApp& app) { expectWholeNamesApart(app, "slot_names_640x480"); });
}

TEST(VLGuiQBSPOptionsMenu, TheWizardsWholeNamesStandApartAt800x600)
{
    screentest::runScreen(
        [](ScreenApp& app) {
            ASSERT_EQ(rentest::readBack().width, 800u) << "the options' resolution";
            expectWholeNamesApart(app, "slot_names_800x600");
        },
        800, 600);
}

// Every slider's nudge buttons move its thumb a visible step: the sliders that act on the default
// record, then the magic items and talismans with random items, experience with configurable
// statistics and the game time of a timed battle.
TEST(VLGuiQBSPOptionsMenu, EachNudgeMovesItsSliderByAVisibleStep)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow);
        const Menu& menu = optionsScreen(flow);
        std::vector<bool> nudged(Menu::N_SLIDERS, false);
        const auto nudgeActive = [&] {
            for (int i = 0; i < Menu::N_SLIDERS; ++i)
            {
                const VLGuiValueSlider& slider = menu.slider(static_cast<Menu::Slider>(i));
                if (nudged[std::size_t(i)] || slider.isDisabled())
                    continue;
                nudged[std::size_t(i)] = true;
                EXPECT_GE(ft::nudgedPixels(app, slider, dialog, sliderTags[i]), 3.0) << sliderTags[i];
            }
        };
        nudgeActive();
        clickAndWait(app, magicItemsEntry(0));
        nudgeActive();
        clickAndWait(app, statisticsEntry(1));
        nudgeActive();
        clickAndWait(app, winConditionsEntry(1));
        nudgeActive();
        EXPECT_EQ(std::count(nudged.begin(), nudged.end(), true), Menu::N_SLIDERS);
    });
}
