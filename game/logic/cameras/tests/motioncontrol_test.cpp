// Camera motion controls driven by key events of a hidden window: the accelerating zenith and
// first-person controls, the flight control that keeps its velocities, the active control, pulsed
// commands, Ctrl's slow-down, suspension.

#include "game/logic/cameras/freeconstraints.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/cameras/tests/camerasfixture.hpp"

#include "devices/key.hpp"
#include "devices/keyevent.hpp"
#include "maths/eulerangles.hpp"
#include "world/camera.hpp"
#include "world/entitytransformtarget.hpp"
#include "world/root.hpp"

#include <cmath>
#include <numbers>

namespace
{
// Records what each step was given and leaves the transform as it is.
class ProbeConstraint : public VLLogMotionConstraint
{
public:
    // The state is copied because the control goes on changing its own in later frames. As the
    // transform is left alone, a camera movement seen with this constraint comes from the control
    // itself.
    void apply(MexTransform3d*, VLLogCameraMotionState* pState, double dt) override
    {
        lastState = *pState;
        lastDt = dt;
        ++steps;
    }
    bool constrainTransform(MexTransform3d*) override { return true; }
    bool constrainPosition(MexPoint3d*) override { return true; }

    VLLogCameraMotionState lastState{MexPoint2d(1, 0)};
    // No real step is negative, so -1 shows that apply() has not run.
    double lastDt = -1.0;
    int steps = 0;
};

// Hangs the camera on the root at a known place and runs the controls on the test's clock, so step
// lengths are exact.
class MotionControls : public camtest::CamerasTest
{
protected:
    void SetUp() override
    {
        CamerasTest::SetUp();
        pCamera_ = new W4dPerspectiveCamera(pManager_, pRoot_, MexTransform3d(MexPoint3d(10, 20, 30)));
    }
    void TearDown() override
    {
        delete pCamera_;
        CamerasTest::TearDown();
    }
    // The target goes straight into a control's constructor, and the tests do not delete it.
    W4dTransformTarget* target() { return new W4dEntityTransformTarget(pCamera_); }
    // One frame of the control, the clock moved on first.
    void frame(VLLogCameraMotionControl& control, double seconds)
    {
        // update() measures its step from the clock, so the time has to pass before the call.
        clock_.advance(seconds);
        control.update();
    }

    W4dPerspectiveCamera* pCamera_ = nullptr;
};
} // namespace

// A held command adds f x 35 to its velocity in a frame, where f is 10 times the step, at most 1.
TEST_F(MotionControls, ZenithAcceleratesDecaysAndReversesWithTheFirstCommandWinning)
{
    auto* pProbe = new ProbeConstraint();
    VLLogZenithMotionControl control(target(), pProbe, &clock_);
    control.activate();
    VLLogCameraMotionState& s = control.motionState();

    EXPECT_EQ(key(SDL_SCANCODE_KP_8, true), std::vector<std::int32_t>{0}) << "command 0 reports 0 (unhandled)";
    frame(control, 0.05);
    // 10 x 0.05 is 0.5, so the first push is 17.5.
    EXPECT_NEAR(pProbe->lastState.forward, 0.5 * 35.0, 1e-9) << "f is 10 x 0.05 s";
    frame(control, 0.5);
    // 10 x 0.5 would be 5; the cap makes it one full push, 17.5 + 35 = 52.5.
    EXPECT_NEAR(s.forward, 0.5 * 35.0 + 35.0, 1e-9) << "f is capped at 1";

    // Up and Down together act as Up; Left and Right together as Left.
    key(SDL_SCANCODE_KP_8, false);
    key(SDL_SCANCODE_UP, true);
    key(SDL_SCANCODE_DOWN, true);
    key(SDL_SCANCODE_LEFT, true);
    key(SDL_SCANCODE_RIGHT, true);
    frame(control, 0.1);
    // One more push of 35 gives 87.5; Down takes nothing away while Up is held.
    EXPECT_NEAR(s.forward, 0.5 * 35.0 + 70.0, 1e-9);
    EXPECT_NEAR(s.side, -35.0, 1e-9);
    for (SDL_Scancode code : {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT})
        key(code, false);

    // Released for 0.1 s: 80 falls to 10, below 35 snaps to 0.
    frame(control, 0.1);
    // The frame before this uses up the releases, since a released command still acts in the next
    // read. Set after it, these velocities show the decay alone.
    s.forward = 80.0;
    s.side = 34.0;
    frame(control, 0.1);
    // Decay divides the velocity by 8 in 0.1 s rather than taking off a fixed amount. 34 would
    // leave 4.25, but below 35 it goes straight to 0.
    EXPECT_NEAR(s.forward, 10.0, 1e-9);
    EXPECT_NEAR(s.side, 0.0, 1e-9);

    // Up at -50 turns it to +50 before the step.
    s.forward = -50.0;
    key(SDL_SCANCODE_UP, true);
    frame(control, 0.1);
    // The sign is flipped first and the push added after: 50 + 35 = 85, not -50 + 35 = -15.
    EXPECT_NEAR(s.forward, 85.0, 1e-9);
    key(SDL_SCANCODE_UP, false);
}

