#pragma once

// PhysTimedSpinPlan: spin about a fixed axis whose angle follows intervals of constant angular
// acceleration; the object keeps the base's position. Saved games hold them; the constructor
// makes one in code.

#include "motion/motionplan.hpp"

#include "containers/vector.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"

#include <iosfwd>

class PhysTimedSpinPlanImpl;

class PhysTimedSpinPlan : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;

    // Interval i ends at endTimes[i] (rising) with acceleration accelerations[i]; the angles and
    // speeds at the ends follow from the initial ones. Lasts until the last end time.
    PhysTimedSpinPlan(const MexVec3& axis, const MexTransform3d& base, MexRadians initialAngle,
                      MexRadians initialSpeed, const ctl_vector<float>& endTimes,
                      const ctl_vector<MexRadians>& accelerations);
    explicit PhysTimedSpinPlan(PerConstructor);
    ~PhysTimedSpinPlan() override;

    void transform(const double& time, MexTransform3d* pResult) const override;

    static const char* perClassName() { return "PhysTimedSpinPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysTimedSpinPlan& plan);
    friend void perRead(PerIstream& in, PhysTimedSpinPlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysTimedSpinPlan& plan);

private:
    PhysTimedSpinPlanImpl* pImpl_;
};
