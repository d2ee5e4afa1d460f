// The local planner: open ground, blockers standing, idle and walking, the six earliest movers,
// the budget of swept-disc tests, obstacles kept or forgotten, avoidance areas, the steering
// refinement, and the step's waiting, routing and giving up when blocked.
#include "navigation/tests/plannerfixture.hpp"

#include "navigation/avoidancearea.hpp"
#include "navigation/avoidanceareabody.hpp"
#include "navigation/destination.hpp"
#include "navigation/impl/moveasiderequest.hpp"
#include "navigation/logiccallbacks.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/routefollower.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <random>

using navtest::NoticeLog;
using navtest::PlannerWorld;

namespace
{
// Counts the logic's answers to blocked actors; never resolves.
struct CountingCallbacks : NavLogicCallbacks
{
    // Adds each call to the count, notes how many blockers were passed and returns the preset
    // answer, which stays NOT_RESOLVED unless a test changes it. With that answer the blockage
    // remains, so the planner's repeated asking can be timed.
    Resolution resolveBlockage(NavLogicObject, const ctl_vector<NavLogicObject>& blockers,
                               const ctl_vector<MexVec2>&) override
    {
        ++asked;
        lastBlockers = blockers.size();
        return answer;
    }
    bool moveActorAside(std::uint16_t, const MexPoint3d&) override { return false; }
    void motionModeChanged(NavLogicObject, NavMotionMode) override {}
    void announceMotionMode(std::uint16_t, NavMotionMode) override {}

    int asked = 0;
    std::size_t lastBlockers = 0;
    Resolution answer = NOT_RESOLVED;
};

// Walks the planner's current obstacle entries and counts those with hasPrediction set. The value
// belongs to the last plan() call, so a test has to plan first.
std::size_t predicted(const NavLocalPlanner& planner)
{
    std::size_t count = 0;
    for (const NavLocalObstacle* pEntry : planner.localObstacles())
        count += pEntry->hasPrediction ? 1 : 0;
    return count;
}
} // namespace

TEST(NavLocalPlannerTest, OpenGroundFollowsTheDirectEdgeEvenWhenTiny)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(100.0f, 100.0f);
    NavLocalPlanner& planner = PlannerWorld::planner(actor);
    // A unit vector (0.36 + 0.64 = 1), so the planned direction can be compared with it component
    // by component without normalising.
    const MexVec2 wanted(0.6f, 0.8f);
    // The second length is 3 mm. The distance tolerance of 1e-5 is far smaller than that, so a
    // planner that rounded such an edge down to zero would fail here.
    for (const float length : {3.0f, 0.003f})
    {
        MexVec2 direction;
        float distance = 0.0f;
        EXPECT_EQ(planner.plan(wanted, length, direction, distance), NavLocalPlanner::DIRECT) << length;
        EXPECT_NEAR(direction.x(), wanted.x(), 1e-6f);
        EXPECT_NEAR(direction.y(), wanted.y(), 1e-6f);
        EXPECT_NEAR(distance, length, 1e-5f);
        EXPECT_FALSE(planner.blockedByBusyActor() || planner.blockedByIdleActor());
        EXPECT_EQ(planner.moveAsideRequest(), nullptr);
    }
}

