/*
 * Checks the game record and the race record of a scenario: default values, assignment, the loss
 * of a life, the saved byte form and the debug print. Most record tests start from one filled
 * record, pass it through saved() and load(), and compare single members as well as the whole byte
 * string. Positions inside the bytes are counted back from the end, so they depend only on the
 * fixed-size members stored last. Death times come from the clock shared through SimManager, which
 * a test must set before it calls loseLife.
 */
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <gtest/gtest.h>

#include <sstream>

using scntest::load;
using scntest::saved;

namespace
{
// Every saved member away from its default, and the unsaved ones too.
VLLogGameData filledRecord()
{
    VLLogGameData data;
    data.setPlanetPath(SysPathName("models/planets/greenvale/greenvale.pln"));
    data.setEnvironmentPath(SysPathName("models/planets/greenvale/greenvale.env"));
    data.setScenarioPath(SysPathName("data/scenarios/skirmish.scn"));
    data.setConditionsPath(SysPathName("data/scenarios/skirmish.act"));
    data.setPlacesOfPower(40);
    data.setReservedFlag(true);
    data.setGameType(VLLogGameType::SKIRMISH_GAME);
    data.setRandomSeed(200);
    data.setEntryPortalName("north_gate");
    // Neighbouring slots get different values, so slots shifted or swapped by a copy or a load
    // show up: slot 1 holds wizard_law, 2 lives and attacker 7, slot 4 holds wizard_chaos, 5 lives
    // and attacker 4.
    for (int slot = 0; slot < VLLogGameData::nRaceSlots; ++slot)
    {
        data.setRaceWizardClass(slot, slot % 2 ? "wizard_law" : "wizard_chaos");
        data.setLives(slot, slot + 1);
        data.setWizardAttacker(slot, 8 - slot);
    }
    data.reservedSetting_ = 7;
    data.difficulty_ = DIFFICULTY_WIZARD;
    data.magicItemsType_ = 2;
    data.statisticsAndTalisman_ = 1;
    data.winConditions_ = 1;
    // The eight counts run from 31 to 38 without a repeat, so two of them exchanged in the saved
    // form are noticed. The round trip test looks for the first two, 31 and 32, in the raw bytes.
    data.controlLimit_ = 31;
    data.manaLevel_ = 32;
    data.healthLevel_ = 33;
    data.experiencePoints_ = 34;
    data.noOfLawTalisman_ = 35;
    data.noOfNeutralTalisman_ = 36;
    data.noOfChaosTalisman_ = 37;
    data.magicItems_ = 38;
    data.timeLimit_ = 600.0;
    data.timeRemaining_ = 123.5;
    // These three are not part of the saved bytes. They are nonzero here so that a 0 after a load
    // proves it.
    data.food_ = 50;
    data.manaSprites_ = 60;
    data.enchantedItems_ = 70;
    return data;
}
} // namespace

TEST(GameData, ANewRecordHasItsDefaults)
{
    const VLLogGameData data;
    EXPECT_EQ(data.difficulty_.value(), DIFFICULTY_INITIATE);
    EXPECT_FALSE(data.planetPath().isSet());
    EXPECT_FALSE(data.environmentPath().isSet());
    EXPECT_FALSE(data.scenarioPath().isSet());
    EXPECT_FALSE(data.conditionsPath().isSet());
    EXPECT_TRUE(data.entryPortalName().empty());
    EXPECT_FALSE(data.hasLevel());
    EXPECT_FALSE(data.hasEnvironment());
    EXPECT_FALSE(data.hasSceneRoot());
    for (int slot = 0; slot < VLLogGameData::nRaceSlots; ++slot)
    {
        EXPECT_EQ(data.lives(slot), 0);
        EXPECT_EQ(data.deathTime(slot), 0.0);
        EXPECT_EQ(data.wizardAttacker(slot), 0);
        // No lives does not by itself mean a dead wizard: a new slot has 0 lives and still reports
        // no death.
        EXPECT_FALSE(data.wizardDied(slot));
        EXPECT_TRUE(data.raceWizardClass(slot).empty());
    }
    // The four without a default of their own start at 0.
    EXPECT_EQ(data.gameType(), VLLogGameType::SINGLE_PLAYER_GAME);
    EXPECT_EQ(data.magicItemsType_, 0);
    EXPECT_EQ(data.statisticsAndTalisman_, 0);
    EXPECT_EQ(data.winConditions_, 0);
}

