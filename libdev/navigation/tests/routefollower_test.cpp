// The route follower: straight on when the way is free, a route from the nearest beacon when it is
// not, beacons reached within their size less the actor's interaction clearance, provisional
// routes walked while their search runs, a new graph's route at once after a change of mode,
// detours round avoidance areas, and the approach point short of a goal behind a shut gate. Then
// a walker shut in the demo level's yard walks out through the gate by its beacons.

#include "navigation/tests/routefixture.hpp"
#include "navigation/tests/stepfixture.hpp"

#include "navigation/avoidancearea.hpp"
#include "navigation/avoidanceareabody.hpp"
#include "navigation/locomotionanimator.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilereader.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/routefollower.hpp"

#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>

using navtest::ActorWorld;

namespace
{
const MexTransform3d kIdentity;

void setSimulationTime(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(t);
}

MexPoint2d flat(const MexPoint3d& p)
{
    return MexPoint2d(p.x(), p.y());
}

ctl_vector<float> sizes(std::initializer_list<float> values)
{
    ctl_vector<float> out;
    for (const float value : values)
        out.push_back(value);
    return out;
}

// The demo level with the yard's gate (logic object 42) standing shut in the gap of its west wall.
struct DemoLevel : ActorWorld
{
    // The attribute names are known before the space looks the interior bit up.
    DemoLevel() : ActorWorld((navtest::defineDemoAttributes(), navtest::makeSpace(20.0f, 20.0f)))
    {
        setSimulationTime(0.0);
        const SysPathName path(
            (testsupport::demoDir() / "models" / "planets" / "greenvale" / "greenvale.nav").string());
        read = NavObstacleFileReader().read(path, *pSpace);
        gateEntity->clientData(42);
        gate->setEntity(gateEntity);
        gate->setCutsRoutes(true);
    }
    ~DemoLevel() { gate.reset(); }

    NavBeacon* groundBeacon(float x, float y) const
    {
        for (NavBeacon* pBeacon : pSpace->impl().groundGraph().beacons())
            if (pBeacon->position() == MexPoint2d(x, y))
                return pBeacon;
        return nullptr;
    }

    bool read = false;
    W4dEntity* gateEntity = new W4dEntity(&root, kIdentity);
    std::unique_ptr<NavBarrierObstacle> gate = std::make_unique<NavBarrierObstacle>(
        *pSpace, MexPoint2d(12, 14), MexPoint2d(12, 16), 0, 0.0f, 3.0f, kIdentity, 0);
};

// Flat ground with a wall from (10, 0) to (10, 15) and two beacons of size 2 north of it, A at
// (5, 18) and B at (15, 18), joined: a walker from the west to the east side goes by both.
struct WalledField : ActorWorld
{
    WalledField() : ActorWorld(navtest::makeSpace(40.0f, 40.0f))
    {
        setSimulationTime(0.0);
        beacons = navtest::addBeacons(graph(), {MexPoint2d(5, 18), MexPoint2d(15, 18)});
        navtest::addArcs(graph(), beacons, {{0, 1}});
    }
    NavBeaconGraph& graph() const { return pSpace->impl().groundGraph(); }

    std::vector<NavBeacon*> beacons;
    NavBarrierObstacle wall{*pSpace, MexPoint2d(10, 0), MexPoint2d(10, 15), 0, -1.0f, 6.0f, kIdentity, 0};
};

NavRouteFollower::Result steer(NavMobileActor& actor, MexVec2& direction, float& distance)
{
    direction = actor.impl().heading();
    distance = 0.0f;
    return actor.impl().routeFollower().steer(actor.position(), direction, distance);
}
} // namespace

