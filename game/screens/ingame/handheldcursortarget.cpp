/*
 * Ties a hand-held object to the cursor: the resource picks the cursor mode for it and receives
 * the orders given onto it.
 */
#include "game/screens/ingame/handheldcursortarget.hpp"

#include "game/screens/ingame/resource.hpp"

#include "game/logic/actors/handheldobject.hpp"

VLGuiHandHeldCursorTarget::VLGuiHandHeldCursorTarget(VLGuiIngameScaffold& scaffold, VLLogHandHeldObject& object)
    : VLGuiObjectCursorTarget(scaffold, object), pObject_(&object)
{
}

VLGuiHandHeldCursorTarget::~VLGuiHandHeldCursorTarget() = default;

std::int32_t VLGuiHandHeldCursorTarget::cursorMode()
{
    // Once the object is gone pObject_ is not touched.
    return hasObject() ? resource().cursorForHandHeld(*pObject_) : 0;
}

void VLGuiHandHeldCursorTarget::orderOnto(VLGuiResource& resource)
{
    resource.orderOntoHandHeld(*pObject_);
}
