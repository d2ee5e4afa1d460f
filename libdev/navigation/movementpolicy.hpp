#pragma once
// NavMovementPolicy: how a mobile actor's body moves in its current motion mode, once its step
// has turned the heading and knows how far the body may go. NavTurnResult: that turn.

#include "maths/point3d.hpp"
#include "maths/vec2.hpp"

class NavBodyState;
class NavMobileActorImpl;

struct NavTurnResult
{
    // The heading after this step's turn.
    MexVec2 heading;
    // Signed radians, counter-clockwise positive: from the heading before the turn to the
    // wanted direction, and what is left of it after the turn.
    double angle = 0.0;
    double remaining = 0.0;
};

class NavMovementPolicy
{
public:
    NavMovementPolicy() = default;
    virtual ~NavMovementPolicy();

    NavMovementPolicy(const NavMovementPolicy&) = delete;
    NavMovementPolicy& operator=(const NavMovementPolicy&) = delete;

    // The largest turning speed for a turn of that angle, radians per second.
    virtual float turnRateLimit(const NavMobileActorImpl& body, double angle) const = 0;
    // Moves the body over dt seconds ending at world time t, updates its state and animates it.
    virtual void step(NavMobileActorImpl& body, const NavTurnResult& turn, float desiredDistance,
                      const MexVec2& direction, float allowedDistance, const MexPoint3d& target, double t,
                      double dt) = 0;

protected:
    // next: the body's state with the turned heading, then turned on the spot (the turn intention
    // kept, no speed) while turning and the step is below 0.001 or the body stands and more than
    // turnOnTheSpot is left, else advanced length along the heading over dt. True when turning.
    static bool advanceOrTurn(NavMobileActorImpl& body, const NavTurnResult& turn, float length, double dt,
                              double turnOnTheSpot, NavBodyState& next);
};
