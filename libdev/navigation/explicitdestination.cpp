/*
 * Steers an actor to a ground point and then, if asked, turns it on the spot to a final heading.
 * While the actor is outside the tolerance, steer may first re-check the target, then lets the
 * body's route follower choose a waypoint, and heads straight for the target only when there is
 * none. requested_ keeps the point asked for, while target_ is the spot in use and may shift, so
 * the follower has to be told of a new spot through setGoal.
 */
#include "navigation/explicitdestination.hpp"

#include "navigation/freepositionfinder.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/routefollower.hpp"
#include "navigation/terrain.hpp"

#include "maths/point2d.hpp"
#include "world/manager.hpp"

#include <cmath>
#include <numbers>
#include <ostream>

NavExplicitDestination::NavExplicitDestination(NavMobileActor* pActor, const MexPoint3d& point,
                                               std::int32_t recheckTarget)
    : NavDestination(pActor), target_(point), requested_(point), recheckTarget_(recheckTarget)
{
}

NavExplicitDestination::~NavExplicitDestination() = default;

bool NavExplicitDestination::isCurrent() const
{
    const NavMobileActorImpl& body = actor().impl();
    return body.hasMotion() && &*body.destination() == this;
}

// A goal that is not current leaves the follower alone, since that serves the current one;
// activate hands the target over later. Clearing lastCheckTime_ drops the wait left from the old
// point.
void NavExplicitDestination::setTarget(const MexPoint3d& point)
{
    target_ = point;
    requested_ = point;
    if (isCurrent())
        actor().impl().routeFollower().setGoal(point);
    lastCheckTime_ = 0.0;
}

// Unit length matters because steer reads the dot product with the heading as a cosine.
void NavExplicitDestination::setFinalHeading(const MexVec2& heading)
{
    finalHeading_ = heading;
    finalHeading_.normalise();
    finalHeadingDefined_ = true;
}

void NavExplicitDestination::activate() { actor().impl().routeFollower().setGoal(target_); }

NavSteerResult NavExplicitDestination::steer(const MexPoint3d& position, const MexVec2& heading, MexVec2& direction,
                                             float& distance, MexPoint3d& point)
{
    point = target_;
    const float dx = target_.x() - position.x();
    const float dy = target_.y() - position.y();
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > tolerance_)
    {
        NavMobileActorImpl& body = actor().impl();
        const double now = W4dManager::instance().time();
        if (recheckTarget_ == 1 && now > lastCheckTime_ + body.space()->targetRecheckPeriod())
        {
            recheck();
            lastCheckTime_ = now;
            point = target_;
        }
        // Apart from NO_WAYPOINT, the follower's answer is itself a steering result, with
        // direction and distance already filled in.
        const std::int32_t detour = body.routeFollower().steer(position, direction, distance);
        if (detour != NavRouteFollower::NO_WAYPOINT)
            return static_cast<NavSteerResult>(detour);
        // Measured afresh because the re-check above may have moved the target since d was taken.
        const float ex = target_.x() - position.x();
        const float ey = target_.y() - position.y();
        const float e = std::sqrt(ex * ex + ey * ey);
        // A re-checked target may have come to lie under the actor.
        if (e == 0.0f)
            return STEER_ARRIVED;
        direction.set(ex / e, ey / e);
        distance = e;
        return STEER_MOVE;
    }

    // The cosine of half a degree is about 0.99996. A heading one degree off gives about 0.99985,
    // which is less, so the actor goes on turning.
    static const double halfDegree = std::cos(std::numbers::pi / 360.0);
    if (finalHeadingDefined_ &&
        static_cast<double>(finalHeading_.x()) * heading.x() + static_cast<double>(finalHeading_.y()) * heading.y() <
            halfDegree)
    {
        direction = finalHeading_;
        distance = 0.0f;
        return STEER_MOVE;
    }
    return STEER_ARRIVED;
}

// Each search starts from requested_, not from the last target_, so repeated checks cannot drift
// away from the point asked for. The preferred direction favours spots on the actor's side.
void NavExplicitDestination::recheck()
{
    NavMobileActorImpl& body = actor().impl();
    NavFreePositionFinder finder(body.space()->facade());
    MexVec2 towardsActor(body.position().x() - requested_.x(), body.position().y() - requested_.y());
    // An actor exactly on the requested point gives a zero vector, which has no direction to
    // prefer.
    if (towardsActor.length() > 0.0f)
    {
        towardsActor.normalise();
        finder.setPreferredDirection(towardsActor);
    }
    MexPoint2d spot;
    if (finder.findFor(MexPoint2d(requested_.x(), requested_.y()), actor(), NavFreePositionFinder::STANDING_ACTORS,
                       NavFreePositionFinder::FLYING_ATTRIBUTES, spot))
    {
        // A spot within 0.0001 on both axes counts as unchanged, which spares the follower a new
        // goal at every check.
        if (std::fabs(spot.x() - target_.x()) > 0.0001f || std::fabs(spot.y() - target_.y()) > 0.0001f)
        {
            target_ = MexPoint3d(spot.x(), spot.y(), body.space()->terrain().height(spot.x(), spot.y()));
            body.routeFollower().setGoal(target_);
        }
    }
    else
        target_ = requested_;
}

bool NavExplicitDestination::targetPoint(MexPoint3d& point) const
{
    point = target_;
    return true;
}

void NavExplicitDestination::print(std::ostream& out) const
{
    out << "NavExplicitDestination:: to: " << requested_ << " tolerance " << tolerance_ << " finalHeadingDefined "
        << finalHeadingDefined_;
    if (finalHeadingDefined_)
        out << " final heading " << finalHeading_;
    out << '\n';
}
