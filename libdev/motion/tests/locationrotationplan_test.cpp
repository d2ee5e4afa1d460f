// Location-rotation plans: identity before 0, the duration's answer after it, sorted keys.

#include "motion/locationrotationplan.hpp"

#include "motion/tests/transformmatch.hpp"

#include <gtest/gtest.h>

using motiontest::at;
using motiontest::eval;
using motiontest::near;
using motiontest::PI;
using motiontest::turned;

namespace
{
const MexVec3 Z(0, 0, 1);

// All keys turn about z, so the angles between them can be checked by simple proportion.
PhysRotationKey key(float time, float angle)
{
    return {time, MexQuaternion(Z, angle)};
}
} // namespace

TEST(PhysLocationRotationPlanTest, TheConstantPlanHoldsAfterZeroAndIsTheIdentityBefore)
{
    const PhysLocationRotationPlanConstant plan(MexPoint3d(1, 2, 3), MexQuaternion(Z, PI / 2));
    // The plan reports 0.1 s although its answer stays the same at 5 s.
    EXPECT_DOUBLE_EQ(plan.duration(), 0.1);
    EXPECT_TRUE(near(eval(plan, -0.5), MexTransform3d()));
    EXPECT_TRUE(near(eval(plan, 0.0), turned(1, 2, 3, Z, PI / 2)));
    EXPECT_TRUE(near(eval(plan, 5.0), turned(1, 2, 3, Z, PI / 2)));
}

TEST(PhysLocationRotationPlanTest, TheSingleLocationPlanTurnsBetweenItsKeys)
{
    ctl_vector<PhysRotationKey> keys;
    keys.push_back(key(0, 0));
    keys.push_back(key(1, PI / 2));
    keys.push_back(key(2, PI));
    const PhysLocationRotationPlanSingleLocation plan(MexPoint3d(4, 0, 0), keys);
    // The duration comes from the time of the last key.
    EXPECT_DOUBLE_EQ(plan.duration(), 2.0);
    // Before 0 even the location is dropped: the result is the identity, not the first key.
    EXPECT_TRUE(near(eval(plan, -1), MexTransform3d()));
    // Halfway between the keys at 0 and 1 s, so half of the 90° turn.
    EXPECT_TRUE(near(eval(plan, 0.5), turned(4, 0, 0, Z, PI / 4)));
    EXPECT_TRUE(near(eval(plan, 1.0), turned(4, 0, 0, Z, PI / 2)));
    EXPECT_TRUE(near(eval(plan, 9.0), turned(4, 0, 0, Z, PI)));
}

TEST(PhysLocationRotationPlanTest, TheDefaultPlanKeepsItsKeysSortedAndClampedToItsDuration)
{
    PhysDefaultLocationRotationPlan plan(2.0, 2, 0);
    // Without keys: the origin, unturned.
    EXPECT_TRUE(near(eval(plan, 1.0), MexTransform3d()));

    // The later key is added first. At 0.5 s, a quarter of the way from 0 to 8, x = 2 shows that
    // the keys were put in order.
    plan.location(2.0, MexPoint3d(8, 0, 0));
    plan.location(0.0, MexPoint3d(0, 0, 0));
    EXPECT_TRUE(near(eval(plan, 0.5), at(2, 0, 0)));
    // A key beyond the duration lands on it and replaces the key there.
    plan.location(5.0, MexPoint3d(4, 0, 0));
    // Halfway to the new end of 4. Had the key at 2 s kept its 8, x would be 4 here.
    EXPECT_TRUE(near(eval(plan, 1.0), at(2, 0, 0)));
    EXPECT_TRUE(near(eval(plan, 7.0), at(4, 0, 0)));

    // A lone rotation key at 1 s also holds before its own time, so the turn at 0 s is already
    // 90°.
    plan.rotation(1.0, MexQuaternion(Z, PI / 2));
    EXPECT_TRUE(near(eval(plan, 0.0), turned(0, 0, 0, Z, PI / 2)));
    plan.rotation(0.0, MexQuaternion());
    // With keys at 0 and 1 s the turn is interpolated: 45° at 0.5 s, while x is a quarter of 4.
    EXPECT_TRUE(near(eval(plan, 0.5), turned(1, 0, 0, Z, PI / 4)));
    EXPECT_TRUE(near(eval(plan, -0.1), MexTransform3d()));
}

TEST(PhysLocationRotationPlanTest, OneLocationKeyHoldsAtEveryTime)
{
    PhysDefaultLocationRotationPlan plan(3.0, 1, 1);
    plan.location(1.0, MexPoint3d(1, 1, 1));
    // The times lie before the key, on it, after it and past the duration of 3 s.
    for (const double t : {0.0, 1.0, 2.5, 9.0})
        EXPECT_TRUE(near(eval(plan, t), at(1, 1, 1))) << "at " << t;
}
