/*
 * Aims, tests and launches straight shots from the muzzle. aimPoint stores the predicted point
 * that checkLineOfFire later tests against, so it has to run first; launchPlan computes the point
 * anew and overwrites it.
 */
#include "navigation/linearprojectilesolution.hpp"

#include "navigation/impl/lineoffire.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/target.hpp"

#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/linearmotionplan.hpp"

#include <algorithm>
#include <cmath>

NavAttackResult NavLinearProjectileSolution::checkLineOfFire(W4dEntity*& pEntity, MexPoint3d& hitPoint)
{
    return turnedThenCurrent(
        [&](const MexTransform3d& muzzle) { return lineOfFireFrom(muzzle, pEntity, hitPoint); });
}

NavAttackResult NavLinearProjectileSolution::lineOfFireFrom(const MexTransform3d& muzzle, W4dEntity*& pEntity,
                                                            MexPoint3d& hitPoint)
{
    // Too close and not aimed still go on to the segment test, so that a blocked line is reported
    // in their place. When nothing is hit they are returned as they were, and only a result in
    // reach becomes clear.
    NavAttackResult result = coreTest(muzzle, aimPoint_);
    if (result != ATTACK_TOO_CLOSE && result != ATTACK_NOT_AIMED && result != ATTACK_IN_REACH)
        return result;
    const MexLine3d segment(muzzle.position(), aimPoint_);
    const NavLineOfFireHit hit =
        navFirstOnLineOfFire(mount().space().impl(), segment, holderObject(), targetObject(), true, true);
    if (hit.kind == NavLineOfFireHit::NONE)
        return result == ATTACK_IN_REACH ? ATTACK_CLEAR : result;
    result = navBlockedBy(hit, pEntity);
    segment.pointAtDistance(hit.distance, hitPoint);
    return result;
}

void NavLinearProjectileSolution::aimPoint(MexPoint3d& point)
{
    // The prediction object stays alive while the aim point is computed.
    const NavTargetPrediction predict(*target(), flightTime(true));
    aimPointFor(MexTransform3d(mount().currentMuzzleTransform()), point);
    aimPoint_ = point;
}

NavProjectileSolution::PlanPtr NavLinearProjectileSolution::launchPlan(const MexTransform3d& parent,
                                                                       std::int32_t& hitKind, double& timeToImpact)
{
    const MexTransform3d muzzle = mount().currentMuzzleTransform();
    {
        const NavTargetPrediction predict(*target(), flightTime(false));
        aimPointFor(muzzle, aimPoint_);
    }
    const float range = mount().range();
    const float speed = mount().speed();
    // Time and kind for a flight that hits nothing, replaced below on a hit.
    timeToImpact = range / speed;
    hitKind = 0;

    const MexPoint3d from = muzzle.position();
    MexVec3 aim(from, aimPoint_);
    // An aim point on the muzzle gives no direction: the barrel's is taken.
    if (aim.dotProduct(aim) == 0.0f)
        muzzle.xBasis(aim);
    const float horizontal = std::sqrt(aim.x() * aim.x() + aim.y() * aim.y());
    // The range is measured horizontally. For an aim of (3, 0, 4) and a range of 30, the scale is
    // 10 and the end lies at (30, 0, 40) from the muzzle, 50 away in space. The floor of 0.01
    // avoids a division by zero on a vertical aim.
    const float m = std::max(horizontal, 0.01f);
    const float o = aim.length();
    const float scale = range / m;
    const MexPoint3d to(from.x() + aim.x() * scale, from.y() + aim.y() * scale, from.z() + aim.z() * scale);

    const MexLine3d segment(from, to);
    const NavLogicObject self = holderObject();
    // The holder also fills the target's place here, so the real target is not named to the
    // search.
    const NavLineOfFireHit hit = navFirstOnLineOfFire(mount().space().impl(), segment, self, self, true, false);
    if (hit.kind != NavLineOfFireHit::NONE)
    {
        hitKind = hit.kind == NavLineOfFireHit::OBSTACLE ? HIT_OBSTACLE : HIT_GROUND;
        // Converts the distance along the line to its horizontal part: in the example above, a hit
        // at 25 gives 25 / 5 * 3 = 15, which at speed 10 takes 1.5 s.
        timeToImpact = hit.distance / o * m / speed;
    }

    MexTransform3d start;
    // A vertical aim is parallel to the up vector and fixes no frame, so the muzzle's rotation is
    // used.
    if (horizontal > 0.0f)
        start.setFromAxes(MexTransform3d::X_XZ, aim, MexVec3(0.0f, 0.0f, 1.0f), from);
    else
    {
        start.copyRotation(muzzle);
        start.setPosition(from);
    }
    // Both ends share one rotation, so the projectile does not turn in flight; the plan is
    // expressed in the parent's frame.
    MexTransform3d end = start;
    end.setPosition(to);
    MexTransform3d localStart;
    MexTransform3d localEnd;
    parent.transformInverse(start, localStart);
    parent.transformInverse(end, localEnd);
    return PlanPtr(new PhysLinearMotionPlan(localStart, localEnd, range / speed));
}
