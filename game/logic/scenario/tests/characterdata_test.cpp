/*
 * Checks the records of a character: the rules that price and limit its upgrades, the experience
 * pot that pays for them, the starting upgrades that spend a new character's pot, and the saved
 * form. Each upgradable statistic has a current value and a committed base; buying raises the
 * current value, and a refund goes back no further than the base. Many tests put their own rules
 * into the demo data so that costs can be worked out by hand. The data has to be installed before
 * a character is built, since the character takes its statistics from it.
 */
#include "game/logic/actors/characterinventory.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/logic/spells/portmanteau.hpp"
#include "game/logic/spells/startingupgrade.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

using scntest::load;
using scntest::saved;

namespace
{
// Every upgradable statistic grows by the same rule: offset 100, step 10, maximum 200, cost base
// 50, cost step 25; the control limit's step costs nothing when asked for.
std::vector<std::pair<std::string, std::string>> sameRules(const char* controlCosts = "50 25")
{
    // Each pair is a pattern and the text that replaces it. The line break in front ties the
    // keyword to the start of a line, so a longer word ending in it does not match. Mana is not in
    // the list and keeps the rule of the demo data unless a test adds one.
    return {{"\nhealth [0-9 ]+", "\nhealth 100 10 200 50 25"},
            {"\ncontrollimit [0-9 ]+", std::string("\ncontrollimit 100 10 200 ") + controlCosts},
            {"\ntalismannumber [0-9 ]+", "\ntalismannumber 100 10 200 50 25"}};
}

// Reads the class data as it is at the time of the call, so a test has to install its rules first.
VLLogCharacterData lawWizard()
{
    return VLLogCharacterData(VLLogCharacterLabel("ann", "wizard_law"));
}
} // namespace

TEST(CharacterUpgrades, LevelsCostsAndStepsFollowTheRule)
{
    scntest::useDemoDataWith(sameRules());
    struct Case
    {
        std::int32_t value;
        std::int32_t level;
        std::int32_t cost;
        bool canStep;
        std::int32_t next;
    };
    // The level is the number of whole steps above 100, and the cost is 50 + 25 * level. For 195
    // that is level 9, since 95 / 10 is cut to 9, and 50 + 225 = 275. A purchase goes to the next
    // full step: 195 gives 200, and 95, which counts as level 0, gives 110 and not 105. At 200 a
    // cost is still worked out, but no step is allowed.
    const Case cases[] = {
        {120, 2, 100, true, 130}, {195, 9, 275, true, 200}, {200, 10, 300, false, 0}, {95, 0, 50, true, 110},
        {100, 0, 50, true, 110},
    };
    for (const Case& c : cases)
    {
        VLLogCharacterData character(VLLogCharacterLabel("ann", "wizard_law"));
        character.setMaxHitPoints(c.value);
        // More than the highest cost in the table, 300, so a refusal can only come from the
        // maximum.
        VLLogExperiencePot pot(1000);
        EXPECT_EQ(character.upgradeLevel(MAX_HIT_POINTS), c.level) << c.value;
        EXPECT_EQ(character.nextUpgradeCost(MAX_HIT_POINTS), c.cost) << c.value;
        ASSERT_EQ(character.canBuyUpgrade(MAX_HIT_POINTS, pot), c.canStep) << c.value;
        if (!c.canStep)
            continue;
        character.buyUpgrade(MAX_HIT_POINTS, pot);
        EXPECT_EQ(character.maxHitPoints(), c.next) << c.value;
        EXPECT_EQ(pot.points(), 1000 - c.cost) << c.value;
    }
}

TEST(CharacterUpgrades, TheLandedManaRuleOnTheLawWizard)
{
    scntest::useDemoData();
    VLLogCharacterData character = lawWizard();
    ASSERT_EQ(character.maxMana(), 120);
    EXPECT_EQ(character.upgradeLevel(MAX_MANA), 1);
    EXPECT_EQ(character.nextUpgradeCost(MAX_MANA), 75);
    // Exactly the price of the step: a pot that just covers the cost is enough and ends at 0.
    VLLogExperiencePot pot(75);
    ASSERT_TRUE(character.canBuyUpgrade(MAX_MANA, pot));
    character.buyUpgrade(MAX_MANA, pot);
    EXPECT_EQ(character.maxMana(), 140);
    EXPECT_EQ(pot.points(), 0);
}

