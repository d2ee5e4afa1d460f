/*
 * Keeps a widget's listeners in a plain vector and calls them back in order. Adding and removing
 * search it linearly by pointer, and the return values let a caller see whether the set really
 * changed.
 */
#include "game/screens/core/notifyingwidgethelper.hpp"

#include "game/screens/core/widgetlistener.hpp"

#include "base/debugprint.hpp"

#include <algorithm>
#include <ostream>

VLGuiNotifyingWidgetHelper::VLGuiNotifyingWidgetHelper() = default;

VLGuiNotifyingWidgetHelper::~VLGuiNotifyingWidgetHelper() = default;

bool VLGuiNotifyingWidgetHelper::addListener(VLGuiWidgetListener* pListener)
{
    if (std::find(listeners_.begin(), listeners_.end(), pListener) != listeners_.end())
        return false;
    listeners_.push_back(pListener);
    return true;
}

std::size_t VLGuiNotifyingWidgetHelper::removeListener(VLGuiWidgetListener* pListener)
{
    const auto found = std::find(listeners_.begin(), listeners_.end(), pListener);
    if (found == listeners_.end())
        return 0;
    // erase closes the gap and keeps the others in their order, which is also the order of
    // notification.
    listeners_.erase(found);
    return 1;
}

void VLGuiNotifyingWidgetHelper::notifyListeners(VLGuiNotifyingWidget* pWidget) const
{
    // Looping over listeners_ itself would break when a callback adds or removes, as that
    // invalidates the iterators. A listener removed during the round must stay alive until the
    // round ends.
    const ctl_vector<VLGuiWidgetListener*> listeners = listeners_;
    for (VLGuiWidgetListener* pListener : listeners)
        pListener->widgetNotified(pWidget);
}

std::ostream& operator<<(std::ostream& out, const VLGuiNotifyingWidgetHelper& helper)
{
    baseWriteDebugStart(out, "VLGuiNotifyingWidgetHelper", &helper);
    out << "listeners " << helper.listeners_.size();
    for (const VLGuiWidgetListener* pListener : helper.listeners_)
    {
        out << " ";
        baseWriteAddress(out, pListener);
    }
    out << std::endl;
    baseWriteDebugEnd(out, "VLGuiNotifyingWidgetHelper", &helper);
    return out;
}
