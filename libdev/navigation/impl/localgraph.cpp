/*
 * Builds and maintains the nodes, edges and obstacle hulls of a planner's visibility graph. Nodes
 * and edges live in the planner's slots and refer to each other by plain pointers, so each edge
 * enters the lists of its ends, hulls and planner when made and leaves them when deleted. Deleting
 * a hull deletes its nodes, and a node takes its edges with it. When something moves, edges are
 * marked untested and queued, and the relink functions then choose their hull vertices anew. Those
 * choices rest on navTangentVertices for a point and on commonTangent for two hulls.
 */
#include "navigation/impl/localgraph.hpp"

#include "navigation/impl/graphsearch.hpp"
#include "navigation/impl/localplanner.hpp"
#include "navigation/spacebody.hpp"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTolerance = 0.0001f;

float distanceBetween(const MexPoint2d& a, const MexPoint2d& b) { return std::sqrt(a.sqrDistance(b)); }

bool isTangentKind(std::int32_t kind) { return kind == BACKWARD_TANGENT || kind == FORWARD_TANGENT; }

std::int32_t otherTangentKind(std::int32_t kind) { return kind == BACKWARD_TANGENT ? FORWARD_TANGENT : BACKWARD_TANGENT; }

// Removes the first match and keeps the order of the rest. An absent item is no error, which lets
// the edge destructor detach from lists that may not hold the edge.
template <typename List, typename Item>
void eraseFirst(List& list, Item item)
{
    const auto at = std::find(list.begin(), list.end(), item);
    if (at != list.end())
        list.erase(at);
}

// The average of the vertices, not the centroid of the area. The divisor is at least 1, so an
// empty hull gives the origin instead of a division by zero.
MexPoint2d hullCentre(const NavObstacleHull& hull)
{
    float x = 0.0f;
    float y = 0.0f;
    for (const NavGraphNode* pNode : hull.nodes)
    {
        x += pNode->position.x();
        y += pNode->position.y();
    }
    const float n = static_cast<float>(std::max<std::size_t>(1, hull.nodes.size()));
    return MexPoint2d(x / n, y / n);
}

// Signed distance of p from the line through a along the unit direction u (positive on the left).
float leftOf(const MexPoint2d& a, float ux, float uy, const MexPoint2d& p)
{
    return ux * (p.y() - a.y()) - uy * (p.x() - a.x());
}

// The sign that pushes a hull's vertex of the given kind outwards from the joining line: a
// backward end keeps its hull on the walker's right, so the vertex goes to the left.
float pushSign(std::int32_t kind) { return kind == BACKWARD_TANGENT ? 1.0f : -1.0f; }

