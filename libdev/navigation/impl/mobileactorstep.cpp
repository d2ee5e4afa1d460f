// The per-frame step of a mobile actor's body: resuming, the network target, lapsing
// destinations, the watch, steering, turning within the turn rate and moving by the movement
// policy of the motion mode, and the observers' notices.

#include "navigation/impl/localplanner.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/locomotionanimator.hpp"
#include "navigation/logiccallbacks.hpp"
#include "navigation/motionsync.hpp"
#include "navigation/movementpolicy.hpp"
#include "navigation/routefollower.hpp"
#include "navigation/sensor.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

void NavMobileActorImpl::step()
{
    const double t = worldTime();
    if (!synchronised_)
    {
        if (t >= resumeTime_)
        {
            lastStepTime_ = t;
            refreshFromEntity();
            if (pCurrentAnimator_)
                pCurrentAnimator_->restart();
            synchronised_ = true;
        }
        if (!synchronised_)
        {
            pSensor_->dueCheck(t);
            return;
        }
    }

    if (pMotionSync_ && space()->sync() && pMotionSync_->remote() && !pMotionSync_->reached())
        pMotionSync_->apply(*this);

    std::int32_t previous = STEER_ARRIVED;
    if (motion_.hasMotion())
    {
        const Destination& current = motion_.motion();
        if (current->expires() && current->expiryTime() <= t)
            stopAndClear();
        else
            previous = current->state();
    }

    bool blocked = false;
    std::int32_t result = previous;
    bool restarted = false;
    for (;;)
    {
        if (watch_.isSet() && watch_->lastCheck() + watch_->interval() <= t)
        {
            // The check may replace the watch: this one lives until it has answered.
            const Watch watch = watch_;
            const bool old = checkSatisfied_;
            checkSatisfied_ = watch->check(*pFacade_);
            watch->lastCheck(t);
            if (checkSatisfied_ && !old)
                notifyCheckSucceeded();
        }
        if (!motion_.hasMotion())
        {
            if (state_.speed != 0.0f || motion_.turn())
                haltAtOnce();
            break;
        }
        result = motionStep(previous, t, blocked);
        // A body that arrives checks its watch at once and may move on in the same frame.
        if (result != STEER_ARRIVED || restarted || !watch_.isSet())
            break;
        watch_->lastCheck(-1.0);
        restarted = true;
    }

    lastStepTime_ = t;
    if (!blocked)
        lastFreeTime_ = t;
    if (result == STEER_ARRIVED && previous != STEER_ARRIVED)
        notifyArrived();
    else if (result == STEER_FAILED && previous != STEER_FAILED)
        notifyFailed();
    pSensor_->dueCheck(t);
}

std::int32_t NavMobileActorImpl::motionStep(std::int32_t previous, double t, bool& blocked)
{
    // The steering may release the destination: this reference keeps it to the end of the step.
    const Destination goal = motion_.motion();
    MexVec2 direction = state_.heading;
    float distance = 0.0f;
    MexPoint3d target;
    const std::int32_t result = goal->steer(state_.position, state_.heading, direction, distance, target);
    if ((result == STEER_ARRIVED || result == NavRouteFollower::EXIT_REACHED) && previous != STEER_MOVE)
    {
        goal->state(result);
        return result;
    }

    // Turning on the spot allows no distance; otherwise the local planner bends or shortens it.
    MexVec2 moveDirection = direction;
    float allowed = 0.0f;
    bool free = true;
    if (distance != 0.0f)
        free = pLocalPlanner_->plan(direction, distance, moveDirection, allowed) != NavLocalPlanner::BLOCKED;
    pushing_ = pLocalPlanner_->hasActiveMoveAsideRequest();
    moveAndTurn(moveDirection, allowed, distance, target, t);
    pushing_ = false;
    if (free)
    {
        if (!pRouteFollower_->detourActive())
            pRouteFollower_->routing(false);
        goal->state(result);
        return result;
    }
    const std::int32_t handled = blockedHandling(t, blocked);
    goal->state(handled);
    return handled;
}

