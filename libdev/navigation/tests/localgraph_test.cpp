// The local visibility graph: hull rings, tangent vertices, bitangents, the open list's order and
// the lazy search around one obstacle and within the horizon.
#include "navigation/tests/plannerfixture.hpp"

#include "navigation/impl/graphsearch.hpp"
#include "navigation/spacebody.hpp"

#include <gtest/gtest.h>

using navtest::distanceTo;
using navtest::pathOf;
using navtest::PlannerWorld;

namespace
{
// A hull of the obstacle's body, made for the actor's planner with its clearance.
struct LooseHull
{
    // The hull is given the address of entry, so a LooseHull must stay where it was made. The
    // tests hold it by unique_ptr, which also lets them destroy it halfway through.
    LooseHull(NavMobileActor& actor, NavObstacle& obstacle)
        : entry(obstacle.body(), 1),
          hull(&entry, &actor.impl().localPlanner(), actor.impl().clearance(), 0.01f)
    {
    }
    // Keep entry declared before hull: members are built in this order and destroyed in reverse,
    // so the entry exists for the whole life of the hull that points to it.
    NavLocalObstacle entry;
    NavObstacleHull hull;
};

// Signed distance of p left of the line from a to b.
float leftOf(const MexPoint2d& a, const MexPoint2d& b, const MexPoint2d& p)
{
    // The cross product of a-to-b and a-to-p, divided by the length of a-to-b, gives the distance
    // with its sign. For a (0, 0), b (2, 0) and p (1, 3) it is (2 x 3 - 0 x 1) / 2 = 3, to the
    // left. a and b must differ, or the division is by zero.
    const float dx = b.x() - a.x();
    const float dy = b.y() - a.y();
    return (dx * (p.y() - a.y()) - dy * (p.x() - a.x())) / std::sqrt(dx * dx + dy * dy);
}
} // namespace

TEST(NavLocalGraphTest, HullRingsItsObstacleAndShowsTangentVerticesToAPoint)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(50.0f, 50.0f);
    NavObstacle& disc = world.circle(100.0f, 100.0f, 1.0f);
    auto pHull = std::make_unique<LooseHull>(actor, disc);
    const NavObstacleHull& hull = pHull->hull;

    // r 1 with margins 0.51 and 0.6: ten nodes, every ring edge outside clearance + margin.
    ASSERT_EQ(hull.nodes.size(), 10u);
    // With nodes 1.6 from the centre, the edges of a regular ten-sided ring pass at 1.6 x cos 18°
    // = 1.52, just outside 1.51. Nine sides would come in to 1.50.
    ASSERT_EQ(hull.ringEdges.size(), 10u);
    // Edge i leads from node i - 1 to node i, and edge 0 closes the ring from the last node back
    // to the first.
    for (std::size_t i = 0; i < hull.nodes.size(); ++i)
    {
        EXPECT_EQ(hull.ringEdges[i]->pEnd2, hull.nodes[i]);
        EXPECT_EQ(hull.ringEdges[i]->pEnd1, hull.nodes[(i + hull.nodes.size() - 1) % hull.nodes.size()]);
        EXPECT_TRUE(hull.ringEdges[i]->bidirectional);
    }

    // From far along -x the first vertex lies on the viewer's left (below), the second above.
    NavGraphNode* pFirst = nullptr;
    NavGraphNode* pSecond = nullptr;
    EXPECT_TRUE(navTangentVertices(MexPoint2d(90.0f, 100.0f), hull, pFirst, pSecond));
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_GT(pFirst->position.y(), 100.0f) << "looking along +x the left is +y";
    EXPECT_LT(pSecond->position.y(), 100.0f);
    // The two lines of sight enclose the hull: no node lies left of the first or right of the
    // second. The tolerance is needed because the tangent vertices lie on the lines themselves.
    for (const NavGraphNode* pNode : hull.nodes)
    {
        EXPECT_LE(leftOf(MexPoint2d(90.0f, 100.0f), pFirst->position, pNode->position), 1e-4f)
            << "no node lies beyond the line of sight to the first vertex";
        EXPECT_GE(leftOf(MexPoint2d(90.0f, 100.0f), pSecond->position, pNode->position), -1e-4f);
    }

    // Inside the outline: the nearest-facing edge gives both vertices.
    EXPECT_FALSE(navTangentVertices(MexPoint2d(100.2f, 100.0f), hull, pFirst, pSecond));
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_NE(pFirst, pSecond);
    // The two are neighbours in ring order. The modulo covers the edge that runs from the last
    // node to node 0.
    EXPECT_EQ(hull.indexOf(pSecond), (hull.indexOf(pFirst) + 1) % hull.nodes.size());

    pHull.reset();
    // Destroying the hull also signs it off from the obstacle's body, although the disc itself is
    // still in the world.
    EXPECT_EQ(disc.body()->plannerCount(), 0u);
}