// The common tangent from hull a (end kind kindA) to hull b (kindB). False when no line keeps
// both hulls on their sides (hulls that overlap have no crossing tangent).
bool commonTangent(const NavObstacleHull& a, const NavObstacleHull& b, std::int32_t kindA, std::int32_t kindB,
                   NavGraphNode*& pA, NavGraphNode*& pB)
{
    const std::size_t na = a.nodes.size();
    const std::size_t nb = b.nodes.size();
    if (na == 0 || nb == 0)
        return false;
    const float signA = pushSign(kindA);
    const float signB = pushSign(kindB);

    // The tangent vertices each hull shows to the other's centre; the viewer's right is the
    // walker's left when looking back along the way.
    NavGraphNode* pFirst = nullptr;
    NavGraphNode* pSecond = nullptr;
    navTangentVertices(hullCentre(b), a, pFirst, pSecond);
    std::size_t ia = a.indexOf(signA > 0.0f ? pSecond : pFirst);
    navTangentVertices(hullCentre(a), b, pFirst, pSecond);
    std::size_t ib = b.indexOf(signB > 0.0f ? pFirst : pSecond);
    // indexOf gives the node count for a node that is not on the ring. Starting at vertex 0 keeps
    // the index valid, and the steps below move it outwards.
    if (ia >= na)
        ia = 0;
    if (ib >= nb)
        ib = 0;

    // Moves the vertex of one hull one place outwards; false when neither neighbour lies out.
    const auto stepOut = [](const NavObstacleHull& hull, std::size_t& index, float sign, const MexPoint2d& from,
                            const MexPoint2d& to) {
        const std::size_t n = hull.nodes.size();
        const float dx = to.x() - from.x();
        const float dy = to.y() - from.y();
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length < kTolerance || n < 2)
            return false;
        const float ux = dx / length;
        const float uy = dy / length;
        const std::size_t previous = (index + n - 1) % n;
        const std::size_t next = (index + 1) % n;
        const float outPrevious = sign * leftOf(from, ux, uy, hull.nodes[previous]->position);
        const float outNext = sign * leftOf(from, ux, uy, hull.nodes[next]->position);
        // The neighbour that lies further out wins, if it is out by more than the tolerance: 0.3
        // for the previous and 0.1 for the next moves to the previous. The tolerance keeps
        // rounding from moving the index back and forth along a straight side.
        if (outPrevious > outNext && outPrevious > kTolerance)
            index = previous;
        else if (outNext > kTolerance)
            index = next;
        else
            return false;
        return true;
    };

    // The ends move in turn, b already measuring against a's new vertex. The pass limit guarantees
    // an end, but not that both ends have settled; the side checks below decide that.
    const std::size_t passes = std::min(na, nb);
    for (std::size_t pass = 0; pass < passes; ++pass)
    {
        const bool movedA = stepOut(a, ia, signA, a.nodes[ia]->position, b.nodes[ib]->position);
        const bool movedB = stepOut(b, ib, signB, a.nodes[ia]->position, b.nodes[ib]->position);
        if (!movedA && !movedB)
            break;
    }
    // Written before the checks, so for two hulls with nodes the best candidates reach the caller
    // even when the result is false. navBitangent relies on this for its same-kind edge.
    pA = a.nodes[ia];
    pB = b.nodes[ib];

    const MexPoint2d& from = pA->position;
    const MexPoint2d& to = pB->position;
    const float dx = to.x() - from.x();
    const float dy = to.y() - from.y();
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length < kTolerance)
        return false;
    const float ux = dx / length;
    const float uy = dy / length;
    // No vertex may lie more than 0.001 beyond the line on its hull's outward side. For a backward
    // end, a vertex 0.002 to the left fails the tangent, while one 0.0005 to the left passes as
    // rounding.
    for (const NavGraphNode* pNode : a.nodes)
        if (signA * leftOf(from, ux, uy, pNode->position) > 10.0f * kTolerance)
            return false;
    for (const NavGraphNode* pNode : b.nodes)
        if (signB * leftOf(from, ux, uy, pNode->position) > 10.0f * kTolerance)
            return false;
    return true;
}
} // namespace

NavGraphNode::NavGraphNode(NavLocalPlanner* planner, const MexPoint2d& at, NavObstacleHull* hull)
    : position(at), pHull(hull), pPlanner(planner)
{
    // A node on a ring of two or more nodes has two ring edges; tangents and bitangents make the
    // list grow.
    edges.reserve(2);
}

void* NavGraphNode::operator new(std::size_t, NavLocalPlanner& planner) { return planner.nodeSlots().allocate(); }

// Matches the placement form of new: the language calls it only when the constructor throws, to
// give the slot back.
void NavGraphNode::operator delete(void* pSlot, NavLocalPlanner& planner) { planner.nodeSlots().release(pSlot); }

// A destroying delete must run the destructor itself. The planner is read first because the node's
// members are gone afterwards, yet the slot has to return to that planner.
void NavGraphNode::operator delete(NavGraphNode* pNode, std::destroying_delete_t)
{
    NavLocalPlanner& planner = *pNode->pPlanner;
    pNode->~NavGraphNode();
    planner.nodeSlots().release(pNode);
}

