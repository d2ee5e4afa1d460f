// The way test and the nearest reachable beacon of a graph, the beacons' cover flags, the exit
// search from under a roof and the route point cache.

#include "navigation/tests/routefixture.hpp"

#include "navigation/exitsearch.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/routepointcache.hpp"
#include "navigation/spacebody.hpp"

#include "base/usererror.hpp"
#include "maths/transform3d.hpp"

#include <gtest/gtest.h>

using navtest::addArcs;
using navtest::addBeacons;
using navtest::StandingActor;

namespace
{
const MexTransform3d kIdentity;
constexpr std::uint32_t kInterior = 1u << 11;

class NearestBeaconTest : public testing::Test
{
protected:
    // Before the space, which looks the bit up when it is made.
    bool interiorDefined_ = navtest::defineDemoAttributes();

    NavBeacon* nearest(const MexPoint2d& point, float clearance, bool clearNearby = false)
    {
        return graph().nearestBeacon(point, clearance, test_, clearNearby);
    }
    NavBeaconGraph& graph() { return pSpace_->impl().groundGraph(); }

    std::unique_ptr<NavManager> pSpace_ = navtest::makeSpace(100.0f, 100.0f);
    NavBeaconPassageTest test_{*pSpace_};
};
} // namespace

TEST_F(NearestBeaconTest, ABeaconNarrowerThanTheClearanceIsTakenOnlyWhenNoWideOneCanBeReached)
{
    // Clearance 1: the size-0.5 beacon at 2 counts 2 + 10000, the size-2 one at 30 counts 30.
    NavBeacon* pNarrow = graph().addBeacon(MexPoint2d(52, 50), 0.5f);
    NavBeacon* pWide = graph().addBeacon(MexPoint2d(50, 80), 2.0f);
    EXPECT_EQ(nearest(MexPoint2d(50, 50), 1.0f), pWide);
    EXPECT_EQ(pSpace_->impl().grid().cellAt(50, 50)->lastNearestBeacon(), pWide);

    // A large wall between: the narrow one is the last resort.
    NavBarrierObstacle wall(*pSpace_, MexPoint2d(40, 65), MexPoint2d(60, 65), 0, 0.0f, 3.0f, kIdentity, 0);
    wall.setLarge(true);
    EXPECT_EQ(nearest(MexPoint2d(50.5f, 50), 1.0f), pNarrow);
}

TEST_F(NearestBeaconTest, OnlyLargeObstaclesBlockAndABeaconAtThePointNeedsNoTest)
{
    NavBeacon* pFar = graph().addBeacon(MexPoint2d(50, 60), 2.0f);
    NavCircleObstacle post(*pSpace_, 50.0f, 55.0f, 1.0f, 0.0f, 3.0f, kIdentity, 0);
    post.setLarge(false);
    EXPECT_EQ(nearest(MexPoint2d(50, 50), 0.5f), pFar);
    post.setLarge(true);
    EXPECT_EQ(nearest(MexPoint2d(50, 50.1f), 0.5f), nullptr);
    // The cell keeps the beacon it gave last.
    EXPECT_EQ(pSpace_->impl().grid().cellAt(50, 50)->lastNearestBeacon(), pFar);

    NavBeacon* pHere = graph().addBeacon(MexPoint2d(50, 50), 2.0f);
    EXPECT_EQ(nearest(MexPoint2d(50, 50), 0.5f), pHere);
}

TEST_F(NearestBeaconTest, AnActorInsideAnObstacleFindsABeaconOnlyByClearingWhatIsNearIt)
{
    // The actor stands inside the rock, the beacon lies beyond the rock's centre.
    NavBeacon* pBeacon = graph().addBeacon(MexPoint2d(40, 50), 2.0f);
    NavCircleObstacle rock(*pSpace_, 50.0f, 50.0f, 3.5f, 0.0f, 3.0f, kIdentity, 0);
    ASSERT_TRUE(rock.body()->large());
    EXPECT_EQ(nearest(MexPoint2d(51, 50), 0.5f), nullptr);
    EXPECT_EQ(nearest(MexPoint2d(51, 50), 0.5f, true), pBeacon);
    EXPECT_TRUE(rock.body()->enabled());
}

