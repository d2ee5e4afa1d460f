// Move-spin, timed spin, timed angle and tumble plans.

#include "motion/acceleratetumbleplan.hpp"
#include "motion/movespinplan.hpp"
#include "motion/timedangleplan.hpp"
#include "motion/timedspinplan.hpp"

#include "motion/tests/transformmatch.hpp"

#include <gtest/gtest.h>

using motiontest::at;
using motiontest::eval;
using motiontest::near;
using motiontest::PI;
using motiontest::turned;

namespace
{
const MexVec3 X(1, 0, 0);
const MexVec3 Z(0, 0, 1);

// Each call makes a new list held by a counted pointer, the form in which the plans take and share
// their lists.
template <class T>
CtlCountedPtr<ctl_vector<T>> list(std::initializer_list<T> values)
{
    CtlCountedPtr<ctl_vector<T>> result(new ctl_vector<T>);
    for (const T& value : values)
        result->push_back(value);
    return result;
}

// The angle of a plan turning about x, read back from its transform.
float angleAboutX(const PhysMotionPlan& plan, double t)
{
    // Row 1 holds the turned y axis, (0, cos, sin) for a turn about x. atan2 gives angles from -pi
    // to pi only, so the expected angles must stay in that range; 3 radians just fits.
    const MexTransform3d result = eval(plan, t);
    return std::atan2(result.element(1, 2), result.element(1, 1));
}
} // namespace

TEST(PhysMoveSpinPlanTest, MovesAndSpinsWithoutEnd)
{
    // The axis has length 2, yet the expected turn is about the unit axis: its length must not
    // change the angle. Times 2 and -1 continue the same motion in both directions.
    const PhysMoveSpinPlan plan(MexTransform3d(), MexVec3(1, 0, 0), MexVec3(0, 0, 2), PI / 2, 1.0);
    EXPECT_TRUE(near(eval(plan, 1), turned(1, 0, 0, Z, PI / 2)));
    EXPECT_TRUE(near(eval(plan, 2), turned(2, 0, 0, Z, PI)));
    EXPECT_TRUE(near(eval(plan, -1), turned(-1, 0, 0, Z, -PI / 2)));
}

TEST(PhysTimedSpinPlanTest, TheAngleFollowsTheIntervalsAccelerations)
{
    ctl_vector<float> ends;
    ends.push_back(2.0f);
    ctl_vector<MexRadians> accelerations;
    accelerations.push_back(MexRadians(1.0f));
    // From rest with acceleration 1 the angle is 0.5 * t * t: 0.5 at time 1 and 2 at time 2, where
    // the only interval ends. Later times hold 2.
    const PhysTimedSpinPlan plan(X, at(5, 0, 0), 0.0f, 0.0f, ends, accelerations);
    EXPECT_DOUBLE_EQ(plan.duration(), 2.0);
    EXPECT_NEAR(angleAboutX(plan, 1.0), 0.5f, 1e-6f);
    EXPECT_NEAR(angleAboutX(plan, 2.0), 2.0f, 1e-6f);
    EXPECT_NEAR(angleAboutX(plan, 9.0), 2.0f, 1e-6f);
    EXPECT_EQ(eval(plan, 1.0).position(), MexPoint3d(5, 0, 0));
}

TEST(PhysTimedAnglePlanTest, InterpolatesBetweenTimedAnglesAndRestartsWhenGoingBack)
{
    // The angles are 0 at time 0, 1 at time 1 and 3 at time 2, so 1.5 gives 2, half way between 1
    // and 3.
    const PhysTimedAnglePlan plan(list<MexRadians>({0.0f, 1.0f, 3.0f}), list<float>({1.0f, 2.0f}), X,
                                  MexPoint3d(0, 1, 0));
    EXPECT_DOUBLE_EQ(plan.duration(), 2.0);
    EXPECT_NEAR(angleAboutX(plan, 0.5), 0.5f, 1e-6f);
    EXPECT_NEAR(angleAboutX(plan, 1.5), 2.0f, 1e-6f);
    // The call before left the plan remembering its second interval; this earlier time must find
    // the first one again.
    EXPECT_NEAR(angleAboutX(plan, 0.5), 0.5f, 1e-6f);
    EXPECT_NEAR(angleAboutX(plan, 2.0), 3.0f, 1e-6f);
    EXPECT_NEAR(angleAboutX(plan, 4.0), 3.0f, 1e-6f);
    EXPECT_EQ(eval(plan, 0.5).position(), MexPoint3d(0, 1, 0));

    // A first time of 0: below 0 the first interval gives its end angle.
    const PhysTimedAnglePlan zero(list<MexRadians>({0.0f, 1.0f, 2.0f}), list<float>({0.0f, 1.0f}), X, MexPoint3d());
    EXPECT_NEAR(angleAboutX(zero, -1.0), 1.0f, 1e-6f);
}

TEST(PhysAccelerateTumblePlanTest, ReachesEachKeyframeAndTurnsTheLongWay)
{
    // From 3 to -3 radians the short way is about 0.28 through pi. The plan must instead follow
    // the numbers and turn by -6.
    const auto keyframes = list<PhysEulerTransform3d>({
        PhysEulerTransform3d(MexEulerAngles(3.0f, 0, 0), MexPoint3d(0, 0, 0)),
        PhysEulerTransform3d(MexEulerAngles(-3.0f, 0, 0), MexPoint3d(4, 0, 2)),
        PhysEulerTransform3d(MexEulerAngles(-3.0f, 0, 0), MexPoint3d(4, 0, 0)),
    });
    // The times 2 and 3 belong to the second and third keyframes; the first is at time 0. The
    // vector is a constant acceleration that bends the path between them.
    const PhysAccelerateTumblePlan plan(keyframes, list<float>({2.0f, 3.0f}), MexVec3(0, 0, -1));
    EXPECT_DOUBLE_EQ(plan.duration(), 3.0);
    EXPECT_TRUE(near(eval(plan, 0), MexTransform3d(MexEulerAngles(3.0f, 0, 0), MexPoint3d(0, 0, 0)), 1e-4f));
    EXPECT_TRUE(near(eval(plan, 2), MexTransform3d(MexEulerAngles(-3.0f, 0, 0), MexPoint3d(4, 0, 2)), 1e-4f));
    // The last segment drops from 2 to 0 in one second under acceleration -1, so it starts at
    // speed -1.5. After half a second z is 2 - 0.75 - 0.125 = 1.125.
    EXPECT_TRUE(near(eval(plan, 2.5), MexTransform3d(MexEulerAngles(-3.0f, 0, 0), MexPoint3d(4, 0, 1.125f)), 1e-4f));
    EXPECT_TRUE(near(eval(plan, 5), MexTransform3d(MexEulerAngles(-3.0f, 0, 0), MexPoint3d(4, 0, 0))));
    // Half way through the first segment the azimuth has turned -3 of -6 radians: 0.
    const MexTransform3d half = eval(plan, 1.0);
    MexEulerAngles angles;
    half.rotation(angles);
    EXPECT_NEAR(angles.azimuth(), 0.0f, 1e-4f);
}
