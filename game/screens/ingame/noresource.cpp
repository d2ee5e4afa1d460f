/*
 * Answers for the pointer while nothing is held. The order methods have empty bodies, so an order
 * given through this resource changes nothing, and the cursor methods return a cursor number
 * without touching any state. Only the actor case looks at its argument and at the keyboard.
 */
#include "game/screens/ingame/noresource.hpp"

#include "game/screens/ingame/cursormode.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/enumerations.hpp"

#include "base/debugprint.hpp"
#include "devices/keyboard.hpp"

#include <ostream>

VLGuiNoResource::~VLGuiNoResource() = default;

void VLGuiNoResource::orderToPoint(const MexPoint3d&)
{
}

void VLGuiNoResource::orderOntoHandHeld(VLLogHandHeldObject&)
{
}

void VLGuiNoResource::orderOntoCorpse(VLLogCorpse&)
{
}

void VLGuiNoResource::orderOntoActor(VLLogActor&)
{
}

std::int32_t VLGuiNoResource::defaultCursor() const
{
    return DEFAULT_CURSOR;
}

std::int32_t VLGuiNoResource::cursorForPoint(const MexPoint3d&) const
{
    return DEFAULT_CURSOR;
}

std::int32_t VLGuiNoResource::cursorForHandHeld(const VLLogHandHeldObject&) const
{
    return DEFAULT_CURSOR;
}

std::int32_t VLGuiNoResource::cursorForCorpse(const VLLogCorpse&) const
{
    return DEFAULT_CURSOR;
}

std::int32_t VLGuiNoResource::cursorForActor(const VLLogActor& actor) const
{
    // Tested before the keyboard, so an actor that refuses selection keeps the default cursor even
    // with Shift down.
    if (!actor.isTargetable(static_cast<std::int32_t>(VLLogSelection::PERMANENT_SELECTED)))
        return DEFAULT_CURSOR;
    // Shift is read at the moment of the call, so the cursor follows the key only when the caller
    // asks again.
    return DevKeyboard::instance().shiftPressed() ? SELECT_GROUP : SELECT_ACTOR;
}

void VLGuiNoResource::activate()
{
}

void VLGuiNoResource::deactivate()
{
}

std::ostream& operator<<(std::ostream& out, const VLGuiNoResource& resource)
{
    baseWriteDebugStart(out, "VLGuiNoResource", &resource);
    baseWriteDebugEnd(out, "VLGuiNoResource", &resource);
    return out;
}
