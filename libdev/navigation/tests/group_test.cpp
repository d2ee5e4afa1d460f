// Group moves: membership, dissolving, clusters and the destinations of the formation planner.

#include "navigation/tests/actorfixture.hpp"

#include "navigation/group.hpp"
#include "navigation/groupplanner.hpp"
#include "navigation/obstacle.hpp"

#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using navtest::ActorWorld;

namespace
{
std::unique_ptr<NavManager> flatSpace()
{
    return std::make_unique<NavManager>(new navtest::FlatTerrain, new navtest::SeeAll, 10.0f, false);
}

// The clusters made for actors at these x positions on the line y = 50, as member counts.
std::vector<std::size_t> clustersOf(const std::vector<float>& xs)
{
    ActorWorld world(flatSpace());
    NavGroupHandle group(*world.pSpace, xs.size());
    for (float x : xs)
        group.add(world.add(x, 50.0f));
    NavFormationPlanner planner(group);
    // The clusters are read after a replan. The target is the same for every case, because only
    // the grouping matters here.
    planner.replan(MexPoint2d(200, 200));
    std::vector<std::size_t> counts;
    for (std::size_t i = 0; i < planner.clusterCount(); ++i)
        counts.push_back(planner.cluster(i).members.size());
    // Only plain sizes leave this function, so the group can be dissolved and the actors removed
    // while the space still exists.
    group.dissolve();
    world.actors.clear();
    return counts;
}
} // namespace

// The table brackets the joining distance: actors 4 or 5 apart share a cluster, those 6 apart do
// not. Joining can chain, since in the first case the ends at 40 and 48 are 8 apart and still end
// up together.
TEST(NavFormationPlanner, ClustersActorsStandingCloseTogether)
{
    struct Case
    {
        std::vector<float> xs;
        std::vector<std::size_t> clusters;
    };
    const Case cases[] = {
        {{40, 44, 48}, {3}},
        {{40, 46, 52}, {1, 1, 1}},
        // The third stands within 5 of both others and joins them.
        {{40, 50, 45}, {3}},
        // Two on one point stay apart when nobody joins them.
        {{40, 40}, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clustersOf(c.xs), c.clusters) << c.xs.size() << " actors from " << c.xs[0];
}

TEST(NavFormationPlanner, PlacesTheNearestClusterFirstAndSpreadsItsMembers)
{
    ActorWorld world(flatSpace());
    NavGroupHandle group(*world.pSpace, 4);
    NavMobileActor& farA = world.add(40.0f, 50.0f);
    NavMobileActor& farB = world.add(42.0f, 50.0f);
    NavMobileActor& lone = world.add(150.0f, 150.0f);
    NavMobileActor& twin = world.add(140.0f, 150.0f);
    // The distant pair joins first, so results that merely followed the order of joining would
    // fail the checks below.
    for (NavMobileActor* pActor : {&farA, &farB, &lone, &twin})
        group.add(*pActor);

    NavFormationPlanner planner(group);
    const MexPoint2d target(160, 160);
    planner.replan(target);
    ASSERT_EQ(planner.resultCount(), 4u);
    NavMobileActor* pActor = nullptr;
    // Two single clusters (10 apart) come before the pair, nearest first.
    planner.result(0, pActor);
    // The target is about 14.1 from lone, 22.4 from twin and more than 161 from either actor of
    // the pair.
    EXPECT_EQ(pActor, &lone);
    planner.result(1, pActor);
    EXPECT_EQ(pActor, &twin);

    // The reservations keep everyone apart.
    std::vector<MexPoint2d> spots;
    for (std::size_t i = 0; i < planner.resultCount(); ++i)
    {
        // The call returns the spot and reports through pActor whose it is. The height is dropped
        // because spacing is measured on the ground plane.
        const MexPoint3d spot = planner.result(i, pActor);
        spots.emplace_back(spot.x(), spot.y());
    }
    EXPECT_EQ(spots[0], target);
    // Each pair is compared once, so four spots give six comparisons.
    for (std::size_t i = 0; i < spots.size(); ++i)
        for (std::size_t j = i + 1; j < spots.size(); ++j)
            EXPECT_GE(std::sqrt(spots[i].sqrDistance(spots[j])), 1.1f) << i << " " << j;

    // No temporary obstacle is left.
    ctl_pvector<NavObstacle> left;
    // The planner is still alive here, so the replan itself must have taken its reservations back,
    // not the planner's destructor.
    world.pSpace->obstaclesInCircle(MexCircle2d(target, 10.0f), nullptr, left);
    EXPECT_TRUE(left.empty());
    group.dissolve();
    world.actors.clear();
}

// With no free spot to be found, each member is given the target itself, so the two results
// coincide and the spacing of the previous test does not apply.
TEST(NavFormationPlanner, AWhollyBlockedTargetSendsEveryoneToIt)
{
    ActorWorld world(flatSpace());
    NavGroupHandle group(*world.pSpace, 2);
    group.add(world.add(40.0f, 50.0f));
    group.add(world.add(60.0f, 50.0f));
    // The target is about 141 from the centre of this circle of radius 400, so it lies deep
    // inside, and both actors are covered too.
    NavCircleObstacle everything(*world.pSpace, 200, 200, 400, 0.0f, 2.0f, MexTransform3d(), 0);
    NavFormationPlanner planner(group);
    planner.replan(MexPoint2d(100, 100));
    ASSERT_EQ(planner.resultCount(), 2u);
    NavMobileActor* pActor = nullptr;
    for (std::size_t i = 0; i < 2; ++i)
    {
        const MexPoint3d spot = planner.result(i, pActor);
        EXPECT_EQ(MexPoint2d(spot.x(), spot.y()), MexPoint2d(100, 100));
    }
    group.dissolve();
    world.actors.clear();
}

// Dissolving works in two stages: the handle is empty at once, while the group object goes on
// listing a member until that member is stopped.
TEST(NavGroupHandle, MembersLeaveADissolvedGroupWhenNextStopped)
{
    ActorWorld world(flatSpace());
    NavMobileActor& a = world.add(40.0f, 50.0f);
    NavMobileActor& b = world.add(42.0f, 50.0f);
    NavGroupHandle first(*world.pSpace, 2);
    first.add(a);
    first.add(a);
    first.add(b);
    // a was added twice but counts once, which makes 2 and not 3.
    EXPECT_EQ(first.size(), 2u);

    // Joining another group leaves the first.
    NavGroupHandle second(*world.pSpace, 1);
    second.add(b);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);

    // This counted pointer keeps the group object alive past the dissolve, so its state can still
    // be read afterwards.
    CtlCountedPtr<NavGroup> kept = a.impl().group();
    first.dissolve();
    EXPECT_EQ(first.size(), 0u);
    ASSERT_TRUE(kept.isSet());
    EXPECT_TRUE(kept->dissolved());
    EXPECT_EQ(kept->members().size(), 1u);
    a.stopAndClear();
    EXPECT_FALSE(a.impl().group().isSet());
    EXPECT_TRUE(kept->members().empty());

    // A body that goes leaves its group even before it is dissolved.
    NavGroup* pSecond = second.group();
    // b was added last, so it is the one removed here, and the reference b must not be used after
    // this. The second handle has not been dissolved, so pSecond can still be read.
    world.actors.pop_back();
    EXPECT_TRUE(pSecond->members().empty());
    world.actors.clear();
}