TEST(CharacterUpgrades, PotsCeilingsAndRefunds)
{
    scntest::useDemoDataWith(sameRules("0 0"));
    VLLogCharacterData character = lawWizard();
    for (const VLLogCharacterStatistic which : {MAX_HIT_POINTS, MAX_MANA, CONTROL_LIMIT, TALISMANS})
        EXPECT_EQ(character.baseStatistic(which), character.statistic(which)) << which;
    VLLogExperiencePot pot(0);
    // Nothing is above its base, so there is no step to take back and the pot must not grow.
    character.refundAllUpgrades(pot);
    character.refundUpgrades(TALISMANS, pot);
    EXPECT_EQ(pot.points(), 0) << "a new character has nothing to refund";

    character.setControlLimit(150);
    ASSERT_EQ(character.nextUpgradeCost(CONTROL_LIMIT), 0);
    EXPECT_FALSE(character.canBuyUpgrade(CONTROL_LIMIT, pot)) << "an empty pot pays not even nothing";
    // The cost is still 0. A purchase needs a pot above zero as well as one that covers the cost,
    // so a single point makes the difference.
    pot.setPoints(1);
    EXPECT_TRUE(character.canBuyUpgrade(CONTROL_LIMIT, pot));

    character.setMaxHitPoints(190);
    pot.setPoints(10000);
    // The next step from 190 is 200, which is above 195. It is refused, not shortened to fit the
    // ceiling, although the rule's own maximum of 200 would allow it.
    character.setUpgradeLimit(MAX_HIT_POINTS, 195);
    EXPECT_FALSE(character.canBuyUpgrade(MAX_HIT_POINTS, pot)) << "a lower ceiling";
    character.setUpgradeLimit(MAX_HIT_POINTS, 300);
    // Already at the rule's maximum. The ceiling of 300 takes the place of that maximum, so it can
    // also raise it.
    character.setMaxHitPoints(200);
    EXPECT_TRUE(character.canBuyUpgrade(MAX_HIT_POINTS, pot)) << "a higher ceiling";
    character.clearUpgradeLimit(MAX_HIT_POINTS);
    EXPECT_FALSE(character.hasUpgradeLimit(MAX_HIT_POINTS));
    EXPECT_FALSE(character.canBuyUpgrade(MAX_HIT_POINTS, pot)) << "the rule's maximum again";

    // This setter and the next commit their values, so 120 and 100 become the bases that the
    // refunds below return to.
    character.setMaxHitPoints(120);
    character.setTalismanCount(100);
    // From 120 this costs 100 and gives 130; the second purchase costs 125 and gives 140. The
    // talisman step from 100 costs 50.
    character.buyUpgrade(MAX_HIT_POINTS, pot);
    character.buyUpgrade(MAX_HIT_POINTS, pot);
    character.buyUpgrade(TALISMANS, pot);
    EXPECT_EQ(pot.points(), 10000 - 100 - 125 - 50);
    ASSERT_TRUE(character.isUpgraded(MAX_HIT_POINTS));
    // Takes back only the last step, from 140 to 130, and returns the 125 paid for it. The first
    // step stays, so 150 remain spent.
    character.refundUpgrade(MAX_HIT_POINTS, pot);
    EXPECT_EQ(character.maxHitPoints(), 130);
    EXPECT_EQ(pot.points(), 10000 - 100 - 50);
    // Goes from 130 down to the base of 120 and returns 100. The 50 for the talisman stay spent
    // until talismans are refunded by name.
    character.refundAllUpgrades(pot);
    EXPECT_EQ(character.maxHitPoints(), 120);
    EXPECT_EQ(character.talismanCount(), 110) << "talismans are not refunded with the others";
    EXPECT_EQ(pot.points(), 10000 - 50);
    character.refundUpgrades(TALISMANS, pot);
    EXPECT_EQ(character.talismanCount(), 100);
    EXPECT_EQ(pot.points(), 10000);

    character.buyUpgrade(MAX_MANA, pot);
    // Makes the bought value the new base. After that it no longer counts as an upgrade and cannot
    // be refunded.
    character.commitStatistics();
    EXPECT_FALSE(character.isUpgraded(MAX_MANA)) << "committed steps stay";
}

