// The quick battle options record: the settings section read value by value against the demo's
// skirmish block and its three maps, the selection lists falling back together, saving and reading
// back, and the record turned into a game's set-up.

#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/tests/qbspoptionsvalues.hpp"

#include "game/screens/core/database.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"

#include "system/pathname.hpp"
#include "system/registry.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using qbsptest::demoDefaults;
using qbsptest::valuesOf;

namespace
{
using Slots = VLGuiQBSPOptions::Slots;

constexpr const char* section = "QBSPOptions";

SysRegistry& registry()
{
    return SysRegistry::instance();
}

// Values are written straight into the registry, as a user's earlier session would leave them. A
// record constructed afterwards reads them, while one that already exists does not change.
void setText(const char* name, const char* text)
{
    registry().setStringValue(section, name, text, SysRegistry::CURRENT_USER);
}

// The registry holds unsigned numbers, so a negative setting is passed as its 32-bit pattern:
// 0xFFFFFFFF stands for -1 and 0x80000000 for the lowest 32-bit integer.
void setNumber(const char* name, std::uint32_t value)
{
    registry().setIntegerValue(section, name, value, SysRegistry::CURRENT_USER);
}

std::string storedText(const char* name)
{
    return registry().queryStringValue(section, name, SysRegistry::CURRENT_USER).c_str();
}

// The file is read from disk rather than through the registry object, so it shows what has really
// been written. VELMORA2_CONFIG_DIR must be set beforehand, because a path cannot be built from a
// null pointer.
std::string hiveText()
{
    return testsupport::readFile(std::filesystem::path(std::getenv("VELMORA2_CONFIG_DIR")) / "current_user.reg");
}

// Each slot is given as locked flag, wizard index, race. The slots after the first two keep their
// value-initialised state, which saving does not count as open.
Slots defaultSlots()
{
    Slots slots{};
    slots[0] = {false, 0, 1};
    slots[1] = {false, 1, 2};
    return slots;
}

} // namespace

TEST(VLGuiQBSPOptions, TheSectionIsReadValueByValueAndTheSelectionsFallBackTogether)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        // The map cases below rest on this count: 2 is the default and last valid index, and 3 is
        // the first one out of range. The assertion leaves the lambda at once if the data differs.
        ASSERT_EQ(VLGuiDataBase::instance().skirmishScenarioCount(), 3u) << "the demo's three skirmish maps";
        {
            // This record must be made before the test stores anything, since it stands for a
            // first run. Constructing it is also what makes the section's key, without any call to
            // save().
            const VLGuiQBSPOptions first;
            EXPECT_EQ(first.slots_, defaultSlots()) << "a first run";
            EXPECT_EQ(valuesOf(first), demoDefaults);
            EXPECT_NE(hiveText().find(section), std::string::npos) << "the section's key is made\n" << hiveText();
        }

        struct SelectionCase
        {
            const char* what;
            const char* wizards;
            const char* races;
            Slots expected;
        };
        Slots eight{};
        // Slot 0 gets wizard 1 and race 8, slot 7 gets wizard 0 and race 1, matching the first
        // eight tokens of the long case below.
        for (std::size_t i = 0; i < eight.size(); ++i)
            eight[i] = {false, static_cast<std::int32_t>((i + 1) % 2), static_cast<std::int32_t>(8 - i)};
        // Only slot 0 is filled, so the case also proves that a valid short list replaces the
        // defaults completely instead of leaving the second default wizard in place.
        Slots one{};
        one[0] = {false, 1, 5};
        // One bad token in either list discards both, even when the other list is good. Races 1 to
        // 8 are accepted. In the nine-token case the last tokens, x and 9, would spoil the lists
        // if they were read. 4294967296 is 2 to the power 32, which would wrap to the valid wizard
        // index 0 if it were cut to 32 bits.
        const SelectionCase selections[] = {
            {"one slot", "1", "5", one},
            {"nine tokens: the first eight (the ninth is never read)", "1,0,1,0,1,0,1,0,x", "8,7,6,5,4,3,2,1,9", eight},
            {"two wizards with one race", "0,1", "1", defaultSlots()},
            {"race 9", "0,1", "1,9", defaultSlots()},
            {"race 0", "0,1", "0,2", defaultSlots()},
            {"a wizard that is not a number", "0,x", "1,2", defaultSlots()},
            {"a token with a blank", "0, 1", "1,2", defaultSlots()},
            {"an empty token", "0,,1", "1,2,3", defaultSlots()},
            {"a wizard index not below the two names", "0,2", "1,2", defaultSlots()},
            {"a negative wizard index", "-1,0", "1,2", defaultSlots()},
            {"a number beyond 32 bits", "4294967296", "1", defaultSlots()},
            {"no races", "0,1", "", defaultSlots()},
        };
        // Both lists are rewritten for each case, so no case depends on the one before it. A new
        // record is needed every time because the registry is read during construction.
        for (const SelectionCase& c : selections)
        {
            setText("wizardSelections", c.wizards);
            setText("raceSelections", c.races);
            EXPECT_EQ(VLGuiQBSPOptions().slots_, c.expected) << c.what;
        }

        struct ValueCase
        {
            const char* what;
            const char* name;
            std::uint32_t stored;
            std::size_t index; // into valuesOf
            std::int32_t expected;
        };
        // A number out of range gives the setting's default and is not clamped: lives 6 becomes 3,
        // not 5. The fourth column depends on the order in which valuesOf lists the settings, so a
        // change there must be carried over here.
        const ValueCase values[] = {
            {"lives at the maximum", "lives", 5, 5, 5},
            {"lives one above the maximum: the default, not the maximum", "lives", 6, 5, 3},
            {"lives below the minimum", "lives", 0, 5, 3},
            {"the second map", "whichScenario", 1, 14, 1},
            {"a map index equal to the count", "whichScenario", 3, 14, 2},
            {"a negative map index", "whichScenario", 0xFFFFFFFFu, 14, 2},
            {"random items", "magicItemsType", 1, 0, 1},
            {"a fourth kind of magic items", "magicItemsType", 3, 0, 2},
            {"timed score", "winConditions", 1, 2, 1},
            {"no mana sprites", "manaSprites", 0, 18, 0},
            {"the most negative number", "experiencePoints", 0x80000000u, 3, 200},
        };
        // Stored values pile up from case to case, which does no harm because each check looks
        // only at the element its own case has just written.
        for (const ValueCase& c : values)
        {
            setNumber(c.name, c.stored);
            EXPECT_EQ(valuesOf(VLGuiQBSPOptions())[c.index], c.expected) << c.what;
        }
        // A value of another form counts as missing.
        setText("lives", "4");
        // As a number, 4 would lie between the default 3 and the accepted 5, so getting 3 shows
        // that the text is not converted.
        EXPECT_EQ(VLGuiQBSPOptions().lives_, 3) << "lives as a text";
    });
}