TEST_F(MotionControls, ShiftWithUpDrivesOnlyThePitchAndCtrlQuartersTheStep)
{
    auto* pProbe = new ProbeConstraint();
    VLLogZenithMotionControl control(target(), pProbe, &clock_);
    control.activate();
    key(SDL_SCANCODE_LSHIFT, true);
    // With Shift held, Up reports command 7 in place of the forward command, so the forward
    // velocity below stays 0.
    EXPECT_EQ(key(SDL_SCANCODE_UP, true), std::vector<std::int32_t>{7});
    frame(control, 0.2);
    EXPECT_NEAR(pProbe->lastState.forward, 0.0, 1e-9);
    // The pitch rate is set to 10 degrees a second outright.
    EXPECT_FLOAT_EQ(float(pProbe->lastState.pitch), float(std::numbers::pi / 18.0)) << "not scaled by f";
    EXPECT_NEAR(pProbe->lastDt, 0.2, 1e-9);
    key(SDL_SCANCODE_UP, false);
    key(SDL_SCANCODE_LSHIFT, false);

    key(SDL_SCANCODE_LCTRL, true);
    frame(control, 0.2);
    // Ctrl shortens the time handed to the constraint, 0.2 / 4 = 0.05, and so slows every movement
    // alike.
    EXPECT_NEAR(pProbe->lastDt, 0.05, 1e-9);
    key(SDL_SCANCODE_LCTRL, false);

    // Not the flight camera.
    auto* pFlightProbe = new ProbeConstraint();
    // This control is not activated, yet its update still steps its constraint, which is enough to
    // see the full 0.2 arrive.
    VLLogFlightMotionControl flight(target(), pFlightProbe, &clock_);
    key(SDL_SCANCODE_LCTRL, true);
    frame(flight, 0.2);
    EXPECT_NEAR(pFlightProbe->lastDt, 0.2, 1e-9);
    key(SDL_SCANCODE_LCTRL, false);
}

TEST_F(MotionControls, APulsedCommandActsInExactlyOneRead)
{
    VLLogZenithMotionControl control(target(), new ProbeConstraint(), &clock_);
    control.activate();
    // A pulse stands for a key press without a key: the next read takes it as active and then
    // clears it.
    control.pulseCommand(5);
    frame(control, 0.1);
    EXPECT_NEAR(control.motionState().side, 35.0, 1e-9);
    EXPECT_FALSE(control.commandStates()[5].isActive());
    control.motionState().side = 100.0;
    frame(control, 0.1);
    // A second push would have left the side velocity above 35; 100 / 8 = 12.5 is decay alone.
    EXPECT_NEAR(control.motionState().side, 12.5, 1e-9) << "decays: no second push";
}