// A bitangent touches both hulls, and its twin is the tangent that crosses between them. The test
// checks both against all nodes of the hulls, then moves one hull to see the edges relinked, and
// finally deletes it.
TEST(NavLocalGraphTest, BitangentsKeepBothHullsOnTheirSidesAndFollowAMovedHull)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(50.0f, 50.0f);
    NavObstacle& left = world.circle(100.0f, 100.0f, 1.0f);
    NavObstacle& right = world.circle(110.0f, 103.0f, 1.0f);
    auto pA = std::make_unique<LooseHull>(actor, left);
    auto pB = std::make_unique<LooseHull>(actor, right);
    NavObstacleHull& a = pA->hull;
    NavObstacleHull& b = pB->hull;

    // Side 3 keeps both hulls on the right of the way, side 4 on the left; the crossing twin
    // keeps a on the first side and b on the other.
    for (const std::int32_t side : {BACKWARD_TANGENT, FORWARD_TANGENT})
    {
        NavGraphEdge* pEdge = navBitangent(a, b, side);
        ASSERT_NE(pEdge, nullptr);
        EXPECT_EQ(navBitangent(a, b, side), pEdge) << "made once, then reused";
        EXPECT_FALSE(pEdge->bidirectional);
        // Unlike ring edges, these run one way, from a to b, so the reverse trip would need edges
        // of its own.
        EXPECT_EQ(pEdge->kind1, side);
        EXPECT_EQ(pEdge->kind2, side);
        // The sign folds both sides into one check: for BACKWARD_TANGENT no node may lie left of
        // the edge, for FORWARD_TANGENT none may lie right of it.
        const float sign = side == BACKWARD_TANGENT ? 1.0f : -1.0f;
        for (const NavObstacleHull* pHull : {&a, &b})
            for (const NavGraphNode* pNode : pHull->nodes)
                EXPECT_LE(sign * leftOf(pEdge->pEnd1->position, pEdge->pEnd2->position, pNode->position), 1e-3f);
        ASSERT_NE(pEdge->pTwin, nullptr) << "apart hulls have a crossing tangent";
        const NavGraphEdge& crossing = *pEdge->pTwin;
        EXPECT_EQ(crossing.kind1, side);
        EXPECT_NE(crossing.kind2, side);
        // The crossing edge has a on the same side as before but b on the opposite one, hence the
        // reversed comparison in the second loop.
        for (const NavGraphNode* pNode : a.nodes)
            EXPECT_LE(sign * leftOf(crossing.pEnd1->position, crossing.pEnd2->position, pNode->position), 1e-3f);
        for (const NavGraphNode* pNode : b.nodes)
            EXPECT_GE(sign * leftOf(crossing.pEnd1->position, crossing.pEnd2->position, pNode->position), -1e-3f);
    }
    // Two sides, each with a same-side edge and its crossing twin, make four.
    EXPECT_EQ(a.bitangents.size(), 4u);

    // b moves onto a: the same-side tangent follows, the crossing one vanishes.
    NavGraphEdge* pEdge = navBitangent(a, b, BACKWARD_TANGENT);
    // The centre goes from (110, 103) to (101, 100), only 1 from that of a, so the hulls overlap
    // and no line can pass between them.
    b.translate(MexVec2(-9.0f, -3.0f));
    // Relinking works on the existing edge: pEdge stays in use below, aimed at whichever vertices
    // are tangent now.
    navRelinkBitangent(pEdge, pEdge->pTwin);
    EXPECT_EQ(pEdge->pTwin, nullptr);
    for (const NavObstacleHull* pHull : {&a, &b})
        for (const NavGraphNode* pNode : pHull->nodes)
            EXPECT_LE(leftOf(pEdge->pEnd1->position, pEdge->pEnd2->position, pNode->position), 1e-3f);
    // Apart again: the crossing tangent comes back.
    b.translate(MexVec2(9.0f, -3.0f));
    // b now stands at (110, 97), not where it began, but clear of a again, so a crossing line
    // exists once more.
    navRelinkBitangent(pEdge, pEdge->pTwin);
    EXPECT_NE(pEdge->pTwin, nullptr);

    pB.reset();
    EXPECT_TRUE(a.bitangents.empty()) << "edges to a deleted hull leave the other's list";
}

