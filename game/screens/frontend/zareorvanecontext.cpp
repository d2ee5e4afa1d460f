/*
 * Links the middle film of the start-up to the one after it, leaving the playing to the base class
 * and giving the caller of nextContext() a new context.
 */
#include "game/screens/frontend/zareorvanecontext.hpp"

#include "game/screens/frontend/zarecontext.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiZareOrvaneContext::VLGuiZareOrvaneContext() : VLGuiFilmContext("Zare_Orvane_Screen") {}

VLGuiZareOrvaneContext::~VLGuiZareOrvaneContext() = default;

GuiContext* VLGuiZareOrvaneContext::nextContext()
{
    return new VLGuiZareContext();
}

std::ostream& operator<<(std::ostream& out, const VLGuiZareOrvaneContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiZareOrvaneContext");
    return out;
}