TEST(CharacterUpgrades, AStepSizeOfZeroAllowsNoStep)
{
    // A step of 0 must not be used as a divisor when the level is worked out: the level is 0 and
    // no purchase is offered, however full the pot.
    scntest::useDemoDataWith({{"\nhealth [0-9 ]+", "\nhealth 100 0 200 50 25"}});
    VLLogCharacterData character = lawWizard();
    VLLogExperiencePot pot(1000);
    EXPECT_EQ(character.upgradeLevel(MAX_HIT_POINTS), 0);
    EXPECT_FALSE(character.canBuyUpgrade(MAX_HIT_POINTS, pot));
}

TEST(ExperiencePot, AddSpendAndTakeAll)
{
    VLLogExperiencePot pot(10);
    pot.spend(25);
    EXPECT_EQ(pot.points(), -15) << "spending does not check";
    VLLogExperiencePot other(7);
    // Adds the points to its own and empties the source: 7 + (-15) = -8. Negative points move over
    // like positive ones.
    other.takeAllFrom(pot);
    EXPECT_EQ(other.points(), -8);
    EXPECT_EQ(pot.points(), 0) << "also when the taken points were negative";
    // Copying moves the points: the copy gets -8 and the source is left with 0, so points are not
    // doubled. Take care wherever a pot is passed by value.
    VLLogExperiencePot copy(other);
    EXPECT_EQ(copy.points(), -8);
    EXPECT_EQ(other.points(), 0);

    std::ostringstream out;
    out << copy;
    EXPECT_EQ(out.str(), "VLLogExperiencePot: -8 points\n");
    // The points come last in the saved form, as four bytes with the lowest first: -8 is f8 ff ff
    // ff. Four bytes in hex with three blanks between them make 11 characters.
    EXPECT_EQ(scntest::hex(saved(copy)).substr(scntest::hex(saved(copy)).size() - 11), "f8 ff ff ff");
}

// Every statistic of the law wizard at 100 under the same rule, with the pot.
std::unique_ptr<VLLogCharacterData> startingCharacter(std::int32_t points, std::int32_t hitPoints = 100)
{
    auto pCharacter = std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("ann", "wizard_law"));
    // Moves these statistics to the offset of the rules, where each is at level 0 and its first
    // step costs 50.
    for (const VLLogCharacterStatistic which : {MAX_MANA, CONTROL_LIMIT, TALISMANS})
        pCharacter->setStatistic(which, 100);
    pCharacter->setMaxHitPoints(hitPoints);
    pCharacter->experiencePot().setPoints(points);
    return pCharacter;
}

// The splits are percentages of the pot for hit points, mana, control limit and talismans, in that
// order. The name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct StartingCase
{
    const char* name;
    const char* splits;
    std::int32_t hitPoints;
    // Maximum hit points, maximum mana, control limit, talismans, the pot.
    std::int32_t expected[5];
};

class StartingUpgrades : public testing::TestWithParam<StartingCase>
{
};

