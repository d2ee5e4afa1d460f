/*
 * Keeps a small text board in step with the wizard's creature count and limit. The icon is an
 * entity that carries the board as its child, and it observes the wizard so that it can drop its
 * pointer when the wizard goes. update() compares the wizard's numbers with those last written and
 * touches the board only on a difference; the tooltip reads the written numbers, so both agree.
 */
#include "game/screens/ingame/creaturecounticon.hpp"

#include "game/screens/ingame/ingamecommandgroup.hpp"

#include "game/screens/core/blackboard.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/tooltip.hpp"

#include "game/data/axismarker.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "maths/transform3d.hpp"
#include "system/registry.hpp"

#include <ostream>
#include <string>

namespace
{
constexpr const char* ICON_ITEM = "Creature_Count_Icon";
constexpr const char* TOOLTIP_ITEM = "Creature_Count_Icon_Tooltip";
constexpr std::uint32_t TOOLTIP_STRING = 1004;

// Read at the first icon of the run.
bool axisMarkers()
{
    // The registry is asked once; a later change of the setting has no effect until the next run.
    static const bool on = SysRegistry::instance().queryIntegerValue("in game options", "creature count icon axis markers",
                                                                     SysRegistry::CURRENT_USER) != 0;
    return on;
}
} // namespace

VLGuiCreatureCountIcon::VLGuiCreatureCountIcon(VLLogWizard& wizard, GuiW4dBoundedIdMapper& idMapper,
                                               const VLGuiDialogData& dialog, const VLGuiScaffoldRootBase& root,
                                               VLGuiIngameCommandGroup& commandGroup)
    : W4dEntity(root.rootEntity(), MexTransform3d()),
      GuiCursorTarget(&commandGroup.navigator()),
      pWizard_(&wizard),
      pIdMapper_(&idMapper),
      pRoot_(&root),
      pDialog_(&dialog)
{
    const VLGuiDialogItemData& item = dialog.itemData(ICON_ITEM);
    localTransform(root.itemTransform(item.position(), item.depth()));
    pBoard_ = new VLGuiBlackBoard(item, item.position(), item.depth(), root);
    pBoard_->attachTo(this);
    // Paired with the detach in the destructor, which is skipped when the wizard went first.
    wizard.attach(this);
    if (axisMarkers())
        new VLPhysAxisMarker(this, MexTransform3d());
    pickId_ = idMapper.add(this);
    // The board is what the pointer hits, so it carries the id, while the id itself leads to this
    // icon.
    pBoard_->clientData(pickId_);
    updateText();
}

VLGuiCreatureCountIcon::~VLGuiCreatureCountIcon()
{
    if (pWizard_)
        pWizard_->detach(this);
    pIdMapper_->remove(pickId_);
    vlGuiLetToolTipGo(pToolTip_);
}

void VLGuiCreatureCountIcon::update()
{
    updateText();
}

// Both shown numbers start at -1, so the constructor's call writes a text even for 0/0. A count of
// 3 against a limit of 8 gives " 3/8 ".
void VLGuiCreatureCountIcon::updateText()
{
    const std::int32_t count = pWizard_ ? pWizard_->controlledCount() : 0;
    const std::int32_t limit = pWizard_ ? pWizard_->controlLimit() : 0;
    if (count == shownCount_ && limit == shownLimit_)
        return;
    shownCount_ = count;
    shownLimit_ = limit;
    pBoard_->setText(" " + std::to_string(count) + "/" + std::to_string(limit) + " ");
    ++textChanges_;
}

bool VLGuiCreatureCountIcon::beNotified(W4dSubject*, std::int32_t event, std::int32_t)
{
    // Event 0 is handled as the end of the wizard; other events change nothing here.
    if (event != 0)
        return true;
    // Cleared before updateText(), which then writes zeros instead of reading the wizard, and the
    // destructor no longer detaches.
    pWizard_ = nullptr;
    updateText();
    return false;
}

string VLGuiCreatureCountIcon::toolTipText() const
{
    ctl_vector<string> arguments;
    arguments.push_back(string(std::to_string(shownCount_)));
    arguments.push_back(string(std::to_string(shownLimit_)));
    return GuiResourceString(TOOLTIP_STRING, arguments).text();
}

CtlCountedPtr<GuiToolTip> VLGuiCreatureCountIcon::toolTip()
{
    // A tooltip still out would otherwise forget the new one when it goes.
    if (pToolTip_)
        pToolTip_->clearOwner();
    // Each call makes a new tooltip, so its text is fixed when it is made and update() does not
    // refresh it.
    pToolTip_ = new VLGuiToolTip(pBoard_, *pRoot_, pDialog_->itemData(TOOLTIP_ITEM));
    pToolTip_->setOwner(this);
    pToolTip_->setText(toolTipText().view());
    return CtlCountedPtr<GuiToolTip>(pToolTip_);
}

void VLGuiCreatureCountIcon::toolTipDeleted()
{
    // Without this the destructor and the next toolTip() call would use a deleted tooltip.
    pToolTip_ = nullptr;
}

void VLGuiCreatureCountIcon::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiCreatureCountIcon", this);
    baseWriteDebugEnd(out, "VLGuiCreatureCountIcon", this);
}
