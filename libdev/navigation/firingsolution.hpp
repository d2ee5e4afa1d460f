#pragma once
// NavFiringSolution: a weapon's firing checks against the target it is given before each check,
// with what weapon selection needs of it: the approach goal to tell when it cannot fire, its
// priority and the index of its weapon.
// NavProjectileSolution: a solution for a weapon that fires projectiles from a mount, which also
// gives the plan a projectile flies. The kinds share the quick check for a muzzle transform.

#include "navigation/attackresult.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/target.hpp"
#include "navigation/weaponmount.hpp"

#include "maths/transform3d.hpp"
#include "motion/motionplan.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class MexTransform3d;
class NavApproachGoal;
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
    void clearTarget() { pTarget_ = nullptr; }

    // Not owned: the weapon makes and deletes it.
    NavApproachGoal* approachGoal() const { return pApproachGoal_; }
    void approachGoal(NavApproachGoal* pGoal) { pApproachGoal_ = pGoal; }
    void clearApproachGoal() { pApproachGoal_ = nullptr; }
    // True when an approach goal is set and acts on the result.
    bool approach(NavAttackResult result);

    // Higher is asked first.
    std::int32_t priority() const { return priority_; }
    void priority(std::int32_t priority) { priority_ = priority; }
    std::int32_t weaponIndex() const { return weaponIndex_; }
    void setWeaponIndex(std::int32_t index) { weaponIndex_ = index; }

private:
    NavTarget* pTarget_ = nullptr;
    NavApproachGoal* pApproachGoal_ = nullptr;
    std::int32_t priority_ = 0;
    std::int32_t weaponIndex_ = 0;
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

    // Under a prediction of the flight time with the fire delay, the quick check for the turned
    // muzzle and, when the target is in reach from there, for the current one: not aimed unless
    // both reach it.
    NavAttackResult check() override;
    virtual void aimPoint(MexPoint3d& point) = 0;
    // The projectile's flight from the current muzzle, expressed in the parent frame, with the
    // impact predicted and the seconds to it.
    virtual PlanPtr launchPlan(const MexTransform3d& parent, std::int32_t& hitKind, double& timeToImpact) = 0;

    NavWeaponMount& mount() { return mount_; }
    const NavWeaponMount& mount() const { return mount_; }

    // Seconds the projectile needs to reach the target horizontally (plus the fire delay when
    // asked); 0 for a target that does not move.
    double flightTime(bool withDelay) const;

protected:
    // The quick check for a muzzle transform, the target predicted by the caller: too far, then
    // the aim point for the muzzle, too close, and where the aim point lies against the target.
    NavAttackResult coreTest(const MexTransform3d& muzzle, MexPoint3d& aim);
    // The target's aim point fitted to the solution's shot from the muzzle: by default clamped
    // into the fire arcs.
    virtual void aimPointFor(const MexTransform3d& muzzle, MexPoint3d& aim);
    // Clamped into both fire arcs of the muzzle when they are limited: a point less than 0.01 in
    // front moves to 0.1 in front first.
    void clampToArcs(const MexTransform3d& muzzle, MexPoint3d& point) const;
    // The line of fire from the turned muzzle, and when clear from the current one, under a
    // prediction of the flight time with the fire delay: a current muzzle that is not clear is
    // not aimed.
    template <typename LineOfFireFrom>
    NavAttackResult turnedThenCurrent(LineOfFireFrom lineOfFireFrom);
    // The holder's logic object (its composite's for a link), and the target's subject (or the
    // holder's again for a target of none), for excluding both from line tests.
    NavLogicObject holderObject() const;
    NavLogicObject targetObject() const;

private:
    NavWeaponMount mount_;
};

template <typename LineOfFireFrom>
NavAttackResult NavProjectileSolution::turnedThenCurrent(LineOfFireFrom lineOfFireFrom)
{
    const NavTargetPrediction predict(*target(), flightTime(true));
    const MexTransform3d turned = mount_.turnedMuzzleTransform(target()->aimPoint());
    const NavAttackResult fromTurned = lineOfFireFrom(turned);
    if (fromTurned != ATTACK_CLEAR)
        return fromTurned;
    const MexTransform3d current = mount_.currentMuzzleTransform();
    return lineOfFireFrom(current) == ATTACK_CLEAR ? ATTACK_CLEAR : ATTACK_NOT_AIMED;
}

std::ostream& operator<<(std::ostream& out, const NavFiringSolution& solution);
