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
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/scenario/tests/scenariofixture.hpp"

#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/entity.hpp"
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
    // The navigation steps with the simulation clock held at 0, before the races' own first
    // thinks: the tests drive the responders themselves.
    static void look(double t)
    {
        at(0.0);
        W4dManager::instance().setTime(t);
        scenario().navigation().update();
        at(t);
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
    static VLLogMobileActor& warden(const std::string& className, std::size_t i = 0) { return *wardens(className)[i]; }
    // Reserved by a threat task against the wizard.
    static bool reservedAgainst(const VLLogMobileActor& actor, const VLLogActor& wizard)
    {
        return actor.isReservedForThreatTask() && actor.isReservedAgainst(wizard);
    }
    static std::uint32_t stamp() { return VLLogIStrategicZonesManager::scanStamp(); }
    // The lord and the two goblins of the front row attack the wizard: 180.
    static void frontRowAttacks(VLLogActor& wizard)
    {
        attack(&warden("goblin_lord"), wizard);
        attack(&warden("goblin", 0), wizard);
        attack(&warden("goblin", 1), wizard);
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


TEST_F(RaceThreatTest, TheWeakestSeenWizardIsAnsweredFirstByTheNearestActorsThatCanAnswer)
{
    VLLogActor& red = wizardOf(2);
    VLLogActor& blue = wizardOf(3);
    // Blue at 30 goes before red (50), with 180 attacking it: a need of 120.
    blue.setHitPoints(36);
    look(100.1);
    frontRowAttacks(blue);
    const std::uint32_t before = stamp();
    VLLogIRaceThreatResponder(1).respond();
    EXPECT_EQ(stamp(), before + 2) << "one search for each wizard short of 300";
    // The chief (60), the goblin of the back row (50) and the archer (45), spread over more than
    // 10, are gathered and reserved against blue; red's need of 300 is left unmet by anyone.
    for (VLLogMobileActor* pActor : {&warden("goblin_chief"), &warden("goblin", 2), &warden("archer")})
    {
        EXPECT_TRUE(reservedAgainst(*pActor, blue)) << pActor->physicalData().name();
        EXPECT_FALSE(pActor->isReservedAgainst(red)) << pActor->physicalData().name();
    }
    for (VLLogMobileActor* pActor : {&warden("goblin_lord"), &warden("goblin", 0)})
        EXPECT_FALSE(pActor->isReserved()) << "busy attacking";
    EXPECT_FALSE(wizardOf(1).zoneScanIsCurrent()) << "wizards are passed over unmarked";
    EXPECT_FALSE(static_cast<VLLogMobileActor&>(wizardOf(1)).isReserved());
}

TEST_F(RaceThreatTest, ReservationsGoAtTheNextRethinkAndComeBackOnlyWhileTheWizardIsSeenAndShortOf300)
{
    VLLogActor& blue = wizardOf(3);
    look(100.1);
    frontRowAttacks(blue);
    VLLogMobileActor& chief = warden("goblin_chief");
    VLLogIRaceThreatResponder(1).respond();
    ASSERT_TRUE(reservedAgainst(chief, blue));

    // Frozen: nothing is answered or released.
    scenario().setFrozen(true);
    std::uint32_t before = stamp();
    at(101.1);
    VLLogIRaceThreatResponder(1).respond();
    EXPECT_TRUE(reservedAgainst(chief, blue));
    EXPECT_EQ(stamp(), before);
    scenario().setFrozen(false);

    // Gone round the corner out of everyone's sight, unseen for more than the 3.0 s of the
    // line-of-sight decay: released, no new force.
    auto& moving = static_cast<VLLogMobileActor&>(blue);
    moving.pEntity()->globalTransform(MexTransform3d(MexPoint3d(19.0f, 1.0f, 0.0f)));
    moving.navActor().synchroniseWithEntity();
    look(101.2);
    at(104.3);
    ASSERT_FALSE(blue.wasRecentlySeenByRace(RACE_1));
    before = stamp();
    VLLogIRaceThreatEntry(1, &blue).act();
    EXPECT_FALSE(chief.isReserved());
    EXPECT_TRUE(chief.isReservedAgainst(blue)) << "the id stays";
    EXPECT_EQ(stamp(), before) << "no force raised";

    // Back and seen again with 180 engaged: answered again (the group gathered by now attacks).
    moving.pEntity()->globalTransform(MexTransform3d(MexPoint3d(13.0f, 15.0f, 1.8f)));
    moving.navActor().synchroniseWithEntity();
    look(104.4);
    VLLogIRaceThreatEntry(1, &blue).act();
    const auto answering = [&](VLLogMobileActor& actor)
    { return reservedAgainst(actor, blue) || actor.strategyQueue().isAttackingActor(blue); };
    EXPECT_TRUE(answering(chief));

    // With 300 or more attacking it (the chief, the back goblin and the archer with the front
    // row, 335): released and nothing raised.
    for (VLLogMobileActor* pActor : {&chief, &warden("goblin", 2), &warden("archer")})
        if (!pActor->strategyQueue().isAttackingActor(blue))
            attack(pActor, blue);
    EXPECT_FLOAT_EQ(VLLogIRaceThreatEntry(1, &blue).engagedStrength(), 335.0f);
    chief.reserveAgainst(blue, VLLogMobileActor::threatReservationTime);
    before = stamp();
    VLLogIRaceThreatEntry(1, &blue).act();
    EXPECT_FALSE(chief.isReserved());
    EXPECT_EQ(stamp(), before);
}

TEST_F(RaceThreatTest, TheSearchMarksWhomItPassesOverAndTheAnswererOnlyWhenItsAnswerMetTheNeed)
{
    VLLogActor& blue = wizardOf(3);
    look(100.1);
    frontRowAttacks(blue);
    VLLogMobileActor& chief = warden("goblin_chief");
    VLLogMobileActor& back = warden("goblin", 2);
    // The chief, nearest to blue, is busy with red: passed over.
    attack(&chief, wizardOf(2));
    const VLLogIRaceThreatEntry entry(1, &blue);

    // A need no force can meet: the goblin of the back row answers and fails, unmarked; nobody
    // is sent or reserved.
    entry.raiseForce(10000.0f);
    EXPECT_TRUE(chief.zoneScanIsCurrent());
    EXPECT_TRUE(warden("goblin", 0).zoneScanIsCurrent()) << "attacking blue: passed over";
    EXPECT_FALSE(back.zoneScanIsCurrent());
    EXPECT_FALSE(wizardOf(1).zoneScanIsCurrent());
    EXPECT_FALSE(back.isReserved());
    EXPECT_FALSE(back.strategyQueue().isAttackingActor(blue));

    // The next search advances the stamp, so the chief is examined (and passed over) again; a
    // need of 40 the goblin meets alone: it attacks and is marked.
    entry.raiseForce(40.0f);
    EXPECT_TRUE(chief.zoneScanIsCurrent());
    EXPECT_TRUE(back.zoneScanIsCurrent());
    EXPECT_TRUE(back.strategyQueue().isAttackingActor(blue));
    EXPECT_FALSE(warden("archer").strategyQueue().isAttackingActor(blue)) << "nobody else";
}