TEST(NavRouteFollowerTest, AFreeStraightWayNeedsNoRouteAndTheSameGoalTwiceChangesNothing)
{
    DemoLevel level;
    ASSERT_TRUE(level.read);
    // South of the pond: nothing large in the way.
    NavMobileActor& walker = level.add(2.0f, 2.0f);
    NavRouteFollower& follower = walker.impl().routeFollower();
    follower.routing(true);
    follower.setGoal(MexPoint3d(8.0f, 2.0f, 0.8f));
    EXPECT_TRUE(follower.directWayFree());
    for (double t = 0.0; t < 3.0; t += 0.25)
    {
        setSimulationTime(t);
        MexVec2 direction;
        float distance = 0.0f;
        EXPECT_EQ(steer(walker, direction, distance), NavRouteFollower::NO_WAYPOINT) << "at " << t;
    }
    EXPECT_FALSE(follower.search().isSet());
    EXPECT_TRUE(level.pSpace->impl().groundGraph().searches().empty()) << "no route was ever asked for";
    EXPECT_NEAR(follower.remainingDistance(), std::hypot(6.0f, 0.8f), 1e-5f);

    // From inside the yard the walls are in the way: a route from the yard's beacon to the one
    // nearest the goal.
    NavMobileActor& shut = level.add(16.0f, 14.0f);
    NavRouteFollower& inside = shut.impl().routeFollower();
    const MexPoint3d goal(9.0f, 3.0f, 0.9f);
    inside.setGoal(goal);
    ASSERT_TRUE(inside.search().isSet());
    const NavBeaconGraph::SearchPtr asked = inside.search();
    EXPECT_EQ(asked->start(), level.groundBeacon(15.5f, 15.5f));
    EXPECT_EQ(asked->goal(), level.groundBeacon(9.0f, 1.5f));
    EXPECT_EQ(inside.status(), NavRouteFollower::ROUTE_ASKED);

    inside.setGoal(MexPoint3d(goal.x() + 0.00005f, goal.y() - 0.00005f, goal.z() + 0.00005f));
    EXPECT_EQ(&*inside.search(), &*asked) << "within 0.0001 the goal is the same";
    inside.setGoal(MexPoint3d(9.5f, 3.0f, 0.95f));
    EXPECT_EQ(&*inside.search(), &*asked) << "a goal moved within its beacon's reach keeps the search";
    inside.setGoal(MexPoint3d(15.0f, 8.0f, 1.5f));
    ASSERT_TRUE(inside.search().isSet());
    EXPECT_NE(&*inside.search(), &*asked);
    EXPECT_EQ(inside.search()->goal(), level.groundBeacon(15.0f, 9.5f));
}

TEST(NavRouteFollowerTest, BeaconsAreReachedWithinTheirSizeLessTheInteractionClearanceAndTheReachIsKeptPerSpace)
{
    WalledField field;
    NavMobileActor& probe = field.add(5.0f, 5.0f);
    const NavRouteFollower& follower = probe.impl().routeFollower();
    // Default clearances: the largest 2.0, the actor's 0.5 and 0.55.
    EXPECT_FLOAT_EQ(follower.beaconReach(2.0f), 1.45f);
    EXPECT_FLOAT_EQ(follower.detourReach(), 1.45f);
    EXPECT_FLOAT_EQ(follower.beaconReach(0.5f), 0.0f) << "wider than the beacon, the clearance counts";
    probe.impl().interactionClearance(2.5f);
    EXPECT_FLOAT_EQ(follower.detourReach(), 1.5f);

    // Another space's table has its own largest clearance; each space keeps what it first read.
    navtest::ActorWorld other(navtest::makeSpace(40.0f, 40.0f));
    other.pSpace->impl().clearanceTable().sizes(sizes({0.5f, 1.0f, 3.0f}));
    NavMobileActor& far = other.add(5.0f, 5.0f);
    EXPECT_FLOAT_EQ(far.impl().routeFollower().detourReach(), 2.45f);
    field.pSpace->impl().clearanceTable().sizes(sizes({0.5f, 4.0f}));
    EXPECT_FLOAT_EQ(follower.detourReach(), 1.5f);

    // Walkers beside A: at 1.44 it is passed and B is next, at 1.46 not.
    for (const float gap : {1.44f, 1.46f})
    {
        NavMobileActor& walker = field.add(5.0f, 5.0f);
        NavRouteFollower& route = walker.impl().routeFollower();
        route.setGoal(MexPoint3d(15.0f, 5.0f, 0.0f));
        field.graph().serveSearches(1.0);
        MexVec2 direction;
        float distance = 0.0f;
        ASSERT_EQ(steer(walker, direction, distance), NavRouteFollower::MOVE);
        ASSERT_EQ(route.status(), NavRouteFollower::COMPLETE_ROUTE);
        ASSERT_EQ(route.route().size(), 2u);
        EXPECT_EQ(route.index(), 0u) << "B is out of sight behind the wall";
        EXPECT_NEAR(distance, 13.0f, 1e-5f);

        walker.impl().placeAt(MexPoint3d(5.0f, 18.0f - gap, 0.0f), MexVec2(0.0f, 1.0f));
        EXPECT_EQ(steer(walker, direction, distance), NavRouteFollower::MOVE);
        EXPECT_EQ(route.index(), gap < 1.45f ? 1u : 0u) << "at " << gap;
    }
}