TEST(NavLocalPlannerTest, AStandingBlockerStopsTheStepAndIsAskedToMoveAside)
{
    // What the blocker has to do: its flag, and whether a request is made.
    struct Case
    {
        const char* name;
        int destination; // 0 none, 1 unfinished, 2 arrived
        // The value blockedByIdleActor() should have. Only the blocker with an unfinished
        // destination sets it; the other two stop the step just as well and are asked to move, but
        // leave both flags unset.
        bool idleFlag;
    };
    for (const Case& c : {Case{"unfinished destination", 1, true}, Case{"arrived destination", 2, false},
                          Case{"no destination", 0, false}})
    {
        PlannerWorld world;
        NavMobileActor& actor = world.add(100.0f, 100.0f);
        // The centres are 1.05 apart, the same spacing that leaves 0.95 free of a gap of 2.0 in
        // the walker test below. Practically nothing of the way is left, hence the limit of 0.02
        // on the distance.
        NavMobileActor& blocker = world.add(101.05f, 100.0f);
        if (c.destination != 0)
        {
            NavExplicitDestination& goal = world.walkTo(blocker, 120.0f, 100.0f);
            // Sets the state by hand, so the blocker counts as arrived at a goal it never walked
            // to and still stands in the way.
            if (c.destination == 2)
                goal.state(STEER_ARRIVED);
        }
        NavLocalPlanner& planner = PlannerWorld::planner(actor);
        // Without a destination the blocker is a hard obstacle: the ground step names it when it
        // cuts the step short, and the step ends inside its outline.
        float goalX = 110.0f;
        if (c.destination == 0)
        {
            // plan() is called without a ground step before it, so the test names the blocker
            // itself. The goal at 101.3 is then 0.25 from the blocker's centre.
            planner.setBlamedActor(&blocker.impl());
            goalX = 101.3f;
        }
        MexVec2 direction;
        float distance = 0.0f;
        EXPECT_EQ(PlannerWorld::plan(actor, goalX, 100.0f, direction, distance), NavLocalPlanner::BLOCKED) << c.name;
        EXPECT_LT(distance, 0.02f) << c.name;
        EXPECT_EQ(planner.blockedByIdleActor(), c.idleFlag) << c.name;
        EXPECT_FALSE(planner.blockedByBusyActor()) << c.name;
        // An ASSERT, because the next check dereferences the request.
        ASSERT_NE(planner.moveAsideRequest(), nullptr) << c.name;
        EXPECT_EQ(planner.moveAsideRequest()->target(), &PlannerWorld::planner(blocker)) << c.name;
        // The blamed actor is still set after planning in the one case that named it, and stays
        // null in the two cases that did not.
        EXPECT_EQ(planner.blamedActor() != nullptr, c.destination == 0) << c.name;
        if (c.destination == 0)
        {
            // The hard blocker is named once to the logic, with the way it blocks.
            ctl_vector<std::uint32_t> objects;
            ctl_vector<MexVec2> directions;
            // Reports on the search that plan() has just made, so it has to come after it. The
            // size is asserted first because the checks below index element 0; the direction is
            // (1, 0), as the blocker stands along +x from the actor.
            planner.blockersOfLastSearch(objects, directions);
            ASSERT_EQ(objects.size(), 1u);
            EXPECT_EQ(objects[0], blocker.impl().logicObject());
            EXPECT_NEAR(directions[0].x(), 1.0f, 1e-5f);
        }
    }
}

TEST(NavLocalPlannerTest, AWalkerAcrossTheWayStopsItOnlyWhenAlmostTouching)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(100.0f, 100.0f);
    NavMobileActor& walker = world.add(103.0f, 100.0f);
    // Placed again to give it a heading of -x, towards the actor.
    PlannerWorld::place(walker, 103.0f, 100.0f, -1.0f, 0.0f);
    world.walkTo(walker, 80.0f, 100.0f);
    // Written straight into the state, so the walker counts as moving at 1 m/s although no frame
    // is run. In the standing test the unfinished destination alone made the blocker idle.
    walker.impl().state().speed = 1.0f;
    NavLocalPlanner& planner = PlannerWorld::planner(actor);
    MexVec2 direction;
    float distance = 0.0f;
    // Met in a second where it will be then, a metre nearer: free to go 0.95 of the way.
    EXPECT_EQ(PlannerWorld::plan(actor, 110.0f, 100.0f, direction, distance), NavLocalPlanner::DETOUR);
    // In one second the walker gets from 103 to 102. That is 2.0 from the actor, and less the
    // spacing of 1.05 it leaves 0.95.
    EXPECT_NEAR(distance, 0.95f, 1e-3f);
    EXPECT_FALSE(planner.blockedByBusyActor());

    // Now 1.0 away, inside the spacing of 1.05, and heading across the way instead of along it.
    // Its speed is still 1, so it counts as busy, not idle.
    PlannerWorld::place(walker, 101.0f, 100.0f, 0.0f, 1.0f);
    EXPECT_EQ(PlannerWorld::plan(actor, 110.0f, 100.0f, direction, distance), NavLocalPlanner::BLOCKED);
    EXPECT_LT(distance, 0.02f);
    EXPECT_TRUE(planner.blockedByBusyActor());
    EXPECT_FALSE(planner.blockedByIdleActor());
    EXPECT_EQ(planner.moveAsideRequest(), nullptr) << "a busy actor is not asked";
}

