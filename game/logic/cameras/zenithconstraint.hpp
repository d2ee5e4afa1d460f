#pragma once
// The strategy camera's constraint. The camera looks at a target point on the ground from a
// distance along its own viewing axis; the velocities pan the point over the level (forward along
// the heading, sideways along the motion state's side axis, the one the picture shows on the
// screen's right), turn the
// heading about it, zoom the distance and (with automatic elevation off) tilt the pitch, all
// within limits that slow the motion near them. With automatic elevation the pitch follows the
// zoom and rises where the terrain would come too close. Critically damped followers smooth the
// ground height under the point and the extra pitch.

#include "game/logic/cameras/motionconstraint.hpp"

#include "maths/radians.hpp"

#include <memory>

class LevelInGame;
class VLLogZenithMotionControl;
class W4dCamera;
class W4dScene;

// A value that follows a target critically damped with a time constant.
class VLLogDampedValue
{
public:
    explicit VLLogDampedValue(double timeConstant) : timeConstant_(timeConstant) {}
    // Sub-steps of at most a quarter of the time constant over dt seconds.
    void update(float targetValue, float targetVelocity, double dt);
    float value() const { return value_; }
    void setValue(float value) { value_ = value; }
    float velocity() const { return velocity_; }
    void setVelocity(float velocity) { velocity_ = velocity; }

private:
    double timeConstant_;
    float value_ = 0.0f;
    float velocity_ = 0.0f;
};

// A range whose margins (a fraction of its width at each end) slow outward steps down to a fifth
// at the edge; a position outside is pulled back onto it.
class VLLogSoftRange
{
public:
    VLLogSoftRange(float min, float max, float fraction);
    float limitStep(float position, float step) const;

private:
    float min_;
    float max_;
    float margin_;
    float softLow_;
    float softHigh_;
};

class VLLogBoundedMotionConstraint : public VLLogMotionConstraint
{
protected:
    float maxHeight_ = 250.0f;
    float minHeight_ = 20.0f;
    float maxSpeed_ = 250.0f;
    float minSpeed_ = -250.0f;
    float maxTurnRate_;
    float minTurnRate_;

    VLLogBoundedMotionConstraint();
};

class VLLogVLZenithMotionConstraint : public VLLogBoundedMotionConstraint
{
public:
    // Reads its settings, aims at the terrain along the camera's view and places the camera. The
    // scene is not kept; camera and level outlive the constraint.
    VLLogVLZenithMotionConstraint(W4dCamera* pCamera, W4dScene* pScene, LevelInGame* pLevel, float minHeight,
                                  float maxHeight, bool circularBounds);
    ~VLLogVLZenithMotionConstraint() override;

    void apply(MexTransform3d* pTransform, VLLogCameraMotionState* pState, double dt) override;
    // Looks at the transform's position along its heading, placed at once.
    bool constrainTransform(MexTransform3d* pTransform) override;
    // Centres the view on the point at once; the point becomes the camera's new position.
    bool constrainPosition(MexPoint3d* pPosition) override;

    // Every pitch set is reported to the control.
    void setMotionControl(VLLogZenithMotionControl* pControl) { pControl_ = pControl; }
    // Target, distance, heading, heading limits and pitch from the camera's current view.
    void initialiseFromCamera();
    void placeCamera();

    float targetX() const { return targetX_; }
    float targetY() const { return targetY_; }
    float distance() const { return distance_; }
    float heading() const { return heading_; }
    float pitch() const { return pitch_; }
    const MexRadians& minPitch() const { return minPitch_; }
    const MexRadians& maxPitch() const { return maxPitch_; }
    float maxSpeed() const { return maxSpeed_; }
    float minHeight() const { return minHeight_; }
    float maxHeight() const { return maxHeight_; }
    bool headingFree() const { return headingFree_; }
    bool automaticElevation() const { return automaticElevation_; }
    bool isSettled() const { return settled_; }
    // The pitch at which the camera's height above the point lies on the line from (min pitch,
    // min height) to (max pitch, max height), from the stored pitch on.
    float naturalPitch(float distance) const;

    friend std::ostream& operator<<(std::ostream& out, const VLLogVLZenithMotionConstraint& constraint);

private:
    float groundHeight(float x, float y) const;
    void setTargetPoint(float x, float y);
    MexTransform3d cameraTransform(const MexPoint3d& point, float heading, float pitch, float distance) const;
    void setPitch(float base, float final);
    float clearanceRaise(float pitch) const;
    void setPitchWithRaise(float pitch);
    // Steps 3 on of a motion step, the state clamped already.
    void step(MexTransform3d* pTransform, const VLLogCameraMotionState& state, double dt);
    // A zero-time step without velocities, given to the camera.
    void place(MexTransform3d* pTransform);

    W4dCamera* pCamera_;
    VLLogZenithMotionControl* pControl_ = nullptr;
    std::unique_ptr<VLLogDampedValue> pGroundFollower_;
    std::unique_ptr<VLLogDampedValue> pElevationFollower_;
    bool settled_ = false;
    float targetX_ = 100.0f;
    float targetY_ = 100.0f;
    float heading_ = 0.0f;
    float headingLower_ = 0.0f;
    float headingUpper_ = 0.0f;
    float pitch_ = 0.0f;
    float sinePitch_ = 0.0f;
    float distance_ = 0.0f;
    MexRadians maxPitchRate_;
    MexRadians minPitchRate_;
    MexRadians maxPitch_;
    MexRadians minPitch_;
    bool headingFree_ = true;
    bool automaticElevation_ = true;
    bool circularBounds_ = false;
    LevelInGame* pLevel_;
};