TEST(NavRouteFollowerTest, ARouteIsCheckedOncePerSecondAndARoutingWalkerOffItsLegIsPutBackOnIt)
{
    // A wall from (10, 0) to (10, 30); B (15, 32) and A (5, 32) lead round its end to the west.
    for (const bool routing : {false, true})
    {
        navtest::ActorWorld world(navtest::makeSpace(40.0f, 40.0f));
        setSimulationTime(0.0);
        NavBeaconGraph& graph = world.pSpace->impl().groundGraph();
        const auto beacons = navtest::addBeacons(graph, {MexPoint2d(15, 32), MexPoint2d(5, 32)});
        navtest::addArcs(graph, beacons, {{0, 1}});
        NavBarrierObstacle wall(*world.pSpace, MexPoint2d(10, 0), MexPoint2d(10, 30), 0, -1.0f, 6.0f, kIdentity, 0);
        NavMobileActor& walker = world.add(15.0f, 5.0f);
        NavRouteFollower& follower = walker.impl().routeFollower();
        follower.setGoal(MexPoint3d(5.0f, 5.0f, 0.5f));
        graph.serveSearches(1.0);
        MexVec2 direction;
        float distance = 0.0f;
        steer(walker, direction, distance);
        ASSERT_EQ(follower.route().size(), 2u);
        walker.impl().placeAt(MexPoint3d(15.0f, 31.0f, 1.5f), MexVec2(0.0f, 1.0f));
        steer(walker, direction, distance);
        ASSERT_EQ(follower.index(), 1u) << "B passed, A next";

        // Pushed back east of the wall, off the leg from B to A, where A cannot be seen.
        walker.impl().placeAt(MexPoint3d(16.0f, 20.0f, 1.6f), MexVec2(0.0f, 1.0f));
        follower.routing(routing);
        setSimulationTime(1.0);
        steer(walker, direction, distance);
        EXPECT_EQ(follower.index(), 1u) << "a second has not yet passed since the last check";
        setSimulationTime(1.01);
        steer(walker, direction, distance);
        EXPECT_EQ(follower.index(), routing ? 0u : 1u) << (routing ? "re-located at B" : "kept on its way to A");
        EXPECT_EQ(follower.lastCheckTime(), SimManager::instance().simTime().time());
    }
}