NavGraphNode::~NavGraphNode()
{
    // Each edge's destructor takes the edge out of this list, so the loop shrinks it to nothing. A
    // range loop would break here, as the list changes under it.
    while (!edges.empty())
        delete edges.back();
}

void NavGraphNode::moveTo(const MexPoint2d& to)
{
    // The position must change before the edges refresh, since they measure their length from
    // their ends.
    position = to;
    for (NavGraphEdge* pEdge : edges)
    {
        pEdge->refreshLength();
        pEdge->markUntested();
        if (!pEdge->relinkPending)
            pPlanner->queueRelink(pEdge);
    }
}

// Both ends must exist and, for a bitangent, carry their hulls already, because the edge enters
// their lists here.
NavGraphEdge::NavGraphEdge(NavGraphNode* end1, std::int32_t k1, NavGraphNode* end2, std::int32_t k2)
    : pEnd1(end1), pEnd2(end2), kind1(k1), kind2(k2)
{
    refreshLength();
    pEnd1->edges.push_back(this);
    pEnd2->edges.push_back(this);
    if (isBitangent())
    {
        pEnd1->pHull->bitangents.push_back(this);
        // An edge with both ends on one hull is listed there once, not twice.
        if (pEnd2->pHull != pEnd1->pHull)
            pEnd2->pHull->bitangents.push_back(this);
    }
    planner().newEdges().push_back(this);
}

void* NavGraphEdge::operator new(std::size_t, NavLocalPlanner& planner) { return planner.edgeSlots().allocate(); }

void NavGraphEdge::operator delete(void* pSlot, NavLocalPlanner& planner) { planner.edgeSlots().release(pSlot); }

void NavGraphEdge::operator delete(NavGraphEdge* pEdge, std::destroying_delete_t)
{
    NavLocalPlanner& owner = pEdge->planner();
    pEdge->~NavGraphEdge();
    owner.edgeSlots().release(pEdge);
}

// Both end nodes, and the hulls of a bitangent, must still be alive, as the planner and the lists
// are reached through them. This holds when a node or hull is being destroyed, because its members
// outlast its destructor's body. The hull's ringEdges is not updated, so a ring edge should go
// only together with its hull.
NavGraphEdge::~NavGraphEdge()
{
    if (isBitangent())
    {
        detach(pEnd1->pHull->bitangents, this);
        detach(pEnd2->pHull->bitangents, this);
    }
    // The twin is released only if it still points back, so a twin paired anew with another edge
    // keeps its new partner.
    if (pTwin && pTwin->pTwin == this)
        pTwin->pTwin = nullptr;
    leaveBlocker();
    NavLocalPlanner& owner = planner();
    // Lists that only refer to edges never keep one that is gone.
    if (queuedForRelink)
        owner.dropRelink(this);
    detach(owner.newEdges(), this);
    owner.search().forgetEdge(this);
    detach(pEnd1->edges, this);
    detach(pEnd2->edges, this);
}

void NavGraphEdge::detach(ctl_pvector<NavGraphEdge>& list, NavGraphEdge* pEdge) { eraseFirst(list, pEdge); }

bool NavGraphEdge::isBitangent() const
{
    return isTangentKind(kind1) && isTangentKind(kind2) && pEnd1->pHull && pEnd2->pHull;
}

// Ring edges carry no tangent kind, so the direction of travel supplies it. On a ring edge from
// node 2 to node 3, going 2 to 3 both leaves and arrives as forward, and going 3 to 2 does both as
// backward, so a walk keeps one kind around the ring.
std::int32_t NavGraphEdge::kindLeaving(const NavGraphNode* pNode) const
{
    if (isRing())
        return pNode == pEnd1 ? FORWARD_TANGENT : BACKWARD_TANGENT;
    return pNode == pEnd1 ? kind1 : kind2;
}

