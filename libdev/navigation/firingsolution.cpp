/*
 * Judges whether a projectile weapon on its mount can reach its target, and passes the verdict to
 * an approach goal if there is one. check predicts the target over the delay and flight time, then
 * runs coreTest twice: with the muzzle turned to the target, and as it points now. coreTest
 * compares ranges, clamps the aim point to the mount's arcs and asks the target where that point
 * falls. Blocking is not tested here, so the best verdict is ATTACK_IN_REACH.
 */
#include "navigation/firingsolution.hpp"

#include "navigation/approachgoal.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/target.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

std::ostream& operator<<(std::ostream& out, NavAttackResult result)
{
    static const char* const names[] = {"ATTACK_TOO_FAR", "ATTACK_TOO_CLOSE",         "ATTACK_TOO_HIGH",
                                        "ATTACK_TOO_LOW", "ATTACK_NOT_AIMED",         "ATTACK_IN_REACH",
                                        "ATTACK_BLOCKED", "ATTACK_BLOCKED_BY_OBJECT", "ATTACK_BLOCKED_BY_ACTOR",
                                        "ATTACK_CLEAR"};
    // The names are indexed by the enum value, so their order must follow the enum; a value
    // outside it is printed as a number.
    if (result >= 0 && result <= ATTACK_CLEAR)
        return out << names[result];
    return out << "NavAttackResult " << static_cast<std::int32_t>(result);
}

NavFiringSolution::~NavFiringSolution() = default;

std::ostream& operator<<(std::ostream& out, const NavFiringSolution& solution)
{
    out << "NavFiringSolution weapon " << solution.weaponIndex() << " priority " << solution.priority();
    if (solution.target())
        out << " at " << *solution.target();
    return out << (solution.approachGoal() ? " with" : " without") << " an approach goal";
}

NavProjectileSolution::NavProjectileSolution(NavManager& space, W4dEntity* pHolder, const MexTransform3d& muzzleOffset,
                                             float speed, float minRange, float range, double tanVerticalArc,
                                             double tanHorizontalArc)
    : mount_(space, pHolder, muzzleOffset, speed, minRange, range, tanVerticalArc, tanHorizontalArc)
{
}

NavProjectileSolution::NavProjectileSolution(NavManager& space, W4dEntity* pHolder, const MexTransform3d& muzzleOffset,
                                             float speed, float minRange, float range)
    : mount_(space, pHolder, muzzleOffset, speed, minRange, range)
{
}

// Without an approach goal the answer is false, and the result goes unused.
bool NavFiringSolution::approach(NavAttackResult result)
{
    return pApproachGoal_ && pApproachGoal_->update(result);
}

// Uses horizontal distance only: a target 30 and 40 away along the axes is 50 off, or 2 seconds at
// speed 25. A missing or still target gives 0, even when the delay is asked for.
double NavProjectileSolution::flightTime(bool withDelay) const
{
    const NavTarget* pTarget = target();
    if (!pTarget || !pTarget->isMoving())
        return 0.0;
    const MexPoint3d from = mount_.holder().globalTransform().position();
    const MexPoint3d to = pTarget->transform().position();
    const float dx = to.x() - from.x();
    const float dy = to.y() - from.y();
    double seconds = std::sqrt(dx * dx + dy * dy) / mount_.speed();
    if (withDelay)
        seconds += mount_.fireDelay();
    return seconds;
}

// Needs a target, which is dereferenced unchecked. The prediction is a named local so that it
// lasts through both tests.
NavAttackResult NavProjectileSolution::check()
{
    const NavTargetPrediction predict(*target(), flightTime(true));
    MexPoint3d aim;
    const MexTransform3d turned = mount_.turnedMuzzleTransform(target()->aimPoint());
    const NavAttackResult fromTurned = coreTest(turned, aim);
    // If even the turned muzzle fails, turning cannot help and its reason is returned. Otherwise a
    // failure of the current muzzle, whatever its kind, only means that the weapon is not aimed
    // yet.
    if (fromTurned != ATTACK_IN_REACH)
        return fromTurned;
    const MexTransform3d current = mount_.currentMuzzleTransform();
    return coreTest(current, aim) == ATTACK_IN_REACH ? ATTACK_IN_REACH : ATTACK_NOT_AIMED;
}

NavAttackResult NavProjectileSolution::coreTest(const MexTransform3d& muzzle, MexPoint3d& aim)
{
    const NavTarget& aimedAt = *target();
    const MexPoint3d from = muzzle.position();
    const float edge = aimedAt.edgeDistanceSquared(from, mount_.range());
    // The outer 5% of the range is refused: with range 100, a target edge beyond 95 is too far.
    // Both sides are squared, which avoids a root.
    const float farthest = 0.95f * mount_.range();
    if (edge > farthest * farthest)
        return ATTACK_TOO_FAR;
    // Set before the near check, so aim is written for every result except ATTACK_TOO_FAR.
    aimPointFor(muzzle, aim);
    if (edge < mount_.minRange() * mount_.minRange())
        return ATTACK_TOO_CLOSE;
    float depth = 0.0f;
    switch (aimedAt.classifyPoint(aim, depth))
    {
    case NavTarget::INSIDE:
        // A point inside by less than the hull margin would only graze the target, so it counts as
        // not aimed.
        return depth >= mount_.space().impl().hullMargin() ? ATTACK_IN_REACH : ATTACK_NOT_AIMED;
    // The result describes the target, not the point: when the clamped aim passes above it, the
    // target lies too low for the arcs.
    case NavTarget::ABOVE:
        return ATTACK_TOO_LOW;
    case NavTarget::BELOW:
        return ATTACK_TOO_HIGH;
    case NavTarget::BESIDE:
        break;
    }
    return ATTACK_NOT_AIMED;
}

void NavProjectileSolution::aimPointFor(const MexTransform3d& muzzle, MexPoint3d& aim)
{
    aim = target()->aimPoint();
    clampToArcs(muzzle, aim);
}

// Works in the muzzle's own frame, where x runs forward and the arcs bound y and z in proportion
// to it. With both tangents 0.5, a local point (10, 8, 1) becomes (10, 5, 1), because y may not
// exceed 5.
void NavProjectileSolution::clampToArcs(const MexTransform3d& muzzle, MexPoint3d& point) const
{
    if (!mount_.arcsLimited())
        return;
    MexPoint3d local = point;
    muzzle.transformInverse(local);
    // A point level with the muzzle or behind it is brought to 0.1 in front, which keeps the
    // bounds below positive, as std::clamp needs its low end no higher than its high end.
    const float x = local.x() <= 0.01f ? 0.1f : local.x();
    const float side = static_cast<float>(mount_.tanHorizontalArc() * x);
    const float up = static_cast<float>(mount_.tanVerticalArc() * x);
    local.set(x, std::clamp(local.y(), -side, side), std::clamp(local.z(), -up, up));
    muzzle.transform(local);
    point = local;
}

NavLogicObject NavProjectileSolution::holderObject() const
{
    // A link holds no game object of its own: a shot held by one is its composite's.
    const W4dEntity& holder = mount_.holder();
    if (holder.clientData() == 0 && holder.owningComposite())
        return holder.owningComposite()->clientData();
    return holder.clientData();
}

// With no target, or one whose subject is 0, the holder's own object stands in.
NavLogicObject NavProjectileSolution::targetObject() const
{
    const NavLogicObject subject = target() ? target()->subject() : 0;
    return subject != 0 ? subject : holderObject();
}