TEST_P(StartingUpgrades, PercentagesOfTheStartingPotThenTheLeftOver)
{
    const StartingCase& c = GetParam();
    auto rules = sameRules();
    // The shared rules leave mana out; it gets the same numbers here so that all four statistics
    // cost the same.
    rules.push_back({"\nmana [0-9 ]+", "\nmana 100 10 200 50 25"});
    rules.push_back({"configuration_percentage_splits 50:30:10:10", std::string("configuration_percentage_splits ") + c.splits});
    scntest::useDemoDataWith(rules);
    const auto pCharacter = startingCharacter(1000, c.hitPoints);
    VLLogCharacterData& character = *pCharacter;
    // With 40:30:20:10 the passes spend 50 of 100 on talismans, 50 + 75 of 200 on the control
    // limit, 225 of 300 on mana and 350 of 400 on hit points. The 250 left pay 75 for a talisman
    // step and 100 for a control limit step. The last 75 do not cover the next mana step at 125.
    VLLogScenario::applyStartingUpgrades(character);
    // With hit points at 200 their pass spends nothing, so 600 are left. The rounds then pay 75,
    // 100 and 125 for a talisman, control limit and mana step, and 100 and 125 for another
    // talisman and control limit step, which leaves 75.
    EXPECT_EQ(character.maxHitPoints(), c.expected[0]);
    EXPECT_EQ(character.maxMana(), c.expected[1]);
    EXPECT_EQ(character.controlLimit(), c.expected[2]);
    EXPECT_EQ(character.talismanCount(), c.expected[3]);
    EXPECT_EQ(character.experiencePot().points(), c.expected[4]);
}

// 40/30/20/10: talismans buy 2 steps with 100 (50 left over), control limit 2 with 200, mana 3
// with 300, hit points 4 with 400; the 250 left buy a talisman and a control limit step.
// 0/0/0/4: a talisman budget of 40 buys nothing in its pass; the left-over rounds buy three
// steps of each. At its maximum, hit points take nothing and leave more to the others.
INSTANTIATE_TEST_SUITE_P(Splits, StartingUpgrades,
                         testing::Values(StartingCase{"FortyThirtyTwentyTen", "40:30:20:10", 100, {140, 130, 130, 120, 75}},
                                         StartingCase{"BelowTheFirstStep", "0:0:0:4", 100, {130, 130, 130, 130, 100}},
                                         StartingCase{"HitPointsAtTheirMaximum", "40:30:20:10", 200,
                                                      {200, 140, 140, 130, 75}}),
                         [](const testing::TestParamInfo<StartingCase>& info) { return info.param.name; });

TEST(StartingUpgrade, TheBudgetOfALargePotDoesNotWrap)
{
    scntest::useDemoDataWith({{"\nhealth [0-9 ]+", "\nhealth 100 10 200 10000000 0"}});
    const auto pCharacter = startingCharacter(50000000);
    VLLogCharacterData& character = *pCharacter;
    // The starting pot, the percentage and the statistic. 50,000,000 * 100 is 5,000,000,000, more
    // than 32 bits can hold, so the budget has to be worked out in a wider type before dividing by
    // 100.
    const StartingUpgrade upgrade{50000000, 100, MAX_HIT_POINTS};
    upgrade.apply(character);
    EXPECT_EQ(character.maxHitPoints(), 150) << "five steps of 10,000,000";
    EXPECT_EQ(character.experiencePot().points(), 0);
    // The pot is empty now, so a single further step is refused and reported as false.
    EXPECT_FALSE(upgrade.applyOnce(character));
    // The smaller percentage comes first, which is why the talismans with 10 percent are served
    // before the hit points in the splits above.
    EXPECT_TRUE(startingUpgradeLess({0, 10, TALISMANS}, {0, 20, MAX_HIT_POINTS}));
}

