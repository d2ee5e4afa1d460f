/*
 * Pins down a race's score: the byte layout of its block, how its counters turn into points with
 * the scoring option on and off, and its saved form, printed form and changed flag. Some tests
 * drive the counting methods and read the block back; others go the opposite way and plant
 * counters at raw offsets through scoreWith. The scoring option lives outside the score, so a test
 * that depends on it sets it before counting anything.
 */
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"

#include "game/logic/actors/scoringoption.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using scntest::load;
using scntest::saved;

namespace
{
// A score whose counters are given by offset in its block.
VLLogScore scoreWith(std::initializer_list<std::pair<std::size_t, std::int32_t>> fields)
{
    VLLogScore::Block block{};
    // Values are copied in as raw bytes, so an offset plus 4 must stay within the 116-byte block.
    // Fields that no pair names keep the 0 from the braces above.
    for (const auto& [offset, value] : fields)
        std::memcpy(block.data() + offset, &value, sizeof value);
    VLLogScore score(0);
    // The whole block is replaced, so the race 0 given to the constructor gives way to whatever
    // stands at offset 0.
    score.assign(block);
    return score;
}

class Score : public testing::Test
{
protected:
    void SetUp() override { scntest::useDemoData(100); }
};
} // namespace

TEST_F(Score, TheBlockKeepsItsFixedOffsetsFieldByField)
{
    scntest::setScoringOption(1);
    VLLogScore score(5);
    score.addGross(30);
    score.countChiefUpgrade();
    score.countLordUpgrade();
    score.countPickUp(VLLogScore::TALISMAN);
    const VLLogScore::Block block = score.block();
    const scntest::Bytes bytes(block.begin(), block.end());
    EXPECT_EQ(bytes.size(), 116u);
    EXPECT_EQ(scntest::hex(bytes, 0, 4), "05 00 00 00") << "the race first";
    EXPECT_EQ(scntest::hex(bytes, 24, 8), "01 00 00 00 01 00 00 00") << "chief and lord upgrades";
    // Counters lie low byte first: 30 is 0x1e and comes out as 1e 00 00 00.
    EXPECT_EQ(scntest::hex(bytes, 36, 4), "1e 00 00 00") << "gross";
    EXPECT_EQ(scntest::hex(bytes, 104, 4), "01 00 00 00") << "talismans picked up";
    EXPECT_EQ(scntest::hex(bytes, 112, 4), "01 00 00 00") << "changed, then zero padding";

    // Kills are 4-byte counters indexed by race, so race 8 sits 32 bytes in. The changed flag is
    // itself a field of the block and was left at 0.
    const VLLogScore kills = scoreWith({{VLLogScore::killsOffset, 7}, {VLLogScore::killsOffset + 32, 2}});
    EXPECT_EQ(kills.kills(0), 7);
    EXPECT_EQ(kills.kills(8), 2);
    EXPECT_EQ(kills.killsTotal(), 9);
    EXPECT_FALSE(kills.changed());
}

TEST_F(Score, WithTheOptionOffWizardKillsLessSelfKillsMakeTheTotal)
{
    scntest::setScoringOption(2); // anything but 1 is off
    EXPECT_EQ(scoringSystemOption(), 0);
    VLLogScore score = scoreWith({{16, 3}, {32, 1}, {8, 500}, {24, 4}, {VLLogScore::pickUpsOffset, 9}});
    score.addGross(1000);
    EXPECT_EQ(score.gross(), 0) << "kill points count only with the option on";
    EXPECT_FALSE(score.changed());
    // 3 wizard kills less 1 self kill; the mana, upgrades and pick-ups planted above add nothing.
    EXPECT_EQ(score.total(), 2);
}

TEST_F(Score, WithTheOptionOnEveryComponentCounts)
{
    scntest::setScoringOption(1);
    // One enemy wizard, 55 mana gained, 2 chief and 1 lord upgrades, 4 food, 1 enchanted item and
    // 3 mana sprites picked up, 30 kill points.
    VLLogScore score = scoreWith({{16, 1}, {8, 55}, {24, 2}, {28, 1}, {VLLogScore::grossOffset, 30}});
    for (int i = 0; i < 4; ++i)
        score.countPickUp(VLLogScore::FOOD);
    score.countPickUp(VLLogScore::ENCHANTED_ITEM);
    for (int i = 0; i < 3; ++i)
        score.countPickUp(VLLogScore::MANA_SPRITE);
    // 55 mana gained gives 5 points: the remainder is dropped, not rounded up.
    EXPECT_EQ(score.manaPoints(), 5);
    EXPECT_EQ(score.wizardKillPoints(), 100);
    // Gross 30, mana 5 and the wizard's 100, then 350 for the three upgrades and 70 for the
    // pick-ups.
    EXPECT_EQ(score.total(), 30 + 5 + 100 + 250 + 100 + 20 + 20 + 30);
    EXPECT_EQ(score.total(), 555);

    const VLLogScore selfKilled = scoreWith({{32, 2}});
    EXPECT_EQ(selfKilled.wizardSelfKillPoints(), -200);
}

TEST_F(Score, AScoreSurvivesASaveAndADamagedOneFails)
{
    scntest::setScoringOption(1);
    VLLogScore score(3);
    score.addGross(12);
    score.countPickUp(VLLogScore::INGREDIENT);
    const scntest::Bytes bytes = saved(score);
    EXPECT_EQ(bytes.size(), 5u + 116u) << "the object header, then the raw block";

    VLLogScore read{PerConstructor{}};
    ASSERT_EQ(load(bytes, read), "");
    EXPECT_EQ(saved(read), bytes);
    EXPECT_EQ(read.race(), 3);
    EXPECT_EQ(read.gross(), 12);
    EXPECT_EQ(read.pickUps(VLLogScore::INGREDIENT), 1);
    EXPECT_TRUE(read.changed());

    scntest::Bytes badRace = bytes;
    // Byte 5 is the first after the 5-byte header, so it is the low byte of the race.
    badRace[5] = 9;
    VLLogScore other(1);
    EXPECT_NE(load(badRace, other).find("race"), std::string::npos);
    EXPECT_EQ(other.race(), 1) << "a refused block changes nothing";
    EXPECT_FALSE(load(scntest::Bytes(bytes.begin(), bytes.end() - 1), other).empty());
}

TEST_F(Score, TheDumpListsTheMainCountersAndTheKillsByRace)
{
    const VLLogScore score = scoreWith({{0, 2}, {4, 11}, {12, 3}, {36, 40}, {76, 6}, {80, 4}, {44, 1}});
    std::ostringstream out;
    out << score;
    EXPECT_EQ(out.str(), "VLLogScore: race RACE_2, mana used 11, spells cast 3, gross 40, created 6, destroyed 4, "
                         "kills [0, 1, 0, 0, 0, 0, 0, 0, 0, ]\n");
}

TEST_F(Score, WithoutANetworkSessionTheChangedFlagIsClearedAndNothingSent)
{
    scntest::setScoringOption(1);
    VLLogScore score(1);
    score.addGross(5);
    ASSERT_TRUE(score.changed());
    score.sendIfChanged();
    EXPECT_FALSE(score.changed());
}
