/*
 * Builds the entity from the item's art and moves its picture with a texture welder UV plan. The
 * constructor resolves what is known before an object is given (atlas, placeholder region, link
 * name) and records success in hasPlaceholder_; showObject later looks up the icon's region and
 * the link, and adds no plan when one of them is absent.
 */
#include "game/screens/ingame/inventoryobjectvisual.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"

#include "game/data/entityidregistry.hpp"
#include "game/data/handheldobjectstore.hpp"

#include "base/debugprint.hpp"
#include "maths/transform3d.hpp"
#include "render/texmanager.hpp"
#include "render/txwlayout.hpp"
#include "world/uvplans.hpp"

#include <ostream>

namespace
{
// A year: the picture stays for as long as the screen could.
constexpr double PICTURE_DURATION = 31536000.0;
constexpr std::uint32_t PICTURE_ANIMATION_ID = 1;
} // namespace

VLGuiInventoryObjectVisual::VLGuiInventoryObjectVisual(const VLGuiDialogItemData& item,
                                                       const VLGuiScaffoldRootBase& root, const MexTransform2d& place,
                                                       float depth)
    : W4dEntity(vlGuiArtPrototype(item.model(), &item), root.rootEntity(), root.itemTransform(place, depth))
{
    VLPhysEntityIdRegistry::instance().assignGuiId(*this);
    const ctl_vector<string> tokens = item.property("TXW_Placeholder_Texture");
    // With fewer than three tokens atlas_ stays as default made and hasPlaceholder_ false, so
    // showObject answers false without touching a layout.
    if (tokens.size() < 3)
        return;
    atlas_ = RenTexManager::instance().createTexture(tokens[0].view());
    std::size_t index = 0;
    if (atlas_.hasLayout() && atlas_.layout()->find(tokens[1].view(), index))
    {
        placeholderRegion_ = static_cast<std::uint32_t>(index);
        hasPlaceholder_ = true;
    }
    linkName_ = tokens[2];
}

VLGuiInventoryObjectVisual::~VLGuiInventoryObjectVisual() = default;

bool VLGuiInventoryObjectVisual::showObject(const VLPhysInventoryObjectData& data)
{
    std::size_t icon = 0;
    W4dEntity* pLink = nullptr;
    // hasPlaceholder_ has to be tested first: it is set only after hasLayout() held, which is what
    // allows layout() to be dereferenced here. findLink comes last and fills pLink for the plan
    // below.
    if (!hasPlaceholder_ || !atlas_.layout()->find(data.iconTextureName().view(), icon) || !isComposite() ||
        !findLink(linkName_.view(), &pLink))
        return false;
    return addTextureWelderUVPlan(pLink, atlas_, placeholderRegion_, icon, 0.0, 1, PICTURE_ANIMATION_ID,
                                  PICTURE_DURATION, 0);
}

void VLGuiInventoryObjectVisual::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiInventoryObjectVisual", this);
    baseWriteDebugEnd(out, "VLGuiInventoryObjectVisual", this);
}
