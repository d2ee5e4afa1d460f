#pragma once
// NavWalkingPolicy: the movement policy of a body on the ground. It works out this frame's step
// (top speed on this slope, shortened to finish the turn and to stop short of what the body's disc
// would meet), turns on the spot or walks, stands the body on the terrain and tells the ground
// animator.

#include "navigation/movementpolicy.hpp"

class NavWalkingPolicy : public NavMovementPolicy
{
public:
    // The body's walking turn rate, whatever the angle.
    float turnRateLimit(const NavMobileActorImpl& body, double angle) const override;
    void step(NavMobileActorImpl& body, const NavTurnResult& turn, float desiredDistance, const MexVec2& direction,
              float allowedDistance, const MexPoint3d& target, double t, double dt) override;

    // This frame's step towards desiredDistance, at most allowedDistance.
    static float stepLength(NavMobileActorImpl& body, const MexVec2& direction, const NavTurnResult& turn,
                            float desiredDistance, float allowedDistance, double dt);
    // Turns on the spot or walks length along the turned heading, at world time t.
    static void move(NavMobileActorImpl& body, const NavTurnResult& turn, float length, double t, double dt);
};
