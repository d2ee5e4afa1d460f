#pragma once
// VLGuiScaffoldRoot: the root of one dialog's scene. Made from the dialog's data, it locks the
// dialog's texture groups (loading their sets), loads its model files' model sets, lights the
// scene from the dialog's environment file (else reports so and clears to white) and shows it
// through an orthographic camera centred on the dialog's viewport, whose height fills the
// window; the scene is drawn from construction until hide.
//
// The geometry, in the root entity's frame: an item at dialog point (x, y), orientation a and
// depth d stands at (d, x, y) with axes x (-1, 0, 0), y (0, -cos a, -sin a), z (0, -sin a, cos a):
// it faces the camera, which looks along +x from the dialog's camera depth. A point (p, q, r) is
// at dialog point (q, r) and depth p. Pointer positions map through the camera. Where the
// renderer draws the scene's -y on the right of the screen (the left-handed convention), the
// root entity is the scene's mirror image in y, so that dialog x grows to the right either way.
//
// Texture groups are locked by flag: two roots that use one group share its lock, and releasing
// the groups of either unlocks it for both until one of them shows again.

#include "game/screens/core/scaffoldrootbase.hpp"

#include <iosfwd>
#include <memory>

class VLGuiDialogData;
class VLGuiScaffoldRootImpl;

class VLGuiScaffoldRoot : public VLGuiScaffoldRootBase
{
public:
    explicit VLGuiScaffoldRoot(const VLGuiDialogData& dialog);
    // Hides the scene, releases the texture groups and deletes the scene with every entity of it.
    ~VLGuiScaffoldRoot() override;

    W4dEntity* rootEntity() const override;
    W4dScene* scene() const override;
    MexTransform3d itemTransform(const MexTransform2d& position, float depth) const override;
    RenScale itemScale(const MexVec3& scale) const override;
    MexPoint2d scaffoldPoint(const MexPoint3d& point) const override;
    float depthOf(const MexPoint3d& point) const override;
    // 0 when the dialog's far depth is not beyond its near one.
    float normalisedDepth(float depth) const override;
    MexTransform2d reflectedTransform(const MexTransform2d& transform) const override;
    MexPoint2d screenToScaffold(const MexPoint2d& screen) const override;

    // Nothing when shown; otherwise locks the groups, loads the model files and draws the scene.
    void show();
    // Stops drawing the scene; the groups stay locked.
    void hide();
    bool isShown() const;
    // Unlocks the dialog's texture groups; the next release of unused textures frees them.
    void releaseTextureGroups();

    friend std::ostream& operator<<(std::ostream& out, const VLGuiScaffoldRoot& root);

private:
    std::unique_ptr<VLGuiScaffoldRootImpl> pImpl_;
};
