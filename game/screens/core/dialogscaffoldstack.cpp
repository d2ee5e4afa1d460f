/*
 * Keeps the living scaffolds in order and passes activity between them. push deactivates the old
 * top before it activates the new one; remove deactivates a leaving top before it activates the
 * one below. The command group that had the input before the first scaffold is remembered, and is
 * given back when the last one leaves unless commandGroupDestroyed was told of its end.
 */
#include "game/screens/core/dialogscaffoldstack.hpp"

#include "game/screens/core/dialogscaffold.hpp"

#include "base/debugprint.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"

#include <algorithm>
#include <ostream>

namespace
{
// Constant-initialised, so that it can be asked while other statics are destroyed.
VLGuiDialogScaffoldStack* pLiveStack = nullptr;
} // namespace

VLGuiDialogScaffoldStack& VLGuiDialogScaffoldStack::instance()
{
    static VLGuiDialogScaffoldStack stack;
    return stack;
}

VLGuiDialogScaffoldStack::VLGuiDialogScaffoldStack()
{
    pLiveStack = this;
}

VLGuiDialogScaffoldStack::~VLGuiDialogScaffoldStack()
{
    pLiveStack = nullptr;
}

void VLGuiDialogScaffoldStack::push(VLGuiDialogScaffold* pScaffold)
{
    // Once a scaffold is there, the active group may be that scaffold's own, so a group is
    // remembered only on an empty stack.
    if (!scaffolds_.empty())
        scaffolds_.back()->deactivate();
    else if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager();
             pManager && pManager->hasActiveCommandGroup())
        pRemembered_ = pManager->activeCommandGroup();
    scaffolds_.push_back(pScaffold);
    pScaffold->activate();
}

void VLGuiDialogScaffoldStack::remove(VLGuiDialogScaffold* pScaffold)
{
    const auto found = std::find(scaffolds_.begin(), scaffolds_.end(), pScaffold);
    if (found == scaffolds_.end())
        return;
    // A scaffold below the top was deactivated when it was covered, so the input and the clocks
    // stay as they are.
    if (pScaffold != scaffolds_.back())
    {
        scaffolds_.erase(found);
        return;
    }
    pScaffold->deactivate();
    scaffolds_.pop_back();
    if (!scaffolds_.empty())
        scaffolds_.back()->activate();
    else if (pRemembered_)
    {
        GuiCommandGroup* pGroup = pRemembered_;
        // Forgotten before it is handed back, so the next first scaffold starts with nothing
        // remembered.
        pRemembered_ = nullptr;
        if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
            pManager->setActiveCommandGroup(pGroup);
    }
}

void VLGuiDialogScaffoldStack::commandGroupDestroyed(const GuiCommandGroup* pGroup)
{
    // Asks the plain pointer and not instance(), which could make a stack only to forget a group.
    if (pLiveStack && pLiveStack->pRemembered_ == pGroup)
        pLiveStack->pRemembered_ = nullptr;
}

VLGuiDialogScaffold* VLGuiDialogScaffoldStack::top() const
{
    return scaffolds_.empty() ? nullptr : scaffolds_.back();
}

std::ostream& operator<<(std::ostream& out, const VLGuiDialogScaffoldStack& stack)
{
    baseWriteDebugStart(out, "VLGuiDialogScaffoldStack", &stack);
    out << stack.scaffolds_.size() << " scaffolds, remembered group ";
    baseWriteAddress(out, stack.pRemembered_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLGuiDialogScaffoldStack", &stack);
    return out;
}
