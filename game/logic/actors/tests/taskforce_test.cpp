// Task forces among demo goblins (military value 50) of race 1 on the demo level: raising a force
// for a strategic zone and against a threatening actor, gathering the spread out and reserving
// them, the availability tests, the move order's zone books, the reserved ranges and the saved
// reservation.

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/racethreatentry.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/aiprofile.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/mobileactor.hpp"
#include "world/entity.hpp"
#include "persistence/persistence.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Indexes the zones' race records and the threat entries. It names the same race as RACE_1, the
// owner that goblin() uses when the call gives none.
constexpr std::int32_t OURS = 1;

class TaskForceTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        // The tests count from this time: a reservation of 7.0 s made at the start ends at 107.0,
        // one of 15.0 s at 115.0.
        at(100.0);
    }

    // A round zone of the manager whose need for race 1 is the given military value (no rescan
    // is due and nothing of race 1 counts there).
    static VLLogIRoundStrategicZone* zoneNeeding(float need, float x = 18.0f, float y = 18.0f)
    {
        // Each zone made here gets the same name, so a test with several of them must tell them
        // apart by pointer or place.
        auto* pZone = new VLLogIRoundStrategicZone(MexPoint2d(x, y), 2.0f, 100.0f, string("hill"));
        VLLogScenarioImpl::instance().strategicZonesManager().addZone(pZone);
        // The far-off rescan time keeps the figures that a test writes by hand from being replaced
        // by a scan.
        pZone->raceData(OURS).rescanTime = 1e9;
        setNeed(*pZone, need, 100.0);
        return pZone;
    }
    // The enemy strength believed there, seen at the time: an order into the zone clears it.
    static void setNeed(VLLogIStrategicZone& zone, float need, double seen)
    {
        VLLogIStrategicZoneRaceData& ours = zone.raceData(OURS);
        ours.enemySeenTime = seen;
        // The need is worked out as the believed strength times the profile's ratio, so the wanted
        // need is divided by it here. With a ratio of 1.5, say, a need of 180 would be stored as
        // 120. Expected values of this field must therefore be read back, not taken from the need.
        ours.believedEnemyStrength =
            need / VLLogIStrategicZone::profileOf(OURS).expeditionaryForceAdvantageRatioRequirement();
    }
    VLLogMobileActor* goblin(float x, float y, VLPhysRace race = RACE_1)
    {
        VLLogMobileActor* pGoblin = makeMobile("goblin", x, y, race);
        // The sums in the tests rest on this value: four goblins make 200. It is an EXPECT because
        // a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_FLOAT_EQ(pGoblin->militaryValue(), 50.0f);
        return pGoblin;
    }
    VLLogWizard* wizard(float x, float y) { return makeWizard("wizard_law", x, y); }
    // Where the actor's last move order ends; (-1, -1) without one.
    static MexPoint2d heading(const VLLogMobileActor& actor)
    {
        MexPoint2d point(-1.0f, -1.0f);
        // The answer of the call is ignored: without a planned destination the preset (-1, -1)
        // stays, a point no test expects.
        actor.plannedDestination(&point);
        return point;
    }
    static void expectHeading(const VLLogMobileActor& actor, float x, float y)
    {
        const MexPoint2d point = heading(actor);
        // The id is printed because several callers loop over a force, where the line number alone
        // would not tell which member failed.
        EXPECT_NEAR(point.x(), x, 1e-3f) << actor.clientData();
        EXPECT_NEAR(point.y(), y, 1e-3f) << actor.clientData();
    }
};
} // namespace

// The boundary case: a need of 50 is met exactly by the asker's own 50. The other goblin is idle
// and only 2.0 away, so it stays behind because it is not needed, not because it is out of reach.
TEST_F(TaskForceTest, AnAskerWorthTheNeedGoesAloneAndReservesNobody)
{
    VLLogIRoundStrategicZone* pHill = zoneNeeding(50.0f);
    VLLogMobileActor* pAsker = goblin(5.0f, 5.0f);
    VLLogMobileActor* pOther = goblin(7.0f, 5.0f);
    ASSERT_FLOAT_EQ(pHill->attackForceNeeded(OURS), 50.0f);
    EXPECT_TRUE(pAsker->raiseForceForZone(pHill));
    expectHeading(*pAsker, 18.0f, 18.0f);
    EXPECT_TRUE(pOther->hasNoOrders());
    EXPECT_FALSE(pAsker->isReserved());
    EXPECT_FALSE(pOther->isReserved());
}

