#pragma once

// PhysInterpolateTransformsMotionPlan: from one transform to another over the duration, the
// position and each Euler angle interpolated linearly as numbers (an azimuth from 3 to -3 radians
// passes through 0). It extrapolates outside 0 to the duration. Not saved: a holder of one fails
// the save.

#include "motion/motionplan.hpp"

#include "maths/transform3d.hpp"

class PhysInterpolateTransformsMotionPlan : public PhysMotionPlan
{
public:
    PhysInterpolateTransformsMotionPlan(const MexTransform3d& from, const MexTransform3d& to, const double& duration);

    void transform(const double& time, MexTransform3d* pResult) const override;

    static const char* perClassName() { return "PhysInterpolateTransformsMotionPlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }

private:
    MexTransform3d from_;
    MexTransform3d to_;
};