TEST(NavLocalPlannerTest, OnlyTheSixEarliestMoversCountAndNoneForAnActorThatCannotMove)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(200.0f, 200.0f);
    std::vector<NavMobileActor*> movers;
    // Seven movers, one more than the planner takes into account, so exactly one has to be
    // dropped.
    for (int i = 0; i < 7; ++i)
    {
        // From 54 degrees in steps of 36 up to 270. The last mover stands straight below the
        // actor, on the line to the goal at (200, 190), so it is dropped for its time of contact
        // and not for being out of the way.
        const double angle = std::numbers::pi * (0.3 + 0.2 * i);
        // Distances run from 1.5 to 4.5. The movers share a speed and head for the same point, so
        // the order of distance is also the order of meeting.
        const float r = 1.5f + 0.5f * static_cast<float>(i);
        const float x = 200.0f + r * static_cast<float>(std::cos(angle));
        const float y = 200.0f + r * static_cast<float>(std::sin(angle));
        NavMobileActor& mover = world.add(x, y);
        // Dividing by r, the distance to the centre, gives a heading of unit length that points at
        // the actor.
        const float hx = (200.0f - x) / r;
        const float hy = (200.0f - y) / r;
        PlannerWorld::place(mover, x, y, hx, hy);
        world.walkTo(mover, 200.0f, 200.0f);
        mover.impl().state().speed = 1.0f;
        movers.push_back(&mover);
    }
    NavLocalPlanner& planner = PlannerWorld::planner(actor);
    MexVec2 direction;
    float distance = 0.0f;
    PlannerWorld::plan(actor, 200.0f, 190.0f, direction, distance);
    EXPECT_EQ(predicted(planner), 6u);
    for (const NavLocalObstacle* pEntry : planner.localObstacles())
        EXPECT_NE(pEntry->pBody, &movers.back()->impl()) << "the latest to meet is left out";

    // An owner of speed 0 has no time to contact with anyone.
    NavLocalPlanner& still = PlannerWorld::planner(*movers.front());
    movers.front()->impl().speed(0.0f);
    // Called with a direction and a length of its own instead of through the fixture's goal point.
    still.plan(MexVec2(1.0f, 0.0f), 1.0f, direction, distance);
    EXPECT_EQ(predicted(still), 0u);
    // Without a time to contact, no infinity or NaN may find its way into the distance.
    EXPECT_TRUE(std::isfinite(distance));
}

TEST(NavLocalPlannerTest, TheBudgetBoundsTheTestsAndUntestedEdgesKeepTheirVerdicts)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(100.0f, 100.0f);
    // Columns run from x 101.5 to 108.5 and rows from y 95.5 to 104.5, so the goal at x 109 lies
    // behind the whole field. Between rows the gap is 1.8 - 0.6 = 1.2, between columns 1.4 - 0.6 =
    // 0.8. With many discs close to each way, the search has plenty of edges to test.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            world.circle(101.5f + 1.4f * static_cast<float>(i), 95.5f + 1.8f * static_cast<float>(j), 0.3f);
    NavLocalPlanner& planner = PlannerWorld::planner(actor);
    MexVec2 direction;
    float distance = 0.0f;
    // The actor stays where it is, so the same crowded search is made three times and the limit is
    // checked for each step, not for the first alone.
    for (int step = 0; step < 3; ++step)
    {
        PlannerWorld::plan(actor, 109.0f, 100.3f, direction, distance);
        EXPECT_LE(planner.intersectionCount(), 75u) << "step " << step;
        EXPECT_EQ(planner.intersectionBudget(), 75u);
    }
    // Shows that the search did run tests; otherwise the upper limit would hold for a count of
    // zero.
    EXPECT_GT(planner.intersectionCount(), 0u);

    // A standing actor blocks the direct edge; it walks off while no test is allowed.
    PlannerWorld open;
    NavMobileActor& walker = open.add(100.0f, 100.0f);
    NavMobileActor& stander = open.add(102.0f, 100.0f);
    NavLocalPlanner& p = PlannerWorld::planner(walker);
    PlannerWorld::plan(walker, 104.0f, 100.0f, direction, distance);
    // The rest of the test compares with this verdict, so it has to be there before the stander
    // leaves. The stander has no destination and so is a hard obstacle.
    ASSERT_TRUE(p.directEdge()->isHardBlocked());
    // Remembered to tell a kept verdict from a renewed one: if the edge were tested again and
    // found blocked, the iteration would differ.
    const std::uint32_t tested = p.directEdge()->lastTestIteration;
    PlannerWorld::place(stander, 102.0f, 140.0f);
    // With a budget of 0 the next plan cannot look at the edge again, although the stander is by
    // now 40 away.
    open.pSpace->impl().maxLocalIntersectsPerIteration(0);
    PlannerWorld::plan(walker, 104.0f, 100.0f, direction, distance);
    EXPECT_EQ(p.intersectionCount(), 0u);
    EXPECT_TRUE(p.directEdge()->isHardBlocked()) << "untested, the edge keeps its verdict";
    EXPECT_EQ(p.directEdge()->lastTestIteration, tested);
    // With tests allowed again the same edge is examined, and the old verdict gives way to the
    // real state of the ground.
    open.pSpace->impl().maxLocalIntersectsPerIteration(75);
    EXPECT_EQ(PlannerWorld::plan(walker, 104.0f, 100.0f, direction, distance), NavLocalPlanner::DIRECT);
    EXPECT_FALSE(p.directEdge()->isBlocked());
}

