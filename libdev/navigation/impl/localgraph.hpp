#pragma once
// The visibility graph of a local planner: a start node at the actor, a goal node at the end of
// the step, and for each obstacle that blocked an edge a ring of nodes around its outline grown
// by the actor's clearance. Edges join start and goal to the rings by tangents, run along the
// rings and join rings by bitangents. Outlines run counter-clockwise.
//
// End kinds: SOURCE_END on the start side of an edge leaving the start, TARGET_END on the goal
// side of an edge arriving at the goal, RING_END at both ends of a ring edge, BACKWARD_TANGENT
// and FORWARD_TANGENT at a hull end of a tangent or bitangent. A path that reaches a hull node
// by a kind leaves it by the same kind; a ring edge taken from end1 to end2 counts as forward.

#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/vec2.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

class NavGraphEdge;
class NavLocalObstacle;
class NavLocalPlanner;
class NavObstacleHull;

enum NavEndKind : std::int32_t
{
    SOURCE_END = 0,
    TARGET_END = 1,
    RING_END = 2,
    BACKWARD_TANGENT = 3,
    FORWARD_TANGENT = 4
};

class NavGraphNode
{
public:
    enum State : std::int32_t
    {
        UNREACHED = 0,
        OPEN = 1,
        // Open, reached by an edge not yet tested.
        OPEN_UNTESTED = 2,
        CLOSED = 3
    };

    NavGraphNode(NavLocalPlanner* pPlanner, const MexPoint2d& position, NavObstacleHull* pHull);
    // Deletes every edge attached to the node.
    ~NavGraphNode();

    NavGraphNode(const NavGraphNode&) = delete;
    NavGraphNode& operator=(const NavGraphNode&) = delete;

    // Made on the heap only in the planner's own storage: new (planner) NavGraphNode(&planner, ...).
    static void* operator new(std::size_t size, NavLocalPlanner& planner);
    static void operator delete(void* pSlot, NavLocalPlanner& planner);
    static void operator delete(NavGraphNode* pNode, std::destroying_delete_t);
    static void* operator new(std::size_t) = delete;

    // Every attached edge gets its new length, counts as untested and is queued for relinking.
    void moveTo(const MexPoint2d& position);

    float f() const { return cost + estimate; }

    // What the search reads of every node it meets comes first, within one cache line.
    MexPoint2d position;
    float estimate = 0.0f;
    float cost = 0.0f;
    NavGraphEdge* pParentEdge = nullptr;
    NavObstacleHull* pHull;
    // Links of the search's open list.
    NavGraphNode* pPrevOpen = nullptr;
    NavGraphNode* pNextOpen = nullptr;
    std::uint32_t searchId = 0;
    std::int32_t state = UNREACHED;
    bool acceptable = false;
    NavGraphEdge* pNextEdge = nullptr;
    NavLocalPlanner* pPlanner;
    ctl_pvector<NavGraphEdge> edges;
};

class NavGraphEdge
{
public:
    // Bidirectional and free; attached to both ends (and, for a bitangent, to both hulls) and
    // announced to the planner as new.
    NavGraphEdge(NavGraphNode* pEnd1, std::int32_t kind1, NavGraphNode* pEnd2, std::int32_t kind2);
    ~NavGraphEdge();

    NavGraphEdge(const NavGraphEdge&) = delete;
    NavGraphEdge& operator=(const NavGraphEdge&) = delete;

    // Made in the storage of its ends' planner: new (planner) NavGraphEdge(...).
    static void* operator new(std::size_t size, NavLocalPlanner& planner);
    static void operator delete(void* pSlot, NavLocalPlanner& planner);
    static void operator delete(NavGraphEdge* pEdge, std::destroying_delete_t);
    static void* operator new(std::size_t) = delete;

    // Move one end to another node: new length, untested.
    void setEnd1(NavGraphNode* pNode);
    void setEnd2(NavGraphNode* pNode);
    void blockSoft(NavObstacleHull* pHull, float contact, float detourPenalty);
    void blockHard(NavObstacleHull* pHull, float contact);
    void unblock();
    // The point at distance along the edge from end1.
    MexPoint2d pointAt(float distance) const;
    void refreshLength();
    void markUntested() { lastTestIteration = lastFullTestIteration = 0; }

