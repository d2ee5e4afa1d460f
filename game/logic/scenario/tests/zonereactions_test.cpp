// The computer races' reactions to strategic zones on the demo level, race 2 of type AI with the
// demo's quick-battle profile qb1 (zone security 1.2: the hill of 250 needs 300; it always sees its
// zones), race 1 a player's: the zone's update and its schedule, reinforcing, giving a zone up, and
// the zone's tests for the actors.

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/spells/tests/wizardfixture.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/transform3d.hpp"
#include "utility/linetokeniser.hpp"
#include "navigation/avoidancearea.hpp"
#include "navigation/mobileactor.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
class ZoneReactionTest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        wiztest::WizardWorldTest::SetUp();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.addLogicalRace(VLLogRaceType::PC, 1, "hero");
        scenario.addLogicalRace(VLLogRaceType::AI, 2, "qb");
        scenario.race(2).setType(VLLogRaceType::AI);
        scenario.race(2).setAIProfile("qb1");
        scenario.setMutualDisposition(1, 2, Disposition::ENEMY);
        at(100.0);
    }
    static VLLogScenarioImpl& scenario() { return VLLogScenarioImpl::instance(); }
    static VLLogIRoundStrategicZone* zone(float x, float y, const char* name, float strength = 250.0f)
    {
        auto* pZone = new VLLogIRoundStrategicZone(MexPoint2d(x, y), 4.0f, strength, string(name));
        scenario().strategicZonesManager().addZone(pZone);
        return pZone;
    }
    // The race's books of the zone set by hand, no rescan due for a long while.
    static void books(VLLogIStrategicZone& zone, std::int32_t race, float available, float enemy)
    {
        VLLogIStrategicZoneRaceData& data = zone.raceData(race);
        data.friendlyPotentialStrength = available;
        data.friendlyImmediateStrength = available;
        data.believedEnemyStrength = enemy;
        data.estimatedEnemyStrength = 0.0f;
        data.enemySeenTime = 100.0;
        data.rescanTime = 1.0e9;
    }
    std::vector<VLLogMobileActor*> goblins(int count, float x, float y, VLPhysRace race)
    {
        std::vector<VLLogMobileActor*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(makeMobile("goblin", x + static_cast<float>(i % 5), y + static_cast<float>(i / 5), race));
        return made;
    }
};
} // namespace

TEST_F(ZoneReactionTest, TheActorTestsWeighTheZonesFigures)
{
    VLLogIRoundStrategicZone* pHere = zone(5.0f, 5.0f, "here");
    VLLogIRoundStrategicZone* pThere = zone(15.0f, 15.0f, "there");
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f, RACE_2);
    ASSERT_TRUE(pGoblin->isInZone(pHere));
    ASSERT_FLOAT_EQ(pHere->requiredStrength(2), 300.0f);

    // Wounded to 30: available 100, enemy 80: 100 - 30 - 80 = -10, outnumbered without it.
    pGoblin->setHitPoints(18);
    books(*pHere, 2, 100.0f, 80.0f);
    EXPECT_TRUE(pHere->isActorNeeded(*pGoblin));
    EXPECT_FALSE(pHere->canReleaseActor(*pGoblin));
    books(*pHere, 2, 120.0f, 80.0f);
    EXPECT_FALSE(pHere->isActorNeeded(*pGoblin)) << "120 - 30 - 80 = 10, and 90 at least 0.3 of 300";
    books(*pHere, 2, 110.0f, 0.0f);
    EXPECT_TRUE(pHere->isActorNeeded(*pGoblin)) << "80 below 0.3 of 300";

    // At full health (50): here 400 less it less 300 leaves 50; there gains 50 over its 300.
    pGoblin->setHitPoints(30);
    struct Case
    {
        float there;
        bool helps;
    };
    for (const Case& c : {Case{100.0f, true}, Case{300.0f, true}, Case{301.0f, false}})
    {
        books(*pHere, 2, 400.0f, 0.0f);
        books(*pThere, 2, c.there, 0.0f);
        EXPECT_EQ(pHere->wouldHelp(2, *pGoblin, *pThere), c.helps) << c.there;
    }
    // An outnumbered zone is always helped.
    books(*pThere, 2, 500.0f, 600.0f);
    EXPECT_TRUE(pHere->wouldHelp(2, *pGoblin, *pThere));

    // A race without recent intelligence (the player's, no one near, last seen long ago) needs no
    // one there, and any of its actors arrives first.
    VLLogMobileActor* pHero = makeMobile("goblin", 5.0f, 6.0f, RACE_1);
    pHere->raceData(1).enemySeenTime = -1000.0;
    pHere->raceData(1).rescanTime = 1.0e9;
    ASSERT_FALSE(pHere->hasRecentIntelligence(1));
    EXPECT_FALSE(pHere->isActorNeeded(*pHero));
    EXPECT_TRUE(pHere->isFirstArrival(*pHero));
}

