/*
 * Maps each command group to its default push button and tells buttons when they gain or lose that
 * role. Replacing a default goes through clearing, so the old button hears of its loss before the
 * new one hears of its gain.
 */
#include "gui/defaultbuttonmanager.hpp"

#include "gui/pushbutton.hpp"

#include <ostream>

GuiDefaultButtonManager& GuiDefaultButtonManager::instance()
{
    static GuiDefaultButtonManager manager;
    return manager;
}

bool GuiDefaultButtonManager::hasDefaultButton(const GuiCommandGroup* pGroup) const
{
    return defaults_.count(pGroup) != 0;
}

GuiPushButton* GuiDefaultButtonManager::defaultButton(const GuiCommandGroup* pGroup) const
{
    const auto found = defaults_.find(pGroup);
    return found == defaults_.end() ? nullptr : found->second;
}

void GuiDefaultButtonManager::setDefaultButton(const GuiCommandGroup* pGroup, GuiPushButton* pButton)
{
    if (hasDefaultButton(pGroup))
        clearDefaultButton(pGroup);
    defaults_[pGroup] = pButton;
    pButton->becameDefault();
}

void GuiDefaultButtonManager::clearDefaultButton(const GuiCommandGroup* pGroup)
{
    const auto found = defaults_.find(pGroup);
    if (found == defaults_.end())
        return;
    GuiPushButton* pButton = found->second;
    // Erased before the button is told, so a button that asks during stoppedBeingDefault finds its
    // group without a default.
    defaults_.erase(found);
    pButton->stoppedBeingDefault();
}

std::ostream& operator<<(std::ostream& out, const GuiDefaultButtonManager& manager)
{
    return out << "GuiDefaultButtonManager groups with a default button " << manager.defaults_.size();
}
