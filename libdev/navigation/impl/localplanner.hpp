#pragma once
// NavLocalPlanner: the local avoidance of one mobile actor. Each step it looks at the obstacles,
// avoidance areas and moving actors within a short horizon, keeps a small visibility graph of
// detours around them from step to step, searches it lazily and says how far, and which way,
// the actor may move. Edges are tested against the obstacles only when the search needs them
// and only against what changed since, under a budget of swept-disc tests per step.

#include "navigation/impl/graphsearch.hpp"
#include "navigation/impl/localgraph.hpp"
#include "navigation/impl/slotpool.hpp"

#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/vec2.hpp"

#include <cstdint>
#include <memory>

class NavMobileActorImpl;
class NavMoveAsideRequest;
class NavSpaceBody;
struct NavSweptDisc;

// The actor moves, turns on the spot or changes its motion mode.
bool navActorIsBusy(const NavMobileActorImpl& actor);
// The actor has a destination that has not reported its arrival.
bool navActorHasUnfinishedDestination(const NavMobileActorImpl& actor);

// An obstacle, avoidance area or mobile actor that the planner currently takes into account.
class NavLocalObstacle
{
public:
    NavLocalObstacle(NavSpaceBody* pBody, std::uint32_t iteration);
    ~NavLocalObstacle();

    NavLocalObstacle(const NavLocalObstacle&) = delete;
    NavLocalObstacle& operator=(const NavLocalObstacle&) = delete;

    // The body when it is a mobile actor, else none.
    NavMobileActorImpl* actor() const { return pActor_; }

    // Extra path cost for passing a moving actor; 0 for anything else.
    float detourPenalty = 0.0f;
    NavSpaceBody* pBody;
    std::unique_ptr<NavObstacleHull> pHull;
    std::uint32_t changeIteration;
    std::uint32_t serial;
    MexPoint2d lastPosition;
    // A moving actor's displacement by the time of contact.
    MexVec2 predictionOffset;
    bool hasPrediction = false;
    bool moving = false;
    // The hull has its tangent edges from the start and to the goal.
    bool connected = false;

private:
    // A body is a mobile actor or not for its whole life.
    NavMobileActorImpl* pActor_ = nullptr;
};

class NavLocalPlanner
{
public:
    enum Result : std::int32_t
    {
        // Along the direct edge to the goal.
        DIRECT = 0,
        // Along a detour, or a step bent by the steering refinement.
        DETOUR = 1,
        // No way forward this step: the distance left before the blocker, maybe 0.
        BLOCKED = 2
    };

    static constexpr float initialHorizon = 2.0f;
    static constexpr std::size_t maxMovingActors = 6;

    explicit NavLocalPlanner(NavMobileActorImpl* pOwner);
    ~NavLocalPlanner();

    NavLocalPlanner(const NavLocalPlanner&) = delete;
    NavLocalPlanner& operator=(const NavLocalPlanner&) = delete;

    // The way to move for a wish of distance along the unit direction.
    Result plan(const MexVec2& direction, float distance, MexVec2& outDirection, float& outDistance);

    bool blockedByBusyActor() const { return blockedByBusyActor_; }
    bool blockedByIdleActor() const { return blockedByIdleActor_; }
    // The move-aside request exists and the space's registry serves it.
    bool hasActiveMoveAsideRequest() const;
    // The ground step had to cut its step short because of this actor.
    void setBlamedActor(NavMobileActorImpl* pActor) { pBlamedActor_ = pActor; }
    NavMobileActorImpl* blamedActor() const { return pBlamedActor_; }
    // Deletes the local obstacle standing for the body, if any.
    void forgetObstacle(const NavSpaceBody* pBody);
    // The logic objects of the blockers the last search met, each entity once, with the unit
    // direction in which each blocked edge was tested.
    void blockersOfLastSearch(ctl_vector<std::uint32_t>& objects, ctl_vector<MexVec2>& directions) const;
    // Deletes the move-aside requests of other planners that name this one.
    void dropRequestsAimedAtMe();
    // Back to an empty graph; the iteration count stays.
    void clear();

    // Asks the standing blocker to step aside along direction; serves or measures the request
    // when it closes a deadlock.
    void requestMoveAside(NavMobileActorImpl& blocker, const MexVec2& direction);
    NavMoveAsideRequest* moveAsideRequest() const { return pMoveAsideRequest_.get(); }
    void deleteMoveAsideRequest();
    std::int32_t incomingRequests() const { return incomingRequests_; }
    void addIncomingRequest() { ++incomingRequests_; }
    void removeIncomingRequest() { --incomingRequests_; }