TEST(NavRouteFollowerTest, AProvisionalRouteIsWalkedWhileItsSearchRuns)
{
    navtest::ActorWorld world(navtest::makeSpace(100.0f, 100.0f));
    setSimulationTime(0.0);
    NavBeaconGraph& graph = world.pSpace->impl().groundGraph();
    navtest::addLattice(graph, 30, 1.0f);
    // A wall across the lower lattice: the way from one side to the other goes round its top.
    NavBarrierObstacle wall(*world.pSpace, MexPoint2d(30, -10), MexPoint2d(30, 40), 0, -1.0f, 6.0f, kIdentity, 0);
    navtest::StepClock clock(1.0);
    graph.realTimeClock(&clock);

    NavMobileActor& walker = world.add(11.2f, 11.0f);
    NavRouteFollower& follower = walker.impl().routeFollower();
    follower.setGoal(MexPoint3d(49.0f, 11.0f, 4.9f));
    graph.serveSearches(NavManagerImpl::routeBudgetPerFrame);
    ASSERT_TRUE(follower.search().isSet());
    ASSERT_EQ(follower.search()->state(), NavRouteSearch::RUNNING) << "ten expansions, then out of time";

    MexVec2 direction;
    float distance = 0.0f;
    EXPECT_EQ(steer(walker, direction, distance), NavRouteFollower::MOVE);
    EXPECT_EQ(follower.status(), NavRouteFollower::PROVISIONAL_ROUTE);
    ASSERT_FALSE(follower.route().empty());
    EXPECT_EQ(follower.route().front()->position(), MexPoint2d(11, 11));
    EXPECT_GT(distance, 0.0f);

    for (int frame = 0; frame < 1000 && follower.search().isSet(); ++frame)
    {
        graph.serveSearches(NavManagerImpl::routeBudgetPerFrame);
        steer(walker, direction, distance);
    }
    EXPECT_FALSE(follower.search().isSet()) << "let go once finished";
    EXPECT_EQ(follower.status(), NavRouteFollower::COMPLETE_ROUTE);
    EXPECT_EQ(follower.route().back()->position(), MexPoint2d(49, 11));
    graph.realTimeClock(nullptr);
}

TEST(NavRouteFollowerTest, AChangeOfMotionModeDropsTheRouteAndAsksTheNewGraphAtOnce)
{
    DemoLevel level;
    ASSERT_TRUE(level.read);
    // West of the pond to its east: round it by the ground beacons, or by the flying ones.
    NavMobileActor& flier = level.add(2.0f, 9.0f, 0, 0, 0.2f);
    NavRouteFollower& follower = flier.impl().routeFollower();
    follower.setGoal(MexPoint3d(8.5f, 5.0f, 0.85f));
    NavManagerImpl& space = level.pSpace->impl();
    space.groundGraph().serveSearches(1.0);
    MexVec2 direction;
    float distance = 0.0f;
    steer(flier, direction, distance);
    ASSERT_EQ(follower.status(), NavRouteFollower::COMPLETE_ROUTE);
    EXPECT_EQ(follower.route().front()->graph(), &space.groundGraph());

    flier.setMotionMode(1);
    EXPECT_EQ(follower.graph(), &space.flyingGraph());
    EXPECT_TRUE(follower.route().empty());
    steer(flier, direction, distance);
    ASSERT_TRUE(follower.search().isSet());
    EXPECT_EQ(follower.status(), NavRouteFollower::ROUTE_ASKED);
    EXPECT_EQ(follower.startBeacon()->position(), MexPoint2d(2, 2)) << "the flying beacon nearest the flier";
    EXPECT_EQ(follower.search()->goal()->position(), MexPoint2d(10, 10));
    EXPECT_EQ(follower.search()->graph(), &space.flyingGraph());
}

namespace
{
struct Wings : NavLocomotionAnimator
{
    void stop() override {}
    void restart() override {}
    void update(const NavBodyState&, double, const NavBodyState&, double, const NavMotionSlot&) override {}
    NavLocomotionAnimator* copyFor(W4dEntity*) const override { return new Wings; }
};
} // namespace