// The open list is sorted by rising cost, and a newcomer goes in front of nodes that cost the
// same. Every node here stands on the goal, so only the costs set by hand can decide the order.
TEST(NavLocalGraphTest, OpenListPutsTheLaterOfEqualNodesFirst)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(50.0f, 50.0f);
    NavLocalPlanner& planner = PlannerWorld::planner(actor);
    NavGraphSearch& search = planner.search();
    NavGraphNode goal(&planner, MexPoint2d(0.0f, 0.0f), nullptr);
    NavGraphNode start(&planner, MexPoint2d(0.0f, 0.0f), nullptr);
    search.begin(&start, &goal);
    // Beginning a search puts the start on the open list. It is taken out so that the list holds
    // just the three nodes under test.
    search.removeOpen(&start);

    NavGraphNode a(&planner, MexPoint2d(0.0f, 0.0f), nullptr);
    NavGraphNode b(&planner, MexPoint2d(0.0f, 0.0f), nullptr);
    NavGraphNode c(&planner, MexPoint2d(0.0f, 0.0f), nullptr);
    a.cost = 5.0f;
    b.cost = 3.0f;
    c.cost = 5.0f;
    for (NavGraphNode* pNode : {&a, &b, &c})
        search.insertOpen(pNode);
    const auto order = [&search] {
        std::vector<const NavGraphNode*> nodes;
        for (const NavGraphNode* pNode = search.openFront(); pNode; pNode = pNode->pNextOpen)
            nodes.push_back(pNode);
        return nodes;
    };
    // b is cheapest. c and a both cost 5, and c was inserted later, so it comes first of the two.
    EXPECT_EQ(order(), (std::vector<const NavGraphNode*>{&b, &c, &a}));
    // a's cost falls to b's: it goes before b.
    a.cost = 3.0f;
    // The cost has to be lowered before this call, which moves the node towards the front to
    // match. The count below shows that it was moved and not inserted a second time.
    search.moveForward(&a);
    EXPECT_EQ(order(), (std::vector<const NavGraphNode*>{&a, &b, &c}));
    EXPECT_EQ(search.openCount(), 3u);
    // The nodes are locals that end before the planner's search does, so they must leave the list
    // first, or it would keep pointers to dead objects.
    for (NavGraphNode* pNode : {&a, &b, &c})
        search.removeOpen(pNode);
    EXPECT_EQ(search.openCount(), 0u);
}

