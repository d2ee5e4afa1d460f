#pragma once
// VLGuiVirtualCursorArt: a dialog item's model that turns in place every frame so that its x axis
// points at the pointer, taken at the item's "VirtualCursorDepth" (0 without it). It moves only
// when the pointer's point moves by 0.0001 or more in some coordinate; a pointer straight at the
// model, or straight above or below it, leaves the last orientation.

#include "gui/updateresponder.hpp"
#include "maths/point3d.hpp"
#include "world/entity.hpp"

class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;

class VLGuiVirtualCursorArt : public GuiUpdateResponder, public W4dEntity
{
public:
    // Placed and scaled as a VLGuiDialogArt, with its GUI id, then turned once.
    VLGuiVirtualCursorArt(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root);
    ~VLGuiVirtualCursorArt() override;

    void update() override;
    void debugPrint(std::ostream& out) const override;

    float cursorDepth() const { return depth_; }

private:
    const VLGuiScaffoldRootBase& root_;
    MexPoint3d lastTarget_;
    float depth_ = 0.0f;
};
