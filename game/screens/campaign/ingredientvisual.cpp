/*
 * Builds an ingredient's picture from the shared model, gives it a texture and switches whether
 * the pointer can pick it. The carried state is kept in the physical object's notSolid flag and
 * not in a member, so setCarried and isCarried cannot disagree.
 */
#include "game/screens/campaign/ingredientvisual.hpp"

#include "game/screens/campaign/portmanteauartdata.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"

#include "game/data/entityidregistry.hpp"
#include "game/data/ingredientdata.hpp"

#include "base/debugprint.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "world/physicalobject.hpp"

#include <ostream>

VLGuiIngredientVisual::VLGuiIngredientVisual(const VLGuiPortmanteauArtData& artData, const VLGuiScaffoldRootBase& root,
                                             const MexTransform2d& position, float depth)
    : W4dEntity(vlGuiArtPrototype(artData.ingredientModel(), nullptr), root.rootEntity(),
                root.itemTransform(position, depth))
{
    VLPhysEntityIdRegistry::instance().assignGuiId(*this);
}

VLGuiIngredientVisual::~VLGuiIngredientVisual() = default;

void VLGuiIngredientVisual::showIngredient(const VLPhysIngredientData* pData)
{
    // With nothing to show, the visual keeps the texture it has; it is not reset.
    if (pData && !pData->portmanteauTexture().empty())
        vlGuiShowTexture(*this, pData->portmanteauTexture().view());
}

void VLGuiIngredientVisual::setCarried(bool carried)
{
    // Not solid means carried. A visual without a physical object ignores the call, and isCarried
    // then answers false even after setCarried(true).
    if (W4dPhysicalObject* pObject = physicalObject())
        pObject->notSolid(carried ? 1 : 0);
}

bool VLGuiIngredientVisual::isCarried() const
{
    return physicalObject() && physicalObject()->notSolid() != 0;
}

void VLGuiIngredientVisual::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiIngredientVisual", this);
    baseWriteDebugEnd(out, "VLGuiIngredientVisual", this);
}