std::int32_t NavGraphEdge::kindArriving(const NavGraphNode* pNode) const
{
    if (isRing())
        return pNode == pEnd2 ? FORWARD_TANGENT : BACKWARD_TANGENT;
    return pNode == pEnd2 ? kind2 : kind1;
}

void NavGraphEdge::refreshLength() { length = distanceBetween(pEnd1->position, pEnd2->position); }

// The hulls' bitangent lists are not touched, so the new node of a bitangent must belong to the
// same hull as the old one. The blocker and penalty also stay; only the test marks are reset.
void NavGraphEdge::setEnd1(NavGraphNode* pNode)
{
    if (pNode == pEnd1)
        return;
    detach(pEnd1->edges, this);
    pEnd1 = pNode;
    pEnd1->edges.push_back(this);
    refreshLength();
    markUntested();
}

void NavGraphEdge::setEnd2(NavGraphNode* pNode)
{
    if (pNode == pEnd2)
        return;
    detach(pEnd2->edges, this);
    pEnd2 = pNode;
    pEnd2->edges.push_back(this);
    refreshLength();
    markUntested();
}

void NavGraphEdge::leaveBlocker()
{
    if (pBlocker)
        pBlocker->removeBlockedEdge(this);
    pBlocker = nullptr;
}

void NavGraphEdge::blockSoft(NavObstacleHull* pHull, float contact, float detourPenalty)
{
    // Blocking again by the same hull only updates the values. Adding the edge once more would
    // leave a stale entry behind, as removal takes out just one.
    if (pHull != pBlocker)
    {
        leaveBlocker();
        pBlocker = pHull;
        if (pHull)
            pHull->addBlockedEdge(this);
    }
    contactDistance = contact;
    penalty = detourPenalty;
    softBlocked = true;
}

void NavGraphEdge::blockHard(NavObstacleHull* pHull, float contact)
{
    // Shares the blocker bookkeeping with the soft case, then clears the flag: a hard block is a
    // blocker without softBlocked, and its penalty is 0.
    blockSoft(pHull, contact, 0.0f);
    softBlocked = false;
}

void NavGraphEdge::unblock()
{
    leaveBlocker();
    contactDistance = 0.0f;
    penalty = 0.0f;
    softBlocked = false;
}

MexPoint2d NavGraphEdge::pointAt(float distance) const
{
    // Avoids dividing by zero when both ends coincide. Otherwise the distance becomes a fraction:
    // 2 along an edge of length 8 gives 0.25.
    if (length <= 0.0f)
        return pEnd1->position;
    return MexPoint2d(pEnd1->position, pEnd2->position, distance / length);
}

NavObstacleHull::NavObstacleHull(NavLocalObstacle* obstacle, NavLocalPlanner* pPlanner, float clearance,
                                 float hullMargin)
    : pObstacle(obstacle)
{
    bitangents.reserve(4);
    // Kept from hull to hull for its storage.
    thread_local ctl_vector<MexPoint2d> outline;
    outline.clear();
    obstacle->pBody->appendOutline(clearance, hullMargin, outline);
    const float dx = obstacle->hasPrediction ? obstacle->predictionOffset.x() : 0.0f;
    const float dy = obstacle->hasPrediction ? obstacle->predictionOffset.y() : 0.0f;
    nodes.reserve(outline.size());
    for (const MexPoint2d& point : outline)
        nodes.push_back(new (*pPlanner) NavGraphNode(pPlanner, MexPoint2d(point.x() + dx, point.y() + dy), this));
    // A hull of fewer than two nodes gets no ring edges, which navTangentVertices takes as its
    // sign to fall back to the single node.
    if (nodes.size() < 2)
        return;
    ringEdges.reserve(nodes.size());
    // Starting from the last node closes the ring: with four nodes, edge 0 runs from node 3 to
    // node 0 and edge 1 from node 0 to node 1. navTangentVertices depends on this numbering.
    NavGraphNode* pPrevious = nodes.back();
    for (NavGraphNode* pNode : nodes)
    {
        auto* pEdge = new (*pPlanner) NavGraphEdge(pPrevious, RING_END, pNode, RING_END);
        pEdge->pRingHull = this;
        ringEdges.push_back(pEdge);
        pPrevious = pNode;
    }
}

