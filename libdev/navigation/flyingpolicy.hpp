#pragma once
// The movement policies of a body in flight. Both bank into turns and slow down for them, turn
// on the spot past the flight data's stop-and-turn angle, and measure their own way ahead. Low
// flight holds the middle of the low cruise band over the terrain and stops short of what it
// would meet; high flight climbs over what it may fly over, keeps above the terrain ahead by the
// fly-over clearance, and otherwise makes for its target's height or the high cruise band.

#include "navigation/movementpolicy.hpp"

class NavBodyState;
class NavFlightData;

class NavFlyingPolicy : public NavMovementPolicy
{
public:
    // A slope or time that stands for no limit.
    static constexpr double noSlope = 1000000.0;
    // A speed that stands for no limit.
    static constexpr float noSpeedLimit = 10000000.0f;

    struct Banking
    {
        // Radians; negative turning counter-clockwise.
        float bank = 0.0f;
        float speed = 0.0f;
    };

    // From the smallest turn rate for a turn of nothing to the largest at the stop-and-turn angle.
    float turnRateLimit(const NavMobileActorImpl& body, double angle) const override;

    // The bank and speed for what is left of the turn: the more, up to 0.99 of the stop-and-turn
    // angle, the steeper the bank and the slower, (1 - f)² of the flight speed.
    static Banking banking(const NavFlightData& data, double remaining);
    // The speed at which the turning speed still brings the heading round within the distance.
    static float turnLimitedSpeed(float desiredDistance, float turnSpeed, double remaining, double dt);
    // The height change over dt that makes for the middle of the band from a height above the
    // ground: the full climb rate from half the band away, slowing to a tenth of it at the middle.
    static float bandApproach(float from, float to, float climbRate, float heightAboveGround, double dt);
    // The slope from the body's height to a height d ahead; straight up or down within 0.0001.
    static double slope(float rise, float d);

protected:
    // The speed of this step (banking and the turn limit); the bank goes to the flying animator.
    static float flyingSpeed(NavMobileActorImpl& body, const NavTurnResult& turn, float desiredDistance, double dt);
    // Places the entity at next facing its heading, animates and keeps next with its altitude.
    static void finish(NavMobileActorImpl& body, const NavBodyState& before, NavBodyState& next, float ground, double t,
                       double dt);
};

class NavLowFlightPolicy : public NavFlyingPolicy
{
public:
    void step(NavMobileActorImpl& body, const NavTurnResult& turn, float desiredDistance, const MexVec2& direction,
              float allowedDistance, const MexPoint3d& target, double t, double dt) override;

    // speed × dt, at most the desired distance, slowed and stopped short of what is met ahead.
    static float stepLength(NavMobileActorImpl& body, const NavTurnResult& turn, float speed, float desiredDistance,
                            double dt);
};

class NavHighFlightPolicy : public NavFlyingPolicy
{
public:
    void step(NavMobileActorImpl& body, const NavTurnResult& turn, float desiredDistance, const MexVec2& direction,
              float allowedDistance, const MexPoint3d& target, double t, double dt) override;

    // The step over what lies within lookAhead: those it may fly over raise minSlope, the others
    // (and those it is not yet above) shorten the step.
    static float lookAheadStep(NavMobileActorImpl& body, const NavTurnResult& turn, float speed, float desiredDistance,
                               float lookAhead, double dt, double& minSlope);
};