TEST(NavRouteFollowerTest, AHighFlierWhoseGoalIsUnderCoverHeadsForTheWayOutAndReportsItReached)
{
    DemoLevel level;
    ASSERT_TRUE(level.read);
    level.pSpace->update();
    NavMobileActor& flier = level.add(5.0f, 8.0f, 0, 0, 0.5f);
    flier.setFlyingMover(new Wings);
    flier.setMotionMode(1);
    NavRouteFollower& follower = flier.impl().routeFollower();
    MexVec2 direction;
    float distance = 0.0f;
    EXPECT_EQ(steer(flier, direction, distance), NavRouteFollower::NO_WAYPOINT) << "no goal yet";

    // Under the hall's roof: the hall's beacon (5, 15) leaves the cover by (5, 10.5), of size 1.
    follower.setGoal(MexPoint3d(5.0f, 15.0f, 0.5f));
    EXPECT_TRUE(follower.directWayFree());
    EXPECT_EQ(steer(flier, direction, distance), NavRouteFollower::MOVE);
    EXPECT_NEAR(distance, 2.5f, 1e-5f);
    EXPECT_NEAR(direction.y(), 1.0f, 1e-6f);
    EXPECT_FALSE(follower.flyingGoalNear());
    EXPECT_EQ(follower.currentTarget(), MexPoint3d(5.0f, 10.5f, 0.5f));

    // Within the beacon's size less the clearance of it.
    flier.impl().placeAt(MexPoint3d(5.0f, 10.05f, 0.5f), MexVec2(0.0f, 1.0f));
    EXPECT_EQ(steer(flier, direction, distance), NavRouteFollower::EXIT_REACHED);
    EXPECT_TRUE(follower.flyingGoalNear());
}

TEST(NavRouteFollowerTest, AnAvoidanceAreaOnTheWayToTheNextBeaconIsPassedByItsDetourVertex)
{
    WalledField field;
    NavAvoidanceArea area(*field.pSpace, MexPoint2d(5.0f, 11.0f), 1.5f, 3.0f, 1.0f);
    NavMobileActor& walker = field.add(5.0f, 5.0f);
    NavRouteFollower& follower = walker.impl().routeFollower();
    follower.setGoal(MexPoint3d(15.0f, 5.0f, 0.0f));
    field.graph().serveSearches(1.0);
    MexVec2 direction;
    float distance = 0.0f;
    ASSERT_EQ(steer(walker, direction, distance), NavRouteFollower::MOVE);
    ASSERT_TRUE(follower.detourActive());
    const MexPoint2d* pNext = nullptr;
    const MexPoint2d vertex = area.body().detourVertex(walker.impl(), MexPoint2d(5, 18), pNext);
    EXPECT_EQ(follower.detourPoint(), vertex);
    EXPECT_NE(vertex, MexPoint2d(5, 18));
    EXPECT_NEAR(distance, std::sqrt(flat(walker.position()).sqrDistance(vertex)), 1e-5f);
    const MexPoint3d target = follower.currentTarget();
    EXPECT_EQ(flat(target), vertex);

    // At the vertex the detour ends and the way goes on to A.
    walker.impl().placeAt(MexPoint3d(vertex.x(), vertex.y(), 0.0f), MexVec2(0.0f, 1.0f));
    EXPECT_EQ(steer(walker, direction, distance), NavRouteFollower::MOVE);
    EXPECT_FALSE(follower.detourActive());
    EXPECT_EQ(follower.index(), 0u);
    EXPECT_NEAR(distance, std::sqrt(vertex.sqrDistance(MexPoint2d(5, 18))), 1e-5f);
}

