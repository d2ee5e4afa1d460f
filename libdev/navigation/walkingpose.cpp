/*
 * Shortens a walking step so the rest of a turn can still be finished, and stands a body's entity
 * on sloping ground. The two functions share no state. The second reads the pose's heading and
 * position, stores the slope factor in it and then places the entity.
 */
#include "navigation/walkingpose.hpp"

#include "navigation/bodystate.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/movementpolicy.hpp"

#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "maths/vec3.hpp"
#include "world/entity.hpp"

#include <cmath>
#include <numbers>

void limitStepForTurn(const NavMobileActorImpl& body, const MexVec2& wanted, const NavTurnResult& turn,
                      float distance, double dt, float& step)
{
    const double r = turn.remaining;
    if (r == 0.0)
        return;
    const double along =
        (static_cast<double>(wanted.x()) * turn.heading.x() + static_cast<double>(wanted.y()) * turn.heading.y()) *
        distance;
    if (along <= 0.0)
    {
        step = 0.0f;
        return;
    }
    // Half a frame's turn is added to the angle left, keeping its sign. With unit vectors,
    // distance 10, 45 degrees left and a half turn of 5, h is 7.07 - 7.07 / 1.19, about 1.14.
    const double half = body.movementPolicy().turnRateLimit(body, r) * dt * 0.5;
    const double r2 = r >= 0.0 ? r + half : r - half;
    if (std::fabs(r2) >= std::numbers::pi)
        return;
    // How far the body can go and still turn onto a line through the goal.
    const double h = along - std::sin(r) / std::tan(r2) * distance;
    if (h < step)
        step = static_cast<float>(h);
}

void applyWalkingPose(NavMobileActorImpl& body, NavBodyState& pose, const MexVec3& normal)
{
    const MexVec3 heading(pose.heading.x(), pose.heading.y(), 0.0f);
    MexVec3 side;
    // The two cross products project the heading onto the terrain plane.
    MexVec3::crossProduct(heading, normal, side);
    MexVec3 forward;
    MexVec3::crossProduct(normal, side, forward);
    forward.normalise();
    // The sine of the slope along the heading, positive uphill.
    const float s = forward.z();
    // With s 0.5 and an uphill factor of 0.6 the result is 0.8.
    pose.slopeFactor = s >= 0.0f ? 1.0f - s * (1.0f - body.uphillFactor()) : 1.0f - s * (body.downhillFactor() - 1.0f);

    MexVec3 x = heading;
    MexVec3 y;
    MexVec3 z(0.0f, 0.0f, 1.0f);
    switch (body.walkStyle())
    {
    case 1:
        x = forward;
        z = normal;
        MexVec3::crossProduct(z, x, y);
        break;
    // Pitches with the slope but keeps the side axis level, so the body does not roll.
    case 2:
        x = forward;
        y = MexVec3(-heading.y(), heading.x(), 0.0f);
        y.normalise();
        MexVec3::crossProduct(x, y, z);
        break;
    default: MexVec3::crossProduct(z, x, y); break;
    }
    body.entity()->globalTransform(MexTransform3d(x, y, z, pose.position));
}
