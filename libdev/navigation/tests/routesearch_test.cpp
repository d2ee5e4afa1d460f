// Beacon route searches: their outcomes, budgets, sharing and service order, and the arcs that
// route-cutting obstacles close.

#include "navigation/tests/routefixture.hpp"

#include "navigation/exitsearch.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/spacebody.hpp"

#include "maths/transform3d.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using navtest::addArcs;
using navtest::addBeacons;
using navtest::addLattice;
using navtest::StepClock;

namespace
{
const MexTransform3d kIdentity;

// Coordinates are cut to whole numbers, so beacons at (20,10) and (25,30) give "(20,10)(25,30)"
// and an empty path gives an empty string. One comparison then checks which beacons a path takes
// and in what order.
std::string describe(const ctl_vector<NavBeacon*>& path)
{
    std::string text;
    for (const NavBeacon* pBeacon : path)
        text += "(" + std::to_string(static_cast<int>(pBeacon->x())) + "," +
                std::to_string(static_cast<int>(pBeacon->y())) + ")";
    return text;
}

// A gate across x = 25 from y 5 to 15, standing for logic object 42, closing the routes it crosses.
struct Gate
{
    // The entity gets its object number before the obstacle is tied to it, and cutting is switched
    // on last, so the arcs are closed by a gate that already knows whom it stands for. That number
    // is what a search later reports as its blocker.
    Gate(NavManager& space, float x = 25.0f, NavLogicObject object = 42)
        : entity(new W4dEntity(&root, kIdentity)),
          handle(space, MexPoint2d(x, 5.0f), MexPoint2d(x, 15.0f), 0, 0.0f, 3.0f, kIdentity, 0)
    {
        entity->clientData(object);
        handle.setEntity(entity);
        handle.setCutsRoutes(true);
    }
    // Members are built in the order of declaration: root must come before entity, whose
    // constructor takes its address. The obstacle comes last and so is destroyed first, while root
    // still exists.
    W4dRoot root{1};
    W4dEntity* entity;
    NavBarrierObstacle handle;
};

// A 30 x 30 lattice of size-1 beacons on a 100 x 100 space whose graph reads a clock moving 1 ms
// a reading.
struct Lattice
{
    // The order of these members matters: graph is a reference into the space, the beacons are
    // made in that graph, and the clock must exist before its address is handed over below.
    std::unique_ptr<NavManager> pSpace = navtest::makeSpace(100.0f, 100.0f);
    NavBeaconGraph& graph = pSpace->impl().groundGraph();
    std::vector<NavBeacon*> beacons = addLattice(graph, 30);
    StepClock clock{0.001};
    // The comma expression lets a member initialiser make the call, so the graph reads the
    // stepping clock before a test body starts. The value itself is just true.
    bool clockSet = (graph.realTimeClock(&clock), true);
};

// Checks that an arc leads from each beacon to the next, not that the arc is open. An empty path
// or one with a single beacon passes, so tests that need a real route check its size or its text
// as well.
bool joinedInOrder(const ctl_vector<NavBeacon*>& path)
{
    for (std::size_t i = 1; i < path.size(); ++i)
        if (!path[i - 1]->arcTo(path[i]))
            return false;
    return true;
}
} // namespace

