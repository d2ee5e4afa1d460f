#pragma once
// The free constraint moves a camera by all six velocities of its motion state (the flight camera,
// and every keyboard control given no constraint); the first-person constraint ignores them and
// puts the camera into the head of the local player's wizard. Both accept any transform or
// position asked of them unchanged.

#include "game/logic/cameras/motionconstraint.hpp"

class W4dCamera;

class VLLogFreeMotionConstraint : public VLLogMotionConstraint
{
public:
    // Turns about the world axis A, moves vertically along the world's vertical and otherwise in
    // the camera's own axes.
    void apply(MexTransform3d* pTransform, VLLogCameraMotionState* pState, double dt) override;
    bool constrainTransform(MexTransform3d*) override { return true; }
    bool constrainPosition(MexPoint3d*) override { return true; }
};

class VLLogFirstPersonMotionConstraint : public VLLogMotionConstraint
{
public:
    // The camera is not owned; its transform is kept while the local race has no controller.
    explicit VLLogFirstPersonMotionConstraint(W4dCamera* pCamera) : pCamera_(pCamera) {}

    // One unit along the head's own z axis, looking along its x axis, always upright; the
    // transform stays as it is without a living wizard or without a "head" or "hip" link.
    void apply(MexTransform3d* pTransform, VLLogCameraMotionState* pState, double dt) override;
    bool constrainTransform(MexTransform3d*) override { return true; }
    bool constrainPosition(MexPoint3d*) override { return true; }

private:
    W4dCamera* pCamera_;
};
