/*
 * Blends two fixed transforms by splitting both into a position and Euler angles, mixing the six
 * numbers with one shared fraction and building a new transform from them, so nothing is kept
 * between calls.
 */
#include "motion/interpolatetransformsplan.hpp"

#include "maths/eulerangles.hpp"

PhysInterpolateTransformsMotionPlan::PhysInterpolateTransformsMotionPlan(const MexTransform3d& from,
                                                                         const MexTransform3d& to,
                                                                         const double& duration)
    : PhysMotionPlan(duration), from_(from), to_(to)
{
}

void PhysInterpolateTransformsMotionPlan::transform(const double& time, MexTransform3d* pResult) const
{
    // No duration: the end transform from the start.
    const double f = duration() == 0.0 ? 1.0 : time / duration();
    // With f = 0.25, a = 2 and b = 6 this gives 0.75 * 2 + 0.25 * 6 = 3.
    const auto mix = [f](float a, float b) { return static_cast<float>((1.0 - f) * a + f * b); };
    const MexPoint3d p = from_.position();
    const MexPoint3d q = to_.position();
    MexEulerAngles a, b;
    from_.rotation(a);
    to_.rotation(b);
    const MexEulerAngles angles(mix(a.azimuth(), b.azimuth()), mix(a.elevation(), b.elevation()),
                                mix(a.roll(), b.roll()));
    *pResult = MexTransform3d(angles, MexPoint3d(mix(p.x(), q.x()), mix(p.y(), q.y()), mix(p.z(), q.z())));
}
