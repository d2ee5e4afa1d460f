/*
 * Ties one object of the world to the pointer for as long as that object lasts. Construction
 * enters the target in the id mapper and attaches it to the object as observer. Pointer events
 * then go to whatever resource is current at that moment, and the object's own notification ends
 * the target's life.
 */
#include "game/screens/ingame/objectcursortarget.hpp"

#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/resource.hpp"
#include "game/screens/ingame/resourcemanager.hpp"

#include "devices/buttonevent.hpp"
#include "devices/keyevent.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "world/subject.hpp"

namespace
{
constexpr std::int32_t leftButton = 256;
constexpr std::int32_t rightButton = 257;
} // namespace

bool vlGuiOfferLeftClick(VLGuiResource& resource)
{
    if (!resource.wantsLeftClick())
        return false;
    resource.leftClick();
    return true;
}

VLGuiObjectCursorTarget::VLGuiObjectCursorTarget(VLGuiIngameScaffold& scaffold, W4dSubject& object)
    : GuiCursorTarget(&scaffold.commandGroup().navigator()), pScaffold_(&scaffold), pObject_(&object),
      pickId_(object.clientData()), pIdMapper_(&scaffold.commandGroup().idMapper()),
      pCursorManager_(&scaffold.cursorManager())
{
    pIdMapper_->addWithId(pickId_, this);
    object.attach(this);
}

// Undoes the constructor's registrations. It works through the stored mapper and manager pointers,
// not through the scaffold.
VLGuiObjectCursorTarget::~VLGuiObjectCursorTarget()
{
    pCursorManager_->clearCursorModeSource(this);
    pIdMapper_->remove(pickId_);
    if (pObject_)
        pObject_->detach(this);
}

VLGuiResource& VLGuiObjectCursorTarget::resource() const
{
    return pScaffold_->commandGroup().resourceManager().resource();
}

void VLGuiObjectCursorTarget::cursorEntered()
{
    pScaffold_->cursorManager().setCursorModeSource(this);
}

void VLGuiObjectCursorTarget::cursorLeft()
{
    pScaffold_->cursorManager().clearCursorModeSource(this);
}

bool VLGuiObjectCursorTarget::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    // Presses pass through untaken, and so does every event once the object is gone.
    if (event.action() != DevButtonEvent::RELEASE || !pObject_)
        return false;
    if (event.scanCode() == rightButton)
    {
        orderOnto(resource());
        return true;
    }
    // Unlike the right release, which is always taken, this one stays open to others when the
    // resource declines it.
    return event.scanCode() == leftButton && vlGuiOfferLeftClick(resource());
}

// Deleted, or taken out of the world (event 1, data 4).
bool VLGuiObjectCursorTarget::beNotified(W4dSubject*, std::int32_t event, std::int32_t data)
{
    if (event != 0 && !(event == 1 && data == 4))
        return true;
    // Cleared first so that the destructor skips detach while the object is still notifying. After
    // the delete no member may be touched; false tells the caller that this observer has ended.
    pObject_ = nullptr;
    delete this;
    return false;
}
