#pragma once
// NavLinearProjectileSolution: a weapon whose projectiles fly straight from the muzzle to the aim
// point and on to the full range. Its line of fire is the segment from the muzzle to the aim
// point, tested against obstacles, the ground and the other mobile actors.

#include "navigation/firingsolution.hpp"

#include "maths/point3d.hpp"

class NavLinearProjectileSolution : public NavProjectileSolution
{
public:
    using NavProjectileSolution::NavProjectileSolution;

    // From the turned muzzle, then the current one.
    NavAttackResult checkLineOfFire(W4dEntity*& pEntity, MexPoint3d& hitPoint) override;
    // For the current muzzle, the target predicted by the flight time with the fire delay.
    void aimPoint(MexPoint3d& point) override;
    // Straight along the aim to the full range, up to the first obstacle or ground hit.
    PlanPtr launchPlan(const MexTransform3d& parent, std::int32_t& hitKind, double& timeToImpact) override;

    const MexPoint3d& lastAimPoint() const { return aimPoint_; }

private:
    // The core test for the muzzle and, where it could fire, the segment to the aim point.
    NavAttackResult lineOfFireFrom(const MexTransform3d& muzzle, W4dEntity*& pEntity, MexPoint3d& hitPoint);

    MexPoint3d aimPoint_;
};