TEST(NavLocalPlannerTest, ARecentlyUsedObstacleOutOfReachStaysTwoStepsAndADeletedOneGoesAtOnce)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(100.0f, 100.0f);
    NavObstacle& disc = world.circle(103.0f, 100.0f, 1.0f);
    NavLocalPlanner& planner = PlannerWorld::planner(actor);
    MexVec2 direction;
    float distance = 0.0f;
    PlannerWorld::plan(actor, 106.0f, 100.0f, direction, distance);
    ASSERT_EQ(planner.localObstacles().size(), 1u);
    // The body counts the planners that hold it. This count has to follow the planners' lists,
    // here up to 1 and further down back to 0.
    EXPECT_EQ(disc.body()->plannerCount(), 1u);

    // The disc is now 47 away, so only its recent use can keep it in the list. Two plans keep it
    // and the third drops it.
    PlannerWorld::place(actor, 150.0f, 100.0f);
    for (int step = 0; step < 2; ++step)
    {
        PlannerWorld::plan(actor, 151.0f, 100.0f, direction, distance);
        EXPECT_EQ(planner.localObstacles().size(), 1u) << "kept in step " << step;
    }
    PlannerWorld::plan(actor, 151.0f, 100.0f, direction, distance);
    EXPECT_TRUE(planner.localObstacles().empty());
    EXPECT_EQ(disc.body()->plannerCount(), 0u);

    // Held by a planner when the logic deletes it: the planner lets go.
    PlannerWorld::place(actor, 100.0f, 100.0f);
    PlannerWorld::plan(actor, 106.0f, 100.0f, direction, distance);
    ASSERT_EQ(planner.localObstacles().size(), 1u);
    // Destroys the disc, so the reference to it must not be used from here on. The list has to be
    // empty at once, before another plan() could touch the body.
    world.obstacles.clear();
    EXPECT_TRUE(planner.localObstacles().empty());
    EXPECT_EQ(PlannerWorld::plan(actor, 106.0f, 100.0f, direction, distance), NavLocalPlanner::DIRECT);
}