NavObstacleHull::~NavObstacleHull()
{
    if (pBlockedEdges_)
    {
        // The edges outlive this hull unless they end on it, so they must stop pointing to it.
        // Clearing pBlocker before unblock keeps that call from coming back to remove the edge
        // from this hull's list.
        const ctl_pvector<NavGraphEdge> blocked = *pBlockedEdges_;
        pBlockedEdges_->clear();
        for (NavGraphEdge* pEdge : blocked)
        {
            pEdge->pBlocker = nullptr;
            pEdge->unblock();
            pEdge->markUntested();
        }
    }
    while (!nodes.empty())
    {
        // Takes the node's ring edges, tangents and bitangents with it, so ringEdges holds
        // dangling pointers from here until it is cleared below.
        delete nodes.back();
        nodes.pop_back();
    }
    ringEdges.clear();
}

void NavObstacleHull::translate(const MexVec2& delta)
{
    // A ring edge is refreshed twice, once for each end. Its length is right only after the second
    // node has moved.
    for (NavGraphNode* pNode : nodes)
        pNode->moveTo(MexPoint2d(pNode->position.x() + delta.x(), pNode->position.y() + delta.y()));
}

// The edges stay blocked and listed; only their test marks are reset.
void NavObstacleHull::markBlockedEdgesUntested()
{
    if (pBlockedEdges_)
        for (NavGraphEdge* pEdge : *pBlockedEdges_)
            pEdge->markUntested();
}

void NavObstacleHull::addBlockedEdge(NavGraphEdge* pEdge)
{
    // The list is made on first use, so hulls that block nothing carry just a null pointer.
    // Duplicates are not checked here; blockSoft prevents them.
    if (!pBlockedEdges_)
    {
        pBlockedEdges_ = std::make_unique<ctl_pvector<NavGraphEdge>>();
        pBlockedEdges_->reserve(1);
    }
    pBlockedEdges_->push_back(pEdge);
}

void NavObstacleHull::removeBlockedEdge(NavGraphEdge* pEdge)
{
    if (pBlockedEdges_)
        eraseFirst(*pBlockedEdges_, pEdge);
}

std::size_t NavObstacleHull::indexOf(const NavGraphNode* pNode) const
{
    const auto at = std::find(nodes.begin(), nodes.end(), pNode);
    return static_cast<std::size_t>(at - nodes.begin());
}