TEST(CharacterRecord, TheSavedFormIsPlainAndReadsBackWhole)
{
    scntest::useDemoDataWith(sameRules());
    VLLogCharacterData character = lawWizard();
    // Four different bytes, so a changed byte order or a scrambled value would show in the search
    // below.
    character.setStatistic(MAX_HIT_POINTS, 0x11223344);
    character.setStatistic(TALISMANS, 101);
    character.experiencePot().setPoints(500);
    // From 101 the level is still 0: the step costs 50 and ends at 110, not 111. The base stays at
    // 101, so the saved record holds two different values for talismans.
    character.buyUpgrade(TALISMANS, character.experiencePot());
    character.setUpgradeLimit(CONTROL_LIMIT, 44);
    character.portmanteau().cycleAlignmentSplit();

    const VLLogCharacterData* pCharacter = &character;
    const scntest::Bytes bytes = saved(pCharacter);
    // Hit points, attack, defence, mana, control limit and talismans, with the bought 110 as the
    // current value.
    const std::int32_t plain[] = {0x11223344, 4, 5, 120, 25, 110};
    scntest::Bytes statistics(sizeof plain);
    std::memcpy(statistics.data(), plain, sizeof plain);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), statistics.begin(), statistics.end()), bytes.end())
        << "the six statistics plain, in saved order: " << scntest::hex(bytes);
    // Four bases and then four ceilings, both in the order mana, hit points, control limit,
    // talismans, which differs from the order of the statistics above. A ceiling of -1 means that
    // none is set.
    const std::int32_t basesAndCeilings[] = {120, 0x11223344, 25, 101, -1, -1, 44, -1};
    scntest::Bytes tail(sizeof basesAndCeilings);
    std::memcpy(tail.data(), basesAndCeilings, sizeof basesAndCeilings);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), tail.begin(), tail.end()), bytes.end())
        << "bases and ceilings plain: " << scntest::hex(bytes);

    VLLogCharacterData* pRead = nullptr;
    ASSERT_EQ(load(bytes, pRead), "");
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(saved(static_cast<const VLLogCharacterData*>(pRead)), bytes);
    EXPECT_EQ(pRead->maxHitPoints(), 0x11223344);
    EXPECT_EQ(pRead->talismanCount(), 110);
    EXPECT_EQ(pRead->baseStatistic(TALISMANS), 101);
    EXPECT_TRUE(pRead->isUpgraded(TALISMANS));
    EXPECT_EQ(pRead->upgradeLimit(CONTROL_LIMIT), 44);
    EXPECT_EQ(pRead->experiencePot().points(), 450);
    ASSERT_TRUE(pRead->hasPortmanteau());
    EXPECT_EQ(pRead->portmanteau().splitPresetIndex(), 1);
    EXPECT_EQ(pRead->inventory().size(), 0u);
    EXPECT_FALSE(pRead->hasWizard());
    delete pRead;
}

TEST(CharacterRecord, ASavedInventoryEntryOrACutRecordFailsCleanly)
{
    scntest::useDemoData();
    VLLogCharacterInventory inventory;
    scntest::Bytes bytes = saved(inventory);
    // The entry count comes before the closing id of the body's pointer.
    ASSERT_GE(bytes.size(), 8u);
    // Makes sure that these four bytes really are the count of zero before one is changed. If the
    // layout moved, the test would stop here and not damage some other field.
    ASSERT_EQ(scntest::hex(bytes, bytes.size() - 8, 4), "00 00 00 00") << scntest::hex(bytes);
    bytes[bytes.size() - 8] = 1;
    VLLogCharacterInventory read{PerConstructor{}};
    EXPECT_NE(load(bytes, read), "");
    // After the failed read the inventory must still be usable and hold no half-read entry.
    EXPECT_EQ(read.size(), 0u);

    VLLogCharacterData character = lawWizard();
    const VLLogCharacterData* pCharacter = &character;
    bytes = saved(pCharacter);
    // Cuts in the first half, in the middle and just before the end, so that the record breaks off
    // in different parts of the character.
    for (const std::size_t size : {bytes.size() / 4, bytes.size() / 2, bytes.size() - 9})
    {
        VLLogCharacterData* pRead = nullptr;
        EXPECT_NE(load(scntest::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)), pRead), "")
            << size;
        // The pointer may be null or name a partly read character, and destroying the latter has
        // to work too.
        delete pRead;
    }
}

TEST(CharacterRecord, ASpellBookFromItsDataAndAReplacedOne)
{
    scntest::useDemoData();
    // A book name without data still gives the character a portmanteau, so callers need not handle
    // a missing one here.
    VLLogCharacterData character(VLLogCharacterLabel("ann", "wizard_law"), "no such book");
    ASSERT_TRUE(character.hasPortmanteau());
    auto* pBook = new VLLogPortmanteau;
    // The character takes over the new book and drops the one it had, so the test does not delete
    // it, and references to the old book are no longer valid.
    character.setPortmanteau(pBook);
    EXPECT_EQ(&character.portmanteau(), pBook);
}