TEST_F(ZoneReactionTest, TheFirstArrivalIsTheFirstNonAttackingActorOfTheRaceBoundIntoTheZone)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, "hill");
    VLLogMobileActor* pNear = makeMobile("goblin", 9.0f, 5.0f, RACE_2);
    VLLogMobileActor* pFar = makeMobile("goblin", 3.0f, 5.0f, RACE_2);
    VLLogMobileActor* pIdle = makeMobile("goblin", 8.0f, 6.0f, RACE_2);
    books(*pHill, 2, 0.0f, 0.0f);
    for (VLLogMobileActor* pGoblin : {pNear, pFar})
        pGoblin->giveOrder(new VLLogMoveToOperation(pGoblin, MexPoint3d(15.0f, 5.0f, 0.0f), false, -1.0f), 0);
    pHill->tracker(2).refresh();
    EXPECT_TRUE(pHill->isFirstArrival(*pNear));
    EXPECT_FALSE(pHill->isFirstArrival(*pFar));
    EXPECT_FALSE(pHill->isFirstArrival(*pIdle)) << "not bound there";
    // With an enemy there and strength available, nobody is looked for.
    books(*pHill, 2, 100.0f, 50.0f);
    EXPECT_FALSE(pHill->isFirstArrival(*pNear));
}

TEST_F(ZoneReactionTest, AZoneReactsForAComputerRaceOnlyWhileTheWorldRunsTheZoneIsActiveAndItsTimeHasCome)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, "hill");
    VLLogIStrategicZoneRaceData& data = pHill->raceData(2);
    data.nextUpdateTime = 0.0;
    scenario().setFrozen(true);
    EXPECT_DOUBLE_EQ(pHill->update(0.01, 0), 2.0);
    EXPECT_DOUBLE_EQ(data.nextUpdateTime, 0.0) << "frozen";
    scenario().setFrozen(false);
    pHill->setInactiveFor(2, true);
    pHill->update(0.01, 0);
    EXPECT_DOUBLE_EQ(data.nextUpdateTime, 0.0) << "inactive";
    pHill->setInactiveFor(2, false);
    pHill->update(0.01, 0);
    EXPECT_GE(data.nextUpdateTime, 100.5);
    EXPECT_LT(data.nextUpdateTime, 102.0);
    const double next = data.nextUpdateTime;
    at(100.4);
    pHill->update(0.01, 0);
    EXPECT_DOUBLE_EQ(data.nextUpdateTime, next) << "not due";
    // The player's race is never handled here.
    EXPECT_DOUBLE_EQ(pHill->raceData(1).nextUpdateTime, 0.0);
}

TEST_F(ZoneReactionTest, AnUnderStrengthZoneIsReinforcedByIdleActorsFromOutsideIt)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, "hill");
    const std::vector<VLLogMobileActor*> idle = goblins(10, 2.0f, 15.0f, RACE_2);
    for (VLLogMobileActor* pGoblin : idle)
        ASSERT_FALSE(pGoblin->isInZone(pHill));
    pHill->updateRace(2);
    std::size_t sent = 0;
    for (VLLogMobileActor* pGoblin : idle)
    {
        MexPoint2d destination;
        if (!pGoblin->plannedDestination(&destination))
            continue;
        ++sent;
        EXPECT_TRUE(pHill->contains(destination));
    }
    EXPECT_EQ(sent, 6u) << "the surplus of -300 rises by 50 an order";
    EXPECT_FALSE(pHill->isUnderStrengthWith(2, 0.0f));
}

