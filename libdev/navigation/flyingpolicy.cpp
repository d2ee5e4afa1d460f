/*
 * Moves a flying body by one time step. Each step() first derives a speed from the turn still to
 * make, handing the bank to the animator, then shortens the horizontal move for what lies ahead,
 * advances or turns a copy of the state, sets its height and passes it to finish(). Low flight
 * corrects its height after the move, from the ground it arrives over. High flight settles the
 * height first, as a range of allowed slopes that terrain, obstacles and target narrow, because a
 * steep slope also shortens the move.
 */
#include "navigation/flyingpolicy.hpp"

#include "navigation/bodystate.hpp"
#include "navigation/flightdata.hpp"
#include "navigation/flyinganimator.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/routefollower.hpp"
#include "navigation/terrain.hpp"

#include "containers/pvector.hpp"
#include "maths/circle2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr float kTolerance = 0.0001f;

// The share of the stop-and-turn angle that the angle makes, at most most.
double turnShare(double angle, float threshold, double most)
{
    // Avoids dividing by a zero threshold: a turn of any size then counts as the largest share.
    if (threshold <= 0.0f)
        return angle != 0.0 ? most : 0.0;
    return std::min(std::fabs(angle) / threshold, most);
}

MexPoint2d groundPoint(const MexPoint3d& point)
{
    return MexPoint2d(point.x(), point.y());
}
} // namespace

float NavFlyingPolicy::turnRateLimit(const NavMobileActorImpl& body, double angle) const
{
    const NavFlightData& data = const_cast<NavMobileActorImpl&>(body).flightData();
    const double f = turnShare(angle, data.stopAndTurnThreshold.asScalar(), 1.0);
    // With rates of 30 and 90 degrees and a threshold of 120, an angle of 60 gives f = 0.5 and a
    // limit of 60 degrees a second.
    return static_cast<float>((1.0 - f) * data.minTurnRate.asScalar() + f * data.maxTurnRate.asScalar());
}

NavFlyingPolicy::Banking NavFlyingPolicy::banking(const NavFlightData& data, double remaining)
{
    Banking result;
    result.speed = data.speed;
    if (remaining == 0.0)
        return result;
    // With a threshold of 120 degrees, 60 left gives f = 0.5: half the largest bank and a quarter
    // of the flight speed. The cap of 0.99 keeps a ten-thousandth of the speed, so banking alone
    // never brings it to zero.
    const double f = turnShare(remaining, data.stopAndTurnThreshold.asScalar(), 0.99);
    const float bank = static_cast<float>(data.maxBankAngle.asScalar() * f);
    result.bank = remaining >= 0.0 ? -bank : bank;
    result.speed = static_cast<float>(data.speed * (1.0 - f) * (1.0 - f));
    return result;
}

// Sizes the turning circle by the law of sines: the distance is its chord, the turn left is the
// angle between heading and chord, and theta is half the angle turned in dt. For distance 1, a
// quarter turn left, turn speed 2 and dt 0.1, theta is 0.1 and the result is sin(0.1) / sin(1.671)
// / 0.1, about 1.0.
float NavFlyingPolicy::turnLimitedSpeed(float desiredDistance, float turnSpeed, double remaining, double dt)
{
    if (desiredDistance == 0.0f)
        return 0.0f;
    const double g = std::fabs(remaining);
    // Nothing left to turn needs no limit, and close to a half turn the sine in the divisor runs
    // towards zero, so no useful circle exists.
    if (g == 0.0 || dt == 0.0 || g >= kPi - 2.0 * kTolerance)
        return noSpeedLimit;
    const double theta = std::fabs(turnSpeed * dt / 2.0);
    const double divisor = std::sin(std::min(g + theta, kPi - kTolerance));
    if (divisor == 0.0)
        return noSpeedLimit;
    return static_cast<float>(desiredDistance * std::sin(std::min(theta, kPi - kTolerance - g)) / divisor / dt);
}

float NavFlyingPolicy::bandApproach(float from, float to, float climbRate, float heightAboveGround, double dt)
{
    const float half = (to - from) / 2.0f;
    // Positive below the middle of the band, negative above it.
    const float below = from + half - heightAboveGround;
    if (below >= kTolerance)
    {
        // For a band of 2 to 5 and a height of 2.75, below is 0.75 of a half of 1.5, so the rate
        // is 0.55 of the climb rate. A band without height takes the first case and never divides
        // by zero.
        const float rate = below >= half ? climbRate : climbRate * (0.9f * below / half + 0.1f);
        // Capped at the gap, so a long dt cannot carry the body past the middle.
        return std::min(static_cast<float>(rate * dt), below);
    }
    if (below <= -kTolerance)
    {
        // Here below is negative, so both terms point down: at a height of 4.25 in the same band
        // the rate is -0.55 of the climb rate.
        const float rate = below <= -half ? -climbRate : climbRate * (0.9f * below / half - 0.1f);
        return std::max(static_cast<float>(rate * dt), below);
    }
    return 0.0f;
}

