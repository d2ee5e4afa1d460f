/*
 * Finds a cheapest path through the local graph with an A* search that puts off testing edges. A
 * newly reached node is queued on its edge's length alone, and the edge is tested when the node is
 * expanded or a second edge reaches it. The search state lives in the nodes, stamped with the
 * search's number. begin must come before run; run expands nodes in order of f and lets edges
 * created on the way join in. At the end finish links the path forward from the start, to the goal
 * or across the first blocked edge recorded.
 */
#include "navigation/impl/graphsearch.hpp"

#include "navigation/impl/localgraph.hpp"
#include "navigation/impl/localplanner.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/spacebody.hpp"

#include <algorithm>
#include <cmath>

namespace
{
float distanceBetween(const MexPoint2d& a, const MexPoint2d& b) { return std::sqrt(a.sqrDistance(b)); }

// The far end of the edge from the node, or none when the edge cannot be taken from it.
NavGraphNode* farEnd(const NavGraphEdge& edge, const NavGraphNode* pFrom)
{
    if (pFrom == edge.pEnd1)
        return edge.pEnd2;
    // A one-way edge runs from pEnd1 to pEnd2 and leads nowhere from pEnd2. The node given must be
    // one of the two ends.
    return edge.bidirectional ? edge.pEnd1 : nullptr;
}
} // namespace

NavGraphSearch::NavGraphSearch(NavLocalPlanner* pPlanner) : pPlanner_(pPlanner) { blockedEdges_.reserve(2); }

// A node with another number still carries an earlier search's cost, state and links, which must
// not be read before prepare has reset them.
bool NavGraphSearch::inThisSearch(const NavGraphNode* pNode) const { return pNode->searchId == searchId_; }

bool NavGraphSearch::closed(const NavGraphNode* pNode) const
{
    return inThisSearch(pNode) && pNode->state == NavGraphNode::CLOSED;
}

void NavGraphSearch::prepare(NavGraphNode* pNode)
{
    pNode->searchId = searchId_;
    pNode->estimate = distanceBetween(pNode->position, pGoal_->position);
    pNode->cost = 0.0f;
    pNode->pParentEdge = nullptr;
    pNode->state = NavGraphNode::UNREACHED;
    pNode->pPrevOpen = pNode->pNextOpen = nullptr;
    pNode->acceptable = pNode == pGoal_ || isWithinReach(*pNode);
}

bool NavGraphSearch::isWithinReach(const NavGraphNode& node) const
{
    // The reach is the horizon about a large body's hull and twice it about any other node: the
    // body is asked only for a distance between the two.
    const float horizon = pPlanner_->horizon();
    const float twice = horizon * 2.0f;
    const float distance = distanceBetween(node.position, pStart_->position);
    if (distance <= std::min(horizon, twice))
        return true;
    // With a horizon of 20, a node at 15 is in reach, one at 50 is not, and one at 30 is unless
    // its body is large. Written as a negation so that a NaN distance is refused too.
    if (!(distance <= std::max(horizon, twice)))
        return false;
    const bool large = node.pHull && node.pHull->pObstacle->pBody->isLarge();
    return distance <= (large ? horizon : twice);
}

void NavGraphSearch::begin(NavGraphNode* pStart, NavGraphNode* pGoal)
{
    // The new number makes the state in all nodes stale at once, without a pass over the graph.
    ++searchId_;
    pOpenHead_ = pOpenTail_ = nullptr;
    openCount_ = 0;
    blockedEdges_.clear();
    blockedByBusyActor_ = blockedByIdleActor_ = false;
    pPartialNode_ = nullptr;
    pPartialEdge_ = nullptr;
    partialMark_ = 0.0f;
    // Both ends are set before prepare, which measures the estimate to the goal and the reach from
    // the start.
    pStart_ = pStart;
    pGoal_ = pGoal;
    prepare(pStart);
    prepare(pGoal);
    insertOpen(pStart);
    // Open without the untested stage: the start has no parent edge for verifyParent to test.
    pStart->state = NavGraphNode::OPEN;
}

