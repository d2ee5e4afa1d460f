#pragma once
// VLGuiPortraitModel: a wizard's portrait on the front-end and campaign screens, a head model whose
// texture a screen sets to show a particular wizard, and a hit circle about its centre.
// makePortraitModel reads its item's "PortraitModel", "PortraitPosition" (x, y), "PortraitScale"
// (x, y, z), "PortraitDepth" and the optional "PortraitRadius" (0 without it); a required property
// the item lacks gives a warning naming the item, and 0 (a scale of 1).

#include "world/entity.hpp"

#include "containers/string.hpp"

#include <memory>
#include <string_view>

class MexPoint2d;
class MexTransform2d;
class MexVec3;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;

class VLGuiPortraitModel : public W4dEntity
{
public:
    // A copy of the model under the root entity at the position (no rotation) and depth, scaled,
    // with an entity id of the GUI's table.
    VLGuiPortraitModel(const string& model, const VLGuiScaffoldRootBase& root, const MexTransform2d& position,
                       const MexVec3& scale, float depth, float radius);
    ~VLGuiPortraitModel() override;

    // The head in the named texture.
    void setTexture(std::string_view texture);
    // True when the dialog point lies within the radius of the portrait's centre, the boundary
    // included: only the centre itself for radius 0.
    bool contains(const MexPoint2d& point) const;
    float radius() const { return radius_; }

    void debugPrint(std::ostream& out) const override;

private:
    const VLGuiScaffoldRootBase* pRoot_;
    float radius_;
};

std::unique_ptr<VLGuiPortraitModel> makePortraitModel(const VLGuiScaffoldRootBase& root,
                                                      const VLGuiDialogItemData& item);
