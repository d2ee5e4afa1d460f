/*
 * Passes the keys and characters left over by a command group to a list of listeners, and decides
 * which filter picking uses. The listener list and the filter are independent: the first serves
 * the two unhandled hooks, the second only lineTestFilter. Listeners are borrowed, so each must be
 * removed before it is destroyed.
 */
#include "game/screens/core/keylistenercommandgroup.hpp"

#include "game/screens/core/clientdatafilter.hpp"
#include "game/screens/core/keylistener.hpp"

#include "base/debugprint.hpp"

#include <algorithm>
#include <ostream>

VLGuiKeyListenerCommandGroup::VLGuiKeyListenerCommandGroup() : pFilter_(std::make_unique<VLGuiClientDataFilter>()) {}

// The key handlers go while the group is whole, so that a handler's destructor may still ask for
// the group's picking to be unrestricted (an object dragged when the screen closes).
VLGuiKeyListenerCommandGroup::~VLGuiKeyListenerCommandGroup()
{
    // Left to the base destructor, this would run after pFilter_ and listeners_ are gone.
    deleteKeyHandlers();
}

void VLGuiKeyListenerCommandGroup::addListener(VLGuiKeyListener* pListener)
{
    listeners_.push_back(pListener);
}

void VLGuiKeyListenerCommandGroup::removeListener(VLGuiKeyListener* pListener)
{
    // One call undoes one addListener: with A, B, A in the list, removing A leaves B, A.
    const auto it = std::find(listeners_.begin(), listeners_.end(), pListener);
    if (it != listeners_.end())
        listeners_.erase(it);
}

void VLGuiKeyListenerCommandGroup::setRestrictPicking(bool restrict)
{
    restrictPicking_ = restrict;
}

bool VLGuiKeyListenerCommandGroup::restrictsPicking() const
{
    return restrictPicking_;
}

void VLGuiKeyListenerCommandGroup::setPickClientData(std::uint32_t clientData)
{
    pFilter_->clientData(clientData);
}

std::uint32_t VLGuiKeyListenerCommandGroup::pickClientData() const
{
    return pFilter_->clientData();
}

// The first listener that consumes the event may delete anything, this group included.
bool VLGuiKeyListenerCommandGroup::unhandledKeyEvent(const DevKeyEvent& event, bool& playSound)
{
    // The local copy outlives the group, and the return straight after a consumed event touches no
    // member. A listener removed during the loop is still in the copy and is still told.
    const ctl_vector<VLGuiKeyListener*> listeners = listeners_;
    for (VLGuiKeyListener* pListener : listeners)
        if (pListener->processKeyEvent(event, playSound))
            return true;
    return false;
}

bool VLGuiKeyListenerCommandGroup::unhandledCharEvent(const DevCharEvent& event, bool& playSound)
{
    const ctl_vector<VLGuiKeyListener*> listeners = listeners_;
    for (VLGuiKeyListener* pListener : listeners)
        if (pListener->processCharEvent(event, playSound))
            return true;
    return false;
}

W4dLineTestFilter& VLGuiKeyListenerCommandGroup::lineTestFilter(W4dScene* pScene)
{
    // The choice is made at each call, so switching the restriction needs no other update, and the
    // client data may be set while the restriction is off.
    return restrictPicking_ ? *pFilter_ : GuiW4dCommandGroup::lineTestFilter(pScene);
}

std::ostream& operator<<(std::ostream& out, const VLGuiKeyListenerCommandGroup& group)
{
    baseWriteDebugStart(out, "VLGuiKeyListenerCommandGroup", &group);
    out << static_cast<const GuiCommandGroup&>(group) << "restrict picking " << group.restrictPicking_
        << " listeners " << group.listeners_.size() << std::endl
        << *group.pFilter_;
    baseWriteDebugEnd(out, "VLGuiKeyListenerCommandGroup", &group);
    return out;
}
