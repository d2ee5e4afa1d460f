// Scalar and vector plans.

#include "motion/acceleratedscalarplan.hpp"
#include "motion/acceleratingintervalscalarplan.hpp"
#include "motion/linearscalarplan.hpp"
#include "motion/linearvector3dplan.hpp"

#include <gtest/gtest.h>

namespace
{
// The caller names the container V and the compiler deduces T from the braces, so one helper
// serves ctl_vector and ctl_nb_vector alike.
template <class V, class T>
V list(std::initializer_list<T> values)
{
    V result;
    for (const T& value : values)
        result.push_back(value);
    return result;
}
} // namespace

TEST(PhysLinearScalarPlanTest, InterpolatesAndHoldsItsEnds)
{
    // There is one more value than times: 0 belongs to time 0, 10 to time 1 and 20 to time 3. Time
    // 2 is half way through the second segment, so it gives 15.
    PhysLinearScalarPlan plan(list<ctl_vector<float>>({1.0f, 3.0f}), list<ctl_vector<float>>({0.0f, 10.0f, 20.0f}));
    EXPECT_DOUBLE_EQ(plan.duration(), 3.0);
    const struct
    {
        double time;
        float value;
    } cases[] = {{-1, 0}, {0, 0}, {0.5, 5}, {1, 10}, {2, 15}, {3, 20}, {9, 20}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(plan.value(c.time), c.value) << "at " << c.time;
    // The duration does not change the values.
    plan.duration(1.0);
    // Time 2 now lies beyond the duration of 1 and still gives 15: this plan clamps by its own
    // times.
    EXPECT_FLOAT_EQ(plan.value(2.0), 15.0f);
}

TEST(PhysLinearScalarPlanTest, RepeatedTimesGiveTheLaterValue)
{
    // The middle segment has no length. At the repeated time 1 the plan gives 10, where the first
    // segment ends; after it the values start from 20, so 1.5 gives 25.
    const PhysLinearScalarPlan plan(list<ctl_vector<float>>({1.0f, 1.0f, 2.0f}),
                                    list<ctl_vector<float>>({0.0f, 10.0f, 20.0f, 30.0f}));
    EXPECT_FLOAT_EQ(plan.value(1.0), 10.0f);
    EXPECT_FLOAT_EQ(plan.value(1.5), 25.0f);
}

TEST(PhysLinearVector3dPlanTest, InterpolatesBetweenItsPoints)
{
    const PhysLinearVector3dPlan plan(list<ctl_nb_vector<double>>({2.0}),
                                      list<ctl_nb_vector<MexVec3>>({MexVec3(0, 0, 0), MexVec3(2, 4, 6)}));
    MexVec3 v;
    plan.value(1.0, v);
    EXPECT_EQ(v, MexVec3(1, 2, 3));
    plan.value(2.0, v);
    EXPECT_EQ(v, MexVec3(2, 4, 6));
    plan.value(0.0, v);
    EXPECT_EQ(v, MexVec3(0, 0, 0));
}

TEST(PhysAcceleratingIntervalTest, ChoosesTheVelocityThatReachesTheEnd)
{
    // The arguments act as start, end, acceleration and duration. With no acceleration the
    // velocity is 10 / 2 = 5.
    const PhysAcceleratingInterval steady(0, 10, 0, 2);
    EXPECT_FLOAT_EQ(steady.velocity(), 5.0f);
    // Acceleration 2 covers 0.5 * 2 * 2 * 2 = 4 of the 10 in two seconds, which leaves 6 for the
    // starting velocity: 3 per second.
    const PhysAcceleratingInterval speeding(0, 10, 2, 2);
    EXPECT_FLOAT_EQ(speeding.velocity(), 3.0f);
    EXPECT_FLOAT_EQ(speeding.value(2.0), 10.0f);
    // An interval without duration has no velocity that reaches its end: it gives 0 and stays at
    // its start value.
    const PhysAcceleratingInterval none(4, 10, 2, 0);
    EXPECT_FLOAT_EQ(none.velocity(), 0.0f);
    EXPECT_FLOAT_EQ(none.value(0.0), 4.0f);
}

TEST(PhysAcceleratingIntervalScalarPlanTest, JoinsItsIntervalsAndClampsByItsDuration)
{
    // The durations 2 and 1 add up to 3. The values may jump where intervals meet, here from 10 to
    // 20.
    PhysAcceleratingIntervalScalarPlan plan(list<ctl_vector<PhysAcceleratingInterval>>(
        {PhysAcceleratingInterval(0, 10, 0, 2), PhysAcceleratingInterval(20, 30, 0, 1)}));
    EXPECT_DOUBLE_EQ(plan.duration(), 3.0);
    EXPECT_FLOAT_EQ(plan.value(-1.0), 0.0f);
    // The end of the first interval is its end value, not the next one's start.
    EXPECT_FLOAT_EQ(plan.value(2.0), 10.0f);
    // Half a second into the second interval: 20 + 10 * 0.5.
    EXPECT_FLOAT_EQ(plan.value(2.5), 25.0f);
    EXPECT_FLOAT_EQ(plan.value(5.0), 30.0f);
    // A shorter duration holds the last value from there.
    plan.duration(2.5);
    // By its interval the value at 2.6 would be 26; past the shortened duration it is the final
    // 30.
    EXPECT_FLOAT_EQ(plan.value(2.6), 30.0f);
}

TEST(PhysAcceleratedScalarPlanTest, AddsTheRampsOneAfterTheOther)
{
    // Each ramp covers 10 in 7 seconds: 2 seconds up to speed 2, 3 seconds at that speed and 2
    // seconds down, covering 2, 6 and 2. The values start from 1.
    const PhysAcceleratedScalarPlan plan(
        list<ctl_vector<PhysRampAcceleration>>({PhysRampAcceleration(10, 0, 2, 0, 1, 1),
                                                PhysRampAcceleration(10, 0, 2, 0, 1, 1)}),
        1.0f);
    EXPECT_DOUBLE_EQ(plan.duration(), 14.0);
    EXPECT_FLOAT_EQ(plan.value(-1.0), 1.0f);
    // 1 + 2 from speeding up + 2 * 2 at full speed.
    EXPECT_FLOAT_EQ(plan.value(4.0), 7.0f);
    // One second into the second ramp: 1 + 10 + 0.5.
    EXPECT_FLOAT_EQ(plan.value(8.0), 11.5f);
    EXPECT_FLOAT_EQ(plan.value(20.0), 21.0f);
}
