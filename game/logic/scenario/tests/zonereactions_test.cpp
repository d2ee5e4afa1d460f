// The computer races' reactions to strategic zones on the demo level, race 2 of type AI with the
// demo's quick-battle profile qb1 (zone security 1.2: the hill of 250 needs 300; it always sees its
// zones), race 1 a player's: the zone's update and its schedule, reinforcing, giving a zone up, and
// the zone's tests for the actors.

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/wizardaistatemachine.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/spells/tests/wizardfixture.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/aiprofile.hpp"
#include "maths/transform3d.hpp"
#include "utility/linetokeniser.hpp"
#include "navigation/avoidancearea.hpp"
#include "navigation/mobileactor.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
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
    // "qb1_blind": qb1 that sees its zones only through its actors and scouts them, appended to the
    // test's data.
    void editData() override
    {
        std::ifstream in("data/AIProfiles.dat");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::size_t name = text.find("\nname qb1\n");
        ASSERT_NE(name, std::string::npos);
        const std::size_t start = text.rfind("\nprofile\n", name) + 1;
        std::size_t end = text.find('{', start);
        for (int depth = 0; end < text.size(); ++end)
        {
            depth += text[end] == '{' ? 1 : text[end] == '}' ? -1 : 0;
            if (depth == 0)
                break;
        }
        ASSERT_LT(end, text.size());
        std::string copy = text.substr(start, end + 1 - start);
        copy.replace(copy.find("name qb1\n"), 9, "name qb1_blind\nalways_has_zone_los no\n");
        copy.replace(copy.find("will_scout_zones no\n"), 20, "will_scout_zones yes\n");
        std::ofstream("data/AIProfiles.dat", std::ios::app) << "\n" << copy << "\n";
    }
    static VLLogScenarioImpl& scenario() { return VLLogScenarioImpl::instance(); }
    // A qb1 wizard of race 2 serving as its controller's, in its AI state machine's first state,
    // without the orders that state gave it.
    VLLogWizard* computerWizard(float x, float y)
    {
        VLLogWizard* pWizard = makeWizard("wizard_law", x, y, RACE_2);
        EXPECT_NE(pWizard, nullptr);
        if (!pWizard)
            return nullptr;
        scenario().raceController(2).setWizard(pWizard);
        pWizard->setMana(pWizard->maxMana());
        pWizard->setNextSummonTime(0.0);
        pWizard->setInitialAIState("quickbattle_default");
        pWizard->aiThink();
        pWizard->strategyQueue().clear();
        return pWizard;
    }
    static std::size_t raceMobiles() { return scenario().raceMobileActors(2).size(); }
    // How many of the actors head for a point of the zone.
    static int sentInto(const VLLogIStrategicZone& zone, const std::vector<VLLogMobileActor*>& actors)
    {
        int sent = 0;
        for (const VLLogMobileActor* pActor : actors)
        {
            MexPoint2d destination;
            if (pActor->plannedDestination(&destination) && zone.contains(destination))
                ++sent;
        }
        return sent;
    }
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
    EXPECT_TRUE(data.isWatching()) << "the watches start all the same";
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
    own[1]->setHitPoints(24);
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

TEST_F(ZoneReactionTest, WithoutIntelligenceOnlyAWizardScoutsAndTheNextUpdateTimeStays)
{
    scenario().addLogicalRace(VLLogRaceType::AI, 3, "nowizard");
    scenario().race(3).setType(VLLogRaceType::AI);
    for (const std::int32_t race : {2, 3})
        scenario().race(race).setAIProfile("qb1_blind");
    ASSERT_FALSE(VLLogIStrategicZone::profileOf(2).alwaysHasZoneLos());
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, "hill");
    VLLogWizard* pWizard = computerWizard(8.0f, 12.0f);
    ASSERT_NE(pWizard, nullptr);
    for (const std::int32_t race : {2, 3})
    {
        pHill->raceData(race).enemySeenTime = -1000.0;
        pHill->raceData(race).nextUpdateTime = 0.0;
        ASSERT_FALSE(pHill->hasRecentIntelligence(race)) << race;
    }

    // Without a teleport spell the wizard stays; it is asked again at the next update, once its
    // AI state (made anew) holds the spell it has learnt.
    pHill->update(0.01, 0);
    EXPECT_EQ(pWizard->activity(), VLLogActivityCode::NONE);
    pWizard->addSpell("teleport");
    pWizard->clearAIState();
    pWizard->aiThink();
    const std::int32_t mana = pWizard->mana();
    // The scouting point is drawn at random in the hill, and a point the cast refuses (in an
    // obstacle, say) sends nobody: an update soon after draws another.
    for (int attempt = 0; attempt < 20 && pWizard->activity() != VLLogActivityCode::TELEPORTING; ++attempt)
    {
        at(102.0 + attempt);
        pHill->update(0.01, 0);
    }
    EXPECT_EQ(pWizard->activity(), VLLogActivityCode::TELEPORTING);
    EXPECT_LT(pWizard->mana(), mana);
    for (const std::int32_t race : {2, 3})
        EXPECT_DOUBLE_EQ(pHill->raceData(race).nextUpdateTime, 0.0) << race;
}

