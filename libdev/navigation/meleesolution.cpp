/*
 * Runs the tests of a shared NavMeleeReach for two kinds of attacker: a weapon on a holder entity
 * and a mobile actor. Both go through range, height and facing in that order and differ in where
 * position, extra reach and facing come from; the actor adds a cover rule while it is off the
 * ground. The line of fire check repeats the same tests and only renames success.
 */
#include "navigation/meleesolution.hpp"

#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/target.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "world/entity.hpp"

#include <cmath>

namespace
{
// Only success changes its name; each reason for failing passes through as it is.
NavAttackResult clearWhenInReach(NavAttackResult result)
{
    return result == ATTACK_IN_REACH ? ATTACK_CLEAR : result;
}
} // namespace

NavMountMeleeSolution::NavMountMeleeSolution(W4dEntity* pHolder, float extraReach, const Reach& reach)
    : pHolder_(pHolder), extraReach_(extraReach), reach_(reach)
{
}

// The target is dereferenced at once, so one must be set before either check is called.
NavAttackResult NavMountMeleeSolution::check()
{
    const NavTarget& aimedAt = *target();
    const MexTransform3d& holder = pHolder_->globalTransform();
    const MexPoint3d at = holder.position();
    NavAttackResult result = reach_->rangeTest(aimedAt, at, extraReach_);
    if (result == ATTACK_IN_REACH)
        result = reach_->heightTest(aimedAt, at.z());
    if (result == ATTACK_IN_REACH)
    {
        // The holder's x axis is flattened to a horizontal unit vector, as the facing test needs.
        // The facing test ignores it when the reach has a facing entity of its own.
        MexVec3 x;
        holder.xBasis(x);
        MexVec2 facing(x.x(), x.y());
        if (facing.length() > 0.0f)
            facing.normalise();
        result = reach_->facingTest(aimedAt, at, facing);
    }
    return result;
}

// The entity and hit point are left unwritten, so a caller must not read them after this call.
NavAttackResult NavMountMeleeSolution::checkLineOfFire(W4dEntity*& /*pEntity*/, MexPoint3d& /*hitPoint*/)
{
    return clearWhenInReach(check());
}

NavActorMeleeSolution::NavActorMeleeSolution(NavMobileActor& attacker, const Reach& reach)
    : pAttacker_(&attacker), reach_(reach)
{
}

NavAttackResult NavActorMeleeSolution::check()
{
    const NavTarget& aimedAt = *target();
    const NavMobileActorImpl& body = pAttacker_->impl();
    const MexPoint3d& at = body.position();
    // The body's clearance is the extra reach, so with a clearance of 1 and a weapon reach of 2
    // the limit is 1 + 1.9 = 2.9.
    NavAttackResult result = reach_->rangeTest(aimedAt, at, body.clearance());
    if (result == ATTACK_IN_REACH)
        result = reach_->heightTest(aimedAt, at.z());
    // This runs whatever the tests above said, so for an attacker off the ground a covered target
    // gives ATTACK_TOO_LOW even when it is also too far. The facing test is then skipped.
    if (body.currentMotionMode() != NavMotionMode::GROUND &&
        body.space()->isUnderCover(aimedAt.transform().position()))
        result = ATTACK_TOO_LOW;
    if (result == ATTACK_IN_REACH)
        result = reach_->facingTest(aimedAt, at, body.heading());
    return result;
}

NavAttackResult NavActorMeleeSolution::checkLineOfFire(W4dEntity*& /*pEntity*/, MexPoint3d& /*hitPoint*/)
{
    return clearWhenInReach(check());
}