TEST(NavRouteFollowerTest, BehindAShutGateTheRouteEndsShortAndTheWalkerStopsAtTheApproachPoint)
{
    // The gate's outer beacon B (10.5, 15) is where the route ends; its way to the goal meets the
    // gate 0.95 on, so the point kept back by the spacing decides.
    const struct
    {
        float spacing;
        MexPoint2d approach;
    } cases[] = {{1.0f, MexPoint2d(10.5f, 15.0f)}, {0.5f, MexPoint2d(10.95f, 15.0f)}};
    for (const auto& c : cases)
    {
        DemoLevel level;
        ASSERT_TRUE(level.read);
        level.pSpace->impl().approachSpacing(c.spacing);
        NavMobileActor& walker = level.add(9.5f, 15.0f);
        NavRouteFollower& follower = walker.impl().routeFollower();
        follower.setGoal(MexPoint3d(14.5f, 15.0f, 1.45f));
        level.pSpace->impl().groundGraph().serveSearches(1.0);
        MexVec2 direction;
        float distance = 0.0f;
        EXPECT_EQ(steer(walker, direction, distance), NavRouteFollower::MOVE);
        EXPECT_EQ(follower.status(), NavRouteFollower::PARTIAL_ROUTE);
        ASSERT_EQ(follower.route().size(), 1u);
        EXPECT_EQ(follower.route().front()->position(), MexPoint2d(10.5f, 15.0f));
        ASSERT_TRUE(follower.approachKnown());
        EXPECT_NEAR(follower.approachPoint().x(), c.approach.x(), 1e-4f) << "spacing " << c.spacing;
        EXPECT_NEAR(follower.approachPoint().y(), c.approach.y(), 1e-4f);

        walker.impl().placeAt(MexPoint3d(10.45f, 15.0f, 1.045f), MexVec2(1.0f, 0.0f));
        EXPECT_EQ(steer(walker, direction, distance), NavRouteFollower::MOVE);
        EXPECT_EQ(follower.index(), 1u) << "B passed";
        EXPECT_NEAR(distance, std::sqrt(MexPoint2d(10.45f, 15.0f).sqrDistance(c.approach)), 1e-4f);
        walker.impl().placeAt(MexPoint3d(c.approach.x(), c.approach.y(), 1.0f), MexVec2(1.0f, 0.0f));
        EXPECT_EQ(steer(walker, direction, distance), NavRouteFollower::AT_APPROACH_POINT);
    }
}

TEST(NavRouteFollowerTest, HeadlessAWalledOffWalkerReachesItsGoalByTheGatesBeacons)
{
    DemoLevel level;
    ASSERT_TRUE(level.read);
    level.gate->setEnabled(false);
    NavMobileActor& walker = level.add(16.0f, 14.0f, 0, 0, 1.6f);
    navtest::NoticeLog log;
    walker.addObserver(&log);
    const MexPoint3d goal(9.0f, 3.0f, 0.9f);
    auto* pGoal = new NavExplicitDestination(&walker, goal, 0);
    pGoal->setTolerance(0.1f);
    walker.setDestination(NavMobileActor::Destination(pGoal));
    const NavRouteFollower& follower = walker.impl().routeFollower();
    EXPECT_FALSE(follower.directWayFree()) << "the yard's walls are in the way";

    bool routed = false;
    bool throughTheGap = false;
    bool byTheGate = false;
    MexPoint2d last = flat(walker.position());
    double t = 0.0;
    while (!walker.hasArrived() && t < 60.0)
    {
        t += 1.0 / 30.0;
        setSimulationTime(t);
        level.pSpace->update();
        routed = routed || follower.status() == NavRouteFollower::COMPLETE_ROUTE;
        const MexPoint2d at = flat(walker.position());
        for (const NavBeacon* pBeacon : follower.route())
            byTheGate = byTheGate || pBeacon->position() == MexPoint2d(13.5f, 15.0f);
        if ((last.x() - 12.0f) * (at.x() - 12.0f) <= 0.0f && at.x() != last.x())
        {
            const float y = last.y() + (at.y() - last.y()) * (12.0f - last.x()) / (at.x() - last.x());
            throughTheGap = throughTheGap || (y > 14.5f && y < 15.5f);
        }
        last = at;
    }
    EXPECT_TRUE(walker.hasArrived()) << "at " << walker.position() << " after " << t << " s\n" << follower;
    EXPECT_LE(std::sqrt(flat(walker.position()).sqrDistance(flat(goal))), 0.1f);
    EXPECT_TRUE(routed);
    EXPECT_TRUE(throughTheGap) << "left the yard by the gate";
    EXPECT_TRUE(byTheGate) << "the route went by the gate's inner beacon";
    EXPECT_EQ(log.notices, (std::vector<std::string>{"destination", "arrived"}));
    walker.removeObserver(&log);
}