TEST_F(ZoneReactionTest, TheAttackForceAsksOneActorAndStampsItOnlyWhenItRaisesAForce)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, "hill");
    const std::vector<VLLogMobileActor*> own = goblins(2, 14.0f, 5.0f, RACE_2);
    own[1]->setHitPoints(24);
    goblins(8, 13.0f, 3.0f, RACE_1);
    VLLogMobileActor* pAsked = makeMobile("goblin", 2.0f, 17.0f, RACE_2);
    pHill->rescanRace(2);
    ASSERT_FLOAT_EQ(pHill->attackForceNeeded(2), 310.0f);

    // Alone it cannot raise 310: refused, not stamped, nobody sent.
    pHill->raiseAttackForce(2);
    EXPECT_FALSE(pAsked->zoneScanIsCurrent());
    EXPECT_TRUE(pAsked->strategyQueue().isEmpty());
    EXPECT_TRUE(own[0]->zoneScanIsCurrent()) << "passed over in the zone";
    EXPECT_TRUE(scenario().race(2).zoneAlertWithin(0.0));

    // Six more beside it make the force: all go, the one asked is stamped and the books are due.
    std::vector<VLLogMobileActor*> force = goblins(6, 2.0f, 15.0f, RACE_2);
    force.push_back(pAsked);
    at(100.5);
    pHill->raiseAttackForce(2);
    std::size_t stamped = 0;
    for (VLLogMobileActor* pGoblin : force)
    {
        EXPECT_FALSE(pGoblin->strategyQueue().isEmpty());
        stamped += pGoblin->zoneScanIsCurrent() ? 1 : 0;
    }
    EXPECT_EQ(stamped, force.size());
    EXPECT_DOUBLE_EQ(pHill->raceData(2).rescanTime, 0.0);
}

TEST_F(ZoneReactionTest, WithNobodyToAskTheAttackForceHasTheWizardSummonOncePerCall)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, "hill");
    const std::vector<VLLogMobileActor*> own = goblins(2, 14.0f, 5.0f, RACE_2);
    own[1]->setHitPoints(24);
    goblins(8, 13.0f, 3.0f, RACE_1);
    VLLogWizard* pWizard = computerWizard(3.0f, 16.0f);
    ASSERT_NE(pWizard, nullptr);
    pHill->rescanRace(2);
    const std::size_t before = raceMobiles();
    // The repeat after the cast finds the summon time constraint running: one summon.
    pHill->raiseAttackForce(2);
    EXPECT_EQ(raceMobiles(), before + 1);
    EXPECT_GT(pWizard->nextSummonTime(), 100.0);
    at(100.1);
    pHill->raiseAttackForce(2);
    EXPECT_EQ(raceMobiles(), before + 1) << "within the constraint";
}

namespace
{
// Summons need no wait and the wizard's mana goes far: only the bound on the passes ends the
// attack force's repeats.
class ZoneAttackForceBoundTest : public ZoneReactionTest
{
protected:
    void editData() override
    {
        ZoneReactionTest::editData();
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"ai_summon_time_constraint 24",
                                                                           "ai_summon_time_constraint -1"},
                                       {"max_mana 120", "max_mana 5000"}})
        {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
    }
};
} // namespace

TEST_F(ZoneAttackForceBoundTest, EverySuccessfulCastRepeatsTheAttackForceUpToEightPasses)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, "hill");
    goblins(2, 14.0f, 5.0f, RACE_2);
    // 1000 against 100: far more than eight new goblins can raise.
    goblins(20, 12.0f, 1.0f, RACE_1);
    VLLogWizard* pWizard = computerWizard(3.0f, 16.0f);
    ASSERT_NE(pWizard, nullptr);
    pHill->rescanRace(2);
    ASSERT_FLOAT_EQ(pHill->attackForceNeeded(2), 900.0f);
    const std::size_t before = raceMobiles();
    pHill->raiseAttackForce(2);
    EXPECT_EQ(raceMobiles(), before + 8);
    EXPECT_LT(pWizard->controlledCount(), pWizard->controlLimit()) << "not stopped by the limit";
}

