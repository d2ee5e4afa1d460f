/*
 * Judges whether a target can be struck in close combat by three independent tests: distance,
 * height and facing. Each returns ATTACK_IN_REACH or its own reason for failing, and none changes
 * the object, so the caller picks the order and stops at the first failure. The settings they
 * share are the reach, an optional height band and an optional entity whose x axis replaces the
 * facing passed in.
 */
#include "navigation/meleereach.hpp"

#include "navigation/target.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "world/entity.hpp"

#include <cmath>
#include <ostream>

NavMeleeReach::NavMeleeReach(float reach, double facingCosine) : reach_(reach), facingCosine_(facingCosine) {}

// Setting the band also switches the height test on. Clearing it only drops the flag, so the old
// limits stay readable but unused.
void NavMeleeReach::setHeightBand(float low, float high)
{
    reachLow_ = low;
    reachHigh_ = high;
    heightLimited_ = true;
}

NavAttackResult NavMeleeReach::rangeTest(const NavTarget& target, const MexPoint3d& from, float extraReach) const
{
    // With a reach of 2 and an extra reach of 0.5 the limit is 0.5 + 1.9 = 2.4, compared squared
    // as 5.76 to match the squared edge distance. The sum must not be negative, because squaring
    // would lose the sign. A target exactly at the limit is in reach.
    const float farthest = extraReach + 0.95f * reach_;
    return target.edgeDistanceSquared(from, reach_) > farthest * farthest ? ATTACK_TOO_FAR : ATTACK_IN_REACH;
}

NavAttackResult NavMeleeReach::heightTest(const NavTarget& target, float attackerHeight) const
{
    if (!heightLimited_)
        return ATTACK_IN_REACH;
    float bottom = 0.0f;
    float top = 0.0f;
    target.verticalExtent(bottom, top);
    // Shifts the target's extent, which is relative to its own position, to the attacker's height.
    // A target at z 10 with extent 0 to 2, seen from z 8, spans 2 to 4: too high for a band ending
    // at 1.5, in reach for one ending at 2. Any overlap with the band is enough, even a touching
    // edge.
    const float above = target.transform().position().z() - attackerHeight;
    if (bottom + above > reachHigh_)
        return ATTACK_TOO_HIGH;
    if (top + above < reachLow_)
        return ATTACK_TOO_LOW;
    return ATTACK_IN_REACH;
}

NavAttackResult NavMeleeReach::facingTest(const NavTarget& target, const MexPoint3d& from, const MexVec2& facing) const
{
    MexVec2 along = facing;
    if (pFacingEntity_)
    {
        // Only the horizontal part of the axis counts. If it points straight up or down the vector
        // stays zero, which avoids normalising a zero length and makes the cosine below 0.
        MexVec3 x;
        pFacingEntity_->globalTransform().xBasis(x);
        along.set(x.x(), x.y());
        if (along.length() > 0.0f)
            along.normalise();
    }
    const MexPoint3d aim = target.aimPoint();
    const float dx = aim.x() - from.x();
    const float dy = aim.y() - from.y();
    const float length = std::sqrt(dx * dx + dy * dy);
    // A target straight above or below lies in every direction.
    if (length == 0.0f)
        return ATTACK_IN_REACH;
    // This is a cosine only if the facing has unit length. Facing (1, 0) with the target offset by
    // (3, 4) gives 3 / 5 = 0.6, which passes a limit of 0.5 and fails one of 0.7.
    const double cosine = (dx * along.x() + dy * along.y()) / length;
    return cosine < facingCosine_ ? ATTACK_NOT_AIMED : ATTACK_IN_REACH;
}

std::ostream& operator<<(std::ostream& out, const NavMeleeReach& reach)
{
    out << "NavMeleeReach " << reach.reach() << " facing cosine " << reach.facingCosine();
    if (reach.heightLimited())
        out << " heights " << reach.reachLow() << " to " << reach.reachHigh();
    return out;
}
