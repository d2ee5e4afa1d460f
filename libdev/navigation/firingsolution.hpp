#pragma once
// NavFiringSolution: a weapon's firing checks against the target it is given before each check.
// NavProjectileSolution: a solution for a weapon that fires projectiles from a mount, which also
// gives the plan a projectile flies.

#include "navigation/attackresult.hpp"
#include "navigation/weaponmount.hpp"

#include "motion/motionplan.hpp"

#include <cstdint>

class MexPoint3d;
class MexTransform3d;
class NavTarget;
class W4dEntity;

class NavFiringSolution
{
public:
    NavFiringSolution() = default;
    virtual ~NavFiringSolution();

    NavFiringSolution(const NavFiringSolution&) = delete;
    NavFiringSolution& operator=(const NavFiringSolution&) = delete;

    // The quick check: 0 to 5.
    virtual NavAttackResult check() = 0;
    // What is in the way, with its entity and the hit point where something is.
    virtual NavAttackResult checkLineOfFire(W4dEntity*& pEntity, MexPoint3d& hitPoint) = 0;

    // Not owned; the weapon sets it before a check.
    NavTarget* target() const { return pTarget_; }
    void target(NavTarget* pTarget) { pTarget_ = pTarget; }

private:
    NavTarget* pTarget_ = nullptr;
};

class NavProjectileSolution : public NavFiringSolution
{
public:
    using PlanPtr = PhysMotionPlan::PlanPtr;

    // Hit kinds that a launch plan predicts.
    enum HitKind : std::int32_t
    {
        HIT_NONE = 0,
        HIT_GROUND = 1,
        HIT_OBSTACLE = 2
    };

    // With arcs.
    NavProjectileSolution(NavManager& space, W4dEntity* pHolder, const MexTransform3d& muzzleOffset, float speed,
                          float minRange, float range, double tanVerticalArc, double tanHorizontalArc);
    // Without arcs.
    NavProjectileSolution(NavManager& space, W4dEntity* pHolder, const MexTransform3d& muzzleOffset, float speed,
                          float minRange, float range);

    virtual void aimPoint(MexPoint3d& point) = 0;
    // The projectile's flight from the current muzzle, expressed in the parent frame, with the
    // impact predicted and the seconds to it.
    virtual PlanPtr launchPlan(const MexTransform3d& parent, std::int32_t& hitKind, double& timeToImpact) = 0;

    NavWeaponMount& mount() { return mount_; }
    const NavWeaponMount& mount() const { return mount_; }

private:
    NavWeaponMount mount_;
};
