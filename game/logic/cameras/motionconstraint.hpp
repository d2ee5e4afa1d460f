#pragma once
// What a camera motion control moves its camera by: the six velocities of its motion state, with
// the axes they are given in, and the constraint that turns them into a new camera transform.

#include "maths/vec3.hpp"

class MexPoint2d;
class MexPoint3d;
class MexTransform3d;

// Linear velocities in world units per second, rates in radians per second; what each means is
// the constraint's.
class VLLogCameraMotionState
{
public:
    // The axes for a horizontal direction d: F = (d.x, d.y, 0), S = F x up (negated in a
    // right-handed convention), A = -(F x S), B = F x up.
    explicit VLLogCameraMotionState(const MexPoint2d& direction);

    void stop() { forward = vertical = side = turn = roll = pitch = 0.0; }
    void stopRates() { turn = roll = pitch = 0.0; }
    bool isStill() const
    {
        return forward == 0.0 && vertical == 0.0 && side == 0.0 && turn == 0.0 && roll == 0.0 && pitch == 0.0;
    }

    double forward = 0.0;
    double vertical = 0.0;
    double side = 0.0;
    double turn = 0.0;
    double roll = 0.0;
    double pitch = 0.0;

    MexVec3 forwardAxis;
    MexVec3 sideAxis;
    MexVec3 turnAxis;
    MexVec3 pitchAxis;
};

class VLLogMotionConstraint
{
public:
    virtual ~VLLogMotionConstraint() = default;
    // Moves the transform by the state's velocities over dt seconds (and may change the state).
    virtual void apply(MexTransform3d* pTransform, VLLogCameraMotionState* pState, double dt) = 0;
    // Adjusts a wanted camera transform; true when the camera may take it.
    virtual bool constrainTransform(MexTransform3d* pTransform) = 0;
    // The same for a wanted position.
    virtual bool constrainPosition(MexPoint3d* pPosition) = 0;

protected:
    VLLogMotionConstraint() = default;
    VLLogMotionConstraint(const VLLogMotionConstraint&) = default;
    VLLogMotionConstraint& operator=(const VLLogMotionConstraint&) = default;
};
