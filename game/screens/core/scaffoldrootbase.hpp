#pragma once
// VLGuiScaffoldRootBase: what a widget asks of the dialog it is built in. Dialog coordinates are
// a 2D placement in the dialog plane (x to the right, y up, in pixels of the dialog's viewport)
// and a depth away from the camera; the root turns them into local transforms of entities under
// its root entity, and turns pointer positions back into dialog points. In the root entity's
// frame the x axis is the depth and dialog x and y are its y and z.
//
// VLGuiScaffoldRoot is the root of a dialog's own scene; VLGuiOffsetScaffoldRoot nests inside
// another root at a placement that can move.

#include <iosfwd>

class MexPoint2d;
class MexPoint3d;
class MexTransform2d;
class MexTransform3d;
class MexVec3;
class RenScale;
class W4dEntity;
class W4dScene;

class VLGuiScaffoldRootBase
{
public:
    VLGuiScaffoldRootBase() = default;
    virtual ~VLGuiScaffoldRootBase() = default;
    VLGuiScaffoldRootBase(const VLGuiScaffoldRootBase&) = delete;
    VLGuiScaffoldRootBase& operator=(const VLGuiScaffoldRootBase&) = delete;

    // Items hang under it.
    virtual W4dEntity* rootEntity() const = 0;
    // The scene that draws the root; its current camera and viewport turn pixels into dialog units.
    virtual W4dScene* scene() const = 0;
    // The local transform under rootEntity of an item at the placement and depth.
    virtual MexTransform3d itemTransform(const MexTransform2d& position, float depth) const = 0;
    // An item's scale (x, y, z in dialog order) as the scale of its entity: (z, x, y), with its
    // flags computed.
    virtual RenScale itemScale(const MexVec3& scale) const = 0;
    // The dialog point and depth of a point in rootEntity's frame.
    virtual MexPoint2d scaffoldPoint(const MexPoint3d& point) const = 0;
    virtual float depthOf(const MexPoint3d& point) const = 0;
    // The depth as a fraction of the camera's range, from 0 at the near depth to 1 at the far one.
    virtual float normalisedDepth(float depth) const = 0;
    // The transform reflected about the dialog's horizontal axis, in the outermost root's plane.
    virtual MexTransform2d reflectedTransform(const MexTransform2d& transform) const = 0;
    // The dialog point under a pointer position (window pixels).
    virtual MexPoint2d screenToScaffold(const MexPoint2d& screen) const = 0;
};
