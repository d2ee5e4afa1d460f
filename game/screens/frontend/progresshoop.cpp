/*
 * Builds the two models of a ring-shaped progress display and repaints the ring's segments as
 * progress arrives. The constructor only places the art and remembers names; setProgress does the
 * rest, turning the fraction into a number of lit segments and giving each segment one of two
 * shared textures through a material override. The textures are not created until a ring with
 * enough segments first needs them.
 */
#include "game/screens/frontend/progresshoop.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/ingame/ringsweep.hpp"

#include "game/data/entityidregistry.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "containers/countedptr.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "world/physicalobject.hpp"

#include <ostream>

namespace
{
struct SharedTextures
{
    RenTexture ring;
    RenTexture lack;
};

// Made by the first hoop that shows progress and kept until exit.
SharedTextures& sharedTextures(const string& ring, const string& lack)
{
    // The names count only on the call that creates the pair; later calls return the same textures
    // whatever names they pass.
    static SharedTextures* pShared = nullptr;
    if (!pShared)
    {
        RenTexManager& textures = RenTexManager::instance();
        pShared = new SharedTextures{textures.createTexture(ring.view()), textures.createTexture(lack.view())};
    }
    return *pShared;
}

// The art of the item that the hoop's property names, on the root and with a GUI entity id; null,
// with a warning, when the dialog lacks it.
VLGuiDialogArt* partArt(const VLGuiDialogItemData& hoop, const VLGuiDialogData& dialog, const VLGuiScaffoldRootBase& root,
                        std::string_view property, string* pModel)
{
    // An absent or misspelt tag ends in the warning and a null result, which callers must allow
    // for.
    const string tag = vlGuiFirstValue(hoop, property);
    if (!dialog.hasItem(tag.view()))
    {
        vlGuiWarnAboutItem(hoop) << " names in '" << property << "' the item '" << tag
                                 << "', which its dialog lacks: the hoop shows no such part" << std::endl;
        return nullptr;
    }
    const VLGuiDialogItemData& item = dialog.itemData(tag.view());
    auto* pArt = new VLGuiDialogArt(item, root);
    VLPhysEntityIdRegistry::instance().assignGuiId(*pArt);
    // The model's name is wanted only for the ring, whose later warning quotes it; the backdrop
    // passes null.
    if (pModel)
        *pModel = item.model();
    return pArt;
}
} // namespace

VLGuiProgressHoop::VLGuiProgressHoop(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                                     const VLGuiScaffoldRootBase& root)
    : ringTexture_(vlGuiFirstValue(item, "Ring_Texture_FileName")),
      lackTexture_(vlGuiFirstValue(item, "Lack_Texture_FileName"))
{
    // The backdrop's pointer is dropped because it never changes after this and the root owns it.
    partArt(item, dialog, root, "Progress_Hoop_Back_Data", nullptr);
    pFront_ = partArt(item, dialog, root, "Progress_Hoop_Front_Data", &frontModelName_);
}

VLGuiProgressHoop::~VLGuiProgressHoop() = default;

void VLGuiProgressHoop::setProgress(float fraction)
{
    // A missing front item, art without a physical object and a model without levels all lead to a
    // count of 0, and so to the warning below.
    W4dPhysicalObject* pRing = pFront_ ? pFront_->physicalObject() : nullptr;
    const CtlCountedPtr<RenMaterialVec> own =
        pRing && pRing->nLevels() > 0 ? pRing->materials(0) : CtlCountedPtr<RenMaterialVec>();
    const int count = own.isSet() ? static_cast<int>(own->size()) : 0;
    if (count < 2)
    {
        // Progress is set at each redraw, so the flag keeps the warning to one per hoop.
        if (!warned_)
        {
            warned_ = true;
            BaseUserError& errors = BaseUserError::instance();
            errors.setErrorType(BaseUserError::WARNING);
            errors.stream() << "The progress hoop's ring model '" << frontModelName_ << "' has " << count
                            << " segment" << (count == 1 ? "" : "s")
                            << " (level-0 materials), fewer than 2: the hoop shows no progress" << std::endl;
        }
        return;
    }
    // The changes go into a copy of the list, leaving the list obtained from the ring as it was
    // until the override is installed.
    CtlCountedPtr<RenMaterialVec> materials(new RenMaterialVec(*own));
    const int lit = setRingSweep(*pRing, fraction * 360.0f, count, ringRadius, textureRadius);
    // With 8 segments the first is 8 - 8 / 4 = 6, so 4 lit ones are 6, 7, 0 and 1. With 2 or 3 the
    // integer division gives 0 and first equals count, which the modulo below brings back to
    // segment 0.
    const int first = firstLitSegment(count);
    const SharedTextures& textures = sharedTextures(ringTexture_, lackTexture_);
    for (int i = 0; i < count; ++i)
    {
        RenMaterial& material = (*materials)[static_cast<std::size_t>((first + i) % count)];
        // Must precede setTexture: the copied list may still share its materials with the
        // original, and the new texture would show there too.
        material.makeUnique();
        material.setTexture(i < lit ? textures.ring : textures.lack);
    }
    pRing->overrideMaterials(0, materials);
}

std::ostream& operator<<(std::ostream& out, const VLGuiProgressHoop& hoop)
{
    baseWriteDebugStart(out, "VLGuiProgressHoop", &hoop);
    out << "front ";
    baseWriteAddress(out, hoop.pFront_);
    out << " ring " << hoop.ringTexture_ << " lack " << hoop.lackTexture_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiProgressHoop", &hoop);
    return out;
}
