/*
 * Steers the holder to a fixed aim point, read once from the target at construction, by adjusting
 * one explicit destination. update either restores the walk, turns the holder where it stands, or
 * leaves the destination as it is when the weapon reaches.
 */
#include "navigation/approachpointgoal.hpp"

#include "navigation/explicitdestination.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/target.hpp"

#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"

#include <algorithm>
#include <ostream>

NavApproachPointGoal::NavApproachPointGoal(NavMobileActor& holder, NavTarget& target, float minRange, float range,
                                           double facingCosine)
    : pHolder_(&holder), pTarget_(&target), aimPoint_(target.aimPoint()), minRange_(minRange), range_(range),
      facingCosine_(facingCosine),
      pDestination_(new NavExplicitDestination(&holder, target.transform().position(), 0)),
      destination_(pDestination_)
{
    pDestination_->setTarget(aimPoint_);
    // A minimum range of 10 gives a tolerance of 9; a minimum of 0 still gets 0.01, so arrival
    // needs no exact hit.
    pDestination_->setTolerance(std::max(0.9f * minRange_, 0.01f));
}

NavApproachPointGoal::~NavApproachPointGoal() = default;

bool NavApproachPointGoal::update(NavAttackResult result)
{
    switch (result)
    {
    case ATTACK_TOO_CLOSE:
        return false;
    case ATTACK_NOT_AIMED:
    {
        const MexPoint3d& at = pHolder_->position();
        // Making the holder's own position the goal stops the walk, leaving just the turn.
        pDestination_->setTarget(at);
        const MexVec2 towards(aimPoint_.x() - at.x(), aimPoint_.y() - at.y());
        // Directly on the aim point there is no direction to face.
        if (towards.length() > 0.0f)
            pDestination_->setFinalHeading(towards);
        break;
    }
    case ATTACK_IN_REACH:
    case ATTACK_CLEAR:
        break;
    // Covers the too far, blocked, too high and too low results. The heading left by an earlier
    // turn is cleared so that it does not apply to the walk.
    default:
        pDestination_->setTarget(aimPoint_);
        pDestination_->clearFinalHeading();
        break;
    }
    const NavMobileActor::Destination& current = pHolder_->impl().destination();
    if (!current.isSet() || &*current != pDestination_)
        pHolder_->setDestination(destination_);
    return true;
}

std::ostream& operator<<(std::ostream& out, const NavApproachPointGoal& goal)
{
    return out << "NavApproachPointGoal aim point " << goal.aimPoint() << " range " << goal.minRange() << " to "
               << goal.range() << " " << static_cast<const NavDestination&>(goal.destination());
}
