#pragma once
// NavRouteFollower: what a mobile actor's current destination asks each frame on its way to its
// goal: a detour along a beacon route, round an avoidance area or to an approach point, or no way
// point at all, in which case the destination heads straight for the goal. Every body owns one,
// on the beacon graph of its motion mode.
//
// A goal whose straight way is blocked gets a route from the beacon nearest the owner to the
// goal's beacon; the follower walks it leg by leg, skips ahead to the farthest beacon it can see,
// re-examines it at most once per simulated second, and steers round avoidance areas on the way.
// A goal that no route reaches is approached as near as the last beacon's way to it allows.

#include "navigation/bodystate.hpp"
#include "navigation/routepointcache.hpp"
#include "navigation/routesearch.hpp"

#include "containers/countedptr.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/vec2.hpp"

#include <cstdint>
#include <iosfwd>

class NavBeacon;
class NavBeaconGraph;
class NavMobileActorImpl;

class NavRouteFollower
{
public:
    enum Result : std::int32_t
    {
        // Go along the direction for the distance to the way point.
        MOVE = 0,
        // At the approach point: the goal cannot be got nearer.
        AT_APPROACH_POINT = 1,
        // No way point: head straight for the goal.
        NO_WAYPOINT = 2,
        // A flier under cover has reached the beacon by which it leaves.
        EXIT_REACHED = 3
    };

    enum Status : std::int32_t
    {
        NO_ROUTE = 0,
        ROUTE_ASKED = 1,
        // The search still runs; its path so far is walked.
        PROVISIONAL_ROUTE = 2,
        // The goal cannot be reached: the route ends where the way does.
        PARTIAL_ROUTE = 3,
        COMPLETE_ROUTE = 4
    };

    NavRouteFollower(NavMobileActorImpl* pOwner, NavBeaconGraph* pGraph);
    ~NavRouteFollower();

    NavRouteFollower(const NavRouteFollower&) = delete;
    NavRouteFollower& operator=(const NavRouteFollower&) = delete;

    // Ignored when within 0.0001 of the goal on every axis.
    void setGoal(const MexPoint3d& point);
    bool hasGoal() const { return goal_.valid(); }
    const MexPoint3d& goal() const { return goal_.point(); }
    Result steer(const MexPoint3d& position, MexVec2& direction, float& distance);
    // The graph of the owner's motion mode; a change drops what was planned on the old one.
    void setGraph(NavBeaconGraph* pGraph);
    NavBeaconGraph* graph() const { return pGraph_; }
    // The way point headed for: the detour point, the next route beacon, a high flier's way out
    // of the cover over its goal, the approach point, or else the goal.
    MexPoint3d currentTarget() const;
    // From the owner to the current target, then on along the rest of the route; 0 without a goal.
    float remainingDistance() const;

    // Set and cleared by the owner's step while it is blocked.
    bool routing() const { return routing_; }
    void routing(bool on) { routing_ = on; }
    bool detourActive() const { return detourActive_; }
    // A high flier is within reach of the beacon by which it leaves the cover over its goal.
    bool flyingGoalNear() const { return exitNear_; }
    // Simulation time of the last route check; -10 after a reset.
    double lastCheckTime() const { return lastCheckTime_; }
    void lastCheckTime(double time) { lastCheckTime_ = time; }

    Status status() const { return status_; }
    // The route, start first, and the position of the next beacon in it.
    const ctl_vector<NavBeacon*>& route() const { return route_; }
    std::uint32_t index() const { return index_; }
    const CtlCountedPtr<NavRouteSearch>& search() const { return search_; }
    NavBeacon* startBeacon() const { return pStartBeacon_; }
    bool approachKnown() const { return approachKnown_; }
    const MexPoint2d& approachPoint() const { return approachPoint_; }
    const MexPoint2d& detourPoint() const { return detourPoint_; }
    bool directWayFree() const { return directWayFree_; }
    // The distance within which a beacon of the size counts as reached, for the owner's clearances.
    float beaconReach(float size) const;
    // The distance within which a detour point counts as reached.
    float detourReach() const;

    friend std::ostream& operator<<(std::ostream& out, const NavRouteFollower& follower);

private:
    MexPoint2d ownerPoint() const;
    // Whether the owner's disc of the clearance is kept from sweeping straight from one point to
    // another by a large obstacle that it cannot pass in its mode.
    bool wayBlocked(const MexPoint2d& from, const MexPoint2d& to, float clearance, float* pContact = nullptr) const;
    NavBeacon* beaconNearOwner() const;
    NavBeacon* nextBeacon() const { return index_ < route_.size() ? route_[index_] : nullptr; }
    // The way point of the step, without the detour: route beacon, way out, approach point, goal.
    MexPoint2d wayPointAfterDetour(MexPoint2d& after) const;
    MexPoint2d currentWayPoint() const;
    static bool reached(const MexPoint2d& at, const MexPoint2d& point, float reach);

    void takeSearchResult();
    void checkRoute();
    bool onLeg();
    bool relocate();
    void shortcut();
    void askForRoute();
    void computeApproachPoint();
    void avoidanceDetourCheck();
    bool marchTowards(const MexPoint2d& target, MexPoint2d& out) const;
    // Past the next beacon: the leg from it, as wide as it and the one after allow.
    void advance();
    void setLeg(const MexPoint2d& start, float width);
    void legFromOwner();
    void releaseSearch();
    void clearRoute();

    mutable NavRoutePointCache goal_;
    NavMobileActorImpl* pOwner_;
    MexPoint2d approachPoint_;
    mutable float remainingLength_ = 0.0f;
    double lastCheckTime_ = -10.0;
    NavBeaconGraph* pGraph_;
    NavBeacon* pStartBeacon_ = nullptr;
    CtlCountedPtr<NavRouteSearch> search_;
    ctl_vector<NavBeacon*> route_;
    std::uint32_t index_ = 0;
    MexPoint2d legStart_;
    MexPoint2d detourPoint_;
    float legWidth_ = 0.0f;
    Status status_ = NO_ROUTE;
    bool avoidanceDetour_ = false;
    NavMotionMode motionMode_;
    bool approachKnown_ = false;
    bool exitUsed_ = false;
    bool exitNear_ = false;
    bool directWayFree_ = false;
    mutable bool lengthStale_ = true;
    bool legValid_ = false;
    bool detourActive_ = false;
    bool routing_ = false;
};
