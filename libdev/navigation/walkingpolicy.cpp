/*
 * Turns a wanted heading and distance into the body's next state on the ground. A step is first
 * sized from speed, slope, turn and obstacles, then carried out: the body turns in place or
 * advances, is set on the terrain, posed and animated, and its state is stored last. The turn
 * intention left in the body's motion slot is what tells the animator that the body turns in
 * place.
 */
#include "navigation/walkingpolicy.hpp"

#include "navigation/bodystate.hpp"
#include "navigation/impl/localplanner.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/locomotionanimator.hpp"
#include "navigation/terrain.hpp"
#include "navigation/walkingpose.hpp"

#include "containers/pvector.hpp"
#include "maths/vec3.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

NavMovementPolicy::~NavMovementPolicy() = default;

// Returns true when the body only turns, with its position kept. The new heading is taken in both
// cases. A length of 0.001 or more is divided by dt, which must then not be 0.
bool NavMovementPolicy::advanceOrTurn(NavMobileActorImpl& body, const NavTurnResult& turn, float length, double dt,
                                      double turnOnTheSpot, NavBodyState& next)
{
    const NavBodyState before = body.state();
    next = before;
    next.heading = turn.heading;
    const bool turning = turn.angle != 0.0;
    const bool tiny = length < 0.001f;
    const bool standing = before.speed == 0.0f;
    // With a limit of 5 degrees, a standing body with 10 left to turn stays on the spot, while a
    // moving one walks on through the same turn. Setting the speed to 0 makes the body count as
    // standing on the next step too, so it goes on turning until no more than 5 degrees remain.
    if (turning && (tiny || (standing && std::fabs(turn.remaining) > turnOnTheSpot)))
    {
        body.motion().updateTurn(static_cast<float>(turn.angle), static_cast<float>(turn.remaining));
        next.speed = 0.0f;
        return true;
    }
    // Drops any earlier intention, or the animator would go on showing a turn in place.
    body.motion().clearTurn();
    if (tiny)
        next.speed = 0.0f;
    else
    {
        next.speed = static_cast<float>(length / dt);
        next.position.setX(before.position.x() + turn.heading.x() * length);
        next.position.setY(before.position.y() + turn.heading.y() * length);
    }
    return false;
}

float NavWalkingPolicy::turnRateLimit(const NavMobileActorImpl& body, double /*angle*/) const
{
    // The angle makes no difference: the limit is the body's own turn rate.
    return body.turnRate();
}

void NavWalkingPolicy::step(NavMobileActorImpl& body, const NavTurnResult& turn, float desiredDistance,
                            const MexVec2& direction, float allowedDistance, const MexPoint3d& /*target*/, double t,
                            double dt)
{
    float length = 0.0f;
    // With no distance wanted, the obstacle search is skipped, but the body may still turn and is
    // still set on the ground.
    if (desiredDistance != 0.0f)
        length = stepLength(body, direction, turn, desiredDistance, allowedDistance, dt);
    move(body, turn, length, t, dt);
}

float NavWalkingPolicy::stepLength(NavMobileActorImpl& body, const MexVec2& direction, const NavTurnResult& turn,
                                   float desiredDistance, float allowedDistance, double dt)
{
    const float v = body.speed() * body.state().slopeFactor;
    // The whole step is this frame's distance, while the reach looks a full second ahead. At v =
    // 2, dt = 0.05 and 10 allowed, they are 0.1 and 2.
    const float whole = std::min(static_cast<float>(v * dt), allowedDistance);
    const float reach = std::min(v, allowedDistance);
    float step = whole;
    limitStepForTurn(body, direction, turn, desiredDistance, dt, step);

    // Lists kept from call to call for their storage; the step never comes back in here.
    thread_local ctl_pvector<NavSpaceBody> obstacles;
    thread_local ctl_pvector<NavMobileActorImpl> actors;
    obstacles.clear();
    actors.clear();
    body.neighbourhood(body.clearance() + reach, true, obstacles, actors);
    // The obstacles first, then the moving actors from the last found to the first.
    for (std::size_t i = actors.size(); i-- != 0;)
        obstacles.push_back(actors[i]);
    if (obstacles.empty())
        return step;

    float contact = 0.0f;
    NavSpaceBody* pMet = nullptr;
    // Tests along the new heading, the one the body will advance on, not the one it has now.
    if (body.nearestBlockerOnStep(turn.heading, reach, obstacles, false, contact, pMet) && contact < reach)
    {
        // Slow down towards what is ahead: a contact at the end of the reach leaves the step
        // whole, one at the body halves it; and never step into it.
        const float slowed = (contact / reach + 1.0f) * 0.5f * whole;
        // With a contact at 1, a reach of 2 and a whole step of 0.1, this gives (0.5 + 1) * 0.5 *
        // 0.1 = 0.075. The minimum keeps a shorter step already set by the turn.
        step = std::min(step, slowed);
        // Stops short of the contact by the hull margin. A contact inside the margin gives 0, not
        // a step backwards.
        const float clear = std::max(0.0f, contact - body.space()->hullMargin());
        step = std::min(step, clear);
        // An actor that leaves next to nothing of the step is the one the local planner blames.
        NavMobileActorImpl* pActor = nullptr;
        if (clear < 0.01f && pMet->asMobileActor(pActor))
            body.localPlanner().setBlamedActor(pActor);
    }
    return step;
}

void NavWalkingPolicy::move(NavMobileActorImpl& body, const NavTurnResult& turn, float length, double t, double dt)
{
    // Five degrees.
    constexpr double turnOnTheSpot = std::numbers::pi / 36.0;
    // A copy, because the animator needs the old state beside the new one.
    const NavBodyState before = body.state();
    NavBodyState next = before;
    advanceOrTurn(body, turn, length, dt, turnOnTheSpot, next);

    MexVec3 normal(0.0f, 0.0f, 1.0f);
    const NavTerrain& terrain = body.space()->terrain();
    const float x = next.position.x();
    const float y = next.position.y();
    float depth = 0.0f;
    // The height is taken at the new x and y, so it must follow the advance; the normal it fills
    // in is needed by the pose.
    next.position.setZ(body.walksAcrossFluids() ? terrain.heightAndDepth(x, y, depth, &normal)
                                                : terrain.height(x, y, &normal));
    applyWalkingPose(body, next, normal);

    if (NavLocomotionAnimator* pAnimator = body.groundAnimator())
        pAnimator->update(next, t, before, t - dt, body.motion());
    // A step of no time still updates the turn intention and the animator, but leaves the body's
    // state as it was.
    if (dt != 0.0)
    {
        // Set after the pose, so that a walking body is stored at altitude 0 and in the motion
        // mode it had before.
        next.altitude = 0.0f;
        next.motionMode = before.motionMode;
        body.state() = next;
    }
}
