#pragma once
// VLGuiDialogArt: the model of a dialog item, a copy of the item's model prototype under the root
// entity at the item's placement and depth, scaled by the item's scale (its children and links
// too). A model the repository does not know gives a warning naming the item and its dialog and
// an entity that shows nothing, so that a screen built from incomplete data still runs.

#include "world/entity.hpp"

#include "containers/string.hpp"

#include <string_view>

class MexTransform2d;
class MexVec3;
class RenMaterial;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;

class VLGuiDialogArt : public W4dEntity
{
public:
    VLGuiDialogArt(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root);
    // For parts without an item of their own (a slider's thumb, its nudge buttons).
    VLGuiDialogArt(const string& model, const MexTransform2d& position, float depth, const MexVec3& scale,
                   const VLGuiScaffoldRootBase& root);
    ~VLGuiDialogArt() override;

    void debugPrint(std::ostream& out) const override;
};

// The prototype of an item's model, from the entity repository; for an unknown one a warning
// naming the item (found in the dialog repository, when it is one of its items) and an empty
// prototype.
const W4dEntity& vlGuiArtPrototype(const string& model, const VLGuiDialogItemData* pItem);
// Scales the copy of a prototype as the item's scale says and, for a composite, updates its volume.
void vlGuiScaleArt(W4dEntity& art, const MexVec3& scale, const VLGuiScaffoldRootBase& root);
// A white, self-lit material of the named texture (from the texture manager), so that the texture
// shows as it is in any dialog's light; without a name, white and untextured.
RenMaterial vlGuiTextureMaterial(std::string_view texture);
// The entity's level-0 mesh drawn in the material in place of every material of its own; nothing
// for an entity without a mesh.
void vlGuiShowMaterial(W4dEntity& entity, const RenMaterial& material);
// vlGuiShowMaterial of vlGuiTextureMaterial.
void vlGuiShowTexture(W4dEntity& entity, std::string_view texture);