// Keeps the list ascending by f, so the head is the node to expand next. A node goes before others
// of equal f, so the latest comes first. It must not be in the list already.
void NavGraphSearch::insertOpen(NavGraphNode* pNode)
{
    const float key = pNode->f();
    NavGraphNode* pAt = pOpenHead_;
    while (pAt && pAt->f() < key)
        pAt = pAt->pNextOpen;
    // Before pAt, or at the tail.
    pNode->pNextOpen = pAt;
    pNode->pPrevOpen = pAt ? pAt->pPrevOpen : pOpenTail_;
    if (pNode->pPrevOpen)
        pNode->pPrevOpen->pNextOpen = pNode;
    else
        pOpenHead_ = pNode;
    if (pAt)
        pAt->pPrevOpen = pNode;
    else
        pOpenTail_ = pNode;
    ++openCount_;
}

void NavGraphSearch::removeOpen(NavGraphNode* pNode)
{
    // A node with no predecessor that is not the head is not in the list, and nothing is done.
    // This relies on the links being nulled on removal and in prepare.
    if (pNode->pPrevOpen)
        pNode->pPrevOpen->pNextOpen = pNode->pNextOpen;
    else if (pOpenHead_ == pNode)
        pOpenHead_ = pNode->pNextOpen;
    else
        return;
    if (pNode->pNextOpen)
        pNode->pNextOpen->pPrevOpen = pNode->pPrevOpen;
    else
        pOpenTail_ = pNode->pPrevOpen;
    pNode->pPrevOpen = pNode->pNextOpen = nullptr;
    --openCount_;
}

// Called after a node's cost has dropped. Removal goes by the links and not by f, so it works
// although the key has already changed.
void NavGraphSearch::moveForward(NavGraphNode* pNode)
{
    removeOpen(pNode);
    insertOpen(pNode);
}

bool NavGraphSearch::run()
{
    pPlanner_->newEdges().clear();
    while (pOpenHead_)
    {
        // Closing the goal does not end the search: while an open node has a lower f, a cheaper
        // way may still turn up.
        if (closed(pGoal_) && pOpenHead_->f() >= pGoal_->f())
            break;
        expand(pOpenHead_);
        // Edges made meanwhile (tangents, bitangents) join the search from their closed ends.
        ctl_pvector<NavGraphEdge>& fresh = pPlanner_->newEdges();
        // Relaxing can test edges and so add to this list, hence the index and the size read anew
        // each time.
        for (std::size_t i = 0; i < fresh.size(); ++i)
        {
            NavGraphEdge* pEdge = fresh[i];
            if (closed(pEdge->pEnd1))
                relax(pEdge, pEdge->pEnd1);
            if (closed(pEdge->pEnd2))
                relax(pEdge, pEdge->pEnd2);
        }
        fresh.clear();
    }
    finish();
    // True means that the goal was not reached, even if finish has linked a partial path.
    return !closed(pGoal_);
}

void NavGraphSearch::verifyParent(NavGraphNode* pNode)
{
    NavGraphEdge* pParent = pNode->pParentEdge;
    NavGraphNode* pFrom = pParent->other(pNode);
    testFor(pParent, pFrom);
    if (!pParent->isHardBlocked())
    {
        pNode->state = NavGraphNode::OPEN;
        // The cost is worked out again because the node was queued without the edge's penalty.
        pNode->cost = pFrom->cost + pParent->penalty + pParent->length;
    }
    else
    {
        // Back to unreached, so that another edge can still reach the node.
        removeOpen(pNode);
        pNode->pParentEdge = nullptr;
        pNode->state = NavGraphNode::UNREACHED;
    }
}