TEST_F(TaskForceTest, AForceCloseTogetherGoesToTheZoneAndASpreadOneGathersAtTheAskerReserved)
{
    // Need 180: the asker and three goblins (200).
    VLLogIRoundStrategicZone* pHill = zoneNeeding(180.0f);
    VLLogMobileActor* pAsker = goblin(5.0f, 5.0f);
    // They stand 2.0, 3.0 and about 4.2 from the asker, close enough to leave at once. All three
    // are needed, since the asker and two of them make only 150 of the 180.
    std::vector<VLLogMobileActor*> near{goblin(7.0f, 5.0f), goblin(5.0f, 8.0f), goblin(8.0f, 8.0f)};
    VLLogWizard* pWizard = wizard(6.0f, 6.0f);
    EXPECT_TRUE(pAsker->raiseForceForZone(pHill));
    for (VLLogMobileActor* pMember : near)
    {
        expectHeading(*pMember, 18.0f, 18.0f);
        EXPECT_FALSE(pMember->isReserved());
    }
    expectHeading(*pAsker, 18.0f, 18.0f);
    EXPECT_TRUE(pWizard->hasNoOrders()) << "a wizard is not enlisted";

    // Again with the third one 11.0 away, after a new scan round.
    for (VLLogMobileActor* pActor : {pAsker, near[0], near[1], near[2]})
        pActor->cancelOrders();
    VLLogMobileActor* pFar = near[2];
    pFar->pEntity()->globalTransform(MexTransform3d(MexPoint3d(16.0f, 5.0f, groundAt(16.0f, 5.0f))));
    // The entity was moved directly, so the navigation body has to be told, or it would still hold
    // the old place.
    pFar->navActor().synchroniseWithEntity();
    // The first raise marked the goblins as scanned. Without a new stamp they would be passed over
    // and the asker would be left with its own 50.
    VLLogIStrategicZonesManager::nextScanStamp();
    at(200.0);
    EXPECT_FLOAT_EQ(pHill->attackForceNeeded(OURS), 0.0f) << "the orders into the hill cleared its record";
    // The record must be filled again before the second raise, as a need of 0 would call for no
    // force at all.
    setNeed(*pHill, 180.0f, 200.0);
    EXPECT_TRUE(pAsker->raiseForceForZone(pHill));
    expectHeading(*pFar, 5.0f, 5.0f);
    EXPECT_TRUE(pAsker->hasNoOrders()) << "no order to the zone yet";
    EXPECT_TRUE(near[0]->hasNoOrders());
    EXPECT_TRUE(near[1]->hasNoOrders());
    for (VLLogMobileActor* pActor : {pAsker, near[0], near[1], near[2]})
    {
        EXPECT_TRUE(pActor->isReservedForZoneTask());
        EXPECT_TRUE(pActor->isReservedForZone(pHill));
    }
    EXPECT_FALSE(pWizard->isReserved());
    // The reservation was made at 200.0, so 207.0 is its last valid moment and 207.01 the first
    // one past it. The zone stays recorded beyond that, which is why isReservedForZone has to be
    // paired with a test that looks at the time.
    at(207.0);
    EXPECT_TRUE(pAsker->isReserved()) << "7.0 s, the end included";
    at(207.01);
    EXPECT_FALSE(pAsker->isReserved());
    EXPECT_TRUE(pAsker->isReservedForZone(pHill)) << "no time test";
}

// The straggler stands 12.0 from the asker, but its order ends at (9, 5), only 4.0 away. That is
// near enough, so the old destination must survive instead of becoming (5, 5). Both are still
// reserved, because the force of 100 is gathering and has not left.
TEST_F(TaskForceTest, AStragglerAlreadyHeadingNearTheAskerGetsNoNewOrder)
{
    VLLogIRoundStrategicZone* pHill = zoneNeeding(100.0f);
    VLLogMobileActor* pAsker = goblin(5.0f, 5.0f);
    VLLogMobileActor* pStraggler = goblin(17.0f, 5.0f);
    ASSERT_TRUE(pStraggler->orderMoveToPoint(MexPoint3d(9.0f, 5.0f, 0.0f)));
    EXPECT_TRUE(pAsker->raiseForceForZone(pHill));
    expectHeading(*pStraggler, 9.0f, 5.0f);
    EXPECT_TRUE(pStraggler->isReservedForZone(pHill));
    EXPECT_TRUE(pAsker->isReservedForZone(pHill));
}