TEST(VLGuiQBSPOptions, SavingStoresTheOpenSlotsInOrderAndTheValues)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        VLGuiQBSPOptions options;
        // The default slots are cleared first. Otherwise the default wizard in slot 1 would be
        // saved as well and the expected lists would have four entries.
        options.slots_ = Slots{};
        options.slots_[0] = {false, 0, 1};
        options.slots_[2] = {false, 1, 3};
        options.slots_[5] = {false, 0, 5};
        options.slots_[6] = {true, 1, 7}; // locked: not stored
        options.lives_ = 5;
        options.gameTime_ = 15;
        options.whichScenario_ = 1;
        options.manaSprites_ = 0;
        options.save();
        EXPECT_EQ(storedText("wizardSelections"), "0,1,0");
        EXPECT_EQ(storedText("raceSelections"), "1,3,5");
        // The text is already in the file right after save(), while the program is still running.
        EXPECT_NE(hiveText().find("0,1,0"), std::string::npos) << hiveText();

        const VLGuiQBSPOptions loaded;
        // Slots 0, 2 and 5 come back as 0, 1 and 2, because the stored lists carry no slot numbers
        // and are read into the slots from the front.
        Slots expected{};
        expected[0] = {false, 0, 1};
        expected[1] = {false, 1, 3};
        expected[2] = {false, 0, 5};
        EXPECT_EQ(loaded.slots_, expected) << "the order is kept, not the positions";
        EXPECT_EQ(valuesOf(loaded), valuesOf(options));
        EXPECT_NE(loaded.randomSeed_, options.randomSeed_) << "the seed is drawn afresh, never stored";
    });
}