TEST(GameData, AssigningKeepsTheTargetsConditionsPathWhenTheOtherHasNone)
{
    VLLogGameData source = filledRecord();
    // An unset conditions path in the source is the one case in which the target keeps its own;
    // the other members checked below are taken over.
    source.setConditionsPath(SysPathName());
    VLLogGameData target;
    target.setConditionsPath(SysPathName("data/own.act"));
    target = source;
    EXPECT_EQ(target.conditionsPath(), SysPathName("data/own.act"));
    EXPECT_EQ(target.planetPath(), source.planetPath());
    // Assignment carries food_ over although saving leaves it out, so a copy holds more than a
    // save and load would give.
    EXPECT_EQ(target.food_, 50u);
    EXPECT_EQ(target.lives(8), 9);
    EXPECT_EQ(target.entryPortalName(), "north_gate");
    EXPECT_EQ(target.difficulty_.value(), DIFFICULTY_WIZARD);

    const VLLogGameData copy(filledRecord());
    EXPECT_EQ(copy.conditionsPath(), SysPathName("data/scenarios/skirmish.act"));
    EXPECT_EQ(copy.timeRemaining_, 123.5);

    target = target; // self-assignment changes nothing
    EXPECT_EQ(target.conditionsPath(), SysPathName("data/own.act"));
}

TEST(GameData, LosingALifeStopsAtZeroAndNotesTheSimulationTime)
{
    SimManager::instance().simTime().time(42.5);
    VLLogGameData data;
    // The slot starts with 0 lives, so the count stays at 0 instead of going to -1, but the death
    // and its time are still noted.
    data.loseLife(3);
    EXPECT_EQ(data.lives(3), 0);
    EXPECT_TRUE(data.wizardDied(3));
    EXPECT_NEAR(data.deathTime(3), 42.5, 0.001) << "the running clock moves on a little";
    // Setting the lives also takes back the noted death. The next loss then counts from 2 down to
    // 1.
    data.setLives(3, 2);
    EXPECT_FALSE(data.wizardDied(3));
    data.loseLife(3);
    EXPECT_EQ(data.lives(3), 1);
}

