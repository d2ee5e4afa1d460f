#pragma once

// PhysAccelerateTumblePlan: keyframes of position and Euler angles. Between keyframes the position
// follows one constant acceleration and the angles change linearly (no wrap-around). Saved games
// hold them; the constructor makes one in code.

#include "motion/motionplan.hpp"

#include "motion/eulertransform3d.hpp"

#include "containers/countedptr.hpp"
#include "containers/vector.hpp"
#include "maths/vec3.hpp"

#include <iosfwd>

class PhysAccelerateTumblePlanImpl;

class PhysAccelerateTumblePlan : public PhysMotionPlan
{
public:
    using PerBase = PhysMotionPlan;

    using Keyframes = CtlCountedPtr<ctl_vector<PhysEulerTransform3d>>;
    using Times = CtlCountedPtr<ctl_vector<float>>;

    // keyframes[0] at time 0 and keyframes[i + 1] at times[i]. Lasts until the last time.
    PhysAccelerateTumblePlan(const Keyframes& keyframes, const Times& times, const MexVec3& acceleration);
    explicit PhysAccelerateTumblePlan(PerConstructor);
    ~PhysAccelerateTumblePlan() override;

    void transform(const double& time, MexTransform3d* pResult) const override;

    static const char* perClassName() { return "PhysAccelerateTumblePlan"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const PhysAccelerateTumblePlan& plan);
    friend void perRead(PerIstream& in, PhysAccelerateTumblePlan& plan);

    friend std::ostream& operator<<(std::ostream& out, const PhysAccelerateTumblePlan& plan);

private:
    PhysAccelerateTumblePlanImpl* pImpl_;
};
