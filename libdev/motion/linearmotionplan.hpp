#pragma once

// PhysLinearMotionPlan: moves through timed transforms. Between two neighbouring keyframes the
// position moves on the straight line at constant speed and the orientation turns at constant
// angular speed about one fixed axis, the shorter way round. The segment used last is cached,
// so evaluating at rising times costs the same each call.

#include "motion/motionplan.hpp"

#include <iosfwd>

class MexTransform3d;
class PhysLinearMotionPlanImpl;

class PhysLinearMotionPlan : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;

    // Entries (0, from) and (duration, to).
    PhysLinearMotionPlan(const MexTransform3d& from, const MexTransform3d& to, const double& duration);
    explicit PhysLinearMotionPlan(PerConstructor);
    ~PhysLinearMotionPlan() override;

    // Appends the keyframe (time, transform); the plan then lasts until time. Times must not fall.
    void add(const MexTransform3d& transform, const double& time);

    void transform(const double& time, MexTransform3d* pResult) const override;

    static const char* perClassName() { return "PhysLinearMotionPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysLinearMotionPlan& plan);
    friend void perRead(PerIstream& in, PhysLinearMotionPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysLinearMotionPlan& plan);

private:
    PhysLinearMotionPlanImpl* pImpl_;
};
