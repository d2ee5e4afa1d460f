#pragma once

// PhysMoveSpinPlan: constant velocity in the start's axes and constant spin about an axis of the
// object, without end: it goes on beyond its duration and runs backwards before 0. Saved games
// hold them; the constructor makes one in code.

#include "motion/motionplan.hpp"

#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"

#include <iosfwd>

class PhysMoveSpinPlanImpl;

class PhysMoveSpinPlan : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;

    // velocity in units per second in the axes of start, angular speed in radians per second.
    PhysMoveSpinPlan(const MexTransform3d& start, const MexVec3& velocity, const MexVec3& axis, float angularSpeed,
                     const double& duration);
    explicit PhysMoveSpinPlan(PerConstructor);
    ~PhysMoveSpinPlan() override;

    void transform(const double& time, MexTransform3d* pResult) const override;

    static const char* perClassName() { return "PhysMoveSpinPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysMoveSpinPlan& plan);
    friend void perRead(PerIstream& in, PhysMoveSpinPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysMoveSpinPlan& plan);

private:
    PhysMoveSpinPlanImpl* pImpl_;
};