double NavFlyingPolicy::slope(float rise, float d)
{
    if (d > kTolerance)
        return std::clamp(static_cast<double>(rise) / d, -noSlope, noSlope);
    return rise >= 0.0f ? noSlope : -noSlope;
}

float NavFlyingPolicy::flyingSpeed(NavMobileActorImpl& body, const NavTurnResult& turn, float desiredDistance,
                                   double dt)
{
    const Banking banked = banking(body.flightData(), turn.remaining);
    // The target bank has to be set before finish() runs the animator's update, which moves the
    // joint towards it.
    if (auto* pAnimator = dynamic_cast<NavFlyingAnimator*>(body.flyingAnimator()))
        pAnimator->setTargetBank(banked.bank);
    return std::min(banked.speed, turnLimitedSpeed(desiredDistance, body.turnSpeed(), turn.remaining, dt));
}

void NavFlyingPolicy::finish(NavMobileActorImpl& body, const NavBodyState& before, NavBodyState& next, float ground,
                             double t, double dt)
{
    next.altitude = next.position.z() - ground;
    next.motionMode = before.motionMode;
    const MexVec3 forward(next.heading.x(), next.heading.y(), 0.0f);
    // The heading turned a quarter counter-clockwise. With the fixed up axis it keeps the entity
    // itself level; the roll shows in the animator's joint alone.
    const MexVec3 side(-next.heading.y(), next.heading.x(), 0.0f);
    body.entity()->globalTransform(MexTransform3d(forward, side, MexVec3(0.0f, 0.0f, 1.0f), next.position));
    if (NavLocomotionAnimator* pAnimator = body.flyingAnimator())
        pAnimator->update(next, t, before, t - dt, body.motion());
    // Stored last, after the animator has been given both the old and the new state.
    body.state() = next;
}

void NavLowFlightPolicy::step(NavMobileActorImpl& body, const NavTurnResult& turn, float desiredDistance,
                              const MexVec2& /*direction*/, float /*allowedDistance*/, const MexPoint3d& /*target*/,
                              double t, double dt)
{
    const float speed = flyingSpeed(body, turn, desiredDistance, dt);
    const float length = desiredDistance != 0.0f ? stepLength(body, turn, speed, desiredDistance, dt) : 0.0f;
    const NavBodyState before = body.state();
    NavBodyState next = before;
    advanceOrTurn(body, turn, length, dt, body.flightData().stopAndTurnThreshold.asScalar(), next);
    const NavFlightData& data = body.flightData();
    // Read after the move, so the height correction fits the ground the body arrives over.
    const float ground = body.space()->terrain().height(next.position.x(), next.position.y());
    next.position.setZ(next.position.z() + bandApproach(data.lowCruiseMin, data.lowCruiseMax, data.climbRate,
                                                        next.position.z() - ground, dt));
    finish(body, before, next, ground, t, dt);
}

float NavLowFlightPolicy::stepLength(NavMobileActorImpl& body, const NavTurnResult& turn, float speed,
                                     float desiredDistance, double dt)
{
    const float whole = std::min(static_cast<float>(speed * dt), desiredDistance);
    // Looks one second of flight ahead, not just this step, so that slowing starts before contact.
    const float reach = std::min(speed, desiredDistance);
    ctl_pvector<NavSpaceBody> bodies;
    ctl_pvector<NavMobileActorImpl> actors;
    body.neighbourhood(body.clearance() + reach, true, bodies, actors);
    for (std::size_t i = actors.size(); i-- != 0;)
        bodies.push_back(actors[i]);
    float contact = 0.0f;
    NavSpaceBody* pMet = nullptr;
    float length = whole;
    // Slows from the full step at contact = reach towards half of it, with contact itself as the
    // final cap. For speed 2, dt 0.1 and contact 0.5 the step is 0.2 × (0.25 + 1) / 2 = 0.125.
    if (!bodies.empty() && body.nearestBlockerOnStep(turn.heading, reach, bodies, false, contact, pMet) &&
        contact < reach)
        length = std::min({whole, whole * (contact / reach + 1.0f) / 2.0f, contact});
    return length;
}

