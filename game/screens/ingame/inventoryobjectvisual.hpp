#pragma once
// VLGuiInventoryObjectVisual: the picture of one inventory object, a copy of its item's model
// under the scaffold root. The item's "TXW_Placeholder_Texture" names the atlas, the atlas region
// the model is made on and the composite link that shows it; showing an object's data moves that
// link's texture coordinates to the region of the data's "icontexturename". Without the atlas's
// layout, either region or the link, the placeholder stays.

#include "world/entity.hpp"

#include "containers/string.hpp"
#include "render/texture.hpp"

#include <cstdint>

class MexTransform2d;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;
class VLPhysInventoryObjectData;

class VLGuiInventoryObjectVisual : public W4dEntity
{
public:
    VLGuiInventoryObjectVisual(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root,
                               const MexTransform2d& place, float depth);
    ~VLGuiInventoryObjectVisual() override;

    // True when the picture moved to the icon.
    bool showObject(const VLPhysInventoryObjectData& data);

    void debugPrint(std::ostream& out) const override;

private:
    RenTexture atlas_;
    std::uint32_t placeholderRegion_ = 0;
    bool hasPlaceholder_ = false;
    string linkName_;
};