void NavGraphSearch::expand(NavGraphNode* pNode)
{
    // Kept from before verifyParent, which clears the node's parent edge when it is blocked;
    // recordBlocked below still needs it.
    NavGraphEdge* pParent = pNode->pParentEdge;
    if (pNode->state == NavGraphNode::OPEN_UNTESTED)
        verifyParent(pNode);
    if (pNode->state == NavGraphNode::OPEN)
    {
        if (pNode->pHull)
            pNode->pHull->lastUsedIteration = pPlanner_->iteration();
        removeOpen(pNode);
        pNode->state = NavGraphNode::CLOSED;
        // No path leads on through the goal, so its edges are not relaxed.
        if (pNode != pGoal_)
        {
            // The edges and their ends lie apart in memory: their loads are started together.
            for (const NavGraphEdge* pEdge : pNode->edges)
                __builtin_prefetch(pEdge);
            for (const NavGraphEdge* pEdge : pNode->edges)
                __builtin_prefetch(pEdge->pEnd1 == pNode ? pEdge->pEnd2 : pEdge->pEnd1);
            // Tangents made while relaxing join the list and are taken in the same pass.
            for (std::size_t i = 0; i < pNode->edges.size(); ++i)
                relax(pNode->edges[i], pNode);
        }
    }
    else if (pParent)
        recordBlocked(pParent, pParent->other(pNode));
}

void NavGraphSearch::testFor(NavGraphEdge* pEdge, NavGraphNode* pFrom)
{
    // A blocked edge is tested again only once its blocker has changed too. If it was tested at
    // iteration 7, the last change came at 9 and the blocker's own at 5, the old result stands;
    // without a blocker it would be tested again.
    const std::uint32_t last = pEdge->lastTestIteration;
    bool upToDate = last >= pPlanner_->lastChangeIteration();
    if (!upToDate && pEdge->pBlocker)
        upToDate = last >= pEdge->pBlocker->pObstacle->changeIteration;
    if (!upToDate)
        pPlanner_->testEdge(*pEdge, pFrom == pEdge->pEnd2, false);
    NavObstacleHull* pOwnHull = pFrom->pHull;
    // Another hull in the way is joined to this node's hull by a bitangent, so that the search can
    // go round it. The turning sense follows the direction in which the edge is left.
    if (pEdge->pBlocker && pOwnHull && pEdge->pBlocker != pOwnHull)
    {
        const bool forward = pFrom == pEdge->pEnd1 && (pEdge->kind1 == FORWARD_TANGENT || pEdge->isRing());
        navBitangent(*pOwnHull, *pEdge->pBlocker, forward ? FORWARD_TANGENT : BACKWARD_TANGENT);
    }
}

void NavGraphSearch::relax(NavGraphEdge* pEdge, NavGraphNode* pFrom)
{
    NavGraphNode* pTo = farEnd(*pEdge, pFrom);
    if (!pTo)
        return;
    if (!inThisSearch(pTo))
        prepare(pTo);
    // A path must leave a node in the same turning sense in which it arrived. The start has no
    // parent edge and can be left either way.
    if (pFrom->pParentEdge && pFrom->pParentEdge->kindArriving(pFrom) != pEdge->kindLeaving(pFrom))
        return;
    if (!pTo->acceptable)
        return;
    // The queued parent edge is tested before costs are compared. If it is blocked, the node
    // becomes unreached and the last branch below queues it again through this edge.
    if (pTo->state == NavGraphNode::OPEN_UNTESTED)
        verifyParent(pTo);
    if (pTo->state == NavGraphNode::OPEN || pTo->state == NavGraphNode::CLOSED)
    {
        testFor(pEdge, pFrom);
        if (pEdge->isHardBlocked())
        {
            recordBlocked(pEdge, pFrom);
            return;
        }
        const float cost = pFrom->cost + pEdge->penalty + pEdge->length;
        if (cost < pTo->cost)
        {
            // From a node of cost 10, a penalty of 2 and a length of 5 give 17. A node that stood
            // at 20 improves by 3, and the same 3 is passed to the nodes reached through it.
            const float improvement = pTo->cost - cost;
            pTo->cost = cost;
            pTo->pParentEdge = pEdge;
            if (pTo->state == NavGraphNode::OPEN)
                moveForward(pTo);
            else
                passImprovement(pTo, improvement);
        }
    }
    else if (pTo->state == NavGraphNode::UNREACHED)
    {
        // The penalty is left out until the edge is tested. The cost must be set before
        // insertOpen, which sorts by it.
        pTo->cost = pFrom->cost + pEdge->length;
        pTo->pParentEdge = pEdge;
        insertOpen(pTo);
        pTo->state = NavGraphNode::OPEN_UNTESTED;
    }
}

