/*
 * Builds a scene entity at the dialog item's place and hangs a text board on it, so that hiding or
 * moving the entity can serve for the whole icon. The text is set once, in the constructor.
 */
#include "game/screens/ingame/pauseicon.hpp"

#include "game/screens/core/blackboard.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"

#include "game/data/axismarker.hpp"

#include "base/debugprint.hpp"
#include "gui/resourcestring.hpp"
#include "maths/transform3d.hpp"
#include "system/registry.hpp"

namespace
{
bool axisMarkers()
{
    // The static keeps the first answer, so a registry change during the run has no effect.
    static const bool on = SysRegistry::instance().queryIntegerValue("in game options", "pause icon axis markers",
                                                                     SysRegistry::CURRENT_USER) != 0;
    return on;
}
} // namespace

VLGuiPauseIcon::VLGuiPauseIcon(const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& item)
    : W4dEntity(root.rootEntity(), root.itemTransform(item.position(), item.depth()))
{
    // The board takes the same position and depth as this entity and is then attached to it;
    // pBoard_ is kept only for access.
    pBoard_ = new VLGuiBlackBoard(item, item.position(), item.depth(), root);
    pBoard_->attachTo(this);
    // No pointer to the marker is kept, since it is parented to this entity.
    if (axisMarkers())
        new VLPhysAxisMarker(this, MexTransform3d());
    pBoard_->setText(GuiResourceString(1005).text().view());
}

VLGuiPauseIcon::~VLGuiPauseIcon() = default;

void VLGuiPauseIcon::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiPauseIcon", this);
    baseWriteDebugEnd(out, "VLGuiPauseIcon", this);
}
