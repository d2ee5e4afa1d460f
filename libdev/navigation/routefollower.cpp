#include "navigation/routefollower.hpp"

#include "navigation/impl/mobileactorimpl.hpp"

#include "simulation/manager.hpp"

#include <ostream>

NavRouteFollower::NavRouteFollower(NavMobileActorImpl* pOwner, NavBeaconGraph* pGraph)
    : goal_(pOwner), pOwner_(pOwner), pGraph_(pGraph), motionMode_(pOwner->currentMotionMode())
{
}

NavRouteFollower::~NavRouteFollower() = default;

void NavRouteFollower::setGoal(const MexPoint3d& point)
{
    if (!goal_.setPoint(point))
        return;
    detourActive_ = false;
}

NavRouteFollower::Result NavRouteFollower::steer(const MexPoint3d& /*position*/, MexVec2& /*direction*/,
                                                 float& /*distance*/)
{
    if (pOwner_->currentMotionMode() != motionMode_)
    {
        // A route asked for on the new mode's graph would be checked at once.
        lastCheckTime_ = -10.0;
        motionMode_ = pOwner_->currentMotionMode();
    }
    return NO_WAYPOINT;
}

void NavRouteFollower::setGraph(NavBeaconGraph* pGraph)
{
    if (pGraph == pGraph_)
        return;
    pGraph_ = pGraph;
    lastCheckTime_ = -1000.0;
    detourActive_ = false;
}

MexPoint3d NavRouteFollower::currentTarget() const { return goal_.point(); }

float NavRouteFollower::remainingDistance() const
{
    if (!hasGoal())
        return 0.0f;
    return pOwner_->position().euclideanDistance(currentTarget()) + remainingLength_;
}

std::ostream& operator<<(std::ostream& out, const NavRouteFollower& follower)
{
    out << "NavRouteFollower";
    if (follower.hasGoal())
        out << " goal " << follower.goal();
    return out << (follower.routing_ ? " routing" : "") << (follower.detourActive_ ? " detour" : "") << '\n';
}
