#pragma once
// W4dTransformTarget: what the game's camera motion controls drive, an object with a global and
// a local transform.

class MexTransform3d;

class W4dTransformTarget
{
public:
    virtual ~W4dTransformTarget() = default;

    // Takes the transform only when its change stamp differs from the current global one's.
    virtual void updateGlobalTransform(const MexTransform3d& transform) = 0;
    // Keeps the local position and takes the transform's rotation.
    virtual void orientation(const MexTransform3d& transform) = 0;
    // Takes the transform unless it equals the current global one within the tolerance.
    virtual void globalTransform(const MexTransform3d& transform) = 0;
    virtual void globalTransform(MexTransform3d* pTransform) const = 0;
    virtual void localTransform(const MexTransform3d& transform) = 0;
    virtual void localTransform(MexTransform3d* pTransform) const = 0;
};
