#pragma once
// NavRouteFollower: what a mobile actor's current destination asks each frame on its way to its
// goal: a detour along a beacon route, round an avoidance area or to an approach point, or no way
// point at all, in which case the destination heads straight for the goal. Every body owns one,
// on the beacon graph of its motion mode. This follower knows the goal and gives no way point:
// the goal is its current target.

#include "navigation/bodystate.hpp"
#include "navigation/routepointcache.hpp"

#include "maths/point3d.hpp"
#include "maths/vec2.hpp"

#include <cstdint>
#include <iosfwd>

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
    // The way point headed for: here always the goal.
    MexPoint3d currentTarget() const;
    // From the owner to the current target, then on along the rest of the route; 0 without a goal.
    float remainingDistance() const;

    // Set and cleared by the owner's step while it is blocked.
    bool routing() const { return routing_; }
    void routing(bool on) { routing_ = on; }
    bool detourActive() const { return detourActive_; }
    bool flyingGoalNear() const { return flyingGoalNear_; }
    // Simulation time of the last route check; -10 after a reset.
    double lastCheckTime() const { return lastCheckTime_; }
    void lastCheckTime(double time) { lastCheckTime_ = time; }

    friend std::ostream& operator<<(std::ostream& out, const NavRouteFollower& follower);

private:
    NavRoutePointCache goal_;
    NavMobileActorImpl* pOwner_;
    float remainingLength_ = 0.0f;
    double lastCheckTime_ = -10.0;
    NavBeaconGraph* pGraph_;
    NavMotionMode motionMode_;
    bool routing_ = false;
    bool detourActive_ = false;
    bool flyingGoalNear_ = false;
};