TEST(VLGuiQBSPOptions, AGameDataTakesTheMapTheRulesAndTheSeed)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
        ASSERT_EQ(dataBase.skirmishScenarioCount(), 3u);
        VLGuiQBSPOptions options;
        const VLGuiQBSPOptions copy(options);
        EXPECT_EQ(copy.randomSeed_, options.randomSeed_) << "a copy keeps the seed";
        EXPECT_EQ(valuesOf(copy), valuesOf(options));
        const VLGuiQBSPOptions other;
        EXPECT_NE(other.randomSeed_, options.randomSeed_) << "two records of a run";

        // The game time counts in minutes and the limit in seconds, so 15 gives 15 * 60 = 900.
        // With win condition 0 the 20 minutes are ignored and the limit is 0.
        struct RuleCase
        {
            std::int32_t winConditions;
            std::int32_t gameTime;
            double limit;
        };
        for (const RuleCase& c : {RuleCase{0, 20, 0.0}, RuleCase{1, 15, 900.0}})
        {
            options.winConditions_ = c.winConditions;
            options.gameTime_ = c.gameTime;
            options.whichScenario_ = 1;
            options.placesOfPower_ = 7;
            options.food_ = 9;
            options.enchantedItems_ = 5;
            options.manaSprites_ = 0;
            // Law becomes 6 and chaos 1 while neutral keeps its default 2, so a mix-up between the
            // three counts would show in the checks below.
            options.noOfLawTalisman_ = 6;
            options.noOfChaosTalisman_ = 1;
            VLLogGameData gameData;
            options.applyToGameData(gameData);
            EXPECT_DOUBLE_EQ(gameData.timeLimit_, c.limit) << c.winConditions << " " << c.gameTime;
            EXPECT_DOUBLE_EQ(gameData.timeRemaining_, c.limit);
            EXPECT_EQ(gameData.winConditions_, c.winConditions);

            const VLGuiScenarioData& map = dataBase.skirmishScenario(1);
            EXPECT_EQ(gameData.planetPath(), map.planetFile());
            EXPECT_EQ(gameData.environmentPath(), map.environmentFile());
            EXPECT_EQ(gameData.scenarioPath(), SysPathName("data/scenarios/greenvale/greenvale_duel8.scn"));
            EXPECT_EQ(gameData.conditionsPath(), SysPathName("data/scenarios/greenvale/greenvale_duel8.act"));
            EXPECT_EQ(gameData.gameType(), VLLogGameType::SKIRMISH_GAME);
            // Only the low eight bits of the record's seed reach the game: a seed of 300 would
            // arrive as 44.
            EXPECT_EQ(gameData.randomSeed(), options.randomSeed_ & 255);
            EXPECT_EQ(gameData.placesOfPower(), 7);
            EXPECT_EQ(gameData.food_, 9u);
            EXPECT_EQ(gameData.enchantedItems_, 5u);
            EXPECT_EQ(gameData.manaSprites_, 0u);
            EXPECT_EQ(gameData.magicItemsType_, options.magicItemsType_);
            EXPECT_EQ(gameData.statisticsAndTalisman_, options.statisticsAndTalisman_);
            // From here to the experience points, the expected numbers are the record's defaults,
            // which the loop never sets.
            EXPECT_EQ(gameData.controlLimit_, 10u);
            EXPECT_EQ(gameData.manaLevel_, 100u);
            EXPECT_EQ(gameData.healthLevel_, 100u);
            EXPECT_EQ(gameData.experiencePoints_, 200u);
            EXPECT_EQ(gameData.noOfLawTalisman_, 6u);
            EXPECT_EQ(gameData.noOfNeutralTalisman_, 2u);
            EXPECT_EQ(gameData.noOfChaosTalisman_, 1u);
            EXPECT_EQ(gameData.magicItems_, 3u);
        }

        // The first map has no conditions file; a map the list lacks sets no path at all.
        for (const std::int32_t index : {0, 3, -1})
        {
            // Only the map changes here. The other rules stay as the last pass of the loop above
            // left them, which is why places of power is still 7 below.
            options.whichScenario_ = index;
            // A new game data for every index ensures that a path found set comes from this call
            // and not from an earlier map.
            VLLogGameData gameData;
            options.applyToGameData(gameData);
            EXPECT_EQ(gameData.planetPath().isSet(), index == 0) << index;
            EXPECT_EQ(gameData.scenarioPath().isSet(), index == 0) << index;
            EXPECT_EQ(gameData.environmentPath().isSet(), index == 0) << index;
            // Both an unset path and one set to an empty name count as having no conditions file.
            EXPECT_FALSE(gameData.conditionsPath().isSet() && !gameData.conditionsPath().pathname().empty()) << index;
            EXPECT_EQ(gameData.gameType(), VLLogGameType::SKIRMISH_GAME) << "the rules still go in";
            EXPECT_EQ(gameData.placesOfPower(), 7);
        }
    });
}
