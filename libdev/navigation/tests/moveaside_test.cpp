// Move-aside requests: the head-on deadlock served one side at a time, chains without a cycle,
// the candidate with the shortest way through, its measure, and requests dropped with their target.
#include "navigation/tests/plannerfixture.hpp"

#include "navigation/destination.hpp"
#include "navigation/impl/moveasiderequest.hpp"

#include <gtest/gtest.h>

using navtest::PlannerWorld;

namespace
{
const MexVec2 kEast(1.0f, 0.0f);

// The registry belongs to the space, so the reference is good for as long as the world is.
NavMoveAsideRegistry& registryOf(PlannerWorld& world) { return world.pSpace->impl().moveAsideRegistry(); }
} // namespace

// Follows a deadlock from start to end: planning makes the requests, the registry's update picks a
// candidate, and the candidate's next plan takes the served slot. An update has to come between
// asking and being served.
TEST(NavMoveAsideTest, HeadOnActorsServeOneRequestAtATime)
{
    PlannerWorld world;
    NavMobileActor& a = world.add(100.0f, 100.0f);
    // The gap of 1.05 is the sum 0.5 + 0.55, so the two just touch.
    NavMobileActor& b = world.add(101.05f, 100.0f);
    PlannerWorld::place(b, 101.05f, 100.0f, -1.0f, 0.0f);
    world.walkTo(a, 110.0f, 100.0f);
    world.walkTo(b, 90.0f, 100.0f);
    NavLocalPlanner& pa = PlannerWorld::planner(a);
    NavLocalPlanner& pb = PlannerWorld::planner(b);
    NavMoveAsideRegistry& registry = registryOf(world);
    MexVec2 direction;
    float distance = 0.0f;

    // Each stands in the other's way with a destination not reached: idle blockers, so each asks.
    EXPECT_EQ(PlannerWorld::plan(a, 110.0f, 100.0f, direction, distance), NavLocalPlanner::BLOCKED);
    EXPECT_TRUE(pa.blockedByIdleActor());
    ASSERT_NE(pa.moveAsideRequest(), nullptr);
    EXPECT_EQ(pa.moveAsideRequest()->target(), &pb);
    EXPECT_EQ(pa.moveAsideRequest()->cycleLength(), 0) << "b asked nothing yet";
    EXPECT_EQ(PlannerWorld::plan(b, 90.0f, 100.0f, direction, distance), NavLocalPlanner::BLOCKED);
    ASSERT_NE(pb.moveAsideRequest(), nullptr);
    // The cycle is noticed by the request that completes it. The request of a was made when b had
    // none, so its length stays 0 and b's is the one that can become the candidate.
    EXPECT_NE(pb.moveAsideRequest()->cycleLength(), 0) << "b's request closes the cycle";
    EXPECT_EQ(pa.incomingRequests(), 1);
    EXPECT_EQ(pb.incomingRequests(), 1);

    registry.update();
    ASSERT_EQ(registry.candidate(), pb.moveAsideRequest());
    // Planning by an actor that is not the candidate must not take the slot, even while the slot
    // is free.
    EXPECT_EQ(PlannerWorld::plan(a, 110.0f, 100.0f, direction, distance), NavLocalPlanner::BLOCKED);
    EXPECT_FALSE(pa.hasActiveMoveAsideRequest());
    // b, the candidate, is served and pushes on along the whole edge.
    EXPECT_EQ(PlannerWorld::plan(b, 90.0f, 100.0f, direction, distance), NavLocalPlanner::DETOUR);
    EXPECT_TRUE(pb.hasActiveMoveAsideRequest());
    // From 101.05 to the destination at 90 is 11.05, straight through the actor in the way.
    EXPECT_FLOAT_EQ(distance, 11.05f);
    EXPECT_EQ(registry.servedRequest(), pb.moveAsideRequest());
    registry.update();
    EXPECT_EQ(registry.candidate(), pb.moveAsideRequest()) << "nothing changes while one is served";
    EXPECT_EQ(PlannerWorld::plan(a, 110.0f, 100.0f, direction, distance), NavLocalPlanner::BLOCKED)
        << "the other keeps stopping";
    EXPECT_FALSE(pa.hasActiveMoveAsideRequest());

    // Withdrawn: the served slot is free for the next deadlock.
    pb.deleteMoveAsideRequest();
    EXPECT_EQ(registry.servedRequest(), nullptr);
    EXPECT_EQ(pa.incomingRequests(), 0);
    EXPECT_EQ(registry.requests().size(), 1u);
}

