// The interpolating and parabola plans.

#include "motion/interpolatetransformsplan.hpp"
#include "motion/parabolaplan.hpp"

#include "motion/tests/transformmatch.hpp"

#include <gtest/gtest.h>

#include <cmath>

using motiontest::at;
using motiontest::eval;
using motiontest::near;
using motiontest::PI;

TEST(PhysInterpolateTransformsMotionPlanTest, InterpolatesPositionAndEulerAnglesAndExtrapolates)
{
    const MexTransform3d to(MexEulerAngles(PI / 2, 0, 0), MexPoint3d(4, 0, 0));
    const PhysInterpolateTransformsMotionPlan plan(MexTransform3d(), to, 2.0);
    // Half the duration gives half of the 90° turn and half of the 4 units.
    EXPECT_TRUE(near(eval(plan, 1), MexTransform3d(MexEulerAngles(PI / 4, 0, 0), MexPoint3d(2, 0, 0))));
    // 3 s is one and a half times the duration, so both angle and position go on past the end: 1.5
    // * 90° = 135° and 1.5 * 4 = 6.
    EXPECT_TRUE(near(eval(plan, 3), MexTransform3d(MexEulerAngles(0.75f * PI, 0, 0), MexPoint3d(6, 0, 0)), 1e-5f));

    const PhysInterpolateTransformsMotionPlan instant(MexTransform3d(), to, 0.0);
    EXPECT_TRUE(near(eval(instant, 0), to));
}

TEST(PhysParabolaMotionPlanTest, FollowsTheArcFacingAlongIt)
{
    const PhysParabolaMotionPlan plan(MexTransform3d(), 2.0, -1, 1, 1, 1);
    EXPECT_EQ(eval(plan, 0).position(), MexPoint3d(0, 0, 0));
    EXPECT_TRUE(near(eval(plan, 1), at(1, 0, 1)));
    const float r5 = std::sqrt(5.0f);
    // The expected points fit z = 1 - (x - 1)², whose slope at x = 2 is -2. The first axis is
    // therefore (1, 0, -2) / sqrt 5, and the third stands at right angles to it.
    const MexTransform3d end(MexVec3(1 / r5, 0, -2 / r5), MexVec3(0, 1, 0), MexVec3(2 / r5, 0, 1 / r5),
                             MexPoint3d(2, 0, 0));
    EXPECT_TRUE(near(eval(plan, 2), end));

    // A flat arc: a straight line at height c.
    const PhysParabolaMotionPlan flat(at(0, 5, 0), 1.0, 0, 0, 3, 2);
    EXPECT_TRUE(near(eval(flat, 1.5), at(3, 5, 3)));
}