TEST_F(MotionControls, ActivatingLeavesOneActiveControlAndClearsTheOthersCommands)
{
    // No control has been activated yet, so the event has no receiver and 0 comes back.
    EXPECT_EQ(VLLogCameraMotionControl::dispatchKeyEvent(DevKeyEvent(DevKey::PAGE_UP, DevButtonEvent::PRESS, true)), 0);
    VLLogZenithMotionControl first(target(), new ProbeConstraint(), &clock_);
    VLLogFlightMotionControl second(target(), new ProbeConstraint(), &clock_);
    first.activate();
    EXPECT_EQ(key(SDL_SCANCODE_PAGEUP, true), std::vector<std::int32_t>{2});
    EXPECT_TRUE(first.commandStates()[2].isDown());
    second.activate();
    EXPECT_FALSE(first.isActive());
    EXPECT_TRUE(second.isActive());
    EXPECT_EQ(VLLogCameraMotionControl::activeControl(), &second);
    // Page Up is still held at this point and its release will go to the second control. Without
    // the clearing, the first would keep command 2 down.
    for (const DevCommandState& state : first.commandStates())
        EXPECT_FALSE(state.isDown() || state.isActive() || state.isReleased());
    // The same key was command 2 for the zenith control; the number depends on the key set of the
    // active one.
    EXPECT_EQ(key(SDL_SCANCODE_PAGEUP, false), std::vector<std::int32_t>{11}) << "the flight control's first key set";

    // An inactive control reads no commands but keeps moving by its velocities.
    first.motionState().forward = 40.0;
    // The pulse is there to be ignored: 40 is neither pushed nor decayed, as both belong to
    // reading commands.
    first.pulseCommand(1);
    frame(first, 0.1);
    EXPECT_NEAR(first.motionState().forward, 40.0, 1e-9);
}

TEST_F(MotionControls, ResumingAfterALongSuspensionTakesNoLargeStep)
{
    auto* pProbe = new ProbeConstraint();
    VLLogZenithMotionControl control(target(), pProbe, &clock_);
    frame(control, 0.1);
    control.suspend();
    // The suspended frame does not reach the constraint, so the count stays at 1.
    frame(control, 60.0);
    EXPECT_EQ(pProbe->steps, 1);
    clock_.advance(30.0);
    // resume() restarts the time measurement. Otherwise the next step would also take in the
    // suspension, 90.1 s instead of 0.1.
    control.resume();
    frame(control, 0.1);
    EXPECT_EQ(pProbe->steps, 2);
    EXPECT_NEAR(pProbe->lastDt, 0.1, 1e-9);
}

TEST_F(MotionControls, FlightKeepsItsVelocitiesOppositeKeysCancelAndTheStopKeys)
{
    VLLogFlightMotionControl control(target(), new ProbeConstraint(), &clock_);
    // Replaces the control's first key set; the keys pressed below get their meaning from this
    // one.
    control.setTranslator(VLLogFlightMotionControl::gameKeySet());
    control.activate();
    VLLogCameraMotionState& s = control.motionState();
    key(SDL_SCANCODE_KP_ENTER, true);
    key(SDL_SCANCODE_LEFT, true);
    frame(control, 0.2);
    // f is 10 x 0.2 = 2 here, so forward gains 2 x 8 = 16 and the turn 2 x 3 = 6 degrees a second
    // to the left.
    EXPECT_NEAR(s.forward, 2.0 * 8.0, 1e-9) << "f is not capped";
    EXPECT_NEAR(s.turn, -2.0 * std::numbers::pi * 3.0 / 180.0, 1e-12);
    key(SDL_SCANCODE_KP_ENTER, false);
    key(SDL_SCANCODE_LEFT, false);
    // A released command still acts in the read that follows: with no time passed it adds nothing.
    frame(control, 0.0);
    frame(control, 0.2);
    EXPECT_NEAR(s.forward, 16.0, 1e-9) << "kept with no key held";

    // Unlike the zenith control, where the first of two opposite commands wins, here both act and
    // their sum is 0.
    key(SDL_SCANCODE_KP_PLUS, true);
    key(SDL_SCANCODE_KP_MINUS, true);
    frame(control, 0.1);
    EXPECT_NEAR(s.vertical, 0.0, 1e-9) << "opposite keys cancel";
    key(SDL_SCANCODE_KP_PLUS, false);
    key(SDL_SCANCODE_KP_MINUS, false);

    // Forward and turn still hold 16 and -6 degrees a second from before. Setting the other four
    // makes all six velocities nonzero, so the stop keys have something to clear.
    s.vertical = s.side = 3.0;
    s.pitch = s.roll = 0.5;
    // Keypad 5 clears the three rotations and leaves the movements; keypad 0 below clears
    // everything.
    key(SDL_SCANCODE_KP_5, true);
    frame(control, 0.1);
    key(SDL_SCANCODE_KP_5, false);
    EXPECT_EQ(s.turn, 0.0);
    EXPECT_EQ(s.roll, 0.0);
    EXPECT_EQ(s.pitch, 0.0);
    EXPECT_NEAR(s.forward, 16.0, 1e-9);
    EXPECT_NEAR(s.side, 3.0, 1e-9);
    key(SDL_SCANCODE_KP_0, true);
    frame(control, 0.1);
    key(SDL_SCANCODE_KP_0, false);
    EXPECT_TRUE(s.isStill());
}

