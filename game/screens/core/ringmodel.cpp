/*
 * Makes a wizard ring entity from a dialog item's properties and recolours it by showing the
 * texture whose name is built from a race index.
 */
#include "game/screens/core/ringmodel.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/entityidregistry.hpp"

#include "base/debugprint.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"

#include <ostream>
#include <string>

string vlGuiRingTextureName(int race)
{
    // Race 3 gives "quickbattlemenu_wizring3_ba.tga", while 0, -1 and 9 stop here, so no numbered
    // name outside 1 to 8 is ever built.
    if (race < 1 || race > 8)
        return "quickbattlemenu_wizring_grey_ba.tga";
    return string("quickbattlemenu_wizring" + std::to_string(race) + "_ba.tga");
}

VLGuiRingModel::VLGuiRingModel(const string& model, const VLGuiScaffoldRootBase& root,
                               const MexTransform2d& position, const MexVec3& scale, float depth)
    : W4dEntity(vlGuiArtPrototype(model, nullptr), root.rootEntity(), root.itemTransform(position, depth)),
      pRoot_(&root)
{
    // The scale and the id go to this copy and not to the prototype, so rings made from one model
    // can differ in size.
    vlGuiScaleArt(*this, scale, root);
    VLPhysEntityIdRegistry::instance().assignGuiId(*this);
}

VLGuiRingModel::~VLGuiRingModel() = default;

void VLGuiRingModel::setRace(int race)
{
    vlGuiShowTexture(*this, vlGuiRingTextureName(race).view());
}

void VLGuiRingModel::clearRace()
{
    setRace(0);
}

void VLGuiRingModel::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiRingModel", this);
    out << "root ";
    baseWriteAddress(out, pRoot_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLGuiRingModel", this);
}

std::unique_ptr<VLGuiRingModel> makeRingModel(const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& item)
{
    // The prefix chooses which of the item's properties are read, such as "RingModel" and
    // "RingDepth".
    const VLGuiModelPlacement placement = vlGuiModelPlacement(item, "Ring");
    return std::make_unique<VLGuiRingModel>(placement.model, root, placement.position, placement.scale,
                                            placement.depth);
}