// Both goblins are at distance 0 from the asker's point, so distance cannot tell the asker from
// the other, and the other has the lower id. The need of 100 takes both: if the asker were counted
// in the other's place, the first goblin would get no order.
TEST_F(TaskForceTest, AnAskerSharingItsPointWithALowerIdStillEnlistsTheOtherNotItself)
{
    VLLogIRoundStrategicZone* pHill = zoneNeeding(100.0f);
    VLLogMobileActor* pFirst = goblin(5.0f, 5.0f);
    VLLogMobileActor* pAsker = goblin(5.0f, 5.0f);
    ASSERT_LT(pFirst->clientData(), pAsker->clientData());
    EXPECT_TRUE(pAsker->raiseForceForZone(pHill));
    expectHeading(*pFirst, 18.0f, 18.0f);
    expectHeading(*pAsker, 18.0f, 18.0f);
}

TEST_F(TaskForceTest, AForceShortOfTheNeedSendsAndReservesNobody)
{
    // Only the asker and the other goblin count, 100 of the 300. The goblin without a race and the
    // wizard add nothing.
    VLLogIRoundStrategicZone* pHill = zoneNeeding(300.0f);
    VLLogMobileActor* pAsker = goblin(5.0f, 5.0f);
    VLLogMobileActor* pOther = goblin(16.0f, 5.0f);
    VLLogMobileActor* pStranger = goblin(6.0f, 5.0f, NO_RACE);
    wizard(6.0f, 6.0f);
    EXPECT_FALSE(pAsker->raiseForceForZone(pHill));
    for (VLLogMobileActor* pActor : {pAsker, pOther, pStranger})
    {
        EXPECT_TRUE(pActor->hasNoOrders());
        EXPECT_FALSE(pActor->isReserved());
    }
    // Being counted leaves the scan mark even when the raise fails and no order is given.
    EXPECT_TRUE(pOther->zoneScanIsCurrent()) << "counted in this scan";
    EXPECT_FALSE(pStranger->zoneScanIsCurrent());
    // Scanned this round, the other goblin is not taken again.
    EXPECT_FALSE(pAsker->raiseForceForZone(zoneNeeding(100.0f, 3.0f, 18.0f)));
    // Two goblins would meet this second need of 100 exactly. The mark from the first raise leaves
    // the asker alone with 50, so the raise fails again.
    EXPECT_TRUE(pOther->hasNoOrders());
}

