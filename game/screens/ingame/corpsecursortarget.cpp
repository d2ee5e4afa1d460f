/*
 * Connects a corpse under the pointer to the player's resource, which chooses the cursor mode and
 * carries out the order.
 */
#include "game/screens/ingame/corpsecursortarget.hpp"

#include "game/screens/ingame/resource.hpp"

#include "game/logic/actors/corpse.hpp"

VLGuiCorpseCursorTarget::VLGuiCorpseCursorTarget(VLGuiIngameScaffold& scaffold, VLLogCorpse& object)
    : VLGuiObjectCursorTarget(scaffold, object), pObject_(&object)
{
}

VLGuiCorpseCursorTarget::~VLGuiCorpseCursorTarget() = default;

std::int32_t VLGuiCorpseCursorTarget::cursorMode()
{
    // Mode 0 stands in once the object has gone, so pObject_ is not followed then.
    return hasObject() ? resource().cursorForCorpse(*pObject_) : 0;
}

void VLGuiCorpseCursorTarget::orderOnto(VLGuiResource& resource)
{
    resource.orderOntoCorpse(*pObject_);
}
