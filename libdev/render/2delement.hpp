#pragma once
// Flat shapes drawn on the screen over the 3D scene, by their owners, while a 2D drawing lock
// is held; each element sets the lock's coordinate mode itself. The placement is in view-window
// units of the current viewport; depth is the z of the drawn vertices.

#include "maths/transform2d.hpp"

class RenIDynamicTriGroup;
class RenMaterial;
class RenUVTransform;

class Ren2dElement
{
public:
    virtual ~Ren2dElement() = default;
    // The UV transform (none when null) applies to the material's texture.
    virtual void render(const MexTransform2d& placement, double depth, double scale,
                        const RenUVTransform* pUVTransform) = 0;

protected:
    Ren2dElement() = default;

    // The alpha steps around drawing an element: the device alpha factor back to 1, and alpha
    // blending on for a material that needs a translucent pass of its own. Returns whether
    // blending was switched on, for endAlpha.
    static bool beginAlpha(const RenMaterial& material);
    static void endAlpha(bool blendingSwitchedOn);
    // Draws a group at once (the alpha-sorted list off meanwhile), inside the alpha steps.
    static void drawGroup(RenIDynamicTriGroup& group, const RenMaterial& material, const RenUVTransform* pUVTransform);
    // A group that may still be referred to by this frame's deferred items: deleted at the frame's end.
    static void retire(RenIDynamicTriGroup* pGroup);
};