TEST(NavLocalPlannerTest, AvoidanceAreasOfWeightOneAreAvoidedAndFoundOnTheWay)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(100.0f, 100.0f);
    // The two areas differ in their place and in the last argument, the weight: 1.0 here and 0.5
    // below. Both centres are 4 from the actor.
    auto* pHeavy = new NavAvoidanceArea(*world.pSpace, MexPoint2d(104.0f, 100.0f), 1.0f, 5.0f, 1.0f);
    auto* pLight = new NavAvoidanceArea(*world.pSpace, MexPoint2d(100.0f, 104.0f), 1.0f, 5.0f, 0.5f);
    const NavManagerImpl& space = world.pSpace->impl();

    ctl_pvector<NavAvoidanceAreaBody> near;
    // The search by distance returns both areas whatever their weight. Weight matters only for
    // what the planner takes up further down.
    EXPECT_EQ(space.avoidanceAreasNear(MexPoint2d(100.0f, 100.0f), 5.0f, actor.impl(), near), 2u);
    NavAvoidanceAreaBody* pArea = nullptr;
    EXPECT_TRUE(space.firstAvoidanceAreaOnWay(actor.impl(), MexPoint2d(110.0f, 100.0f), pArea));
    EXPECT_EQ(pArea, &pHeavy->body());
    // The goal is 0.3 from the actor, so the step is too short for the area ahead to count.
    EXPECT_FALSE(space.firstAvoidanceAreaOnWay(actor.impl(), MexPoint2d(100.3f, 100.0f), pArea))
        << "a point within the clearance";
    // Leads towards -y, while the heavy area lies towards +x and the light one towards +y.
    EXPECT_FALSE(space.firstAvoidanceAreaOnWay(actor.impl(), MexPoint2d(100.0f, 90.0f), pArea));

    MexVec2 direction;
    float distance = 0.0f;
    // The heavy area's centre is halfway along the straight line to the goal, so the direct way is
    // not taken.
    EXPECT_EQ(PlannerWorld::plan(actor, 108.0f, 100.0f, direction, distance), NavLocalPlanner::DETOUR);
    // The light area is near as well, yet it is no obstacle to the planner: the single entry is
    // the heavy one.
    ASSERT_EQ(PlannerWorld::planner(actor).localObstacles().size(), 1u);
    EXPECT_EQ(PlannerWorld::planner(actor).localObstacles().front()->pBody, &pHeavy->body());
    // The area is centred on the line, so either side is a valid way round and only the size of
    // the sideways part is checked.
    EXPECT_GT(std::fabs(direction.y()), 0.2f) << "the step leaves round the area";
    // The test made the areas with new and deletes them while the world still exists. The planner
    // then lets go of the heavy one without planning again.
    delete pLight;
    delete pHeavy;
    EXPECT_TRUE(PlannerWorld::planner(actor).localObstacles().empty());
}

TEST(NavLocalPlannerTest, AFreeStepBendsToAGrazingTangentWithinThirtyDegrees)
{
    // Clear of the circle by the clearance, not by the interaction clearance.
    PlannerWorld world;
    NavMobileActor& actor = world.add(100.0f, 100.0f);
    // The line to the goal passes 1.53 - 1.0 = 0.53 from the circle. That is more than the
    // clearance of 0.5 and less than the 0.55 used for the tangent below, so the way is free but
    // grazing.
    world.circle(103.0f, 101.53f, 1.0f);
    MexVec2 direction;
    float distance = 0.0f;
    EXPECT_EQ(PlannerWorld::plan(actor, 106.0f, 100.0f, direction, distance), NavLocalPlanner::DETOUR);
    // The result is DETOUR although the direct edge is free: the bend comes from the refinement,
    // not from a blockage.
    EXPECT_FALSE(PlannerWorld::planner(actor).directEdge()->isBlocked());
    EXPECT_LT(direction.y(), 0.0f) << "the better tangent passes below";
    // 0.866 is the cosine of 30 degrees, the largest bend allowed.
    EXPECT_GT(direction.x(), 0.866f);
    // The tangent length from the actor to the circle of 1 + 0.55 (+ the margin), plus a quarter
    // of the clearance.
    const float centre = std::sqrt(9.0f + 1.53f * 1.53f);
    const float reach = 1.0f + 0.55f + 0.0001f;
    // In numbers: the square root of 11.341 - 2.403 is 2.990, and with 0.125 added about 3.115.
    EXPECT_NEAR(distance, std::sqrt(centre * centre - reach * reach) + 0.125f, 0.02f);
}

