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
#include "maths/alignedbox2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "render/viewportstate.hpp"
#include "world/scene.hpp"

#include <algorithm>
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

// The owner's point in the dialog plane.
MexPoint2d ownerPoint(const W4dEntity& owner, const VLGuiScaffoldRootBase& root)
{
    MexPoint3d point = owner.globalTransform().position();
    root.rootEntity()->globalTransform().transformInverse(point);
    return root.scaffoldPoint(point);
}

// The part of the dialog plane that the root's viewport shows; false before it has one.
bool visibleBox(const VLGuiScaffoldRootBase& root, MexAlignedBox2d* pBox)
{
    const W4dScene* pScene = root.scene();
    if (!pScene)
        return false;
    const RenViewportState& viewport = pScene->viewportState();
    const float x = float(viewport.viewportX()), y = float(viewport.viewportY());
    const float w = float(viewport.viewportWidth()), h = float(viewport.viewportHeight());
    if (!(w > 0 && h > 0))
        return false;
    const MexPoint2d topLeft = root.screenToScaffold(MexPoint2d(x, y));
    const MexPoint2d bottomRight = root.screenToScaffold(MexPoint2d(x + w, y + h));
    *pBox = MexAlignedBox2d(std::min(topLeft.x(), bottomRight.x()), std::min(topLeft.y(), bottomRight.y()),
                            std::max(topLeft.x(), bottomRight.x()), std::max(topLeft.y(), bottomRight.y()));
    return true;
}

// The shift that brings [low, high] inside [min, max]; a span wider than the range keeps its low
// end inside.
float shiftInside(float low, float high, float min, float max)
{
    if (high > max)
        return std::max(max - high, min - low);
    if (low < min)
        return min - low;
    return 0.0f;
}

// Where the board's origin goes: the item's place, moved in over each edge it would cross. A board
// that would cross the bottom or the top goes over to the owner's other side instead, as far from
// the owner's point as the item put it, so that it never comes over the owner.
MexPoint2d originInside(const MexPoint2d& wanted, const MexAlignedBox2d& outline, const MexAlignedBox2d& screen,
                        const MexPoint2d& owner)
{
    MexPoint2d origin = wanted;
    const float bottom = wanted.y() + outline.yMin(), top = wanted.y() + outline.yMax();
    if (shiftInside(bottom, top, screen.yMin(), screen.yMax()) != 0.0f)
    {
        if (top <= owner.y())
            origin.setY(owner.y() + (owner.y() - top) - outline.yMin());
        else if (bottom >= owner.y())
            origin.setY(owner.y() - (bottom - owner.y()) - outline.yMax());
    }
    origin.setY(origin.y() +
                shiftInside(origin.y() + outline.yMin(), origin.y() + outline.yMax(), screen.yMin(), screen.yMax()));
    origin.setX(origin.x() +
                shiftInside(origin.x() + outline.xMin(), origin.x() + outline.xMax(), screen.xMin(), screen.xMax()));
    return origin;
}
} // namespace

VLGuiToolTip::VLGuiToolTip(W4dEntity* pOwnerEntity, const VLGuiScaffoldRootBase& root,
                           const VLGuiDialogItemData& item)
    : W4dEntity(root.rootEntity(), MexTransform3d()), root_(root), item_(item)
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
    keepOnScreen();
}

void VLGuiToolTip::keepOnScreen()
{
    MexAlignedBox2d screen;
    if (!pParent() || !visibleBox(root_, &screen))
        return;
    MexTransform2d placement = placementBeside(*pParent(), root_, item_);
    placement.setPosition(
        originInside(placement.position(), pBlackBoard_->outline(), screen, ownerPoint(*pParent(), root_)));
    MexTransform3d global;
    root_.rootEntity()->globalTransform().transform(root_.itemTransform(placement, item_.depth()), global);
    globalTransform(global);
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
    keepOnScreen();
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