TEST_F(NearestBeaconTest, ABeaconOutsideTheGridIsFiledInTheBorderCellWithAWarning)
{
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    NavBeacon* pOutside = graph().addBeacon(MexPoint2d(-5, 50), 2.0f);
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 1);
    const NavSpaceGrid& grid = pSpace_->impl().grid();
    EXPECT_EQ(pOutside->cell(), &grid.finestLevel().cell(0, grid.row(50)));
    EXPECT_EQ(pOutside->cell(), grid.cellAt(0.5f, 50));

    // Query points outside are clamped the same way.
    EXPECT_EQ(nearest(MexPoint2d(-20, 50), 0.5f), pOutside);
    EXPECT_EQ(nearest(MexPoint2d(3, 50), 0.5f), pOutside);
    // Inside the grid no warning is given.
    graph().addBeacon(MexPoint2d(5, 5), 2.0f);
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 1);
}

TEST_F(NearestBeaconTest, TheWayTestGivesTheNearestContactOfAllBlockersWhenAskedAndHonoursItsFilter)
{
    NavCircleObstacle nearer(*pSpace_, 20.0f, 50.0f, 1.0f, 0.0f, 3.0f, kIdentity, 0b01);
    NavCircleObstacle farther(*pSpace_, 30.0f, 50.0f, 1.0f, 0.0f, 3.0f, kIdentity, 0b10);
    nearer.setLarge(true);
    farther.setLarge(true);
    float contact = -1.0f;
    EXPECT_TRUE(test_.isBlocked(MexPoint2d(10, 50), MexPoint2d(40, 50), 0.5f, 30.0f, &contact));
    EXPECT_NEAR(contact, 8.5f, 1e-4f);
    EXPECT_FALSE(test_.isBlocked(MexPoint2d(10, 50), MexPoint2d(10, 50), 0.5f, 0.0f));

    // The nearer one is passable for a mover with its attribute.
    NavBeaconPassageTest passing(*pSpace_);
    passing.filter(CtlCountedPtr<NavObstacleFilter>(new NavAttributeFilter(0b01)));
    EXPECT_TRUE(passing.isBlocked(MexPoint2d(10, 50), MexPoint2d(40, 50), 0.5f, 30.0f, &contact));
    EXPECT_NEAR(contact, 18.5f, 1e-4f);
    EXPECT_FALSE(passing.isBlocked(MexPoint2d(10, 50), MexPoint2d(25, 50), 0.5f, 15.0f));
}

TEST_F(NearestBeaconTest, CoverFlagsFollowRoofsAtTheNextUpdateAndAnInteriorLevelCoversAll)
{
    const auto beacons = addBeacons(graph(), {{50, 50}, {80, 50}});
    // Ground 0.1 x: 5 under the first beacon; the roof stands from 4 to 5 above it.
    auto* pRoof = new NavCircleObstacle(*pSpace_, 50.0f, 50.0f, 5.0f, 9.0f, 10.0f, kIdentity, kInterior);
    EXPECT_FALSE(beacons[0]->covered);
    pSpace_->update();
    EXPECT_TRUE(beacons[0]->covered);
    EXPECT_FALSE(beacons[1]->covered);
    delete pRoof;
    pSpace_->update();
    EXPECT_FALSE(beacons[0]->covered);

    pSpace_->impl().setWholeLevelInterior();
    pSpace_->impl().markGroundBeaconsStale();
    pSpace_->update();
    EXPECT_TRUE(beacons[0]->covered);
    EXPECT_TRUE(beacons[1]->covered);
    // The flying graph keeps its own flags.
    NavBeacon* pHigh = pSpace_->impl().flyingGraph().addBeacon(MexPoint2d(50, 50), 3.0f);
    pSpace_->impl().markGroundBeaconsStale();
    pSpace_->update();
    EXPECT_FALSE(pHigh->covered);
}