TEST(NavLocalPlannerTest, AStepStoppedByAWallWaitsRoutesAndFails)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(100.0f, 100.0f);
    // The wall is 0.55 in front of the actor and reaches 10 to either side, so the actor is
    // stopped from the start and its x stays at 100.
    world.barrier(100.55f, 90.0f, 100.55f, 110.0f);
    NoticeLog log;
    actor.impl().addObserver(&log);
    world.walkTo(actor, 110.0f, 100.0f);
    double failedAt = -1.0;
    bool routingAt05 = false;
    // Runs to 1.2 s at most and ends at the first failure, so failedAt holds the time of the frame
    // that reported it. It stays at -1 if none did.
    for (int frame = 0; frame <= 12 && failedAt < 0.0; ++frame)
    {
        const double t = 0.1 * frame;
        world.frame(t);
        // Frame 5 is 0.5 s, the first frame past the 0.4 s of waiting. The failure at 1.0 s fits a
        // second wait of 0.4 s counted from the next frame, at 0.6 s.
        if (frame == 5)
            routingAt05 = actor.impl().routeFollower().routing();
        if (!log.notices.empty() && log.notices.back() == "failed")
            failedAt = t;
    }
    EXPECT_TRUE(routingAt05) << "routing is switched on after 0.4 s";
    EXPECT_NEAR(failedAt, 1.0, 1e-9) << "and the destination fails 0.4 s later";
    EXPECT_NEAR(actor.impl().position().x(), 100.0f, 1e-4f);
    // The log is declared after the world and so is destroyed before it. Without this the actor
    // would be left with a pointer to a log that is gone.
    actor.impl().removeObserver(&log);
}

TEST(NavLocalPlannerTest, AStepStoppedByAnIdleActorWaitsAndAsksTheLogicAfterFiveSeconds)
{
    PlannerWorld world;
    auto* pCallbacks = new CountingCallbacks;
    world.pSpace->impl().setLogicCallbacks(pCallbacks);
    NavMobileActor& actor = world.add(100.0f, 100.0f);
    NavMobileActor& idle = world.add(101.05f, 100.0f);
    world.walkTo(idle, 120.0f, 100.0f);
    // Stopping it after it got its destination leaves the goal unfinished, which makes it an idle
    // blocker and not one that has arrived.
    idle.impl().stop();
    NoticeLog log;
    actor.impl().addObserver(&log);
    world.walkTo(actor, 110.0f, 100.0f);
    std::vector<double> asked;
    for (int frame = 0; frame <= 70; ++frame)
    {
        // Comparing the count before and after the frame records each frame once, even if it asked
        // more than once.
        const int before = pCallbacks->asked;
        world.frame(0.1 * frame);
        if (pCallbacks->asked != before)
            asked.push_back(0.1 * frame);
    }
    EXPECT_TRUE(log.notices.empty() || log.notices.back() != "failed") << "an idle blocker is waited for";
    ASSERT_FALSE(asked.empty());
    // Routing went on at 0.5 s; the blockage has lasted 5 s from then.
    EXPECT_NEAR(asked.front(), 5.6, 1e-6);
    // Frames 56 to 70, at 5.6 s to 7.0 s, make 15.
    EXPECT_EQ(asked.size(), 15u) << "every frame from then on";
    EXPECT_TRUE(PlannerWorld::planner(actor).blockedByIdleActor());
    actor.impl().removeObserver(&log);
}