// Outside the outline, the ring edges that face the point form one run; its start node and end
// node are the tangent vertices. For the square (0,0), (1,0), (1,1), (0,1) seen from (0.5,-2),
// only edge 1 along the bottom faces the point, at distance 2, so the first is (0,0) and the
// second (1,0). A point exactly on an edge's line counts as facing it.
bool navTangentVertices(const MexPoint2d& point, const NavObstacleHull& hull, NavGraphNode*& pFirst,
                        NavGraphNode*& pSecond)
{
    const std::size_t n = hull.ringEdges.size();
    if (n == 0)
    {
        pFirst = pSecond = hull.nodes.empty() ? nullptr : hull.nodes.front();
        return false;
    }
    // s >= 0: the point lies outside the edge's line, so the edge faces it. Ring edge i runs
    // from node i - 1 to node i: its ends are read from the nodes, without the edges.
    const auto startOf = [&](std::size_t i) { return hull.nodes[i == 0 ? n - 1 : i - 1]; };
    const auto facingDistance = [&](std::size_t i) {
        const MexPoint2d& a = startOf(i)->position;
        const MexPoint2d& b = hull.nodes[i]->position;
        const float dx = b.x() - a.x();
        const float dy = b.y() - a.y();
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length <= 0.0f)
            return 0.0f;
        return ((point.x() - a.x()) * dy - (point.y() - a.y()) * dx) / length;
    };

    std::size_t runStart = n;
    std::size_t facingCount = 0;
    std::size_t best = 0;
    float bestDistance = 0.0f;
    // Seeded with the last edge, so that a run crossing index 0 is found at its true start: if
    // edges 3 and 0 of four face the point, the run starts at 3 and not at 0.
    bool previousFacing = facingDistance(n - 1) >= 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float s = facingDistance(i);
        const bool facing = s >= 0.0f;
        if (facing)
            ++facingCount;
        if (facing && !previousFacing && runStart == n)
            runStart = i;
        // The first edge is taken unconditionally, because for a point inside all distances are
        // negative and none would beat the initial 0. Of -0.5, -0.2 and -0.9 the second is chosen,
        // the edge line nearest to the point.
        if (i == 0 || s > bestDistance)
        {
            best = i;
            bestDistance = s;
        }
        previousFacing = facing;
    }
    if (facingCount == 0)
    {
        pFirst = startOf(best);
        pSecond = hull.nodes[best];
        return false;
    }
    // Every edge faces the point, so no run begins anywhere. This happens when the point lies on
    // the line of a two-node hull; both results are then the last node.
    if (runStart == n)
    {
        pFirst = startOf(0);
        pSecond = hull.nodes[n - 1];
        return true;
    }
    std::size_t last = runStart;
    for (std::size_t step = 1; step < n; ++step)
    {
        const std::size_t i = (runStart + step) % n;
        if (facingDistance(i) < 0.0f)
            break;
        last = i;
    }
    pFirst = startOf(runStart);
    pSecond = hull.nodes[last];
    return true;
}

namespace
{
// The edge is not returned to an owner: it stays reachable through its end nodes, and deleting
// either of them deletes it.
NavGraphEdge* oneWay(NavGraphNode* pEnd1, std::int32_t kind1, NavGraphNode* pEnd2, std::int32_t kind2)
{
    auto* pEdge = new (*pEnd1->pPlanner) NavGraphEdge(pEnd1, kind1, pEnd2, kind2);
    pEdge->bidirectional = false;
    return pEdge;
}

void twin(NavGraphEdge* pA, NavGraphEdge* pB)
{
    pA->pTwin = pB;
    pB->pTwin = pA;
}
} // namespace

bool navConnectStartAndGoal(NavGraphNode* pStart, NavGraphNode* pGoal, NavObstacleHull& hull)
{
    NavGraphNode* pFirst = nullptr;
    NavGraphNode* pSecond = nullptr;
    const bool outside = navTangentVertices(pStart->position, hull, pFirst, pSecond);
    // Null only for a hull without nodes, which gets no edges. A single node serves as both
    // vertices.
    if (!pFirst)
        return outside;
    twin(oneWay(pStart, SOURCE_END, pFirst, BACKWARD_TANGENT), oneWay(pStart, SOURCE_END, pSecond, FORWARD_TANGENT));
    navTangentVertices(pGoal->position, hull, pFirst, pSecond);
    // The goal looks back along the way, so its right is the walker's left; hence the second
    // vertex takes the backward edge here, while from the start it was the first. The result
    // returned still concerns the start alone.
    twin(oneWay(pSecond, BACKWARD_TANGENT, pGoal, TARGET_END), oneWay(pFirst, FORWARD_TANGENT, pGoal, TARGET_END));
    return outside;
}