void NavHighFlightPolicy::step(NavMobileActorImpl& body, const NavTurnResult& turn, float desiredDistance,
                               const MexVec2& direction, float /*allowedDistance*/, const MexPoint3d& target, double t,
                               double dt)
{
    const NavFlightData& data = body.flightData();
    const NavTerrain& terrain = body.space()->terrain();
    const MexPoint3d& position = body.position();
    const float z = position.z();
    const float c = data.flyOverClearance;

    const float speed = flyingSpeed(body, turn, desiredDistance, dt);
    const float lookAhead = std::min(body.space()->lookaheadTime() * speed, desiredDistance);
    // The slope of this step must lie between these two; both start as no limit.
    double minSlope = -noSlope;
    double maxSlope = noSlope;
    float step = 0.0f;
    if (desiredDistance != 0.0f)
        step = lookAheadStep(body, turn, speed, desiredDistance, lookAhead, dt, minSlope);

    const float g1 = terrain.height(position.x() + direction.x() * step, position.y() + direction.y() * step);
    const float g2 = terrain.height(position.x() + direction.x() * lookAhead, position.y() + direction.y() * lookAhead);
    // Keeps the clearance over the ground at the step's end and at the look-ahead point. From z 3
    // with clearance 0.5, ground at 4 three units ahead asks for a slope of at least 0.5. With no
    // step, ground too close below asks for straight up.
    minSlope = std::max({minSlope, slope(g1 + c - z, step), slope(g2 + c - z, lookAhead)});

    // What to make for: the route's way point or the target, when near; else the cruise band.
    const NavRouteFollower& route = body.routeFollower();
    const MexPoint3d aim = route.hasGoal() ? route.currentTarget() : target;
    bool hasWanted = false;
    bool near = false;
    double wanted = 0.0;
    float targetRise = 0.0f;
    if (std::fabs(aim.x() - position.x()) <= lookAhead && std::fabs(aim.y() - position.y()) <= lookAhead)
    {
        // An aim below the terrain is lifted to it, so the body never makes for a point
        // underground.
        const float aimHeight = std::max(aim.z(), terrain.height(aim.x(), aim.y()));
        const float dx = aim.x() - position.x();
        const float dy = aim.y() - position.y();
        targetRise = aimHeight - z;
        wanted = slope(targetRise, std::sqrt(dx * dx + dy * dy));
        hasWanted = true;
        near = true;
    }
    else
    {
        // In the middle of the band the change is 0 and nothing is wanted, which leaves level
        // flight open.
        const float change = bandApproach(data.highCruiseMin, data.highCruiseMax, data.climbRate, z - g1, dt);
        if (change != 0.0f)
        {
            wanted = step != 0.0f ? static_cast<double>(change) / step : (change > 0.0f ? noSlope : -noSlope);
            hasWanted = true;
        }
    }
    bool knownTarget = false;
    if (hasWanted)
    {
        // A wish outside the range is replaced by the nearer limit, so clearance wins over the
        // target: with minSlope 0.5 and a wanted 0.2, both limits become 0.5. The target's height
        // then no longer counts as known.
        if (wanted > maxSlope)
            minSlope = maxSlope;
        else if (wanted < minSlope)
            maxSlope = minSlope;
        else
        {
            minSlope = maxSlope = wanted;
            knownTarget = near;
        }
    }

    // The largest height change of this step, and the horizontal move that goes with it.
    const double v = data.climbRate * dt;
    double h = step;
    double dz = 0.0;
    // Cases with no horizontal move: straight up or down, or a slope to follow without a step.
    // Testing them first also keeps the divisions by step below away from zero. The exact
    // comparisons work because slope() clamps to noSlope itself.
    const bool cancelled = minSlope == noSlope || (step == 0.0f && minSlope > 0.0) || maxSlope == -noSlope ||
                           (step == 0.0f && maxSlope < 0.0);
    if (!cancelled)
    {
        if (minSlope > 0.0)
        {
            if (maxSlope < v / step)
                dz = step * maxSlope;
            else if (minSlope > v / step)
            {
                // Too steep for the climb rate, so the move shrinks to hold the slope: with v 0.1,
                // step 0.2 and minSlope 1, both h and dz become 0.1.
                h = v / minSlope;
                dz = v;
            }
            else
                dz = v;
        }
        else if (maxSlope >= 0.0)
            dz = 0.0;
        else if (maxSlope < -v / step)
        {
            h = -v / maxSlope;
            dz = -v;
        }
        else
            dz = minSlope <= -v / step ? -v : step * minSlope;
    }
    else
    {
        h = 0.0;
        // Moves by the remaining rise instead of the full v, so a body 0.03 below its target rises
        // 0.03 and one already there hovers.
        if (knownTarget)
            dz = std::clamp(static_cast<double>(targetRise), -v, v);
        else if (maxSlope == -noSlope || (step == 0.0f && maxSlope < 0.0))
            dz = -v;
        else if (minSlope == noSlope || (step == 0.0f && minSlope > 0.0))
            dz = v;
    }

    const NavBodyState before = body.state();
    NavBodyState next = before;
    advanceOrTurn(body, turn, static_cast<float>(h), dt, data.stopAndTurnThreshold.asScalar(), next);
    // Height is counted from z as it was before the move, whatever the advance did with it.
    next.position.setZ(static_cast<float>(z + dz));
    finish(body, before, next, g1, t, dt);
}

