#include "game/screens/core/tooltip.hpp"

#include "game/screens/core/blackboard.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/tooltipowner.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "base/debugprint.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/sound.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"

#include <ostream>

namespace
{
// The item's placement taken from the owner's point in the dialog plane.
MexTransform2d placementBeside(const W4dEntity& owner, const VLGuiScaffoldRootBase& root,
                               const VLGuiDialogItemData& item)
{
    MexPoint3d point = owner.globalTransform().position();
    root.rootEntity()->globalTransform().transformInverse(point);
    MexTransform2d placement;
    mexMultiply(MexTransform2d(root.scaffoldPoint(point)), item.position(), placement);
    return placement;
}
} // namespace

VLGuiToolTip::VLGuiToolTip(W4dEntity* pOwnerEntity, const VLGuiScaffoldRootBase& root,
                           const VLGuiDialogItemData& item)
    : W4dEntity(root.rootEntity(), MexTransform3d())
{
    const MexTransform2d placement = placementBeside(*pOwnerEntity, root, item);
    localTransform(root.itemTransform(placement, item.depth()));
    attachTo(pOwnerEntity);

    pBlackBoard_ = new VLGuiBlackBoard(item, placement, item.depth(), root);
    pBlackBoard_->attachTo(this);

    if (item.hasProperty("Tooltip_Sound"))
        playGuiSound(vlGuiFirstValue(item, "Tooltip_Sound").view());
}

// The board is a child entity: it goes with the entity.
VLGuiToolTip::~VLGuiToolTip()
{
    if (pOwner_)
        pOwner_->toolTipDeleted();
}

void VLGuiToolTip::setText(std::string_view text)
{
    pBlackBoard_->setText(text);
}

const string& VLGuiToolTip::text() const
{
    return pBlackBoard_->text();
}

void VLGuiToolTip::setOwner(VLGuiToolTipOwner* pOwner)
{
    pOwner_ = pOwner;
}

void VLGuiToolTip::clearOwner()
{
    pOwner_ = nullptr;
}

void VLGuiToolTip::show(const GuiCursor&)
{
    visible(true);
}

void VLGuiToolTip::hide()
{
    visible(false);
}

void VLGuiToolTip::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiToolTip", this);
    out << "board ";
    baseWriteAddress(out, pBlackBoard_);
    out << " owner ";
    baseWriteAddress(out, pOwner_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLGuiToolTip", this);
}

void vlGuiLetToolTipGo(VLGuiToolTip*& pToolTip)
{
    if (!pToolTip)
        return;
    pToolTip->clearOwner();
    pToolTip = nullptr;
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
}