bool navRelinkToPoint(const MexPoint2d& point, NavGraphEdge* pEdge, NavGraphEdge* pTwin, bool towardsGoal)
{
    // The hull end is end1 for an edge arriving at the goal and end2 for one leaving the start.
    // Without a hull there is nothing to move, and the answer is true.
    NavObstacleHull* pHull = towardsGoal ? pEdge->pEnd1->pHull : pEdge->pEnd2->pHull;
    if (!pHull)
        return true;
    NavGraphNode* pFirst = nullptr;
    NavGraphNode* pSecond = nullptr;
    const bool outside = navTangentVertices(point, *pHull, pFirst, pSecond);
    if (!pFirst)
        return outside;
    // Each edge picks its vertex by its own kind, with the same pairing as navConnectStartAndGoal,
    // so the order of the two does not matter. The twin may be null, and an end already at its
    // vertex stays tested.
    for (NavGraphEdge* pOne : {pEdge, pTwin})
    {
        if (!pOne)
            continue;
        if (towardsGoal)
            pOne->setEnd1(pOne->kind1 == BACKWARD_TANGENT ? pSecond : pFirst);
        else
            pOne->setEnd2(pOne->kind2 == BACKWARD_TANGENT ? pFirst : pSecond);
    }
    return outside;
}

NavGraphEdge* navBitangent(NavObstacleHull& a, NavObstacleHull& b, std::int32_t side)
{
    // The list of a also holds edges that run from b to a, so the direction is checked as well as
    // the kinds.
    for (NavGraphEdge* pEdge : a.bitangents)
        if (pEdge->pEnd1->pHull == &a && pEdge->pEnd2->pHull == &b && pEdge->kind1 == side && pEdge->kind2 == side)
            return pEdge;
    NavGraphNode* pA = nullptr;
    NavGraphNode* pB = nullptr;
    commonTangent(a, b, side, side, pA, pB);
    if (!pA || !pB)
        return nullptr;
    NavGraphEdge* pEdge = oneWay(pA, side, pB, side);
    const std::int32_t other = otherTangentKind(side);
    // The crossing edge needs a line that truly separates the hulls, so overlapping hulls yield an
    // edge without a twin.
    if (commonTangent(a, b, side, other, pA, pB))
        twin(pEdge, oneWay(pA, side, pB, other));
    return pEdge;
}

// Either argument may be deleted here, so callers must not use them afterwards without checking.
// Both hulls' bitangent lists and the planner's list of new edges can change too, so none of them
// may be iterated across this call.
void navRelinkBitangent(NavGraphEdge* pEdge, NavGraphEdge* pTwin)
{
    NavObstacleHull* pA = pEdge->pEnd1->pHull;
    NavObstacleHull* pB = pEdge->pEnd2->pHull;
    if (!pA || !pB)
        return;
    // The pair may come in either order: the edge with equal kinds is the same-side one and the
    // other crosses. Both leave hull a by the same kind, so kind1 of either gives the side.
    NavGraphEdge* pSame = pEdge->kind1 == pEdge->kind2 ? pEdge : pTwin;
    NavGraphEdge* pCrossing = pSame == pEdge ? pTwin : pEdge;
    const std::int32_t side = pEdge->kind1;
    NavGraphNode* pFrom = nullptr;
    NavGraphNode* pTo = nullptr;
    // If this tangent cannot be found, the edge stays on its present nodes; only the crossing edge
    // is deleted.
    if (pSame && commonTangent(*pA, *pB, side, side, pFrom, pTo))
    {
        pSame->setEnd1(pFrom);
        pSame->setEnd2(pTo);
    }
    const bool crossingExists = commonTangent(*pA, *pB, side, otherTangentKind(side), pFrom, pTo);
    if (pCrossing)
    {
        if (crossingExists)
        {
            pCrossing->setEnd1(pFrom);
            pCrossing->setEnd2(pTo);
        }
        else
            delete pCrossing;
    }
    else if (crossingExists && pSame)
        twin(pSame, oneWay(pFrom, side, pTo, otherTangentKind(side)));
}