    NavGraphNode* other(const NavGraphNode* pNode) const { return pNode == pEnd1 ? pEnd2 : pEnd1; }
    bool isBlocked() const { return pBlocker != nullptr; }
    bool isHardBlocked() const { return pBlocker != nullptr && !softBlocked; }
    bool isRing() const { return kind1 == RING_END; }
    bool isBitangent() const;
    // The kind of the edge at the node, taken from it (leaving) or into it (arriving).
    std::int32_t kindLeaving(const NavGraphNode* pNode) const;
    std::int32_t kindArriving(const NavGraphNode* pNode) const;
    NavLocalPlanner& planner() const { return *pEnd1->pPlanner; }

    // What the search and the step's moves read come first.
    float length = 0.0f;
    float penalty = 0.0f;
    NavGraphNode* pEnd1;
    NavGraphNode* pEnd2;
    NavObstacleHull* pBlocker = nullptr;
    std::uint32_t lastTestIteration = 0;
    std::uint32_t lastFullTestIteration = 0;
    std::int32_t kind1;
    std::int32_t kind2;
    bool bidirectional = true;
    bool softBlocked = false;
    bool relinkPending = false;
    // In the planner's relink list, not yet taken from it.
    bool queuedForRelink = false;
    bool tangentBlocked = false;
    float contactDistance = 0.0f;
    std::int32_t testedFromEnd2 = 0;
    NavObstacleHull* pRingHull = nullptr;
    NavGraphEdge* pTwin = nullptr;

private:
    void leaveBlocker();
    static void detach(ctl_pvector<NavGraphEdge>& list, NavGraphEdge* pEdge);
};

class NavObstacleHull
{
public:
    // The obstacle's outline grown by clearance, with hull margin between the inner and outer
    // rings that bound the polygon; each node shifted by the obstacle's prediction.
    NavObstacleHull(NavLocalObstacle* pObstacle, NavLocalPlanner* pPlanner, float clearance, float hullMargin);
    // Frees the edges it blocks, then deletes its nodes from the last to the first.
    ~NavObstacleHull();

    NavObstacleHull(const NavObstacleHull&) = delete;
    NavObstacleHull& operator=(const NavObstacleHull&) = delete;

    void translate(const MexVec2& delta);
    void markBlockedEdgesUntested();
    void addBlockedEdge(NavGraphEdge* pEdge);
    void removeBlockedEdge(NavGraphEdge* pEdge);
    std::size_t blockedEdgeCount() const { return pBlockedEdges_ ? pBlockedEdges_->size() : 0; }
    // The ring position of the node, or the node count when it is not on the ring.
    std::size_t indexOf(const NavGraphNode* pNode) const;

    NavLocalObstacle* pObstacle;
    std::uint32_t lastUsedIteration = 0;
    ctl_vector<NavGraphNode*> nodes;
    ctl_vector<NavGraphEdge*> ringEdges;
    ctl_pvector<NavGraphEdge> bitangents;

private:
    std::unique_ptr<ctl_pvector<NavGraphEdge>> pBlockedEdges_;
};

// The ring nodes where the view from point grazes the hull, the first on the viewer's left;
// false when the point lies inside the outline (the nearest-facing ring edge gives both).
bool navTangentVertices(const MexPoint2d& point, const NavObstacleHull& hull, NavGraphNode*& pFirst,
                        NavGraphNode*& pSecond);

// Tangent edges start → hull (backward to the first vertex, forward to the second) and
// hull → goal (backward from the second vertex seen from the goal, forward from the first),
// each pair twinned. False when the start lay inside the outline.
bool navConnectStartAndGoal(NavGraphNode* pStart, NavGraphNode* pGoal, NavObstacleHull& hull);

// Moves the hull ends of a tangent pair to the vertices seen from point now.
bool navRelinkToPoint(const MexPoint2d& point, NavGraphEdge* pEdge, NavGraphEdge* pTwin, bool towardsGoal);

// The one-way bitangent of kind side at both ends from hull a to hull b, reused when a has it;
// a new one comes with its crossing twin (kinds side and the other tangent kind) when that exists.
NavGraphEdge* navBitangent(NavObstacleHull& a, NavObstacleHull& b, std::int32_t side);

// Recomputes the ends of a bitangent pair; the crossing twin is made or deleted as it appears
// or vanishes.
void navRelinkBitangent(NavGraphEdge* pEdge, NavGraphEdge* pTwin);
