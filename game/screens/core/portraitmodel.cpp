/*
 * Shows a portrait as an entity placed directly under a scaffold root and answers whether a dialog
 * point falls within its circle. makePortraitModel reads the placement and radius from a dialog
 * item and hands the finished portrait to the caller. The root is kept as a plain pointer for
 * later hit tests, so it must outlive them.
 */
#include "game/screens/core/portraitmodel.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/entityidregistry.hpp"

#include "base/debugprint.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"

#include <ostream>

VLGuiPortraitModel::VLGuiPortraitModel(const string& model, const VLGuiScaffoldRootBase& root,
                                       const MexTransform2d& position, const MexVec3& scale, float depth,
                                       float radius)
    : W4dEntity(vlGuiArtPrototype(model, nullptr), root.rootEntity(), root.itemTransform(position, depth)),
      pRoot_(&root), radius_(radius)
{
    // Scaling works on the entity itself, so it has to wait until the base class has built it from
    // the prototype.
    vlGuiScaleArt(*this, scale, root);
    VLPhysEntityIdRegistry::instance().assignGuiId(*this);
}

VLGuiPortraitModel::~VLGuiPortraitModel() = default;

void VLGuiPortraitModel::setTexture(std::string_view texture)
{
    vlGuiShowTexture(*this, texture);
}

bool VLGuiPortraitModel::contains(const MexPoint2d& point) const
{
    // The centre in the root entity's frame, the one the root's dialog points are taken in: the
    // portrait hangs directly under it.
    const MexPoint2d centre = pRoot_->scaffoldPoint(localTransform().position());
    // The centre is taken afresh on each call, so a moved portrait is hit where it now stands.
    // Squares avoid a root, and the rim counts: with radius 5, a point 3 across and 4 up gives 25
    // <= 25 and is inside.
    const float dx = point.x() - centre.x();
    const float dy = point.y() - centre.y();
    return dx * dx + dy * dy <= radius_ * radius_;
}

void VLGuiPortraitModel::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiPortraitModel", this);
    out << "radius " << radius_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiPortraitModel", this);
}

std::unique_ptr<VLGuiPortraitModel> makePortraitModel(const VLGuiScaffoldRootBase& root,
                                                      const VLGuiDialogItemData& item)
{
    const VLGuiModelPlacement placement = vlGuiModelPlacement(item, "Portrait");
    // Starts at 0, so if the lookup leaves it unset only the exact centre counts as a hit.
    float radius = 0.0f;
    vlGuiFirstNumber(item, "PortraitRadius", &radius);
    return std::make_unique<VLGuiPortraitModel>(placement.model, root, placement.position, placement.scale,
                                                placement.depth, radius);
}
