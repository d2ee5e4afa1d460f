#pragma once
// Camera motion controls: each moves one camera entity through its transform target. Keys reach a
// keyboard control as numbered commands (DevKeyToCommandTranslator); once per frame the control
// turns the active commands into the six velocities of its motion state, lets its constraint move
// the camera's transform by them over the elapsed time of its own time source, and hands the
// result to the target. At most one control is active: only it reads its commands and receives
// the key events that the screens leave unhandled. Main thread only.

#include "game/logic/cameras/motionconstraint.hpp"

#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "devices/keytocommand.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "simulation/timesources.hpp"

#include <cstdint>
#include <memory>

class DevKeyEvent;
class DevTime;
class W4dTransformTarget;

class VLLogCameraMotionControl
{
public:
    VLLogCameraMotionControl(const VLLogCameraMotionControl&) = delete;
    VLLogCameraMotionControl& operator=(const VLLogCameraMotionControl&) = delete;
    // Leaves the list and, when active, leaves no active control; deletes the target.
    virtual ~VLLogCameraMotionControl();

    virtual void update() = 0;
    // Deactivates every control (this one too), then makes this the active one.
    virtual void activate();
    virtual void deactivate();
    // The command of the event when handled, else 0.
    virtual std::int32_t processKeyEvent(const DevKeyEvent& event);

    // Every control in order of construction, active or not.
    static void updateAll();
    // The active control's processKeyEvent, or 0 with none active.
    static std::int32_t dispatchKeyEvent(const DevKeyEvent& event);
    static VLLogCameraMotionControl* activeControl();
    static const ctl_pvector<VLLogCameraMotionControl>& controls();

    bool isActive() const { return active_; }
    bool isSuspended() const { return suspended_; }
    void suspend() { suspended_ = true; }
    // The time spent suspended is not stepped.
    void resume();
    void restoreHomeView();
    void restoreHomeOrientation();

    W4dTransformTarget& target() const { return *pTarget_; }
    const MexTransform3d& homeTransform() const { return home_; }

protected:
    // Takes the target; the source outlives the control.
    VLLogCameraMotionControl(W4dTransformTarget* pTarget, const DevTime* pTimeSource);

    double now() const { return stepClock_.time(); }
    double lastStep() const { return stepClock_.startTime(); }
    void markStep() { stepClock_.startTime(stepClock_.time()); }
    // Ten times the seconds since the last command read.
    double commandTime() const { return 10.0 * (commandClock_.time() - commandClock_.startTime()); }
    void markCommandRead() { commandClock_.startTime(commandClock_.time()); }

private:
    std::unique_ptr<W4dTransformTarget> pTarget_;
    PhysTimer stepClock_;
    PhysTimer commandClock_;
    bool active_ = false;
    bool suspended_ = false;
    MexTransform3d home_;
};

class VLLogKeyboardMotionControl : public VLLogCameraMotionControl
{
public:
    using CommandStates = DevKeyToCommandTranslator::CommandStates;

    ~VLLogKeyboardMotionControl() override;

    // Clears every command state too, so that held keys do not carry over.
    void deactivate() override;
    std::int32_t processKeyEvent(const DevKeyEvent& event) override;
    // The constraint adjusts a copy; the target takes it when accepted. Stops every velocity.
    virtual void moveTo(const MexTransform3d& transform);
    // The same for a point, keeping the current orientation.
    virtual void moveTo(const MexPoint3d& position);

    // Acts in the next command read and ends at the frame's reset.
    void pulseCommand(std::int32_t command);
    // A command stays active only without a released mark; the marks are cleared.
    void resetCommands();
    void setTranslator(DevKeyToCommandTranslator* pTranslator);

    VLLogMotionConstraint& constraint() const { return *pConstraint_; }
    VLLogCameraMotionState& motionState() { return state_; }
    const VLLogCameraMotionState& motionState() const { return state_; }
    const CommandStates& commandStates() const { return commands_; }

protected:
    // With no constraint the control moves freely.
    VLLogKeyboardMotionControl(W4dTransformTarget* pTarget, VLLogMotionConstraint* pConstraint,
                               const MexPoint2d& direction, const DevTime* pTimeSource, std::size_t nCommands);

    bool commandActive(std::int32_t command) const;
    // One velocity of the accelerating controls: the first active command of the two wins, a
    // velocity with neither decays (or snaps to 0 below the threshold).
    static void accelerate(double* pVelocity, bool first, double firstSign, bool second, double secondSign,
                           double increment, double threshold, double decay, double f);

private:
    std::unique_ptr<DevKeyToCommandTranslator> pTranslator_;
    std::unique_ptr<VLLogMotionConstraint> pConstraint_;
    VLLogCameraMotionState state_;
    CommandStates commands_;
};

// The strategy camera's control; its constraint is the zenith one.
class VLLogZenithMotionControl : public VLLogKeyboardMotionControl
{
public:
    VLLogZenithMotionControl(W4dTransformTarget* pTarget, VLLogMotionConstraint* pConstraint,
                             const DevTime* pTimeSource);
    void update() override;
    // The target's elevation (azimuth and roll kept), stored for every step.
    void setElevation(const MexRadians& elevation);
    const MexRadians& elevation() const { return elevation_; }

private:
    void readCommands();

    double linearStep_ = 35.0;
    float angularStep_;
    MexRadians elevation_;
};

// The free-flying camera's control: velocities stay until told to stop.
class VLLogFlightMotionControl : public VLLogKeyboardMotionControl
{
public:
    VLLogFlightMotionControl(W4dTransformTarget* pTarget, VLLogMotionConstraint* pConstraint,
                             const DevTime* pTimeSource);
    void update() override;
    // Degrees.
    void angularStep(double degrees) { angularStep_ = degrees; }
    void linearStep(double step) { linearStep_ = step; }
    double angularStep() const { return angularStep_; }
    double linearStep() const { return linearStep_; }
    // The game's key set, which replaces the one built with the control.
    static DevKeyToCommandTranslator* gameKeySet();

private:
    void readCommands();

    double angularStep_ = 3.0;
    double linearStep_ = 8.0;
};

class VLLogFirstPersonMotionControl : public VLLogKeyboardMotionControl
{
public:
    VLLogFirstPersonMotionControl(W4dTransformTarget* pTarget, VLLogMotionConstraint* pConstraint,
                                  const DevTime* pTimeSource);
    void update() override;

private:
    void readCommands();

    double linearStep_ = 8.0;
    float angularStep_;
};
