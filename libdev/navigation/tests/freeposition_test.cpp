// Free positions near a point, for a clearance or for an actor, and the step-aside search.

#include "navigation/tests/actorfixture.hpp"

#include "navigation/avoidancearea.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/freepositionsearch.hpp"
#include "navigation/obstacle.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using navtest::ActorWorld;

namespace
{
std::unique_ptr<NavManager> flatSpace()
{
    return std::make_unique<NavManager>(new navtest::FlatTerrain, new navtest::SeeAll, 10.0f, false);
}

float distanceBetween(const MexPoint2d& a, const MexPoint2d& b) { return std::sqrt(a.sqrDistance(b)); }
} // namespace

TEST(NavFreePositionFinder, MovesAPointOutOfWhatCoversIt)
{
    auto space = flatSpace();
    const MexTransform3d identity;
    NavFreePositionFinder finder(*space);
    MexPoint2d spot;

    // Nothing near: the point itself.
    ASSERT_TRUE(finder.find(MexPoint2d(300, 300), 0.5f, 0, spot));
    EXPECT_EQ(spot, MexPoint2d(300, 300));

    // Inside a circle of radius 2: out along the line from its centre, clearance and margin beyond.
    NavCircleObstacle circle(*space, 100, 100, 2.0f, 0.0f, 2.0f, identity, 0);
    ASSERT_TRUE(finder.find(MexPoint2d(100.6f, 100.8f), 0.5f, 0, spot));
    EXPECT_NEAR(distanceBetween(spot, MexPoint2d(100, 100)), 2.51f, 1e-3f);
    EXPECT_NEAR((spot.x() - 100.0f) / (spot.y() - 100.0f), 0.75f, 1e-3f);

    // The only way out of a circle of radius 3 is farther than the search may go.
    NavCircleObstacle pit(*space, 200, 200, 3.0f, 0.0f, 2.0f, identity, 0);
    NavFreePositionFinder near(*space);
    near.setMaxDistance(1.0f);
    spot = MexPoint2d(-1, -1);
    EXPECT_FALSE(near.find(MexPoint2d(200, 200), 0.5f, 0, spot));
    EXPECT_EQ(spot, MexPoint2d(-1, -1));
    NavFreePositionSearch search(space->impl(), MexPoint2d(200, 200), 0.5f, {}, {}, false);
    search.setMaxDistance(1.0f);
    EXPECT_FALSE(search.find(spot));
    EXPECT_EQ(search.rayCount(), 16u);
}

TEST(NavFreePositionFinder, KeepsOffTheFarSideOfALargeBarrier)
{
    auto space = flatSpace();
    const MexTransform3d identity;
    // A long barrier along y = 100, and a rock filling the near side above the point.
    NavBarrierObstacle barrier(*space, MexPoint2d(90, 100), MexPoint2d(110, 100), 0, 0.0f, 2.0f, identity, 0);
    NavCircleObstacle rock(*space, 100, 102.5f, 2.0f, 0.0f, 2.0f, identity, 0);
    const MexPoint2d point(100, 100.3f);

    NavFreePositionFinder anywhere(*space);
    MexPoint2d spot;
    ASSERT_TRUE(anywhere.find(point, 0.5f, 0, spot));
    EXPECT_LT(spot.y(), 100.0f);

    NavFreePositionFinder thisSide(*space);
    thisSide.setKeepOffLargeObstacles(true);
    ASSERT_TRUE(thisSide.find(point, 0.5f, 0, spot));
    EXPECT_GT(spot.y(), 100.0f);
}

TEST(NavFreePositionFinder, ActorsCountByTheMode)
{
    ActorWorld world(flatSpace());
    NavMobileActor& placed = world.add(50.0f, 50.0f);
    NavMobileActor& other = world.add(50.6f, 50.0f);
    NavFreePositionFinder finder(*world.pSpace);
    MexPoint2d spot;

    // The actor never blocks its own spot; the other one does until it is ignored or busy.
    ASSERT_TRUE(finder.findFor(MexPoint2d(50, 50), placed, 0, 0, spot));
    EXPECT_GT(distanceBetween(spot, MexPoint2d(50.6f, 50)), 1.1f);
    ASSERT_TRUE(finder.findFor(MexPoint2d(50, 50), placed, 1, 0, spot));
    EXPECT_EQ(spot, MexPoint2d(50, 50));
    ASSERT_TRUE(finder.findFor(MexPoint2d(50, 50), placed, 2, 0, spot));
    EXPECT_NE(spot, MexPoint2d(50, 50));
    class Always : public NavWatch
    {
        bool check(NavMobileActor&) override { return true; }
    };
    other.setPeriodicCheck(NavMobileActor::Watch(new Always));
    ASSERT_TRUE(finder.findFor(MexPoint2d(50, 50), placed, 2, 0, spot));
    EXPECT_EQ(spot, MexPoint2d(50, 50));

    // An avoidance area counts like an obstacle.
    auto* pArea = new NavAvoidanceArea(*world.pSpace, MexPoint2d(80, 80), 1.0f, 2.0f, 1.0f);
    (void)pArea;
    ASSERT_TRUE(finder.find(MexPoint2d(80, 80), 0.5f, 1, spot));
    EXPECT_NEAR(distanceBetween(spot, MexPoint2d(80, 80)), 1.51f, 1e-3f);
    world.actors.clear();
}

TEST(NavFreePositionSearch, StepsAsideOutOfAPassersWay)
{
    ActorWorld world(flatSpace());
    // The passer goes along +x from (40, 50); the stepper stands 0.2 to its left.
    NavMobileActor& passer = world.add(40.0f, 50.0f);
    NavMobileActor& stepper = world.add(45.0f, 50.2f);
    const MexVec2 east(1.0f, 0.0f);
    MexPoint3d spot;
    ASSERT_TRUE(world.pSpace->stepAsidePoint(passer, stepper, east, spot));
    // D = max(R - s, 2 x clearance) = max(0.85, 1.0): a whole 1.0 further to the left.
    EXPECT_NEAR(spot.x(), 45.0f, 1e-4f);
    EXPECT_NEAR(spot.y(), 51.2f, 1e-4f);

    // A large rock to the left: it steps to the right, E = D + 2s = 1.4 from where it stands.
    NavCircleObstacle rock(*world.pSpace, 45.0f, 54.5f, 3.5f, 0.0f, 2.0f, MexTransform3d(), 0);
    ASSERT_TRUE(world.pSpace->stepAsidePoint(passer, stepper, east, spot));
    EXPECT_NEAR(spot.x(), 45.0f, 1e-4f);
    EXPECT_NEAR(spot.y(), 48.8f, 1e-4f);

    // 1.1 to the side it is not in the way (R = 1.05).
    stepper.impl().placeAt(MexPoint3d(45.0f, 48.9f, 0.0f), east);
    EXPECT_FALSE(world.pSpace->stepAsidePoint(passer, stepper, east, spot));
    world.actors.clear();
}
