// Motion constraints on a camera over the demo level: the zenith constraint's settings, natural
// pitch, zoom-dependent panning, bounds and near clip; its damped follower and soft range; the
// free and first-person constraints.

#include "game/logic/cameras/freeconstraints.hpp"
#include "game/logic/cameras/tests/camerasfixture.hpp"
#include "game/logic/cameras/zenithconstraint.hpp"

#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "terrain/levelingame.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"

#include <cmath>
#include <numbers>

namespace
{
constexpr double PI = std::numbers::pi;

// Turns degrees into radians, as a float to match the constraint's getters: 30 gives about 0.5236.
float degrees(double d)
{
    return float(d * PI / 180.0);
}

// Puts a camera 15 above the ground at the centre of the level, with an elevation of 50 degrees,
// for the constraints under test to move.
class Constraints : public camtest::CamerasTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the lines below need its level and scene manager.
        CamerasTest::SetUp();
        centreX_ = float(pLevel_->xLength() / 2);
        centreY_ = float(pLevel_->yLength() / 2);
        pCamera_ = new W4dPerspectiveCamera(
            pManager_, pLevel_->domainAt(centreX_, centreY_),
            MexTransform3d(MexEulerAngles(0.0f, degrees(50), 0.0f),
                           MexPoint3d(centreX_, centreY_, ground(centreX_, centreY_) + 15.0f)));
    }
    void TearDown() override
    {
        // The camera goes while the scene manager and the level's domain it was made with still
        // exist.
        delete pCamera_;
        CamerasTest::TearDown();
    }
    // Tests that change settings write them to the registry before calling this, and build a new
    // constraint for each set of values.
    std::unique_ptr<VLLogVLZenithMotionConstraint> zenith(float minHeight = 6, float maxHeight = 60,
                                                          bool circular = true)
    {
        return std::make_unique<VLLogVLZenithMotionConstraint>(pCamera_, pScene_, pLevel_.get(), minHeight, maxHeight,
                                                               circular);
    }
    // n steps of dt with the state, each from a fresh copy of it.
    static void steps(VLLogVLZenithMotionConstraint& c, VLLogCameraMotionState state, int n, double dt = 0.1)
    {
        MexTransform3d t;
        for (int i = 0; i < n; ++i)
        {
            // apply() may write to the state, as it does when it clamps the turn rate, so a copy
            // keeps the input the same for every step.
            VLLogCameraMotionState s = state;
            c.apply(&t, &s, dt);
        }
    }

    float centreX_ = 0;
    float centreY_ = 0;
    W4dPerspectiveCamera* pCamera_ = nullptr;
};
} // namespace

TEST_F(Constraints, ZenithSettingsAreCorrectedAsTheGameNeedsThem)
{
    {
        const auto c = zenith();
        EXPECT_FLOAT_EQ(c->minPitch(), degrees(30));
        EXPECT_FLOAT_EQ(c->maxPitch(), degrees(90));
        EXPECT_FLOAT_EQ(c->maxSpeed(), 25.0f);
        EXPECT_TRUE(c->automaticElevation());
        EXPECT_TRUE(c->headingFree());
    }
    // Both pitches lie outside the accepted range: 10 is raised to 15 and 120 is lowered to 90.
    setting("Zenith minimum pitch", "10");
    setting("Zenith maximum pitch", "120");
    setting("Zenith max speed", "40.5");
    setting("Zenith heading latitude check", "on");
    struct Case
    {
        const char* elevation;
        bool automatic;
    };
    // The elevation setting is matched by its exact text: "No" and "off" leave the automatic
    // elevation on, and "no" turns it off.
    for (const Case& k : {Case{"No", true}, Case{"off", true}, Case{"no", false}})
    {
        setting("auto Alter Elevation Angle On height", k.elevation);
        const auto c = zenith();
        EXPECT_FLOAT_EQ(c->minPitch(), degrees(15));
        EXPECT_FLOAT_EQ(c->maxPitch(), degrees(90));
        EXPECT_FLOAT_EQ(c->maxSpeed(), 40.5f);
        EXPECT_FALSE(c->headingFree());
        EXPECT_EQ(c->automaticElevation(), k.automatic) << k.elevation;
    }
}

// Height is distance times the sine of the pitch. At distance 12 a pitch of 30 degrees gives the
// minimum height 6; at distance 60 it takes 90 degrees to give 60.
TEST_F(Constraints, TheNaturalPitchRunsFromTheMinimumToTheMaximumHeight)
{
    const auto c = zenith(6, 60);
    const float low = c->naturalPitch(12.0f);
    EXPECT_NEAR(low, degrees(30), 1e-4);
    EXPECT_NEAR(12.0f * std::sin(low), 6.0f, 1e-3);
    const float high = c->naturalPitch(60.0f);
    // The sine is nearly flat at 90 degrees, so a tiny error in height becomes a much larger one
    // in the angle; hence the wider tolerance.
    EXPECT_NEAR(high, degrees(90), 2e-3);
    EXPECT_NEAR(60.0f * std::sin(high), 60.0f, 1e-3);
}