std::int32_t NavMobileActorImpl::blockedHandling(double t, bool& blocked)
{
    // Waiting for an actor that moves, turns or changes its mode, and the first 0.4 s of any
    // blockage, are always waited out.
    if (pLocalPlanner_->blockedByBusyActor() || t <= lastFreeTime_ + 0.4)
    {
        blocked = true;
        return STEER_MOVE;
    }
    // Then the route follower looks for a route at its next step, and the wait starts again.
    if (!pRouteFollower_->routing())
    {
        pRouteFollower_->lastCheckTime(-10.0);
        pRouteFollower_->routing(true);
        return STEER_MOVE;
    }
    const bool idle = pLocalPlanner_->blockedByIdleActor();
    if (!idle || t > lastFreeTime_ + 5.0)
    {
        const NavLogicCallbacks::Resolution resolution = askLogicToResolve();
        if (resolution == NavLogicCallbacks::NOT_RESOLVED)
        {
            if (!idle)
                return STEER_FAILED;
            blocked = true;
        }
        else if (resolution == NavLogicCallbacks::RESOLVED_STILL_BLOCKED)
            blocked = true;
    }
    if (idle)
        blocked = true;
    return STEER_MOVE;
}

NavLogicCallbacks::Resolution NavMobileActorImpl::askLogicToResolve()
{
    NavLogicCallbacks* pCallbacks = space()->logicCallbacks();
    if (!pCallbacks || (pMotionSync_ && pMotionSync_->remote()))
        return NavLogicCallbacks::NOT_RESOLVED;
    ctl_vector<NavLogicObject> blockers;
    ctl_vector<MexVec2> directions;
    pLocalPlanner_->blockersOfLastSearch(blockers, directions);
    return pCallbacks->resolveBlockage(logicObject(), blockers, directions);
}

void NavMobileActorImpl::moveAndTurn(const MexVec2& direction, float allowed, float desired,
                                     const MexPoint3d& target, double t)
{
    const double dt = t - lastStepTime_;
    const NavTurnResult turn = turnToward(direction, dt);
    if (dt != 0.0)
        pMovementPolicy_->step(*this, turn, desired, direction, allowed, target, t, dt);
    updateCellAndDomain();
}

NavTurnResult NavMobileActorImpl::turnToward(const MexVec2& d, double dt)
{
    // A tenth of a degree either side of straight ahead needs no turn.
    static const double deadZone = std::sin(std::numbers::pi / 1800.0);
    NavTurnResult turn;
    turn.heading = state_.heading;
    const double hx = state_.heading.x();
    const double hy = state_.heading.y();
    const double dot = hx * d.x() + hy * d.y();
    const double cross = hx * d.y() - hy * d.x();
    if (dot >= 0.0 && std::fabs(cross) <= deadZone)
    {
        turnSpeed_ = 0.0f;
        return turn;
    }
    const double angle = std::atan2(cross, dot);
    const double turned = limitedTurn(angle, dt);
    turn.remaining = angle - turned;
    turn.angle = std::fabs(turn.remaining) > std::fabs(angle) ? turn.remaining : angle;
    const double c = std::cos(turned);
    const double s = std::sin(turned);
    turn.heading.set(static_cast<float>(hx * c - hy * s), static_cast<float>(hx * s + hy * c));
    return turn;
}

double NavMobileActorImpl::limitedTurn(double angle, double dt)
{
    const double most = pMovementPolicy_->turnRateLimit(*this, angle);
    double rate;
    double turned;
    if (angle > 0.0)
    {
        rate = std::min(most, turnSpeed_ + dt * turnAcceleration_);
        turned = std::min(dt * rate, angle);
    }
    else
    {
        rate = std::max(-most, turnSpeed_ - dt * turnAcceleration_);
        turned = std::max(dt * rate, angle);
    }
    turnSpeed_ = static_cast<float>(rate);
    return turned;
}
