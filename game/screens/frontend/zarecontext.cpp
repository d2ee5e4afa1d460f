/*
 * Ends the chain of start-up films: the base class gets the dialog name, and nextContext() hands
 * its caller a newly made main menu context.
 */
#include "game/screens/frontend/zarecontext.hpp"

#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiZareContext::VLGuiZareContext() : VLGuiFilmContext("Zare_Screen") {}

VLGuiZareContext::~VLGuiZareContext() = default;

GuiContext* VLGuiZareContext::nextContext()
{
    return new VLGuiMainMenuContext();
}

std::ostream& operator<<(std::ostream& out, const VLGuiZareContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiZareContext");
    return out;
}
