/*
 * Passes the toolkit group's cleared and changed hooks on to the listeners held by a helper, with
 * the same notification for both, so a listener must ask the group what is selected now.
 */
#include "game/screens/core/radiobuttongroup.hpp"

#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"

#include "base/debugprint.hpp"
#include "gui/w4dcommandgroup.hpp"

#include <ostream>

VLGuiRadioButtonGroup::VLGuiRadioButtonGroup(const VLGuiDialogScaffold& scaffold, int mode)
    : GuiRadioButtonGroup(&scaffold.commandGroup(), mode), pListeners_(std::make_unique<VLGuiNotifyingWidgetHelper>())
{
}

// Defined here because the unique_ptr needs the complete helper type to delete it, and the header
// only declares that type.
VLGuiRadioButtonGroup::~VLGuiRadioButtonGroup() = default;

void VLGuiRadioButtonGroup::addListener(VLGuiWidgetListener* pListener)
{
    pListeners_->addListener(pListener);
}

void VLGuiRadioButtonGroup::removeListener(VLGuiWidgetListener* pListener)
{
    pListeners_->removeListener(pListener);
}

void VLGuiRadioButtonGroup::selectionCleared()
{
    pListeners_->notifyListeners(this);
}

void VLGuiRadioButtonGroup::selectionChanged()
{
    pListeners_->notifyListeners(this);
}

std::ostream& operator<<(std::ostream& out, const VLGuiRadioButtonGroup& group)
{
    baseWriteDebugStart(out, "VLGuiRadioButtonGroup", &group);
    out << static_cast<const GuiRadioButtonGroup&>(group) << *group.pListeners_;
    baseWriteDebugEnd(out, "VLGuiRadioButtonGroup", &group);
    return out;
}
