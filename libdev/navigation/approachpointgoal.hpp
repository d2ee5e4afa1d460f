#pragma once
// NavApproachPointGoal: brings a weapon's holder within reach of a target that does not move,
// through the target's aim point: a walk towards it that counts as arrived within 0.9 of the
// minimum range, or a turn on the spot towards it when the weapon is not aimed.

#include "navigation/approachgoal.hpp"
#include "navigation/mobileactor.hpp"

#include "maths/point3d.hpp"

#include <iosfwd>

class NavExplicitDestination;
class NavTarget;

class NavApproachPointGoal : public NavApproachGoal
{
public:
    // The holder and the target outlive the goal.
    NavApproachPointGoal(NavMobileActor& holder, NavTarget& target, float minRange, float range, double facingCosine);
    ~NavApproachPointGoal() override;

    // False when too close: walking to the point cannot help.
    bool update(NavAttackResult result) override;

    const MexPoint3d& aimPoint() const { return aimPoint_; }
    NavTarget& target() const { return *pTarget_; }
    float minRange() const { return minRange_; }
    float range() const { return range_; }
    double facingCosine() const { return facingCosine_; }
    NavExplicitDestination& destination() const { return *pDestination_; }

private:
    NavMobileActor* pHolder_;
    NavTarget* pTarget_;
    MexPoint3d aimPoint_;
    float minRange_;
    float range_;
    double facingCosine_;
    NavExplicitDestination* pDestination_;
    NavMobileActor::Destination destination_;
};

std::ostream& operator<<(std::ostream& out, const NavApproachPointGoal& goal);
