/*
 * Supplies the two things that set this film apart from others on the same base: the dialog name
 * it passes up and the newly made context that takes over from it.
 */
#include "game/screens/frontend/zarebrenwickidentcontext.hpp"

#include "game/screens/frontend/zareorvanecontext.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiZareBrenwickIdentContext::VLGuiZareBrenwickIdentContext() : VLGuiFilmContext("Zare_Brenwick_Ident_Screen") {}

VLGuiZareBrenwickIdentContext::~VLGuiZareBrenwickIdentContext() = default;

GuiContext* VLGuiZareBrenwickIdentContext::nextContext()
{
    return new VLGuiZareOrvaneContext();
}

std::ostream& operator<<(std::ostream& out, const VLGuiZareBrenwickIdentContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiZareBrenwickIdentContext");
    return out;
}