TEST_F(ZoneReactionTest, ALoneManAtAPlaceGetsASecondUnlessTheWizardControlsTooFewForTheZones)
{
    scenario().race(2).setAIProfile("warden");
    std::istringstream block("places\n{\nplace_of_power position 14 14 minimum_recommended_military_strength 50\n}\n");
    UtlLineTokeniser tokeniser(block, SysPathName("places.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    ASSERT_FALSE(scenario().readPlacesBlock(tokeniser));
    VLLogIStrategicZone& place = scenario().placesOfPower()[0]->zone();
    makeMobile("goblin", 11.0f, 14.0f, RACE_2);
    const std::vector<VLLogMobileActor*> idle = goblins(3, 1.0f, 1.0f, RACE_2);
    VLLogWizard* pWizard = computerWizard(2.0f, 3.0f);
    ASSERT_NE(pWizard, nullptr);
    // Busy and out of mana: it neither goes itself nor summons.
    pWizard->setMana(0);
    ASSERT_TRUE(pWizard->orderMoveTo(MexPoint3d(2.0f, 5.0f, 0.0f)));
    ASSERT_EQ(place.friendlyActorCount(2), 1);

    // Limit 25 below twice 13 zones: nobody comes.
    for (int i = 0; i < 12; ++i)
        zone(18.0f, 1.0f + static_cast<float>(i), "far", 10.0f);
    ASSERT_LT(pWizard->controlLimit(), 26);
    place.considerSecondMan(2);
    EXPECT_EQ(sentInto(place, idle), 0);
    // Without the wizard there is no limit to weigh: one idle goblin is sent.
    scenario().raceController(2).clearWizard();
    place.considerSecondMan(2);
    EXPECT_EQ(sentInto(place, idle), 1);
}

TEST_F(ZoneReactionTest, SendingOneTakesTheWizardOrItsNewCreatureBeforeAnIdleActor)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, "hill");
    const std::vector<VLLogMobileActor*> idle = goblins(3, 2.0f, 17.0f, RACE_2);
    VLLogWizard* pWizard = computerWizard(8.0f, 14.0f);
    ASSERT_NE(pWizard, nullptr);
    ASSERT_TRUE(pWizard->aiStateMachine()->allowsWizardToMove());

    // Wandering with no orders: the wizard goes itself.
    pHill->sendOne(2);
    EXPECT_EQ(sentInto(*pHill, {pWizard}), 1);
    EXPECT_EQ(sentInto(*pHill, idle), 0);

    // Recuperating: it summons, and the new creature goes.
    pWizard->strategyQueue().clear();
    pWizard->setHitPoints(pWizard->maxHitPoints() * 3 / 10);
    at(101.0);
    pWizard->aiThink();
    ASSERT_FALSE(pWizard->aiStateMachine()->allowsWizardToMove());
    const std::size_t before = raceMobiles();
    pHill->sendOne(2);
    ASSERT_EQ(raceMobiles(), before + 1);
    auto* pCreature = dynamic_cast<VLLogMobileActor*>(scenario().race(2).trackedActor());
    ASSERT_NE(pCreature, nullptr);
    EXPECT_EQ(sentInto(*pHill, {pCreature}), 1);
    EXPECT_EQ(sentInto(*pHill, {pWizard}), 0);
    EXPECT_EQ(sentInto(*pHill, idle), 0);

    // Within the summon time constraint the wizard is passed over: one idle goblin goes.
    pHill->sendOne(2);
    EXPECT_EQ(sentInto(*pHill, idle), 1);
}

TEST_F(ZoneReactionTest, AWizardReinforcesAZoneWithTheCreatureItSummons)
{
    VLLogIRoundStrategicZone* pHill = zone(15.0f, 5.0f, "hill");
    VLLogWizard* pWizard = computerWizard(8.0f, 14.0f);
    ASSERT_NE(pWizard, nullptr);
    const std::size_t before = raceMobiles();
    pHill->updateRace(2);
    ASSERT_EQ(raceMobiles(), before + 1);
    auto* pCreature = dynamic_cast<VLLogMobileActor*>(scenario().race(2).trackedActor());
    ASSERT_NE(pCreature, nullptr);
    EXPECT_EQ(sentInto(*pHill, {pCreature}), 1);
    EXPECT_TRUE(pWizard->strategyQueue().isEmpty());
}