// Lowers the cost of the nodes whose path runs through this one, recognised by their parent edge.
// Closed nodes are not reopened: the recursion carries the gain through them to the open ones,
// which are sorted in again.
void NavGraphSearch::passImprovement(NavGraphNode* pNode, float improvement)
{
    for (NavGraphEdge* pEdge : pNode->edges)
    {
        NavGraphNode* pChild = pEdge->other(pNode);
        if (pChild == pNode || !inThisSearch(pChild) || pChild->pParentEdge != pEdge)
            continue;
        pChild->cost -= improvement;
        if (pChild->state == NavGraphNode::OPEN || pChild->state == NavGraphNode::OPEN_UNTESTED)
            moveForward(pChild);
        else if (pChild->state == NavGraphNode::CLOSED)
            passImprovement(pChild, improvement);
    }
}

void NavGraphSearch::recordBlocked(NavGraphEdge* pEdge, NavGraphNode* pFrom)
{
    // An edge without a full test since the last change gets one here, before its blocker is read
    // below.
    if (pEdge->lastFullTestIteration < pPlanner_->lastChangeIteration())
        pPlanner_->testEdge(*pEdge, pFrom == pEdge->pEnd2, true);
    // Only the first blocked edge of a search is kept as the end of a partial path.
    if (!pPartialNode_)
    {
        pPartialNode_ = pFrom;
        pPartialEdge_ = pEdge;
        partialMark_ = 0.5f;
    }
    blockedEdges_.push_back(pEdge);
    if (blockedByBusyActor_ && blockedByIdleActor_)
        return;
    if (!pEdge->pBlocker)
        return;
    NavMobileActorImpl* pActor = pEdge->pBlocker->pObstacle->actor();
    if (!pActor)
        return;
    // An actor that is neither busy nor short of its destination sets neither flag.
    if (navActorIsBusy(*pActor))
        blockedByBusyActor_ = true;
    else if (navActorHasUnfinishedDestination(*pActor))
        blockedByIdleActor_ = true;
}

void NavGraphSearch::finish()
{
    // If nothing is linked below, this null tells that there is no path from the start.
    pStart_->pNextEdge = nullptr;
    NavGraphNode* pEnd = nullptr;
    if (closed(pGoal_))
        pEnd = pGoal_;
    else if (pPartialNode_)
    {
        pEnd = pPartialEdge_->other(pPartialNode_);
        if (pEnd == pStart_)
            return;
        if (!inThisSearch(pEnd))
            prepare(pEnd);
        // Makes the backward walk begin by crossing the blocked edge, so the partial path includes
        // it.
        pEnd->pParentEdge = pPartialEdge_;
    }
    if (!pEnd)
        return;
    pEnd->pNextEdge = nullptr;
    // A walk over more edges than nodes exist would be a loop: the graph has far fewer.
    NavGraphNode* pNode = pEnd;
    for (std::size_t guard = 0; pNode != pStart_ && pNode->pParentEdge && guard < 100000; ++guard)
    {
        NavGraphEdge* pEdge = pNode->pParentEdge;
        NavGraphNode* pPrevious = pEdge->other(pNode);
        // Parent edges lead back towards the start; each is stored in the node before it, which
        // turns the chain forward.
        pPrevious->pNextEdge = pEdge;
        pNode = pPrevious;
    }
}

void NavGraphSearch::forgetEdge(const NavGraphEdge* pEdge)
{
    // Removes each copy, as an edge can be recorded more than once in a search.
    blockedEdges_.erase(std::remove(blockedEdges_.begin(), blockedEdges_.end(), pEdge), blockedEdges_.end());
    if (pPartialEdge_ == pEdge)
    {
        // Edge and node are cleared together, because finish checks the node and then uses the
        // edge.
        pPartialEdge_ = nullptr;
        pPartialNode_ = nullptr;
    }
}