TEST_F(Constraints, PanningZoomedInIsSlowerAndTheNearClipFollowsTheZoom)
{
    // With the automatic elevation off the pitch stays at 30 degrees while zooming, which fixes
    // the distance limits at 6 / 0.5 = 12 and 60 / 0.5 = 120.
    setting("auto Alter Elevation Angle On height", "no");
    const auto c = zenith(6, 60);
    MexPoint3d middle(centreX_, centreY_, 0);
    c->constrainPosition(&middle);
    VLLogCameraMotionState zoom(MexPoint2d(1, 0));
    zoom.vertical = -25;
    // 200 steps of 0.1 s are 20 s of zooming, enough to come to rest at the limit.
    steps(*c, zoom, 200);
    EXPECT_NEAR(c->distance(), 6.0f / std::sin(degrees(30)), 1e-3) << "the stored pitch starts at the minimum";
    EXPECT_NEAR(pCamera_->hitherClipDistance(), 1.0, 1e-4);

    VLLogCameraMotionState pan(MexPoint2d(1, 0));
    pan.forward = 20;
    // Pans for a single 0.1 s step and returns how far the target point travelled over the ground.
    const auto moved = [&] {
        const float x = c->targetX(), y = c->targetY();
        steps(*c, pan, 1);
        return std::hypot(c->targetX() - x, c->targetY() - y);
    };
    const float near = moved();
    zoom.vertical = 25;
    steps(*c, zoom, 200);
    EXPECT_NEAR(c->distance(), 60.0f / std::sin(degrees(30)), 1e-3);
    EXPECT_NEAR(pCamera_->hitherClipDistance(), 15.0, 1e-4);
    const float far = moved();
    // Zoomed right out, the pan runs at its full speed, 20 x 0.1 = 2. Zoomed right in, it covers
    // 0.35 of that, about 0.7.
    EXPECT_NEAR(far, 20.0f * 0.1f, 1e-3);
    EXPECT_NEAR(near / far, 0.35f, 1e-3);
}

TEST_F(Constraints, TheTargetPointNeverLeavesTheCircle)
{
    const auto c = zenith();
    // The circle is half the longer side of the level, less 0.01. The 1e-2 allowed in the loop
    // below gives that back, so the target may not pass half the side.
    const float radius = 0.5f * float(std::max(pLevel_->xLength(), pLevel_->yLength())) - 0.01f;
    const auto offCentre = [&] { return std::hypot(c->targetX() - centreX_, c->targetY() - centreY_); };
    MexPoint3d outside(-500, -500, 0);
    c->constrainPosition(&outside);
    EXPECT_NEAR(offCentre(), radius, 1e-2) << "pulled back onto the circle";
    MexPoint3d centre(centreX_, centreY_, 0);
    c->constrainPosition(&centre);
    EXPECT_NEAR(offCentre(), 0.0f, 1e-3) << "at the centre without a pan step it stays";
    VLLogCameraMotionState pan(MexPoint2d(1, 0));
    pan.forward = 25;
    pan.side = 10;
    // 100 s of panning, checked after every step so that a brief overshoot shows too.
    for (int i = 0; i < 400; ++i)
    {
        steps(*c, pan, 1, 0.25);
        ASSERT_LE(offCentre(), radius + 1e-2f) << "step " << i;
    }
    EXPECT_GT(offCentre(), 0.95f * radius) << "it reaches the edge";
}

TEST_F(Constraints, WithoutInputASettledCameraIsNotRecomputed)
{
    const auto c = zenith();
    VLLogCameraMotionState still(MexPoint2d(1, 0));
    steps(*c, still, 50);
    ASSERT_TRUE(c->isSettled());
    const MexTransform3d before = pCamera_->globalTransform();
    MexTransform3d t;
    c->apply(&t, &still, 0.1);
    // t began as a default transform, so exact equality shows that apply() filled it with the
    // camera's present one.
    EXPECT_TRUE(camtest::nearTransform(t, before, 0.0f));
    // The turn rate is clamped to 120 degrees a second.
    VLLogCameraMotionState turn(MexPoint2d(1, 0));
    // 10 radians a second is far above the limit. Half a second at the clamped rate turns 60
    // degrees, and the clamped rate is written back to the caller's state.
    turn.turn = 10.0;
    const float heading = c->heading();
    c->apply(&t, &turn, 0.5);
    EXPECT_NEAR(c->heading() - heading, degrees(60), 1e-4);
    EXPECT_NEAR(turn.turn, 2.0 * PI / 3.0, 1e-6);
}