TEST_F(TaskForceTest, AThreatForceAttacksTogetherOrGathersReservedAgainstTheThreat)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Dispositions are held per direction, so each race is made the enemy of the other.
    scenario.setDisposition(1, 2, Disposition::ENEMY);
    scenario.setDisposition(2, 1, Disposition::ENEMY);
    VLLogMobileActor* pAsker = goblin(5.0f, 5.0f);
    VLLogMobileActor* pNear = goblin(7.0f, 5.0f);
    VLLogMobileActor* pFar = goblin(17.0f, 5.0f);
    wizard(6.0f, 6.0f);
    // Seen by race 1 as it arrives, or an attack on it would give up at once.
    VLLogMobileActor* pEnemy = goblin(10.0f, 12.0f, RACE_2);
    ASSERT_TRUE(pEnemy->wasRecentlySeenByRace(RACE_1));
    const VLLogIRaceThreatEntry entry(OURS, pEnemy);
    // The asker and the near goblin make the 100. The far one, 12.0 away, is not needed, so the
    // two attack at once and nobody is reserved.
    EXPECT_TRUE(pAsker->raiseForceAgainstThreat(entry, 100.0f));
    EXPECT_TRUE(pAsker->strategyQueue().isAttackingActor(*pEnemy));
    EXPECT_TRUE(pNear->strategyQueue().isAttackingActor(*pEnemy));
    EXPECT_TRUE(pFar->hasNoOrders());
    EXPECT_FALSE(pAsker->isReserved());

    for (VLLogMobileActor* pActor : {pAsker, pNear})
        pActor->cancelOrders();
    // Both goblins were counted by the first raise and need a new scan round to be taken again.
    VLLogIStrategicZonesManager::nextScanStamp();
    // Now 150 needs the far goblin as well, so the force gathers first. Only the far one is given
    // a move; the near one already stands close enough and stays idle, but reserved.
    EXPECT_TRUE(pAsker->raiseForceAgainstThreat(entry, 150.0f));
    expectHeading(*pFar, 5.0f, 5.0f);
    EXPECT_TRUE(pNear->hasNoOrders());
    for (VLLogMobileActor* pActor : {pAsker, pNear, pFar})
    {
        EXPECT_TRUE(pActor->isReservedForThreatTask());
        EXPECT_TRUE(pActor->isReservedAgainst(*pEnemy));
        EXPECT_TRUE(pActor->canAnswerThreat(entry)) << "reserved against this very threat";
    }
    // The far goblin merely lends its id here, to make an entry for a different threat.
    EXPECT_FALSE(pNear->canAnswerThreat(VLLogIRaceThreatEntry(OURS, pFar))) << "reserved against another";

    // The busy one measures from the enemy, the idle one from where it stands.
    VLLogMobileActor* pByEnemy = goblin(10.0f, 14.0f, RACE_2);
    EXPECT_TRUE(pFar->isInRangeOf(*pByEnemy, 3.0f));
    EXPECT_FALSE(pNear->isInRangeOf(*pByEnemy, 3.0f));

    // Unavailable to a zone whose balance is not positive; a positive one may take it.
    VLLogIRoundStrategicZone* pLost = zoneNeeding(100.0f);
    EXPECT_FALSE(pNear->isAvailableForZone(pLost));
    VLLogIRoundStrategicZone* pHeld = zoneNeeding(0.0f, 3.0f, 18.0f);
    // With no enemy strength believed there, the 60 of friendly strength makes this zone's balance
    // positive.
    pHeld->raceData(OURS).friendlyPotentialStrength = 60.0f;
    EXPECT_TRUE(pNear->isAvailableForZone(pHeld));

    // After the 15.0 s the id still answers; only the task test says it is over.
    at(115.01);
    // The threat reservation was made at 100.0 for 15.0 s, so it has just run out.
    EXPECT_FALSE(pNear->isReservedForThreatTask());
    EXPECT_TRUE(pNear->isReservedAgainst(*pEnemy));
    // Reserving for a zone and clearing again resets the zone and the task, but leaves the
    // threat's id in place. A caller that wants to know whether the reservation still holds must
    // ask isReservedForThreatTask too.
    pNear->reserveForZone(pLost, 7.0);
    pNear->clearReservation();
    EXPECT_FALSE(pNear->isReserved());
    EXPECT_EQ(pNear->reservingZone(), nullptr);
    EXPECT_TRUE(pNear->isReservedAgainst(*pEnemy)) << "clearing keeps the id";
}

TEST_F(TaskForceTest, AZoneReservationKeepsTheActorForItsZoneAndMeasuresFromItsCentre)
{
    VLLogIRoundStrategicZone* pHill = zoneNeeding(100.0f);
    VLLogIRoundStrategicZone* pDell = zoneNeeding(100.0f, 3.0f, 18.0f);
    VLLogMobileActor* pGoblin = goblin(5.0f, 5.0f);
    pGoblin->reserveForZone(pHill, 7.0);
    EXPECT_TRUE(pGoblin->isAvailableForZone(pHill));
    EXPECT_FALSE(pGoblin->isAvailableForZone(pDell)) << "the hill is no worse off than the dell";
    // The hill's shortfall now comes from the friendly side: 200 below zero against the dell's
    // need of 100. A reserved goblin may be taken by another zone only in such a case.
    pHill->raceData(OURS).believedEnemyStrength = 0.0f;
    pHill->raceData(OURS).friendlyPotentialStrength = -200.0f;
    EXPECT_TRUE(pGoblin->isAvailableForZone(pDell)) << "the dell is in deficit and the hill worse off";

    // About 1.4 from the hill's centre, but some 17 from where the goblin stands and 16 from the
    // destination it gets next. Only measuring from the centre can bring it within 3.0.
    VLLogMobileActor* pAtHill = goblin(17.0f, 17.0f, RACE_2);
    EXPECT_FALSE(pGoblin->isInRangeOf(*pAtHill, 3.0f)) << "idle: from where it stands";
    ASSERT_TRUE(pGoblin->orderMoveToPoint(MexPoint3d(6.0f, 5.0f, 0.0f)));
    EXPECT_TRUE(pGoblin->isInRangeOf(*pAtHill, 3.0f)) << "busy: from the zone's centre";
    pGoblin->clearReservation();
    EXPECT_FALSE(pGoblin->isInRangeOf(*pAtHill, 3.0f)) << "free: from its destination";

    pGoblin->setActivity(VLLogActivityCode::STONE);
    EXPECT_FALSE(pGoblin->isAvailableForZone(pHill)) << "not free to act by itself";
}