TEST_F(NearestBeaconTest, TheExitSearchLeavesTheRoofByTheCheapestOpenArc)
{
    // Under the roof: a (20,20) and b (24,20). Out: the narrow door n (20,24) is nearest, the
    // wide way w (34,20) farther.
    const auto beacons = addBeacons(graph(), {{20, 20}, {24, 20}, {34, 20}, {20, 30}});
    NavBeacon* pDoor = graph().addBeacon(MexPoint2d(20, 24), 0.5f);
    addArcs(graph(), beacons, {{0, 1}, {1, 2}});
    graph().addArc(beacons[0], pDoor);
    beacons[0]->covered = beacons[1]->covered = true;

    ctl_vector<NavBeacon*> path;
    ASSERT_TRUE(NavExitSearch(beacons[0], 1.0f).run(path));
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[0], beacons[2]);
    EXPECT_EQ(path[2], beacons[0]);
    // Narrow enough: the door.
    ASSERT_TRUE(NavExitSearch(beacons[0], 0.5f).run(path));
    EXPECT_EQ(path[0], pDoor);
    // A beacon in the open is its own way out.
    ASSERT_TRUE(NavExitSearch(beacons[3], 1.0f).run(path));
    EXPECT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0], beacons[3]);
    // Walled in: no way out.
    beacons[2]->covered = pDoor->covered = true;
    EXPECT_FALSE(NavExitSearch(beacons[0], 1.0f).run(path));
    EXPECT_TRUE(path.empty());
}

TEST_F(NearestBeaconTest, ThePointCacheComputesEachBeaconOncePerPointAndFliesOutFromTheWayOut)
{
    // A roof over (10..30, 10..30); the ground beacons u (20,22) under it and o (40,20) out in
    // the open; flying beacons near the point and near the way out.
    NavCircleObstacle roof(*pSpace_, 20.0f, 20.0f, 10.0f, 8.0f, 9.0f, kIdentity, kInterior);
    const auto ground = addBeacons(graph(), {{20, 22}, {40, 20}});
    addArcs(graph(), ground, {{0, 1}});
    NavBeaconGraph& flying = pSpace_->impl().flyingGraph();
    NavBeacon* pFlyNear = flying.addBeacon(MexPoint2d(22, 18), 3.0f);
    NavBeacon* pFlyOut = flying.addBeacon(MexPoint2d(45, 20), 3.0f);
    pSpace_->update();
    ASSERT_TRUE(ground[0]->covered);

    StandingActor bat(*pSpace_, MexPoint3d(20, 20, 2.0f));
    bat.cover_ = NavRouteActor::UNDER_COVER;
    NavRoutePointCache cache(&bat);
    EXPECT_TRUE(cache.setPoint(bat.position_));
    EXPECT_TRUE(cache.interior());
    EXPECT_EQ(cache.beaconForMode(), ground[0]);

    bat.mode_ = NavMotionMode::HIGH_FLIGHT;
    EXPECT_EQ(cache.beaconForMode(), pFlyOut);
    EXPECT_EQ(cache.exitBeacon(), ground[1]);
    EXPECT_FLOAT_EQ(cache.exitHeight(), 4.0f);

    // Within 0.0001 the point is the same and nothing is asked again.
    NavBeacon* pNearer = graph().addBeacon(MexPoint2d(20, 20.5f), 2.0f);
    bat.mode_ = NavMotionMode::GROUND;
    EXPECT_FALSE(cache.setPoint(MexPoint3d(20.00005f, 20, 2.0f)));
    EXPECT_EQ(cache.beaconForMode(), ground[0]);
    EXPECT_TRUE(cache.setPoint(MexPoint3d(20.001f, 20, 2.0f)));
    EXPECT_EQ(cache.beaconForMode(), pNearer);

    // In the open (or with the cover unknown) a flier takes the flying beacon nearest itself.
    bat.cover_ = NavRouteActor::COVER_UNKNOWN;
    bat.mode_ = NavMotionMode::HIGH_FLIGHT;
    EXPECT_TRUE(cache.setPoint(MexPoint3d(20, 20, 2.0f)));
    EXPECT_FALSE(cache.interior());
    EXPECT_EQ(cache.beaconForMode(), pFlyNear);
    EXPECT_FALSE(cache.exitKnown());
}