// Each case builds its own space, so neither beacons nor gates carry over. A search that fails
// still has to give a path: the part that can be walked from the start, as far as (20,10) when the
// arc from B to C is closed.
TEST(NavRouteSearchTest, EachWayEndsInItsStateWithTheWalkablePathAndTheBlocker)
{
    struct Case
    {
        const char* name;
        bool gate;
        // 2.0 keeps the beacon that addBeacons made. Any other value replaces C, and 0.3 is less
        // than the clearance of 1.0 that the search asks for.
        float sizeOfC;
        bool detour;
        // When false, D has no arcs at all, so the search runs out of beacons at C and no obstacle
        // is to blame.
        bool joinD;
        // Index into the beacons in the order A, B, C, D, E; 0 makes the start its own goal.
        int goal;
        NavRouteSearch::State state;
        const char* path;
        // Stays 0 unless an obstacle stopped the search: a beacon that is too narrow or a missing
        // arc names nobody, and neither does a gate that the route gets round.
        NavLogicObject blocker;
    };
    // A (10,10) - B (20,10) - C (30,10) - D (40,10); the detour E (25,30) joins B and C.
    const Case cases[] = {
        {"open chain", false, 2.0f, false, true, 3, NavRouteSearch::REACHED, "(10,10)(20,10)(30,10)(40,10)", 0},
        {"closed by the gate", true, 2.0f, false, true, 3, NavRouteSearch::NOT_REACHED, "(10,10)(20,10)", 42},
        {"too narrow", false, 0.3f, false, true, 3, NavRouteSearch::NOT_REACHED, "(10,10)(20,10)", 0},
        {"start is the goal", false, 2.0f, false, true, 0, NavRouteSearch::REACHED, "(10,10)", 0},
        {"detour round the gate", true, 2.0f, true, true, 3, NavRouteSearch::REACHED,
         "(10,10)(20,10)(25,30)(30,10)(40,10)", 0},
        {"goal out of reach", false, 2.0f, false, false, 3, NavRouteSearch::NOT_REACHED, "(10,10)(20,10)(30,10)", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto pSpace = navtest::makeSpace(100.0f, 100.0f);
        NavBeaconGraph& graph = pSpace->impl().groundGraph();
        auto beacons = addBeacons(graph, {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {25, 30}});
        if (c.sizeOfC != 2.0f)
        {
            // Replace C by a narrow beacon at the same place.
            beacons[2] = graph.addBeacon(MexPoint2d(30, 10), c.sizeOfC);
        }
        // The arcs are added after the replacement, so B is joined to the narrow beacon and not to
        // the one whose place it took.
        addArcs(graph, beacons, {{0, 1}, {1, 2}});
        if (c.joinD)
            addArcs(graph, beacons, {{2, 3}});
        // The way round passes x = 25 at y = 30, well above the gate's end at y = 15, so the gate
        // closes B to C but neither of these two arcs.
        if (c.detour)
            addArcs(graph, beacons, {{1, 4}, {4, 2}});
        // The gate is made after the arcs, so it has to close arcs that already exist. It is
        // declared after the space and therefore goes before it.
        std::unique_ptr<Gate> pGate = c.gate ? std::make_unique<Gate>(*pSpace) : nullptr;

        NavRouteSearch search(&graph, beacons[0], beacons[static_cast<std::size_t>(c.goal)], 1.0f);
        search.run(10.0);
        EXPECT_EQ(search.state(), c.state);
        EXPECT_EQ(describe(search.path()), c.path);
        EXPECT_EQ(search.blocker(), c.blocker);
        // This holds for the failed searches too: a partial path may not skip a beacon.
        EXPECT_TRUE(joinedInOrder(search.path()));
    }
}

// The stepping clock makes the stopping point exact: time moves only when the graph reads it, so
// the speed of the machine has no influence on the number of expansions.
TEST(NavRouteSearchTest, ABudgetStopsTheSearchAtTheTenthExpansionPastItAndTheNextRunGoesOn)
{
    Lattice lattice;
    NavBeaconGraph& graph = lattice.graph;
    const auto& beacons = lattice.beacons;

    NavRouteSearch search(&graph, beacons.front(), beacons.back(), 0.5f);
    // Read at the start, then every 10 expansions: 1 ms per reading passes 4.5 ms at the 50th.
    search.run(0.0045);
    EXPECT_EQ(search.state(), NavRouteSearch::RUNNING);
    EXPECT_EQ(search.lastExpansions(), 50u);
    // A search that is still running already offers a path that begins at the start, so a caller
    // can set off before the goal is found.
    ASSERT_FALSE(search.path().empty());
    EXPECT_EQ(search.path().front(), beacons.front());

    // Counts the run above as the first. The limit of 1000 makes a search that gets nowhere fail
    // the test instead of hanging it.
    int runs = 1;
    while (search.state() == NavRouteSearch::RUNNING && runs < 1000)
    {
        // The budget applies to each run afresh, while the beacons opened by earlier runs stay
        // opened; starting over each time would never get past the first 50 expansions.
        search.run(0.0045);
        ++runs;
    }
    EXPECT_GT(runs, 2);
    EXPECT_EQ(search.state(), NavRouteSearch::REACHED);
    // From corner to corner of a 30 x 30 lattice takes 29 steps across and 29 up, 58 arcs in all,
    // which join 59 beacons.
    EXPECT_EQ(search.path().size(), 59u);
    EXPECT_EQ(search.path().back(), beacons.back());
    EXPECT_TRUE(joinedInOrder(search.path()));
}

// Requests are compared by the address of the search behind the handle: the same start, goal and
// clearance must give the same object, and a difference in one of them must give another.
TEST(NavBeaconGraphTest, RequestsShareASearchOnlyForTheSameClearanceToTheBit)
{
    const auto pSpace = navtest::makeSpace(100.0f, 100.0f);
    NavBeaconGraph& graph = pSpace->impl().groundGraph();
    const auto beacons = addLattice(graph, 4, 2.0f);

    auto first = graph.requestRoute(beacons[0], beacons[15], 1.0f);
    auto again = graph.requestRoute(beacons[0], beacons[15], 1.0f);
    // nextafter gives the very next float above 1.0, the smallest difference there can be, so a
    // comparison with a tolerance would wrongly share the search.
    const auto wider = graph.requestRoute(beacons[0], beacons[15], std::nextafter(1.0f, 2.0f));
    const auto other = graph.requestRoute(beacons[0], beacons[14], 1.0f);
    EXPECT_EQ(&*first, &*again);
    EXPECT_NE(&*first, &*wider);
    EXPECT_NE(&*first, &*other);
    EXPECT_EQ(graph.searches().size(), 3u);

    // Before the next update, nobody but the list wants the narrower search: it is dropped
    // unrun, and only the other two take a stamp.
    first.reset();
    // Both handles have to go, since either one alone would keep the shared search wanted.
    again.reset();
    // The flying graph's searches are served in the same update, after the ground graph's.
    NavBeaconGraph& flying = pSpace->impl().flyingGraph();
    const auto high = addBeacons(flying, {{10, 10}, {90, 90}}, 3.0f);
    addArcs(flying, high, {{0, 1}});
    const auto overhead = flying.requestRoute(high[0], high[1], 1.0f);
    pSpace->update();
    EXPECT_EQ(overhead->state(), NavRouteSearch::REACHED);
    // Finished searches leave the list, but the handles held here keep them alive, so their
    // results can still be read below.
    EXPECT_TRUE(flying.searches().empty());
    EXPECT_TRUE(graph.searches().empty());
    EXPECT_EQ(graph.searchStamp(), 2u);
    EXPECT_EQ(wider->state(), NavRouteSearch::REACHED);
    EXPECT_EQ(other->state(), NavRouteSearch::REACHED);
}

// The short request needs a single arc and could be done at once, so it shows whether the order of
// requests or the length of the route decides who is served.
TEST(NavBeaconGraphTest, SearchesAreServedInRequestOrderWithinTheFrameBudget)
{
    Lattice lattice;
    NavBeaconGraph& graph = lattice.graph;
    const auto& beacons = lattice.beacons;

    const auto longWay = graph.requestRoute(beacons.front(), beacons.back(), 0.5f);
    const auto shortWay = graph.requestRoute(beacons[1], beacons[2], 0.5f);
    lattice.pSpace->update();
    // 4 ms at 1 ms a reading: the first search is part-way and the second waits its turn.
    EXPECT_EQ(longWay->state(), NavRouteSearch::RUNNING);
    EXPECT_EQ(shortWay->state(), NavRouteSearch::NOT_STARTED);
    int frames = 1;
    while (shortWay->state() != NavRouteSearch::REACHED && frames < 1000)
    {
        lattice.pSpace->update();
        ++frames;
    }
    // The long search needs several frames of 4 ms each, and the short one may not slip in during
    // them.
    EXPECT_GT(frames, 5);
    EXPECT_EQ(longWay->state(), NavRouteSearch::REACHED);
    EXPECT_EQ(longWay->path().size(), 59u);
    // Beacons of the first row stand 2 apart from x = 1, so indices 1 and 2 are at x = 3 and x =
    // 5.
    EXPECT_EQ(describe(shortWay->path()), "(3,1)(5,1)");
    EXPECT_TRUE(graph.searches().empty());
}

// A part-way search and an immediate one cannot both use the beacons, so routeNow first tries to
// finish the waiting search and otherwise sets it back to its beginning.
TEST(NavBeaconGraphTest, RouteNowFinishesThePartWaySearchOrMakesItStartOver)
{
    // At 1 ms a reading and 10 expansions between readings, 0.5 s covers about 5000 expansions,
    // more than the 900 beacons, so the waiting search ends in time. At 0.1 s a reading it does
    // not.
    for (const bool canFinish : {true, false})
    {
        SCOPED_TRACE(canFinish ? "finished within 0.5 s" : "started over");
        Lattice lattice;
        NavBeaconGraph& graph = lattice.graph;
        const auto& beacons = lattice.beacons;
        StepClock& clock = lattice.clock;
        const auto waiting = graph.requestRoute(beacons.front(), beacons.back(), 0.5f);
        graph.serveSearches(0.004);
        ASSERT_EQ(waiting->state(), NavRouteSearch::RUNNING);

        // At 0.1 s a reading, 0.5 s allows only 50 expansions.
        clock.step(canFinish ? 0.001 : 0.1);
        const auto now = graph.routeNow(beacons[29], beacons[0], 0.5f, 100.0);
        EXPECT_EQ(now->state(), NavRouteSearch::REACHED);
        // Index 29 is the far end of the first row, so the way to index 0 takes the whole row of
        // 30 beacons.
        EXPECT_EQ(now->path().size(), 30u);
        if (canFinish)
        {
            EXPECT_EQ(waiting->state(), NavRouteSearch::REACHED);
            EXPECT_TRUE(graph.searches().empty());
        }
        else
        {
            // Started over means that the search is back in its first state but still in the list,
            // so the next update serves it without a new request.
            EXPECT_EQ(waiting->state(), NavRouteSearch::NOT_STARTED);
            ASSERT_EQ(graph.searches().size(), 1u);
            // A reading now costs 0.01 ms, so the 4 ms of one frame are enough for the entire
            // lattice.
            clock.step(0.00001);
            lattice.pSpace->update();
            EXPECT_EQ(waiting->state(), NavRouteSearch::REACHED);
        }
        // The routeNow search is the caller's alone.
        EXPECT_EQ(now.holder()->count(), 1u);
        EXPECT_EQ(waiting->path().size(), 59u);
        EXPECT_TRUE(joinedInOrder(waiting->path()));
    }
}

// The route search must notice that its marks on the beacons are gone. Going on with them would
// mix two searches and could give a broken path.
TEST(NavBeaconGraphTest, APartWaySearchStartsOverWhenAnExitSearchTookTheBeaconsMeanwhile)
{
    Lattice lattice;
    NavBeaconGraph& graph = lattice.graph;
    const auto& beacons = lattice.beacons;
    StepClock& clock = lattice.clock;
    const auto waiting = graph.requestRoute(beacons.front(), beacons.back(), 0.5f);
    graph.serveSearches(0.004);
    ASSERT_EQ(waiting->state(), NavRouteSearch::RUNNING);

    // An exit search from under a roof near the start walks over the beacons the route has opened.
    for (std::size_t i : {0u, 1u, 30u, 31u})
        beacons[i]->covered = true;
    ctl_vector<NavBeacon*> way;
    // The four covered beacons form the 2 x 2 block at the start's corner, and index 31 is its
    // inner one at (3,3). The search has to succeed, or it would not have disturbed the beacons.
    ASSERT_TRUE(NavExitSearch(beacons[31], 0.5f).run(way));

    clock.step(0.00001);
    for (int frame = 0; frame < 100 && !waiting->isFinished(); ++frame)
        lattice.pSpace->update();
    EXPECT_EQ(waiting->state(), NavRouteSearch::REACHED);
    EXPECT_EQ(waiting->path().size(), 59u);
    // The path must run from the real start, not from a beacon where the disturbed search had
    // stopped.
    EXPECT_EQ(waiting->path().front(), beacons.front());
    EXPECT_TRUE(joinedInOrder(waiting->path()));
}

// Cutting and being enabled are two separate switches, and an arc is closed only while both are
// on. Deleting the obstacle must open the arc again and leave no blocker behind.
TEST(NavArcCuttingTest, ARouteCuttingObstacleClosesTheArcsItCrossesOnlyWhileEnabled)
{
    const auto pSpace = navtest::makeSpace(100.0f, 100.0f);
    NavBeaconGraph& graph = pSpace->impl().groundGraph();
    const auto beacons = addBeacons(graph, {{20, 10}, {30, 10}, {20, 40}, {30, 40}});
    addArcs(graph, beacons, {{0, 1}, {2, 3}});
    NavBeaconArc* pCrossed = beacons[0]->arcTo(beacons[1]);
    // This arc runs at y = 40, beyond the gate's span from y = 5 to 15, so it has to stay open
    // throughout.
    NavBeaconArc* pElsewhere = beacons[2]->arcTo(beacons[3]);

    // A plain pointer, since the moment of deletion is itself part of the test.
    auto* pGate = new NavBarrierObstacle(*pSpace, MexPoint2d(25, 5), MexPoint2d(25, 15), 0, 0.0f, 3.0f, kIdentity, 0);
    pGate->setEnabled(false);
    pGate->setCutsRoutes(true);
    EXPECT_TRUE(pCrossed->isOpen());
    pGate->setEnabled(true);
    EXPECT_FALSE(pCrossed->isOpen());
    EXPECT_EQ(pCrossed->blocker(), pGate->body());
    EXPECT_TRUE(pElsewhere->isOpen());
    delete pGate;
    EXPECT_TRUE(pCrossed->isOpen());
    EXPECT_EQ(pCrossed->blocker(), nullptr);
}

// Both gates cross the arc from x = 20 to x = 30, one at 22 and one at 27. Each of them holds it
// shut by itself, and the one that closed it last is named as the blocker.
TEST(NavArcCuttingTest, AnArcOpensOnlyWhenEveryObstacleThatClosedItHasLetGo)
{
    const auto pSpace = navtest::makeSpace(100.0f, 100.0f);
    NavBeaconGraph& graph = pSpace->impl().groundGraph();
    const auto beacons = addBeacons(graph, {{20, 10}, {30, 10}});
    addArcs(graph, beacons, {{0, 1}});
    NavBeaconArc* pArc = beacons[0]->arcTo(beacons[1]);

    Gate outer(*pSpace, 22.0f, 7);
    Gate inner(*pSpace, 27.0f, 8);
    EXPECT_EQ(pArc->blocker(), inner.handle.body());
    inner.handle.setEnabled(false);
    EXPECT_FALSE(pArc->isOpen());
    EXPECT_EQ(pArc->blocker(), outer.handle.body());

    // The search names the gate still shut.
    NavRouteSearch search(&graph, beacons[0], beacons[1], 1.0f);
    search.run(10.0);
    // The arc names a body, whereas the search turns it into the logic object that the body stands
    // for, here 7.
    EXPECT_EQ(search.blocker(), 7u);

    inner.handle.setEnabled(true);
    // Giving up cutting releases the arc just as disabling does, but the inner gate has closed it
    // again and still holds it.
    outer.handle.setCutsRoutes(false);
    EXPECT_FALSE(pArc->isOpen());
    EXPECT_EQ(pArc->blocker(), inner.handle.body());
    inner.handle.setCutsRoutes(false);
    EXPECT_TRUE(pArc->isOpen());
    EXPECT_EQ(pArc->blocker(), nullptr);
}