// Here a asks b and b asks c, but c asks nobody. Following the targets ends at c, so there is no
// deadlock to break and update() offers no candidate.
TEST(NavMoveAsideTest, AChainWithoutACycleIsNeverServedAndGoesWithItsTarget)
{
    PlannerWorld world;
    NavMobileActor& a = world.add(100.0f, 100.0f);
    NavMobileActor& b = world.add(110.0f, 100.0f);
    NavMobileActor& c = world.add(120.0f, 100.0f);
    NavLocalPlanner& pa = PlannerWorld::planner(a);
    NavLocalPlanner& pb = PlannerWorld::planner(b);
    NavMoveAsideRegistry& registry = registryOf(world);
    pa.requestMoveAside(b.impl(), kEast);
    pb.requestMoveAside(c.impl(), kEast);
    EXPECT_FALSE(pa.moveAsideRequest()->detectCycle());
    EXPECT_FALSE(pb.moveAsideRequest()->detectCycle());
    registry.update();
    EXPECT_EQ(registry.candidate(), nullptr);
    EXPECT_FALSE(registry.tryServe(pa.moveAsideRequest()));
    EXPECT_FALSE(pa.hasActiveMoveAsideRequest());
    EXPECT_EQ(PlannerWorld::planner(c).incomingRequests(), 1);

    // b goes: the request aimed at it goes with it.
    world.actors.erase(world.actors.begin() + 1);
    EXPECT_EQ(pa.moveAsideRequest(), nullptr);
    EXPECT_EQ(registry.requests().size(), 0u);
}

// The three requests form a ring, so each is fit to be served and the distance through decides.
TEST(NavMoveAsideTest, TheShortestWayThroughIsTheCandidateTheFirstOnATie)
{
    PlannerWorld world;
    NavMobileActor& a = world.add(100.0f, 100.0f);
    NavMobileActor& b = world.add(110.0f, 100.0f);
    NavMobileActor& c = world.add(120.0f, 100.0f);
    NavLocalPlanner* planners[3] = {&PlannerWorld::planner(a), &PlannerWorld::planner(b), &PlannerWorld::planner(c)};
    planners[0]->requestMoveAside(b.impl(), kEast);
    planners[1]->requestMoveAside(c.impl(), kEast);
    planners[2]->requestMoveAside(a.impl(), kEast);
    const float through[3] = {2.0f, 1.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        NavMoveAsideRequest& request = *planners[i]->moveAsideRequest();
        EXPECT_TRUE(request.detectCycle());
        // A ring of three requests gives 2, one less than their number.
        EXPECT_EQ(request.cycleLength(), 2);
        // Set by hand in place of measure(), so that b and c tie at 1.0 and a is behind with 2.0.
        request.throughDistance(through[i]);
    }
    NavMoveAsideRegistry& registry = registryOf(world);
    registry.update();
    // On the tie b wins over c because its request was made first.
    EXPECT_EQ(registry.candidate(), planners[1]->moveAsideRequest());
    EXPECT_FALSE(registry.tryServe(planners[2]->moveAsideRequest()));
    EXPECT_TRUE(registry.tryServe(planners[1]->moveAsideRequest()));
    EXPECT_TRUE(registry.tryServe(planners[1]->moveAsideRequest())) << "a served request stays served";
}

// Measures along a ray from the asking actor: the far side of the blocker's circle, then further
// for movers that overlap where the ray comes out. Three actors in a row, 1.05 apart, give the
// numbers.
TEST(NavMoveAsideTest, TheWayThroughCrossesTheBlockerAndTheMoversPackedBehindIt)
{
    PlannerWorld world;
    NavMobileActor& a = world.add(100.0f, 100.0f);
    NavMobileActor& b = world.add(101.05f, 100.0f);
    NavMobileActor& c = world.add(102.1f, 100.0f);
    // The destination is what sets c apart from b; b has none and counts as the blocker asked to
    // move.
    world.walkTo(c, 120.0f, 100.0f);
    c.impl().stop();
    MexVec2 direction;
    float distance = 0.0f;
    // Run for its side effect: it gathers the local obstacles that measure() is given below. Its
    // result does not matter here.
    PlannerWorld::plan(a, 110.0f, 100.0f, direction, distance);
    NavLocalPlanner& pa = PlannerWorld::planner(a);
    pa.requestMoveAside(b.impl(), kEast);
    NavMoveAsideRequest& request = *pa.moveAsideRequest();

    // Out of b's circle of 0.5 + 0.55 at 2.1; c, moving and overlapping there, adds 1.05.
    request.measure(pa.localObstacles(), kEast);
    // The centre of b is 1.05 away and its circle 1.05 wide, so the ray leaves it at 2.1. That is
    // the centre of c, whose circle of the same size ends at 3.15.
    EXPECT_NEAR(request.throughDistance(), 3.15f, 1e-4f);
    // A way that only grazes b, or misses it, measures 0.
    request.measure(pa.localObstacles(), MexVec2(0.0f, 1.0f));
    // Going north, b lies exactly 1.05 to the side, so the ray touches its circle in one point and
    // crosses no length.
    EXPECT_NEAR(request.throughDistance(), 0.0f, 1e-4f);
    // Now b is 5 to the side of the way east. With the blocker missed the measure is 0, although c
    // still stands on the line.
    b.impl().placeAt(MexPoint3d(100.0f, 105.0f, 0.0f), kEast);
    request.measure(pa.localObstacles(), kEast);
    EXPECT_EQ(request.throughDistance(), 0.0f);
}