// The circle stands squarely between the actor at x 100 and the goal at x 108, so the way must run
// from the start to a tangent vertex, along ring edges, and off by another tangent to the goal.
TEST(NavLocalGraphTest, APathRoundOneCircleKeepsOneSenseFromTangentToTangent)
{
    PlannerWorld world;
    NavMobileActor& actor = world.add(100.0f, 100.0f);
    world.circle(104.0f, 100.0f, 1.0f);
    MexVec2 direction;
    float distance = 0.0f;
    const NavLocalPlanner::Result result = PlannerWorld::plan(actor, 108.0f, 100.0f, direction, distance);
    EXPECT_EQ(result, NavLocalPlanner::DETOUR);
    const NavLocalPlanner& planner = PlannerWorld::planner(actor);

    const std::vector<NavGraphEdge*> path = pathOf(planner);
    // The shortest such path has three edges: one onto the ring, one along it and one off it.
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front()->pEnd1, planner.start());
    EXPECT_EQ(path.front()->kind1, SOURCE_END);
    const std::int32_t sense = path.front()->kind2;
    EXPECT_TRUE(sense == BACKWARD_TANGENT || sense == FORWARD_TANGENT);
    const NavGraphNode* pNode = path.front()->pEnd2;
    // The first and last edges are the tangents and are checked on their own, so the loop covers
    // just those between them.
    for (std::size_t i = 1; i + 1 < path.size(); ++i)
    {
        EXPECT_TRUE(path[i]->isRing());
        // Ring edges can be taken either way, so their sense depends on the node they are left
        // from. That is why pNode follows the path from edge to edge.
        EXPECT_EQ(path[i]->kindLeaving(pNode), sense) << "ring edge " << i << " is taken in the same sense";
        pNode = path[i]->other(pNode);
    }
    EXPECT_EQ(path.back()->pEnd2, planner.goal());
    EXPECT_EQ(path.back()->kind2, TARGET_END);
    EXPECT_EQ(path.back()->kind1, sense) << "the way leaves the ring by a vertex of the same kind";

    // The step leaves along the tangent: it grazes the circle grown by the clearance.
    const MexPoint2d centre(104.0f, 100.0f);
    // The cross product of a unit direction with the vector to the centre is the distance at which
    // the step's line passes the centre. The centre is 4 straight ahead, so this comes to 4 times
    // the sideways part of the direction.
    const float reach = std::fabs(direction.x() * (centre.y() - 100.0f) - direction.y() * (centre.x() - 100.0f));
    EXPECT_NEAR(reach, 1.0f + 0.5f + 0.01f, 0.05f);
    EXPECT_TRUE(planner.directEdge()->isHardBlocked()) << "the direct edge is blocked by the circle";
}

TEST(NavLocalGraphTest, RingNodesAreAcceptedWithinTheHorizonOrTwiceItForSmallBodies)
{
    // Speed 0.5: horizon min(5 x 0.5, 8 x 0.5 + d) = 2.5.
    for (const float radius : {1.0f, 4.0f})
    {
        PlannerWorld world;
        NavMobileActor& actor = world.add(100.0f, 100.0f);
        actor.impl().speed(0.5f);
        // The near side is 1.0 from the actor for both radii, so the two runs differ in the size
        // of the body and not in the gap before it.
        NavObstacle& disc = world.circle(100.0f + radius + 1.0f, 100.0f, radius);
        const bool large = disc.body()->isLarge();
        EXPECT_EQ(large, radius > 3.0f);
        MexVec2 direction;
        float distance = 0.0f;
        // The goal lies 3 beyond the far side of the disc: x 106 for radius 1 and x 112 for radius
        // 4.
        PlannerWorld::plan(actor, 100.0f + 2.0f * radius + 4.0f, 100.0f, direction, distance);
        NavLocalPlanner& planner = PlannerWorld::planner(actor);
        ASSERT_FLOAT_EQ(planner.horizon(), 2.5f);
        ASSERT_EQ(planner.localObstacles().size(), 1u);
        const NavObstacleHull* pHull = planner.localObstacles().front()->pHull.get();
        ASSERT_NE(pHull, nullptr);
        const float reach = large ? 2.5f : 5.0f;
        std::size_t outside = 0;
        std::size_t beyondHorizon = 0;
        for (NavGraphNode* pNode : pHull->nodes)
        {
            const float d = distanceTo(pNode->position, 100.0f, 100.0f);
            // The state counts only if the node carries the current search's number; otherwise
            // this search has not touched it and the state says nothing about it.
            if (pNode->searchId == planner.search().searchId() && pNode->state == NavGraphNode::CLOSED)
            {
                EXPECT_LE(d, reach) << "radius " << radius << ": a node beyond reach was entered";
            }
            // The search is lazy and may have left nodes unvisited. Preparing each one here lets
            // its acceptance be checked all the same.
            planner.search().prepare(pNode);
            EXPECT_EQ(pNode->acceptable, d <= reach) << "radius " << radius << " node at distance " << d;
            outside += d > reach ? 1 : 0;
            beyondHorizon += d > 2.5f && pNode->acceptable ? 1 : 0;
        }
        // These counts keep the loop from passing without testing the limit. The far side of the
        // large disc is 9 from the actor, well past 2.5. The small one's centre is 2 away and its
        // ring reaches 1.6 further, so its nodes end at 3.6: some pass the horizon, but none pass
        // 5.
        if (large)
        {
            EXPECT_GT(outside, 0u);
        }
        else
        {
            EXPECT_GT(beyondHorizon, 0u) << "a small body's nodes count up to twice the horizon";
        }
    }
}
