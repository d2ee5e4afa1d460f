/*
 * Builds the visible models of dialog parts and swaps the materials on them. A model name is
 * turned into a prototype entity, which the constructors copy under the root entity at the
 * transform the root computes, and only then is the copy scaled. An unknown name leads to a
 * warning and an empty entity, so callers get a usable reference either way. Separately, a texture
 * name can be made into a material that overrides those of an entity's mesh.
 */
#include "game/screens/core/dialogart.hpp"

#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "containers/countedptr.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/scale.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "world/entityrepository.hpp"
#include "world/physicalobject.hpp"

#include <algorithm>
#include <ostream>

namespace
{
// What the warning names: "item 'tag' of the dialog 'name'", or the model alone.
void describe(std::ostream& out, const string& model, const VLGuiDialogItemData* pItem)
{
    if (pItem)
    {
        vlGuiDescribeItem(out, *pItem);
        out << " names the model '" << model << "'";
    }
    else
        out << "The model '" << model << "' of a dialog part";
}

// Made on first use and shared by every unknown model; it is handed out const, so one copy cannot
// alter the next.
const W4dEntity& emptyPrototype()
{
    // Never destroyed: copies may be made until the end.
    static const W4dEntity* pEmpty = new W4dEntity();
    return *pEmpty;
}
} // namespace

const W4dEntity& vlGuiArtPrototype(const string& model, const VLGuiDialogItemData* pItem)
{
    CtlCountedPtr<W4dEntity> prototype;
    W4dEntityRepository::instance().prototypeEntity(&prototype, model);
    if (prototype.isSet())
        return *prototype;
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    describe(errors.stream(), model, pItem);
    errors.stream() << ", which the model repository does not know: it shows nothing" << std::endl;
    return emptyPrototype();
}

void vlGuiScaleArt(W4dEntity& art, const MexVec3& scale, const VLGuiScaffoldRootBase& root)
{
    // The root turns the item's scale into the one applied here, so callers pass the value from
    // the dialog data unconverted.
    art.scale(root.itemScale(scale), true);
    if (art.isComposite())
        art.updateBoundingVolume();
}

RenMaterial vlGuiTextureMaterial(std::string_view texture)
{
    // Emissive white is set on top of the white base colour, so the texture's brightness does not
    // depend on a light reaching it.
    RenMaterial material(RenColour::white());
    material.setEmissive(RenColour::white());
    if (!texture.empty())
        material.setTexture(RenTexManager::instance().createTexture(texture));
    return material;
}

void vlGuiShowMaterial(W4dEntity& entity, const RenMaterial& material)
{
    W4dPhysicalObject* pObject = entity.physicalObject();
    // The level count is tested before level 0 is asked for its mesh kind, and both before its
    // materials are read.
    if (!pObject || pObject->nLevels() == 0 || pObject->meshKind(0) == W4dPhysicalObject::NO_MESH)
        return;
    // The renderer takes override materials one for one, so the one material stands in for each.
    const std::size_t nOwn = pObject->materials(0)->size();
    CtlCountedPtr<RenMaterialVec> materials(new RenMaterialVec(nOwn));
    for (std::size_t i = 0; i < std::max<std::size_t>(nOwn, 1); ++i)
        materials->push_back(material);
    pObject->overrideMaterials(0, materials);
}

void vlGuiShowTexture(W4dEntity& entity, std::string_view texture)
{
    vlGuiShowMaterial(entity, vlGuiTextureMaterial(texture));
}

VLGuiDialogArt::VLGuiDialogArt(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root)
    : W4dEntity(vlGuiArtPrototype(item.model(), &item), root.rootEntity(),
                root.itemTransform(item.position(), item.depth()))
{
    vlGuiScaleArt(*this, item.scale(), root);
}

// With no item to name, null is passed on and a warning for an unknown model gives the model name
// alone.
VLGuiDialogArt::VLGuiDialogArt(const string& model, const MexTransform2d& position, float depth, const MexVec3& scale,
                               const VLGuiScaffoldRootBase& root)
    : W4dEntity(vlGuiArtPrototype(model, nullptr), root.rootEntity(), root.itemTransform(position, depth))
{
    vlGuiScaleArt(*this, scale, root);
}

VLGuiDialogArt::~VLGuiDialogArt() = default;

void VLGuiDialogArt::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiDialogArt", this);
    baseWriteDebugEnd(out, "VLGuiDialogArt", this);
}