    // Tests the edge from its end2 when fromEnd2, against the obstacles that changed since its
    // last full test in that direction (all of them when force); an edge keeps its verdict when
    // the step's budget runs out first.
    void testEdge(NavGraphEdge& edge, bool fromEnd2, bool force);

    NavMobileActorImpl& owner() const { return *pOwner_; }
    float horizon() const { return horizon_; }
    std::uint32_t iteration() const { return iteration_; }
    std::uint32_t lastChangeIteration() const { return lastChangeIteration_; }
    std::uint32_t intersectionCount() const { return intersectionCount_; }
    std::uint32_t intersectionBudget() const { return intersectionBudget_; }
    NavGraphNode* start() const { return pStart_.get(); }
    NavGraphNode* goal() const { return pGoal_.get(); }
    NavGraphEdge* directEdge() const { return pDirectEdge_; }
    NavGraphSearch& search() const { return *pSearch_; }
    const ctl_pvector<NavLocalObstacle>& localObstacles() const { return localObstacles_; }
    ctl_pvector<NavGraphEdge>& newEdges() { return newEdges_; }
    // The edge's ends are worked out again before the next search.
    void queueRelink(NavGraphEdge* pEdge);
    // A queued edge being deleted leaves the list.
    void dropRelink(const NavGraphEdge* pEdge);
    // The effective clearance of edge tests: the clearance less the squeeze.
    float effectiveClearance() const;
    float hullMargin() const;
    // The storage of the planner's graph.
    NavSlotPool<NavGraphNode>& nodeSlots() { return nodeSlots_; }
    NavSlotPool<NavGraphEdge>& edgeSlots() { return edgeSlots_; }

private:
    void updateEndPoints(const MexVec2& direction, float distance);
    void gatherObstacles(float distance);
    void relinkMovedEdges();
    Result followPath(const MexVec2& direction, MexVec2& outDirection, float& outDistance);
    // Whether the step must stop; the distance allowed before the blocker.
    bool handleBlockedEdge(const NavGraphEdge& edge, const NavSweptDisc& sweep, float& allowed,
                           bool& reportedBlocker);
    bool refineSteering(const NavGraphNode& node, const NavGraphEdge& edge, MexVec2& outDirection,
                        float& outDistance);
    // The nearest hit among the obstacles changed after since; a static hit beats any moving
    // one. False when the budget ran out before every candidate was tested.
    bool nearestBlocking(const NavSweptDisc& sweep, std::uint32_t since, NavLocalObstacle*& pBest,
                         float& bestDistance, const NavLocalObstacle* pSkipA, const NavLocalObstacle* pSkipB);
    bool testOne(const NavLocalObstacle& obstacle, const NavSweptDisc& sweep, float& distance);
    void refreshMovingState(NavLocalObstacle& entry, const NavMobileActorImpl* pActor);
    void buildHull(NavLocalObstacle& obstacle, bool connect);
    void deleteLocalObstacle(std::size_t index);
    bool budgetLeft() const { return intersectionCount_ < intersectionBudget_; }

    // Declared first: the entries and the graph live in them until the planner is gone.
    NavSlotPool<NavLocalObstacle> obstacleSlots_;
    NavSlotPool<NavGraphNode> nodeSlots_;
    NavSlotPool<NavGraphEdge> edgeSlots_;
    float horizon_ = initialHorizon;
    NavMobileActorImpl* pOwner_;
    std::unique_ptr<NavGraphNode> pStart_;
    std::unique_ptr<NavGraphNode> pGoal_;
    NavGraphEdge* pDirectEdge_ = nullptr;
    std::unique_ptr<NavGraphSearch> pSearch_;
    std::unique_ptr<NavMoveAsideRequest> pMoveAsideRequest_;
    NavMobileActorImpl* pBlamedActor_ = nullptr;
    ctl_pvector<NavGraphEdge> newEdges_;
    ctl_pvector<NavGraphEdge> relinkEdges_;
    // The edges before it are taken already.
    std::size_t relinkNext_ = 0;
    std::uint32_t iteration_ = 1;
    std::uint32_t lastChangeIteration_ = 0;
    std::uint32_t intersectionBudget_ = 0;
    std::uint32_t intersectionCount_ = 0;
    std::int32_t incomingRequests_ = 0;
    ctl_pvector<NavLocalObstacle> localObstacles_;
    bool blockedByBusyActor_ = false;
    bool blockedByIdleActor_ = false;
};
