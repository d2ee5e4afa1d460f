// The linear motion plan: keyframes, the shorter turn, the segment cache and its persistence.

#include "motion/linearmotionplan.hpp"

#include "motion/tests/planfile.hpp"
#include "motion/tests/transformmatch.hpp"

#include "persistence/intrusivecountedptr.hpp"

#include <gtest/gtest.h>

using motiontest::at;
using motiontest::eval;
using motiontest::near;
using motiontest::PI;
using motiontest::turned;

namespace
{
const MexVec3 Z(0, 0, 1);

// Identity to (2, 0, 0) turned 270° about z over 2 s.
PhysLinearMotionPlan threeQuarterTurn()
{
    return PhysLinearMotionPlan(MexTransform3d(), turned(2, 0, 0, Z, 1.5f * PI), 2.0);
}

// Keyframes at 0, 1 and 2 s, with a quarter turn in each second, so there are two segments for the
// search to choose from. The caller owns the returned plan.
PhysLinearMotionPlan* threeEntries()
{
    auto* pPlan = new PhysLinearMotionPlan(MexTransform3d(), turned(1, 0, 0, Z, PI / 2), 1.0);
    pPlan->add(turned(1, 1, 0, Z, PI), 2.0);
    return pPlan;
}
} // namespace

TEST(PhysLinearMotionPlanTest, AThreeQuarterTurnIsPerformedAsAQuarterTheOtherWay)
{
    const PhysLinearMotionPlan plan = threeQuarterTurn();
    EXPECT_TRUE(near(eval(plan, 0.0), MexTransform3d()));
    // 270° about z equals 90° about -z, so half the time gives 45° about -z.
    EXPECT_TRUE(near(eval(plan, 1.0), turned(1, 0, 0, MexVec3(0, 0, -1), PI / 4)));
    EXPECT_TRUE(near(eval(plan, 2.0), turned(2, 0, 0, Z, 1.5f * PI)));
    // Past its duration the plan stays at the end and does not extrapolate, unlike times below 0.
    EXPECT_TRUE(near(eval(plan, 7.0), turned(2, 0, 0, Z, 1.5f * PI)));
    // Below 0 the first segment extends backwards.
    EXPECT_TRUE(near(eval(plan, -1.0), turned(-1, 0, 0, Z, PI / 4)));
}

TEST(PhysLinearMotionPlanTest, GoingBackRestartsTheSearchAndGivesWhatAFreshPlanGives)
{
    const std::unique_ptr<PhysLinearMotionPlan> plan(threeEntries());
    // The times cross the keyframe at 1 s in both directions and finish exactly on it, coming from
    // the later segment.
    const double times[] = {1.5, 0.5, 1.5, 1.0};
    for (const double t : times)
    {
        // A new plan has no earlier evaluation behind it, so a difference could only come from the
        // segment the reused plan remembers.
        const std::unique_ptr<PhysLinearMotionPlan> fresh(threeEntries());
        EXPECT_TRUE(near(eval(*plan, t), eval(*fresh, t))) << "at " << t;
    }
    // An inner entry's time gives that entry exactly.
    const MexTransform3d inner = eval(*plan, 1.0);
    // The position is compared exactly, not through near(): on a keyframe no rounding from
    // interpolation is accepted.
    EXPECT_EQ(inner.position(), MexPoint3d(1, 0, 0));
    EXPECT_TRUE(near(eval(*plan, 0.5), turned(0.5f, 0, 0, Z, PI / 4)));
    EXPECT_TRUE(near(eval(*plan, 1.5), turned(1, 0.5f, 0, Z, 0.75f * PI)));
}

TEST(PhysLinearMotionPlanTest, AZeroDurationGivesTheEndAtEveryTime)
{
    const PhysLinearMotionPlan plan(at(0, 0, 0), at(3, 0, 0), 0.0);
    for (const double t : {-1.0, 0.0, 1.0})
        EXPECT_TRUE(near(eval(plan, t), at(3, 0, 0))) << "at " << t;
}

TEST(PhysLinearMotionPlanTest, AnAddedKeyframeExtendsThePlan)
{
    PhysLinearMotionPlan plan(at(0, 0, 0), at(2, 0, 0), 2.0);
    plan.add(at(4, 0, 0), 3.0);
    EXPECT_EQ(plan.duration(), 3.0);
    // 2.5 s lies halfway between the old end at 2 s and the new keyframe at 3 s, so x is halfway
    // between 2 and 4.
    EXPECT_TRUE(near(eval(plan, 2.5), at(3, 0, 0)));
    // A repeated time interpolates nothing: the later entry holds.
    plan.add(at(9, 0, 0), 3.0);
    plan.add(at(10, 0, 0), 4.0);
    // At exactly 3 s the answer is still x = 4, from the first entry with that time. At 3.5 s the
    // segment runs from 9 to 10 and gives 9.5.
    EXPECT_TRUE(near(eval(plan, 3.0), at(4, 0, 0)));
    EXPECT_TRUE(near(eval(plan, 3.5), at(9.5f, 0, 0)));
}

TEST(PhysLinearMotionPlanTest, APlanReadBackContinuesFromItsCachedSegment)
{
    Persistence::instance().registerClass<PhysLinearMotionPlan>();
    const PhysMotionPlan::PlanPtr plan(threeEntries());
    // Evaluating in the second segment moves the cache off its initial state before the plan is
    // saved.
    eval(*plan, 1.5);
    ASSERT_TRUE(motiontest::save("linear.bin", [&](PerOstream& out) { out << plan; }));
    PhysMotionPlan::PlanPtr read;
    // load() returns the error text, so an empty string means success.
    EXPECT_EQ(motiontest::load("linear.bin", [&](PerIstream& in) { in >> read; }), "");
    ASSERT_TRUE(read.isSet());
    EXPECT_STREQ(read->perMostDerivedClassName(), "PhysLinearMotionPlan");
    EXPECT_EQ(read->duration(), 2.0);
    // The first time lies in the segment cached at the save, the second makes the plan read back
    // search from an earlier one, and the last lies before the start.
    for (const double t : {1.75, 0.25, 2.0, -0.5})
        EXPECT_TRUE(near(eval(*read, t), eval(*plan, t))) << "at " << t;
}