TEST_F(MotionControls, FirstPersonLevelsWithoutShiftAndTiltsWithIt)
{
    VLLogFirstPersonMotionControl control(target(), new ProbeConstraint(), &clock_);
    control.activate();
    // An elevation of 0.3 gives the levelling something to remove, and the azimuth of 0.5 must
    // survive it.
    pCamera_->globalTransform(MexTransform3d(MexEulerAngles(0.5f, 0.3f, 0.0f), MexPoint3d(10, 20, 30)));
    key(SDL_SCANCODE_LSHIFT, true);
    EXPECT_EQ(key(SDL_SCANCODE_UP, true), std::vector<std::int32_t>{6});
    frame(control, 0.1);
    // Minus 5 degrees a second, the opposite sign to the zenith control's pitch for the same keys.
    EXPECT_FLOAT_EQ(float(control.motionState().pitch), -float(std::numbers::pi / 36.0));
    MexEulerAngles angles;
    pCamera_->globalTransform().rotation(angles);
    // The probe does not apply the pitch rate, so an unchanged 0.3 shows that the control skips
    // its levelling while Shift is held.
    EXPECT_NEAR(angles.elevation(), 0.3f, 1e-5f);
    key(SDL_SCANCODE_UP, false);
    key(SDL_SCANCODE_LSHIFT, false);
    // With Shift up the control levels the camera itself, within one frame and without help from
    // the constraint.
    frame(control, 0.1);
    pCamera_->globalTransform().rotation(angles);
    EXPECT_NEAR(angles.elevation(), 0.0f, 1e-5f);
    EXPECT_NEAR(angles.azimuth(), 0.5f, 1e-5f);
    EXPECT_EQ(control.motionState().pitch, 0.0);
}

TEST_F(MotionControls, HomeViewAndMoveToStopEveryVelocity)
{
    // A null constraint is accepted, and the control then moves the camera freely.
    VLLogFlightMotionControl control(target(), nullptr, &clock_);
    control.activate();
    const MexTransform3d home = pCamera_->globalTransform();
    control.motionState().forward = 5.0;
    frame(control, 1.0);
    // The unrotated camera looks along x, so 5 a second for 1 s takes it from 10 to 15.
    EXPECT_NEAR(pCamera_->globalTransform().position().x(), 15.0f, 1e-4f) << "the free constraint moves it";
    key(SDL_SCANCODE_LSHIFT, true);
    key(SDL_SCANCODE_R, true);
    // No time passes in this frame, so the velocity of 5 cannot carry the camera off the home view
    // before the comparison.
    frame(control, 0.0);
    key(SDL_SCANCODE_R, false);
    key(SDL_SCANCODE_LSHIFT, false);
    EXPECT_TRUE(camtest::nearTransform(pCamera_->globalTransform(), home));
    control.moveTo(MexPoint3d(1, 2, 3));
    EXPECT_TRUE(control.motionState().isStill());
    // The camera had no rotation at home, so a bare position is the whole expected transform.
    EXPECT_TRUE(camtest::nearTransform(pCamera_->globalTransform(), MexTransform3d(MexPoint3d(1, 2, 3))));
}