TEST_F(Constraints, DampedValueAndSoftRange)
{
    VLLogDampedValue value(0.125);
    // An update over no time leaves value and velocity at zero, however far off the goal of 10 is.
    value.update(10.0f, 0.0f, 0.0);
    EXPECT_EQ(value.value(), 0.0f);
    EXPECT_EQ(value.velocity(), 0.0f);
    value.update(10.0f, 0.0f, 0.125);
    // Four sub-steps of 1/32 s, each from the values before it.
    const double w = 0.6931472f / 0.125;
    double v = 0.0, x = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        // A critically damped spring towards 10, with w about 5.545. In the first sub-step a is
        // about 307.5, so v becomes about 9.61 while x stays 0.
        const double a = w * w * (10.0 - x) - 2.0 * w * v;
        // x moves by the old v, so it must be updated before v. The casts to float repeat the
        // rounding of values kept as floats.
        x = float(x + v * 0.03125);
        v = float(v + a * 0.03125);
    }
    EXPECT_FLOAT_EQ(value.value(), float(x));
    EXPECT_FLOAT_EQ(value.velocity(), float(v));

    // The margin is a tenth of the range, so steps towards the upper edge are slowed from 90 on.
    // At 50 a step passes whole.
    const VLLogSoftRange range(0.0f, 100.0f, 0.1f);
    EXPECT_FLOAT_EQ(range.limitStep(50.0f, 5.0f), 5.0f);
    EXPECT_FLOAT_EQ(range.limitStep(95.0f, 1.0f), 0.6f) << "half-way into the margin";
    // From 99.9 a step of 1 is cut to 0.1, which lands on 100.
    EXPECT_NEAR(range.limitStep(99.9f, 1.0f), 0.1f, 1e-4) << "no further than the edge";
    EXPECT_FLOAT_EQ(range.limitStep(95.0f, -1.0f), -1.0f) << "towards the middle, never slowed";
    // From -3 the outward step is replaced by +3, which lands on the lower edge 0.
    EXPECT_FLOAT_EQ(range.limitStep(-3.0f, -1.0f), 3.0f) << "outside, pulled back";
}

TEST_F(Constraints, TheFreeConstraintTurnsAboutTheWorldVertical)
{
    VLLogFreeMotionConstraint free;
    const MexTransform3d start(MexEulerAngles(0.4f, 0.2f, 0.0f), MexPoint3d(1, 2, 3));
    MexTransform3d t = start;
    VLLogCameraMotionState s(MexPoint2d(1, 0));
    free.apply(&t, &s, 1.0);
    EXPECT_TRUE(camtest::nearTransform(t, start));

    t = MexTransform3d(MexPoint3d(1, 2, 3));
    // A positive turn lowers the azimuth: 1 radian a second for 1 s gives -1. The vertical
    // velocity of 2 lifts z from 3 to 5.
    s.turn = 1.0;
    s.vertical = 2.0;
    free.apply(&t, &s, 1.0);
    MexEulerAngles angles;
    t.rotation(angles);
    EXPECT_NEAR(angles.azimuth(), -1.0f, 1e-5);
    EXPECT_NEAR(angles.elevation(), 0.0f, 1e-5);
    // t is turned by now, so its position is wrapped in an unrotated transform to compare the
    // position alone.
    EXPECT_TRUE(camtest::nearTransform(MexTransform3d(t.position()), MexTransform3d(MexPoint3d(1, 2, 5))));

    // A fresh state drops the turn and the lift, but t keeps its azimuth of -1, so 3 forward ends
    // near (2.62, -0.52).
    s = VLLogCameraMotionState(MexPoint2d(1, 0));
    s.forward = 3.0;
    free.apply(&t, &s, 1.0);
    EXPECT_NEAR(t.position().x(), 1.0f + 3.0f * std::cos(-1.0f), 1e-4) << "along its own view";
    EXPECT_NEAR(t.position().y(), 2.0f + 3.0f * std::sin(-1.0f), 1e-4);
}

TEST_F(Constraints, FirstPersonWithoutAControllerKeepsTheCamerasTransform)
{
    VLLogFirstPersonMotionConstraint firstPerson(pCamera_);
    MexTransform3d t(MexPoint3d(5, 5, 5));
    VLLogCameraMotionState s(MexPoint2d(1, 0));
    s.forward = 10;
    // Both the transform passed in and the forward velocity are disregarded: t comes back as the
    // camera's own.
    firstPerson.apply(&t, &s, 1.0);
    EXPECT_TRUE(camtest::nearTransform(t, pCamera_->globalTransform(), 0.0f));
    MexPoint3d p(1, 2, 3);
    EXPECT_TRUE(firstPerson.constrainPosition(&p));
    EXPECT_TRUE(camtest::nearTransform(MexTransform3d(p), MexTransform3d(MexPoint3d(1, 2, 3)), 0.0f));
}
