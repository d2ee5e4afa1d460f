/*
 * Takes a body from one motion mode to another over a number of steps. The target mode decides
 * whether make builds a landing or a take-off; update is then called step by step until it returns
 * true. Target heights are absolute, built on the terrain height sampled at construction, and
 * every change of height goes through setHeight so that body state and entity stay together. The
 * animator is shown the phases through copies of the state, because the body keeps its old mode
 * until complete.
 */
#include "navigation/modetransition.hpp"

#include "navigation/flightdata.hpp"
#include "navigation/flyinganimator.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/terrain.hpp"

#include "maths/transform3d.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
constexpr float kTolerance = 0.0001f;

// Take-off from the ground, or between the flight modes.
class NavTakeOffTransition : public NavModeTransition
{
public:
    NavTakeOffTransition(NavMobileActorImpl& actor, NavMotionMode target) : NavModeTransition(actor, target)
    {
        // Chooses the path update takes: waiting for the take-off animation, or changing height
        // between flight modes.
        startedOnGround_ = actor.currentMotionMode() == NavMotionMode::GROUND;
        NavFlyingAnimator* pAnimator = animator();
        const float lift = pAnimator ? pAnimator->takeoffLift() : 0.0f;
        if (startedOnGround_)
        {
            targetHeight_ = lift + groundHeight_;
            actor.motion().clearTurn();
        }
        else if (target == NavMotionMode::LOW_FLIGHT)
        {
            const NavFlightData& data = actor.flightData();
            // The middle of the low cruise band above the ground: a band of 10 to 20 over terrain
            // at 5 gives 20. For high flight the target height stays 0 and is not read.
            targetHeight_ = (data.lowCruiseMin + data.lowCruiseMax) / 2.0f + groundHeight_;
        }
    }

    bool update(double now, double previous) override
    {
        if (!startedOnGround_)
        {
            // Up to high flight the flight policy climbs; down to low flight this descends.
            if (targetMode_ == NavMotionMode::LOW_FLIGHT && approachTargetHeight(now - previous))
                return false;
            // High flight gets here on the first step. Low flight gets here one step after the
            // height is reached, since approachTargetHeight still returns true on the step that
            // makes the last move.
            complete();
            return true;
        }
        if (!begun_)
        {
            // begun_ limits this to one call; the later steps only wait for phaseEnd.
            animate(NavFlyingAnimator::takingOff, now, previous);
            begun_ = true;
        }
        const NavFlyingAnimator* pAnimator = animator();
        // With no flying animator there is no phase to wait for, and the take-off completes on its
        // first step.
        if (pAnimator && pAnimator->phaseEnd() > now)
            return false;
        // The whole lift is applied at once as the animation ends, not spread over the steps.
        setHeight(targetHeight_);
        complete();
        return true;
    }

private:
    bool begun_ = false;
};

class NavLandingTransition : public NavModeTransition
{
public:
    explicit NavLandingTransition(NavMobileActorImpl& actor) : NavModeTransition(actor, NavMotionMode::GROUND)
    {
        NavFlyingAnimator* pAnimator = animator();
        // The same lift as at take-off, so the landing phase begins at the height where the
        // take-off phase ends.
        targetHeight_ = (pAnimator ? pAnimator->takeoffLift() : 0.0f) + groundHeight_;
        actor.motion().clearTurn();
        if (pAnimator)
            pAnimator->setTargetBank(0.0f);
    }

    bool update(double now, double previous) override
    {
        const NavFlyingAnimator* pAnimator = animator();
        if (!landing_)
        {
            // Called before the bank is looked at, so the descent and the levelling go on side by
            // side.
            const bool descending = approachTargetHeight(now - previous);
            // Level first: the landing begins once the bank shown is back to 0.
            if (descending || (pAnimator && pAnimator->bank() != 0.0f))
            {
                animate(static_cast<std::int32_t>(actor().currentMotionMode()), now, previous);
                return false;
            }
            landing_ = true;
        }
        animate(NavFlyingAnimator::landing, now, previous);
        // Here startedOnGround_ serves as a flag that the drop to the ground has been made, so it
        // happens once, when the landing phase has started.
        if (!startedOnGround_ && (!pAnimator || pAnimator->phaseStart() <= now))
        {
            setHeight(groundHeight_);
            startedOnGround_ = true;
        }
        if (pAnimator && pAnimator->phaseEnd() > now)
            return false;
        complete();
        return true;
    }

private:
    bool landing_ = false;
};
} // namespace

// The caller owns the returned object.
NavModeTransition* NavModeTransition::make(NavMobileActorImpl& actor, NavMotionMode target)
{
    if (target == NavMotionMode::GROUND)
        return new NavLandingTransition(actor);
    return new NavTakeOffTransition(actor, target);
}

NavModeTransition::NavModeTransition(NavMobileActorImpl& actor, NavMotionMode target)
    : groundHeight_(actor.space()->terrain().height(actor.position().x(), actor.position().y())), pActor_(&actor),
      targetMode_(target), lastMotionState_(static_cast<std::int32_t>(actor.currentMotionMode()))
{
}

NavModeTransition::~NavModeTransition() = default;

NavFlyingAnimator* NavModeTransition::animator() const
{
    // Null both when there is no animator and when it is of another kind; callers then use a lift
    // of 0 and wait for no phase.
    return dynamic_cast<NavFlyingAnimator*>(pActor_->flyingAnimator());
}

bool NavModeTransition::approachTargetHeight(double dt)
{
    const float z = pActor_->position().z();
    const float diff = targetHeight_ - z;
    if (std::fabs(diff) <= kTolerance)
        return false;
    // The longest move in this step. With a climb rate of 4 and dt 0.5 it is 2: from 10 towards 13
    // the calls give 12, then 13, and the third returns false. The last move is cut short, so the
    // target is never overshot.
    const float most = static_cast<float>(pActor_->flightData().climbRate * dt);
    setHeight(std::fabs(diff) <= most ? targetHeight_ : z + std::copysign(most, diff));
    return true;
}

void NavModeTransition::setHeight(float height)
{
    NavBodyState& state = pActor_->state();
    state.position.setZ(height);
    // Altitude is measured from the stored ground height, while the position is absolute.
    state.altitude = height - groundHeight_;
    W4dEntity* pEntity = pActor_->entity();
    MexTransform3d placed = pEntity->globalTransform();
    placed.setPosition(state.position);
    pEntity->globalTransform(placed);
}

void NavModeTransition::animate(std::int32_t motionState, double now, double previous)
{
    NavLocomotionAnimator* pAnimator = pActor_->flyingAnimator();
    if (!pAnimator)
        return;
    // Both are copies of the current state and differ only in mode, which is how the animator sees
    // a change of phase. Writing the mode to the body itself would switch it before the transition
    // is complete.
    NavBodyState pose = pActor_->state();
    NavBodyState before = pose;
    pose.motionMode = static_cast<NavMotionMode>(motionState);
    before.motionMode = static_cast<NavMotionMode>(lastMotionState_);
    pAnimator->update(pose, now, before, previous, pActor_->motion());
    lastMotionState_ = motionState;
}

void NavModeTransition::complete()
{
    pActor_->changeMotionMode(targetMode_);
}

std::ostream& operator<<(std::ostream& out, const NavModeTransition& transition)
{
    return out << "NavModeTransition to " << transition.targetMode() << " height " << transition.targetHeight()
               << " over ground " << transition.groundHeight()
               << (transition.startedOnGround() ? " from the ground" : "") << '\n';
}