TEST(GameData, ARoundTripRestoresTheSavedMembersAndLeavesTheOthersToTheReader)
{
    // The clock is set before loseLife because the death time is taken at that call. Slot 4 goes
    // from 5 lives to 4.
    SimManager::instance().simTime().time(9.0);
    VLLogGameData original = filledRecord();
    original.loseLife(4);
    const scntest::Bytes bytes = saved(original);

    VLLogGameData read;
    ASSERT_EQ(load(bytes, read), "");
    // Comparing the bytes also covers the saved members that have no check of their own below.
    EXPECT_EQ(saved(read), bytes) << "a save, load and save again gives the same bytes";
    EXPECT_EQ(read.scenarioPath(), original.scenarioPath());
    EXPECT_EQ(read.conditionsPath(), original.conditionsPath());
    EXPECT_EQ(read.placesOfPower(), 40);
    EXPECT_TRUE(read.reservedFlag());
    EXPECT_EQ(read.gameType(), VLLogGameType::SKIRMISH_GAME);
    EXPECT_EQ(read.randomSeed(), 200);
    EXPECT_EQ(read.raceWizardClass(1), "wizard_law");
    EXPECT_EQ(read.lives(4), 4);
    // The loaded time must equal the saved one exactly; only the comparison with 9.0 needs a
    // tolerance, as the clock runs on after it was set.
    EXPECT_EQ(read.deathTime(4), original.deathTime(4));
    EXPECT_NEAR(read.deathTime(4), 9.0, 0.001);
    EXPECT_EQ(read.wizardAttacker(0), 8);
    EXPECT_EQ(read.reservedSetting_, 7u);
    EXPECT_EQ(read.difficulty_.value(), DIFFICULTY_WIZARD);
    EXPECT_EQ(read.magicItemsType_, 2);
    EXPECT_EQ(read.noOfChaosTalisman_, 37u);
    EXPECT_EQ(read.magicItems_, 38u);
    EXPECT_EQ(read.timeLimit_, 600.0);
    EXPECT_EQ(read.timeRemaining_, 123.5);
    // Not saved: the reader's own values stay.
    EXPECT_EQ(read.food_, 0u);
    EXPECT_EQ(read.manaSprites_, 0u);
    EXPECT_EQ(read.enchantedItems_, 0u);
    EXPECT_FALSE(read.wizardDied(4));
    EXPECT_FALSE(read.hasLevel());

    // The tail: eight counts and two times, each as bare bytes.
    const std::size_t tail = bytes.size() - 8 * 4 - 2 * 8;
    EXPECT_EQ(scntest::hex(bytes, tail, 8), "1f 00 00 00 20 00 00 00");
}

TEST(GameData, ADamagedRecordGivesAClearError)
{
    const scntest::Bytes bytes = saved(filledRecord());
    struct Case
    {
        const char* what;
        scntest::Bytes bytes;
        // A part that the error text must contain, not the whole text.
        const char* error;
    };
    // The changed byte lies 16 + 32 + 12 + 4 = 64 bytes before the end. It is the lowest of the
    // four, so the difficulty reads as 9. A member added behind the difficulty moves this
    // position.
    scntest::Bytes badDifficulty = bytes;
    // The difficulty's 4 bytes lie just before the 3 switches, 8 counts and 2 times.
    badDifficulty[bytes.size() - 16 - 32 - 12 - 4] = 9;
    // Cutting 3 bytes leaves 5 of the 8 bytes of the last time, so the load runs out inside a
    // value.
    const Case cases[] = {
        {"cut short", scntest::Bytes(bytes.begin(), bytes.end() - 3), ""},
        {"difficulty 9", badDifficulty, "difficulty"},
    };
    for (const Case& c : cases)
    {
        VLLogGameData read;
        const std::string error = load(c.bytes, read);
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

TEST(GameData, TheDebugPrintNamesTheRecordWithoutMembers)
{
    const VLLogGameData data;
    std::ostringstream out;
    out << data;
    std::ostringstream expected;
    // The print contains the address of the record itself, so the expected text has to be built
    // from the same object.
    expected << "VLLogGameData " << static_cast<const void*>(&data) << " start\nVLLogGameData "
             << static_cast<const void*>(&data) << " end\n";
    EXPECT_EQ(out.str(), expected.str());
}

TEST(RaceData, ARoundTripThroughAPointerKeepsTypeNumberAndName)
{
    const VLLogRaceData race(VLLogRaceType::AI, 3, "red_horde");
    const VLLogRaceData* pRace = &race;
    const scntest::Bytes bytes = saved(pRace);
    // Loading through a pointer creates the object, and the caller owns it; hence the delete at
    // the end.
    VLLogRaceData* pRead = nullptr;
    ASSERT_EQ(load(bytes, pRead), "");
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->raceType(), VLLogRaceType::AI);
    EXPECT_EQ(pRead->raceNumber(), 3u);
    EXPECT_EQ(pRead->name(), "red_horde");
    // The cast gives saved() the same argument type as the first save, so the two byte strings can
    // be compared.
    EXPECT_EQ(saved(static_cast<const VLLogRaceData*>(pRead)), bytes);
    delete pRead;
}
