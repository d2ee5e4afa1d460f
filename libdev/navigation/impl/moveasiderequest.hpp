#pragma once
// Move-aside requests: a planner whose way is blocked by a standing actor asks that actor's
// planner to step aside. Requests chain (A waits for B, B for C); a chain that closes on itself
// is a deadlock, and the space's registry lets one deadlocked request at a time be served: its
// actor pushes on through the blocked edge. The one with the shortest way through the blocking
// group is chosen.

#include "containers/pvector.hpp"

#include <cstdint>

class MexVec2;
class NavLocalObstacle;
class NavLocalPlanner;
class NavMoveAsideRegistry;

class NavMoveAsideRequest
{
public:
    // Registers with the requester's space.
    explicit NavMoveAsideRequest(NavLocalPlanner* pRequester);
    // Withdraws: the target counts one request less and the registry forgets it.
    ~NavMoveAsideRequest();

    NavMoveAsideRequest(const NavMoveAsideRequest&) = delete;
    NavMoveAsideRequest& operator=(const NavMoveAsideRequest&) = delete;

    void setTarget(NavLocalPlanner* pTarget);
    // Walks the chain of targets' requests; true when it comes back to one already visited.
    bool detectCycle();
    // The length along direction of the way through the blocker and the moving actors packed
    // against it.
    void measure(const ctl_pvector<NavLocalObstacle>& requesterObstacles, const MexVec2& direction);

    float throughDistance() const { return throughDistance_; }
    NavLocalPlanner* requester() const { return pRequester_; }
    NavLocalPlanner* target() const { return pTarget_; }
    std::int32_t cycleLength() const { return cycleLength_; }
    bool served() const { return served_; }
    void served(bool on) { served_ = on; }
    // For tests that set up a deadlock by hand.
    void throughDistance(float distance) { throughDistance_ = distance; }

private:
    NavMoveAsideRegistry& registry() const;

    float throughDistance_ = 0.0f;
    NavLocalPlanner* pRequester_;
    NavLocalPlanner* pTarget_ = nullptr;
    std::int32_t cycleLength_ = 0;
    // The process-wide visit counter when last visited; compared for equality only.
    std::uint32_t visitStamp_ = 0;
    bool served_ = false;
};

class NavMoveAsideRegistry
{
public:
    NavMoveAsideRegistry();

    NavMoveAsideRegistry(const NavMoveAsideRegistry&) = delete;
    NavMoveAsideRegistry& operator=(const NavMoveAsideRegistry&) = delete;

    void add(NavMoveAsideRequest* pRequest);
    void remove(NavMoveAsideRequest* pRequest);
    // While nothing is served: the deadlocked request with the shortest way through becomes the
    // candidate (the first registered on a tie).
    void update();
    // Serves the request when it is the candidate and nothing else is served.
    bool tryServe(NavMoveAsideRequest* pRequest);

    const ctl_pvector<NavMoveAsideRequest>& requests() const { return requests_; }
    NavMoveAsideRequest* candidate() const { return pCandidate_; }
    NavMoveAsideRequest* servedRequest() const { return pServed_; }

private:
    ctl_pvector<NavMoveAsideRequest> requests_;
    NavMoveAsideRequest* pCandidate_ = nullptr;
    NavMoveAsideRequest* pServed_ = nullptr;
};
