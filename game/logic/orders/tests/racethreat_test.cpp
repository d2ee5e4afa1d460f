// The computer race's answer to enemy wizards, on the demo's three-race greenvale scenario: the
// wardens (race 1) at war with the red band (2, a chaos wizard of 50) and the blue band (3, a law
// wizard of 50), the bands at peace with each other.

#include "game/logic/orders/racethreatresponder.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/scenariofixture.hpp"

#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class RaceThreatTest : public scntest::ScenarioTest
{
protected:
    void SetUp() override
    {
        scntest::ScenarioTest::SetUp();
        scenario().setCastOfCharacters(pCast_.get());
        ASSERT_TRUE(scenario().load(gameData("data/scenarios/greenvale/threats.scn")));
        at(100.0);
    }
    static VLLogScenarioImpl& scenario() { return VLLogScenarioImpl::instance(); }
    static void at(double t)
    {
        SimTime& clock = SimManager::instance().simTime();
        clock.pause();
        clock.time(t);
        W4dManager::instance().setTime(t);
    }
    // The clock at t and the bands' wizards' sightings made there, as their updates make them.
    static void look(double t)
    {
        at(t);
        scenario().navigation().update();
        for (std::int32_t race : {2, 3})
            static_cast<VLLogMobileActor&>(wizardOf(race)).navActor().updateSight();
    }
    static VLLogActor& wizardOf(std::int32_t race) { return *scenario().raceController(race).wizard(); }
    // The wardens' actors of the class, in the order of their race block.
    static std::vector<VLLogMobileActor*> wardens(const std::string& className)
    {
        std::vector<VLLogMobileActor*> found;
        for (VLLogActor* pActor : scenario().raceMobileActors(1))
        {
            if (pActor->physicalData().name() == className)
                found.push_back(static_cast<VLLogMobileActor*>(pActor));
        }
        return found;
    }
    static void attack(VLLogActor* pAttacker, VLLogActor& target)
    {
        ASSERT_TRUE(VLLogIOperationsMinister::tryIssue(pAttacker, new VLLogAttackOperation(pAttacker, &target), 0));
    }
    static std::vector<std::int32_t> rankedRaces(std::int32_t race)
    {
        std::vector<std::int32_t> races;
        for (const VLLogIRaceThreatEntry& entry : VLLogIRaceThreatResponder(race).rankedThreats())
        {
            EXPECT_EQ(entry.race(), race);
            races.push_back(static_cast<std::int32_t>(entry.actor().race()));
        }
        return races;
    }
};
} // namespace

TEST_F(RaceThreatTest, EnemyWizardsComeWeakestFirstEqualOnesByRaceNumberAndOnlyEnemiesAreListed)
{
    ASSERT_FLOAT_EQ(wizardOf(2).militaryValue(), 50.0f);
    ASSERT_FLOAT_EQ(wizardOf(3).militaryValue(), 50.0f);
    EXPECT_EQ(rankedRaces(1), (std::vector<std::int32_t>{2, 3})) << "equal values by race number";
    // Blue's wizard at 36 of 60 hit points is worth 30.
    wizardOf(3).setHitPoints(36);
    EXPECT_EQ(rankedRaces(1), (std::vector<std::int32_t>{3, 2}));
    wizardOf(2).setHitPoints(11);
    EXPECT_EQ(rankedRaces(1), (std::vector<std::int32_t>{2, 3})) << "red at 10 now";

    EXPECT_EQ(rankedRaces(2), (std::vector<std::int32_t>{1})) << "red is at peace with blue";
    scenario().setMutualDisposition(1, 3, Disposition::ALLY);
    EXPECT_EQ(rankedRaces(3), (std::vector<std::int32_t>{}));
    EXPECT_EQ(rankedRaces(1), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(rankedRaces(4), (std::vector<std::int32_t>{})) << "no race of 4 in this battle";
    // A race whose wizard went is not listed.
    scenario().raceController(2).clearWizard();
    EXPECT_EQ(rankedRaces(1), (std::vector<std::int32_t>{}));
}

TEST_F(RaceThreatTest, TheEngagedStrengthSumsTheRaceActorsAttackingTheWizard)
{
    VLLogActor& blue = wizardOf(3);
    const VLLogIRaceThreatEntry entry(1, &blue);
    EXPECT_EQ(entry, VLLogIRaceThreatEntry(1, &blue));
    EXPECT_FALSE(entry == VLLogIRaceThreatEntry(2, &blue));
    EXPECT_FLOAT_EQ(entry.engagedStrength(), 0.0f);
    look(100.1);
    ASSERT_TRUE(blue.wasRecentlySeenByRace(RACE_1));
    ASSERT_TRUE(wizardOf(2).wasRecentlySeenByRace(RACE_1));
    attack(wardens("goblin_lord")[0], blue);
    attack(wardens("goblin")[0], blue);
    attack(wardens("goblin")[1], blue);
    // One attacks red: not counted against blue.
    attack(wardens("goblin_chief")[0], wizardOf(2));
    EXPECT_FLOAT_EQ(entry.engagedStrength(), 180.0f);
    EXPECT_FLOAT_EQ(VLLogIRaceThreatEntry(1, &wizardOf(2)).engagedStrength(), 60.0f);
    // A wounded attacker counts its share of its value.
    wardens("goblin")[0]->setHitPoints(15);
    EXPECT_FLOAT_EQ(entry.engagedStrength(), 155.0f);
}
