// Ramp profiles and the travel plan's legs.

#include "motion/lineartravelplan.hpp"
#include "motion/rampacceleration.hpp"

#include "motion/tests/transformmatch.hpp"

#include "base/usererror.hpp"
#include "maths/vec3.hpp"

#include <gtest/gtest.h>

#include <cmath>

using motiontest::at;
using motiontest::eval;
using motiontest::near;
using motiontest::PI;
using motiontest::turned;

TEST(PhysRampAccelerationTest, AcceleratesCruisesAndStops)
{
    const PhysRampAcceleration ramp(10, 0, 2, 0, 1, 1);
    EXPECT_DOUBLE_EQ(ramp.totalTime(), 7.0);
    EXPECT_DOUBLE_EQ(ramp.firstTime(), 2.0);
    EXPECT_DOUBLE_EQ(ramp.secondTime(), 2.0);
    const struct
    {
        double time, distance;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0.5}, {4, 6}, {6, 9.5}, {7, 10}, {9, 10}};
    for (const auto& c : cases)
        EXPECT_NEAR(ramp.distance(c.time), c.distance, 1e-9) << "at " << c.time;
}

TEST(PhysRampAccelerationTest, ProfilesThatCannotCruise)
{
    // Too short to reach the desired speed: it peaks at sqrt 2 after sqrt 2 s.
    const PhysRampAcceleration peak(2, 0, 2, 0, 1, 1);
    EXPECT_NEAR(peak.firstTime(), std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(peak.totalTime(), 2 * std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(peak.distance(peak.totalTime()), 2.0, 1e-5);

    // Faster than desired: the first phase slows down.
    const PhysRampAcceleration slowing(10, 4, 2, 0, 1, 1);
    EXPECT_EQ(slowing.firstAcceleration(), -1.0f);
    EXPECT_DOUBLE_EQ(slowing.firstTime(), 2.0);

    // No room to slow down, and the end speed is the start speed: it keeps 4 for 0.25 s.
    const PhysRampAcceleration keep(1, 4, 2, 4, 1, 1);
    EXPECT_DOUBLE_EQ(keep.totalTime(), 0.25);
    EXPECT_NEAR(keep.distance(0.125), 0.5, 1e-9);
}

TEST(PhysRampAccelerationTest, AMoveThatNeverFitsIsAnErrorAndDoesNotMove)
{
    // Any speed change needs some distance; there is none.
    BaseUserError& errors = BaseUserError::instance();
    const std::uint32_t before = errors.recoverableErrorCount();
    const PhysRampAcceleration ramp(0, 1, 2, 0, 1, 1);
    EXPECT_EQ(errors.recoverableErrorCount(), before + 1);
    EXPECT_EQ(errors.fatalErrorCount(), 0u);
    EXPECT_EQ(ramp.totalTime(), 0.0);
    EXPECT_EQ(ramp.distance(1.0), 0.0);
}

namespace
{
PhysLinearTravelPlan::Route route(std::initializer_list<MexTransform3d> points)
{
    PhysLinearTravelPlan::Route result(new ctl_vector<MexTransform3d>);
    for (const MexTransform3d& point : points)
        result->push_back(point);
    return result;
}
} // namespace

TEST(PhysLinearTravelPlanTest, AStoppingLegFollowsItsRampAndTurnsOnlyInItsLastTwoUnits)
{
    const MexVec3 z(0, 0, 1);
    const PhysLinearTravelPlan plan(route({at(0, 0, 0), turned(10, 0, 0, z, PI / 2)}), 0, 2, 1, 1, 1, 1, 1, true);
    EXPECT_DOUBLE_EQ(plan.duration(), 7.0);
    EXPECT_TRUE(near(eval(plan, -1), at(0, 0, 0)));
    EXPECT_TRUE(near(eval(plan, 1), at(0.5f, 0, 0)));
    // At 4 s 6 units are done, before the turn starts at 8.
    EXPECT_TRUE(near(eval(plan, 4), at(6, 0, 0)));
    // At 6 s 9.5 units: three quarters of the turn.
    EXPECT_TRUE(near(eval(plan, 6), turned(9.5f, 0, 0, z, 0.75f * PI / 2), 1e-4f));
    EXPECT_TRUE(near(eval(plan, 7), turned(10, 0, 0, z, PI / 2)));
    // Back in time: the leg is found again.
    EXPECT_TRUE(near(eval(plan, 1), at(0.5f, 0, 0)));
}

TEST(PhysLinearTravelPlanTest, PointsThatShareAPositionTurnOnTheSpot)
{
    const MexVec3 z(0, 0, 1);
    // A quarter turn clockwise: a negative angle, taken with the negated turn speed.
    const PhysLinearTravelPlan plan(route({at(1, 1, 0), turned(1, 1, 0, z, -PI / 2)}), 0, 1, 1, 1, 1, 1, 1, true);
    ASSERT_GT(plan.duration(), 0.0);
    const MexTransform3d half = eval(plan, plan.duration() / 2);
    EXPECT_TRUE(near(half, turned(1, 1, 0, z, -PI / 4), 1e-4f));
    EXPECT_TRUE(near(eval(plan, plan.duration()), turned(1, 1, 0, z, -PI / 2)));
}

TEST(PhysLinearTravelPlanTest, ARouteOfOnePointIsRefused)
{
    BaseUserError& errors = BaseUserError::instance();
    const std::uint32_t before = errors.recoverableErrorCount();
    const PhysLinearTravelPlan plan(route({at(3, 0, 0)}), 0, 1, 1, 1, 1, 1, 1, true);
    EXPECT_EQ(errors.recoverableErrorCount(), before + 1);
    EXPECT_EQ(plan.duration(), 0.0);
    EXPECT_TRUE(near(eval(plan, 1), at(3, 0, 0)));
}
