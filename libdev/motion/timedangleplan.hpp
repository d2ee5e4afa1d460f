#pragma once

// PhysTimedAnglePlan: a fixed position and a turn about a fixed axis whose angle is interpolated
// linearly between timed values.

#include "motion/motionplan.hpp"

#include "containers/countedptr.hpp"
#include "containers/vector.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"
#include "maths/vec3.hpp"

#include <iosfwd>

class PhysTimedAnglePlanImpl;

class PhysTimedAnglePlan : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;

    using Angles = CtlCountedPtr<ctl_vector<MexRadians>>;
    using Times = CtlCountedPtr<ctl_vector<float>>;

    // angles[0] at time 0 and angles[i + 1] at times[i]: one more angle than times. Both lists
    // are shared. Lasts until the last time.
    PhysTimedAnglePlan(const Angles& angles, const Times& times, const MexVec3& axis, const MexPoint3d& position);
    explicit PhysTimedAnglePlan(PerConstructor);
    ~PhysTimedAnglePlan() override;

    void transform(const double& time, MexTransform3d* pResult) const override;

    static const char* perClassName() { return "PhysTimedAnglePlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysTimedAnglePlan& plan);
    friend void perRead(PerIstream& in, PhysTimedAnglePlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysTimedAnglePlan& plan);

private:
    PhysTimedAnglePlanImpl* pImpl_;
};