TEST(NavLocalPlannerTest, ACrowdCrossingAmongObstaclesKeepsItsGraphsSound)
{
    PlannerWorld world;
    // The fixed seed gives the same field and the same crowd on each run, so a failure can be
    // repeated.
    std::mt19937 random(45u);
    std::uniform_real_distribution<float> place(110.0f, 150.0f);
    std::uniform_real_distribution<float> size(0.3f, 1.5f);
    for (int i = 0; i < 30; ++i)
    {
        // Every third obstacle is a barrier, which makes 10 barriers and 20 circles. A barrier
        // spans 0.6 to 3.0 in x and 0.3 to 1.5 in y.
        if (i % 3 == 2)
        {
            const float x = place(random);
            const float y = place(random);
            world.barrier(x, y, x + 2.0f * size(random), y + size(random));
        }
        else
            world.circle(place(random), place(random), size(random));
    }
    for (int i = 0; i < 40; ++i)
    {
        const float along = place(random);
        // Even actors cross from x 102 to 158 and odd ones from y 158 to 102. The two streams meet
        // among the obstacles, which lie between 110 and 150.
        const bool acrossX = i % 2 == 0;
        NavMobileActor& actor = acrossX ? world.add(102.0f, along) : world.add(along, 158.0f);
        if (acrossX)
            world.walkTo(actor, 158.0f, along);
        else
            world.walkTo(actor, along, 102.0f);
    }
    const NavMoveAsideRegistry& registry = world.pSpace->impl().moveAsideRegistry();
    for (int frame = 1; frame <= 300; ++frame)
    {
        world.frame(0.05 * frame);
        // Half of the obstacles are deleted in the middle of the run, while planners may be
        // holding them.
        if (frame == 150)
            world.obstacles.erase(world.obstacles.begin(), world.obstacles.begin() + 15);
        // Built anew each frame from the planners' own lists and then compared with the count each
        // body keeps. The two drift apart if a planner takes up or drops a body without telling
        // it.
        std::map<const NavSpaceBody*, std::uint32_t> held;
        std::size_t requests = 0;
        for (const auto& pActor : world.actors)
        {
            const NavLocalPlanner& planner = pActor->impl().localPlanner();
            ASSERT_LE(planner.intersectionCount(), 75u);
            for (const NavLocalObstacle* pEntry : planner.localObstacles())
                ++held[pEntry->pBody];
            requests += planner.moveAsideRequest() ? 1 : 0;
        }
        for (const auto& [pBody, count] : held)
            ASSERT_EQ(pBody->plannerCount(), count) << "frame " << frame;
        // The registry holds one request for each planner that has one: none left over from a
        // planner that gave it up, none missing.
        ASSERT_EQ(registry.requests().size(), requests) << "frame " << frame;
    }
    std::size_t moved = 0;
    for (const auto& pActor : world.actors)
    {
        const MexPoint3d& at = pActor->impl().position();
        // One condition serves both streams. Those crossing in x start at 102 with y already below
        // 150, those crossing in y start at 158 with x already above 110, so each passes it only
        // by entering the field.
        moved += (at.x() > 110.0f && at.y() < 150.0f) ? 1 : 0;
    }
    EXPECT_GT(moved, 20u) << "most of the crowd got into the field";
}

TEST(NavLocalPlannerTest, AWalkerRoundsACircleASquareAndABarrierToItsGoal)
{
    // Kind 0 is the circle, 1 the square and 2 the barrier. Each lies across the line y = 100
    // between the actor and its goal.
    for (int kind = 0; kind < 3; ++kind)
    {
        PlannerWorld world;
        NavMobileActor& actor = world.add(100.0f, 100.0f);
        if (kind == 0)
            world.circle(106.0f, 100.2f, 1.5f);
        else if (kind == 1)
        {
            ctl_vector<MexPoint2d> square;
            for (const auto& [x, y] : {std::pair{105.0f, 98.5f}, {107.0f, 98.5f}, {107.0f, 101.0f}, {105.0f, 101.0f}})
                square.push_back(MexPoint2d(x, y));
            world.obstacles.push_back(
                std::make_unique<NavPolygonObstacle>(*world.pSpace, square, 0.0f, 2.0f, MexTransform3d(), 0u));
        }
        else
            world.barrier(106.0f, 98.0f, 106.0f, 101.0f);
        NoticeLog log;
        actor.impl().addObserver(&log);
        world.walkTo(actor, 112.0f, 100.0f);
        float closest = 100.0f;
        int frame = 0;
        // A last notice of "destination" still counts as walking. The loop ends with the next
        // notice of another kind, or after 600 frames, which is 30 s.
        for (; frame < 600 && (log.notices.empty() || log.notices.back() == "destination"); ++frame)
        {
            world.frame(0.05 * frame);
            const MexPoint3d& at = actor.impl().position();
            // Looks at the sideways distance only within 0.3 of x = 106, where each obstacle has
            // its middle. Near the start and the goal it is small in any case.
            if (std::fabs(at.x() - 106.0f) < 0.3f)
                closest = std::min(closest, std::fabs(at.y() - 100.0f));
        }
        ASSERT_FALSE(log.notices.empty()) << "kind " << kind << " still walking at " << actor.impl().position();
        EXPECT_EQ(log.notices.back(), "arrived") << "kind " << kind << " at " << actor.impl().position();
        // The nearest edges to the line are 1.3 away for the circle and 1.0 for the other two, so
        // a walker that went round is further out than 1.0.
        EXPECT_GT(closest, 1.0f) << "kind " << kind << ": it went round, not through";
        actor.impl().removeObserver(&log);
    }
}
