/*
 * Finds the parabola that carries a shot from the muzzle to the target, tests it for things in the
 * way and builds the motion plan for the launch. aimPointFor picks the point and computeArc stores
 * the curve in arc_, in a frame at the muzzle whose x axis runs level towards the aim and whose
 * heights are relative to the muzzle. testArc follows that curve and writes a hit back into arc_.
 * Because arc_ is shared, it must be computed for the wanted muzzle before testArc or the plan
 * uses it.
 */
#include "navigation/arcedprojectilesolution.hpp"

#include "navigation/impl/lineoffire.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"

#include "maths/line3d.hpp"
#include "motion/parabolaplan.hpp"

#include <algorithm>
#include <cmath>

void NavArcedProjectileSolution::aimPointFor(const MexTransform3d& muzzle, MexPoint3d& aim)
{
    aim = target()->aimPoint();
    if (mount().arcsLimited())
    {
        // A frame at the muzzle with z up and the muzzle's y axis.
        MexVec3 side;
        muzzle.yBasis(side);
        MexTransform3d level;
        level.setFromAxes(MexTransform3d::Z_ZY, MexVec3(0.0f, 0.0f, 1.0f), side, muzzle.position());
        level.transformInverse(aim);
        // A target level with or behind the muzzle is moved just ahead of it, so the sideways
        // limit below stays positive.
        const float x = aim.x() <= 0.01f ? 0.1f : aim.x();
        // With a tangent of 0.5 and the target 10 ahead, the limit is 5, so an aim point 8 to the
        // side is pulled in to 5.
        const float limit = static_cast<float>(mount().tanHorizontalArc() * x);
        aim.set(x, std::clamp(aim.y(), -limit, limit), aim.z());
        level.transform(aim);
    }
    computeArc(muzzle, aim);
}

void NavArcedProjectileSolution::computeArc(const MexTransform3d& muzzle, MexPoint3d& aim)
{
    const MexPoint3d from = muzzle.position();
    MexVec3 barrel;
    muzzle.xBasis(barrel);
    const float barrelLength = std::sqrt(barrel.x() * barrel.x() + barrel.y() * barrel.y());

    MexVec3 towards(aim.x() - from.x(), aim.y() - from.y(), 0.0f);
    const float horizontal = towards.length();
    // An aim point straight above or below gives no direction, so the barrel's level direction is
    // used, or world x when the barrel is vertical too.
    if (horizontal == 0.0f)
        towards = barrelLength > 0.0f ? MexVec3(barrel.x(), barrel.y(), 0.0f) : MexVec3(1.0f, 0.0f, 0.0f);
    arc_.frame.setFromAxes(MexTransform3d::X_XZ, towards, MexVec3(0.0f, 0.0f, 1.0f), from);
    // Keeps the divisions by the squared distance below away from zero.
    const float d = std::max(horizontal, 0.01f);
    arc_.distance = d;
    arc_.distanceSquared = d * d;

    // Straight up or down the slope stands for no limit.
    arc_.slope = barrelLength > 0.0f ? barrel.z() / barrelLength : std::copysign(1000000.0f, barrel.z());
    const float z = aim.z() - from.z();
    // Solves z = slope * d + curvature * d² for the curvature, so the arc leaves along the barrel
    // and passes through the aim point. With d 10, slope 0.5 and z 1 it is (1 - 5) / 100 = -0.04.
    arc_.curvature = (z - arc_.slope * d) / arc_.distanceSquared;
    // A curve that would bend down less than leastCurvature is held at that value. It then misses
    // the wanted point, so the aim height is moved to where the curve really is at distance d.
    if (arc_.curvature > leastCurvature)
    {
        arc_.curvature = leastCurvature;
        aim.setZ(aim.z() + arc_.curvature * arc_.distanceSquared + arc_.slope * d - z);
    }
    // The vertex is where the slope reaches zero. Slope 0.5 and curvature -0.04 put it at x 6.25
    // and height 1.5625.
    arc_.vertexX = arc_.curvature != 0.0f ? -arc_.slope / (2.0f * arc_.curvature) : 0.0f;
    arc_.vertexHeight = -arc_.curvature * arc_.vertexX * arc_.vertexX;
    arc_.aimPoint = aim;
}