TEST_F(TaskForceTest, AMoveOrderClearsTheEnemyRecordsOfTheZonesLeftAndJoinedUnlessRefused)
{
    // One zone lies around the start and one, the default hill, around the destination. The third
    // is on neither and shows that other records are left alone.
    VLLogIRoundStrategicZone* pHere = zoneNeeding(100.0f, 5.0f, 5.0f);
    VLLogIRoundStrategicZone* pThere = zoneNeeding(100.0f);
    VLLogIRoundStrategicZone* pElsewhere = zoneNeeding(100.0f, 3.0f, 18.0f);
    VLLogMobileActor* pGoblin = goblin(5.0f, 5.0f);
    ASSERT_TRUE(pGoblin->isInZone(pHere));
    // Read back because the record holds the need divided by the profile's ratio, not 100. The
    // three zones were given the same need, so the value serves for each of them.
    const float believed = pHere->raceData(OURS).believedEnemyStrength;

    pGoblin->setActivity(VLLogActivityCode::STONE);
    EXPECT_FALSE(pGoblin->orderMoveTo(MexPoint3d(18.0f, 18.0f, 0.0f)));
    EXPECT_FLOAT_EQ(pHere->raceData(OURS).believedEnemyStrength, believed) << "refused: no record touched";
    // The stone state has to go before the next call, or that order would be refused as well.
    pGoblin->clearActivity(VLLogActivityCode::STONE);

    EXPECT_TRUE(pGoblin->orderMoveTo(MexPoint3d(18.0f, 18.0f, 0.0f)));
    EXPECT_FLOAT_EQ(pHere->raceData(OURS).believedEnemyStrength, 0.0f);
    EXPECT_FLOAT_EQ(pThere->raceData(OURS).believedEnemyStrength, 0.0f);
    EXPECT_FLOAT_EQ(pElsewhere->raceData(OURS).believedEnemyStrength, believed);

    pGoblin->recordStrengthInZones();
    // No navigation update has run, so the goblin still stands at (5, 5). Its 50 is booked in the
    // zone it is heading for.
    EXPECT_FLOAT_EQ(pThere->raceData(OURS).estimatedEnemyStrength, 50.0f);
    VLLogScenario::instance().strategicZonesManager().clearCommitted(OURS);
    EXPECT_FLOAT_EQ(pThere->raceData(OURS).estimatedEnemyStrength, 0.0f);
}

TEST_F(TaskForceTest, ASavedReservationComesBackWithItsZone)
{
    Persistence::instance().registerClass<VLLogIRoundStrategicZone>();
    VLLogIRoundStrategicZone* pHill = zoneNeeding(100.0f);
    VLLogMobileActor* pGoblin = goblin(5.0f, 5.0f);
    VLLogMobileActor* pEnemy = goblin(9.0f, 5.0f, RACE_2);
    pGoblin->reserveAgainst(*pEnemy, 15.0);
    // Made after the threat reservation, this one takes over as the current task while the enemy's
    // id stays, so the save has to carry both.
    pGoblin->reserveForZone(pHill, 7.0);
    // Saved through a base pointer, to match the VLLogActor pointer that the load fills.
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    const std::uint32_t enemyId = pEnemy->clientData();
    delete pGoblin;

    // The order matters: old registrations are cleared before the read, then the physical side is
    // fixed up, and the logic side finishes last. The reserving zone is asked for only after that.
    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    auto* pBack = dynamic_cast<VLLogMobileActor*>(pRead);
    ASSERT_NE(pBack, nullptr);
    VLLogIStrategicZone* pZone = pBack->reservingZone();
    ASSERT_NE(pZone, nullptr);
    EXPECT_EQ(pZone->name(), "hill");
    at(107.0);
    EXPECT_TRUE(pBack->isReservedForZoneTask());
    at(107.01);
    EXPECT_FALSE(pBack->isReserved());
    EXPECT_TRUE(pBack->isReservedAgainst(*pEnemy));
    EXPECT_EQ(pEnemy->clientData(), enemyId);
    // Saving the loaded goblin again must give as many bytes, a cheap check that no field was
    // dropped or added on the way.
    EXPECT_EQ(acttest::saved(pRead).size(), bytes.size());
    deleteWithProcess(pRead);
    // The process is reached through the zone, so its address is taken before the zone is deleted,
    // and the process goes after it.
    SimProcess* pProcess = &pZone->process();
    delete pZone;
    delete pProcess;
}