TEST_F(ZoneReactionTest, AZoneLostBeyondHopeIsGivenUpAndAvoidedUntilTheRaceIsNoLongerOutnumbered)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, "hill");
    // 90 of race 2 there (a goblin and a wounded one), and 400 of the enemy.
    const std::vector<VLLogMobileActor*> own = goblins(2, 14.0f, 5.0f, RACE_2);
    own[1]->setHitPoints(12);
    const std::vector<VLLogMobileActor*> enemy = goblins(8, 13.0f, 3.0f, RACE_1);
    // A member of the zone on its way there from far off.
    VLLogMobileActor* pComing = makeMobile("goblin", 2.0f, 17.0f, RACE_2);
    pComing->giveOrder(new VLLogMoveToOperation(pComing, MexPoint3d(15.0f, 5.0f, 0.0f), false, -1.0f), 0);
    ASSERT_TRUE(pComing->isInZone(pHill));
    pHill->rescanRace(2);
    ASSERT_FLOAT_EQ(pHill->enemyStrength(2), 400.0f);
    pHill->updateRace(2);
    EXPECT_TRUE(pComing->strategyQueue().isEmpty()) << "recalled";
    ASSERT_NE(pHill->raceData(2).pAvoidanceArea, nullptr);
    NavAvoidanceArea* pArea = pHill->raceData(2).pAvoidanceArea;
    at(101.0);
    pHill->updateRace(2);
    EXPECT_EQ(pHill->raceData(2).pAvoidanceArea, pArea) << "kept while lost";

    // The enemy gone off: no longer outnumbered, the area goes.
    for (VLLogMobileActor* pEnemy : enemy)
    {
        pEnemy->pEntity()->globalTransform(MexTransform3d(MexPoint3d(2.0f, 2.0f, groundAt(2.0f, 2.0f))));
        pEnemy->navActor().synchroniseWithEntity();
        pEnemy->markZonesStale();
    }
    at(102.0);
    pHill->updateRace(2);
    EXPECT_EQ(pHill->raceData(2).pAvoidanceArea, nullptr);
}

TEST_F(ZoneReactionTest, AFreePlaceGetsTheFirstIdleActorWantingItBesideIt)
{
    std::istringstream block("places\n{\nplace_of_power position 10 8 minimum_recommended_military_strength 200\n}\n");
    UtlLineTokeniser tokeniser(block, SysPathName("places.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    ASSERT_FALSE(scenario().readPlacesBlock(tokeniser));
    VLLogPlaceOfPower& place = *scenario().placesOfPower()[0];
    VLLogIStrategicZone& zone = place.zone();
    // Five goblins serving race 2's wizard, present (within 6 + 7) but none on the place: 250 of
    // the 240 needed.
    VLLogWizard* pWizard = makeWizard("wizard_chaos", 18.0f, 18.0f, RACE_2);
    const std::vector<VLLogMobileActor*> five = goblins(5, 6.0f, 15.0f, RACE_2);
    for (VLLogMobileActor* pGoblin : five)
        pGoblin->setMasterWizard(pWizard);
    zone.updateRace(2);
    int sent = 0;
    for (VLLogMobileActor* pGoblin : five)
    {
        MexPoint2d destination;
        if (!pGoblin->plannedDestination(&destination))
            continue;
        ++sent;
        const float distance = std::hypot(destination.x() - 10.0f, destination.y() - 8.0f);
        EXPECT_GE(distance, 4.0f - 1e-3f);
        EXPECT_LE(distance, 6.0f + 1e-3f);
    }
    EXPECT_EQ(sent, 1) << "one goes beside the place";
}
