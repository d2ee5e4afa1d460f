#pragma once
// NavMeleeReach: how far and how high a close-combat weapon reaches and in which arc the target
// must lie (the cosine of its half angle about the facing). The facing is the x axis of a facing
// entity when one is set, else the one its solution gives. Each test answers ATTACK_IN_REACH or
// what fails.

#include "navigation/attackresult.hpp"

#include <iosfwd>

class MexPoint3d;
class MexVec2;
class NavTarget;
class W4dEntity;

class NavMeleeReach
{
public:
    NavMeleeReach(float reach, double facingCosine);

    void setFacingCosine(double cosine) { facingCosine_ = cosine; }
    // Relative to the attacker's height; tested from then on.
    void setHeightBand(float low, float high);
    void clearHeightBand() { heightLimited_ = false; }
    // Not owned.
    void setFacingEntity(W4dEntity* pEntity) { pFacingEntity_ = pEntity; }
    bool hasFacingEntity() const { return pFacingEntity_ != nullptr; }

    float reach() const { return reach_; }
    float reachLow() const { return reachLow_; }
    float reachHigh() const { return reachHigh_; }
    double facingCosine() const { return facingCosine_; }
    bool heightLimited() const { return heightLimited_; }

    // Too far when the target's edge is beyond the extra reach plus 0.95 of the reach from the
    // point.
    NavAttackResult rangeTest(const NavTarget& target, const MexPoint3d& from, float extraReach) const;
    // Only with a height band: the target's extent against the band about the attacker's height.
    NavAttackResult heightTest(const NavTarget& target, float attackerHeight) const;
    // The horizontal direction to the target's aim point against the facing.
    NavAttackResult facingTest(const NavTarget& target, const MexPoint3d& from, const MexVec2& facing) const;

private:
    float reach_;
    float reachLow_ = 0.0f;
    float reachHigh_ = 0.0f;
    double facingCosine_;
    bool heightLimited_ = false;
    W4dEntity* pFacingEntity_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const NavMeleeReach& reach);