bool NavArcedProjectileSolution::testArc(float x0, float x1, float h0, float h1, bool obstacles, bool actors,
                                         NavLogicObject exclude1, NavLogicObject exclude2)
{
    const float middle = 0.5f * (x0 + x1);
    const float hMiddle = arc_.height(middle);
    // A piece is halved while it is longer than a thirtieth of a second of level flight and its
    // midpoint lies more than 0.1 off the chord. At speed 60, pieces of length 2 or less are
    // tested as straight lines. The nearer half goes first and || stops at a hit, so the earliest
    // piece that is hit wins.
    if (x1 - x0 > mount().speed() / 30.0f && std::fabs(hMiddle - 0.5f * (h0 + h1)) > 0.1f)
        return testArc(x0, middle, h0, hMiddle, obstacles, actors, exclude1, exclude2) ||
               testArc(middle, x1, hMiddle, h1, obstacles, actors, exclude1, exclude2);

    MexPoint3d start(x0, 0.0f, h0);
    MexPoint3d end(x1, 0.0f, h1);
    arc_.frame.transform(start);
    arc_.frame.transform(end);
    const MexLine3d chord(start, end);
    const NavLineOfFireHit hit =
        navFirstOnLineOfFire(mount().space().impl(), chord, exclude1, exclude2, obstacles, actors);
    if (hit.kind == NavLineOfFireHit::NONE)
        return false;
    chord.pointAtDistance(hit.distance, arc_.hitPoint);
    arc_.hitKind = hit.kind;
    arc_.pHitObstacle = hit.pObstacle;
    arc_.pHitActor = hit.pActor;
    const float length = chord.length();
    // Turns the distance along the chord back into level distance from the muzzle, which divided
    // by the speed gives the time. A hit halfway between x 4 and 6 is at 5, and at speed 20 takes
    // 0.25 seconds.
    const float x = length > 0.0f ? x0 + (x1 - x0) * hit.distance / length : x0;
    arc_.timeToImpact = x / mount().speed();
    return true;
}

NavAttackResult NavArcedProjectileSolution::lineOfFireFrom(const MexTransform3d& muzzle, W4dEntity*& pEntity,
                                                           MexPoint3d& hitPoint)
{
    MexPoint3d aim;
    const NavAttackResult result = coreTest(muzzle, aim);
    // Other results are final, so the arc is not tested for them and hitPoint stays unwritten.
    if (result != ATTACK_TOO_CLOSE && result != ATTACK_NOT_AIMED && result != ATTACK_IN_REACH)
        return result;
    arc_.hitKind = Arc::NONE;
    // A free path upgrades in reach to clear, while too close and not aimed stand. If something is
    // in the way, the blocked answer built below replaces all three.
    if (!testArc(0.0f, arc_.distance, 0.0f, arc_.height(arc_.distance), true, true, holderObject(), targetObject()))
        return result == ATTACK_IN_REACH ? ATTACK_CLEAR : result;
    hitPoint = arc_.hitPoint;
    NavLineOfFireHit hit;
    hit.kind = static_cast<NavLineOfFireHit::Kind>(arc_.hitKind);
    hit.pObstacle = arc_.pHitObstacle;
    hit.pActor = arc_.pHitActor;
    return navBlockedBy(hit, pEntity);
}

NavAttackResult NavArcedProjectileSolution::checkLineOfFire(W4dEntity*& pEntity, MexPoint3d& hitPoint)
{
    return turnedThenCurrent(
        [&](const MexTransform3d& muzzle) { return lineOfFireFrom(muzzle, pEntity, hitPoint); });
}

void NavArcedProjectileSolution::aimPoint(MexPoint3d& point)
{
    const NavTargetPrediction predict(*target(), flightTime(true));
    aimPointFor(MexTransform3d(mount().currentMuzzleTransform()), point);
}

NavProjectileSolution::PlanPtr NavArcedProjectileSolution::launchPlan(const MexTransform3d& parent,
                                                                      std::int32_t& hitKind, double& timeToImpact)
{
    const MexTransform3d muzzle = mount().currentMuzzleTransform();
    {
        // The inner block ends the prediction object's life once the arc is computed, before
        // obstacles are tested.
        const NavTargetPrediction predict(*target(), flightTime(false));
        MexPoint3d aim;
        aimPointFor(muzzle, aim);
    }
    const float range = mount().range();
    const float speed = mount().speed();
    // The values for a shot that hits nothing: range 60 at speed 20 flies for 3 seconds.
    double duration = range / speed;
    timeToImpact = duration;
    hitKind = HIT_NONE;
    arc_.hitKind = Arc::NONE;
    const NavLogicObject self = holderObject();
    // Follows the arc over the full range, past the target if need be, and looks for obstacles but
    // not actors.
    if (testArc(0.0f, range, 0.0f, arc_.height(range), true, false, self, self))
    {
        hitKind = arc_.hitKind;
        timeToImpact = arc_.timeToImpact;
        // The motion outlasts the impact slightly: a hit at 1.5 seconds gives a plan of 1.55.
        duration = timeToImpact + 0.05;
    }
    arc_.timeToImpact = timeToImpact;
    MexTransform3d frame;
    // The arc's frame is in world space; the plan needs it relative to the parent.
    parent.transformInverse(arc_.frame, frame);
    return PlanPtr(
        new PhysParabolaMotionPlan(frame, duration, arc_.curvature, arc_.vertexX, arc_.vertexHeight, speed));
}
