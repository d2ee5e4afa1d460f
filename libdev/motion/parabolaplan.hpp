#pragma once

// PhysParabolaMotionPlan: along the arc z = a(x - b)² + c at y = 0 of a frame, at a constant speed
// along the frame's x axis and always facing along the arc; at time 0 at x = 0 of the frame. It
// goes on beyond its duration and before 0. Not saved: its class does not name itself, and a
// holder of one fails the save.

#include "motion/motionplan.hpp"

#include "maths/transform3d.hpp"

class PhysParabolaMotionPlan : public PhysMotionPlan
{
public:
    PhysParabolaMotionPlan(const MexTransform3d& frame, const double& duration, float a, float b, float c,
                           float speed);

    void transform(const double& time, MexTransform3d* pResult) const override;

private:
    MexTransform3d frame_;
    float a_;
    float b_;
    float c_;
    float speed_;
};
