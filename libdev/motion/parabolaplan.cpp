/*
 * Evaluates the arc and its tangent in the frame's own coordinates, then carries both through the
 * frame to build the result.
 */
#include "motion/parabolaplan.hpp"

#include "maths/vec3.hpp"

#include <cmath>

PhysParabolaMotionPlan::PhysParabolaMotionPlan(const MexTransform3d& frame, const double& duration, float a,
                                               float b, float c, float speed)
    : PhysMotionPlan(duration), frame_(frame), a_(a), b_(b), c_(c), speed_(speed)
{
}

void PhysParabolaMotionPlan::transform(const double& time, MexTransform3d* pResult) const
{
    const float x = static_cast<float>(speed_ * time);
    const float u = x - b_;
    MexPoint3d position(x, 0.0f, a_ * u * u + c_);
    frame_.transform(position);

    // Derivative of the arc. A slope of 0.75 gives norm 1.25 and the unit tangent (0.8, 0, 0.6),
    // which has no y part.
    const float slope = 2.0f * a_ * u;
    const float norm = std::sqrt(slope * slope + 1.0f);
    MexVec3 tangent(1.0f / norm, 0.0f, slope / norm);
    frame_.transform(tangent);
    MexVec3 y;
    frame_.yBasis(y);
    MexVec3 z;
    MexVec3::crossProduct(tangent, y, z);
    *pResult = MexTransform3d(tangent, y, z, position);
}
