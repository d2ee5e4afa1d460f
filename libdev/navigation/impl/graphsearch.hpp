#pragma once
// NavGraphSearch: the lazy best-first search of a local planner's visibility graph, with the
// straight distance to the goal as estimate. An edge is tested only when the node it leads to
// comes to the front of the open list. Without a way to the goal the path leads to the first
// blocked edge met.

#include "containers/pvector.hpp"

#include <cstdint>

class NavGraphEdge;
class NavGraphNode;
class NavLocalPlanner;

class NavGraphSearch
{
public:
    explicit NavGraphSearch(NavLocalPlanner* pPlanner);

    NavGraphSearch(const NavGraphSearch&) = delete;
    NavGraphSearch& operator=(const NavGraphSearch&) = delete;

    void begin(NavGraphNode* pStart, NavGraphNode* pGoal);
    // True when the goal was not reached. The nodes of the path carry their next edges.
    bool run();

    bool blockedByBusyActor() const { return blockedByBusyActor_; }
    bool blockedByIdleActor() const { return blockedByIdleActor_; }
    const ctl_pvector<NavGraphEdge>& blockedEdges() const { return blockedEdges_; }
    NavGraphNode* partialNode() const { return pPartialNode_; }
    NavGraphEdge* partialEdge() const { return pPartialEdge_; }
    std::uint32_t searchId() const { return searchId_; }
    std::size_t openCount() const { return openCount_; }
    // Open nodes in order, for inspection.
    NavGraphNode* openFront() const { return pOpenHead_; }
    // An edge being deleted leaves the search's lists.
    void forgetEdge(const NavGraphEdge* pEdge);

    // Open-list order: before the first node whose cost + estimate is at least its own.
    void insertOpen(NavGraphNode* pNode);
    void removeOpen(NavGraphNode* pNode);
    // After the node's cost fell.
    void moveForward(NavGraphNode* pNode);
    void prepare(NavGraphNode* pNode);
    bool inThisSearch(const NavGraphNode* pNode) const;

private:
    // Whether the node lies near enough the start to be taken as the search's end.
    bool isWithinReach(const NavGraphNode& node) const;
    void expand(NavGraphNode* pNode);
    void relax(NavGraphEdge* pEdge, NavGraphNode* pFrom);
    // Tests the parent edge of a node reached untested: open again or unreached.
    void verifyParent(NavGraphNode* pNode);
    void testFor(NavGraphEdge* pEdge, NavGraphNode* pFrom);
    void recordBlocked(NavGraphEdge* pEdge, NavGraphNode* pFrom);
    void passImprovement(NavGraphNode* pNode, float improvement);
    void finish();
    bool closed(const NavGraphNode* pNode) const;

    float partialMark_ = 0.0f;
    NavLocalPlanner* pPlanner_;
    NavGraphNode* pStart_ = nullptr;
    NavGraphNode* pGoal_ = nullptr;
    NavGraphNode* pPartialNode_ = nullptr;
    NavGraphEdge* pPartialEdge_ = nullptr;
    // Compared for equality only.
    std::uint32_t searchId_ = 1;
    NavGraphNode* pOpenHead_ = nullptr;
    NavGraphNode* pOpenTail_ = nullptr;
    std::size_t openCount_ = 0;
    ctl_pvector<NavGraphEdge> blockedEdges_;
    bool blockedByBusyActor_ = false;
    bool blockedByIdleActor_ = false;
};