float NavHighFlightPolicy::lookAheadStep(NavMobileActorImpl& body, const NavTurnResult& turn, float speed,
                                         float desiredDistance, float lookAhead, double dt, double& minSlope)
{
    const NavFlightData& data = body.flightData();
    const float whole = std::min(static_cast<float>(speed * dt), desiredDistance);
    const float reach = std::min(speed, desiredDistance);
    const float z = body.position().z();
    const float b = body.bottom();
    const float c = data.flyOverClearance;
    // Slack above the needed height, within which the body holds level, and below it, within which
    // it is not stopped.
    const float q = 0.1f * data.climbRate;
    const std::uint32_t flyOver = body.passAttributes() | data.flyOverAttributes;

    ctl_pvector<NavSpaceBody> bodies;
    ctl_pvector<NavMobileActorImpl> actors;
    body.neighbourhood(lookAhead, true, bodies, actors);
    for (std::size_t i = actors.size(); i-- != 0;)
        bodies.push_back(actors[i]);

    const MexPoint2d at = groundPoint(body.position());
    const MexCircle2d disc(at, body.clearance());
    const NavSweptDisc sweep(at, turn.heading, lookAhead, body.clearance());
    bool limited = false;
    float nearest = 0.0f;
    for (const NavSpaceBody* pBody : bodies)
    {
        NavMobileActorImpl* pActor = nullptr;
        // Mobile actors outside high flight may be flown over whatever their attributes; anything
        // else must be passable for the combined ones.
        const bool mayFlyOver =
            (pBody->asMobileActor(pActor) && pActor->currentMotionMode() != NavMotionMode::HIGH_FLIGHT) ||
            pBody->isPassableFor(flyOver);
        float contact = 0.0f;
        // Already above or inside its outline, so the height is needed now, without waiting for a
        // sweep contact.
        if (mayFlyOver && pBody->overlapsCircle(disc))
            contact = 0.0f;
        else if (!pBody->sweepContact(sweep, contact))
            continue;
        const float need = pBody->top() + c;
        if (mayFlyOver)
        {
            double wanted = 0.0;
            // With top 1.5, clearance 0.5 and climb rate 1, need is 2: at z 2.05 the slope is 0,
            // while with contact 1 ahead z 1.5 gives 0.5 and z 2.5 gives -0.5.
            if (!(need < z && z < need + q))
            {
                wanted = contact > kTolerance ? std::clamp(static_cast<double>(need - z) / contact, -noSlope, noSlope)
                                              : (need - z >= 0.0f ? noSlope : -noSlope);
                // Above the top but short of the clearance, the body climbs while moving on, at
                // climbRate / speed, instead of stopping to rise straight up.
                if (wanted == noSlope && !(pBody->top() > z))
                    wanted = speed > 0.0f ? data.climbRate / speed : noSlope;
            }
            minSlope = std::max(minSlope, wanted);
        }
        // What may be flown over holds the body back only while its bottom is more than the slack
        // below the needed height. The flag is needed because a nearest contact of 0 is a valid
        // distance.
        if (contact < reach && (!mayFlyOver || need - q > b) && (!limited || contact < nearest))
        {
            limited = true;
            nearest = contact;
        }
    }
    if (!limited)
        return whole;
    return std::min({whole, whole * (nearest / reach + 1.0f) / 2.0f, nearest});
}
