/*
 * Fills the escape screen with rows that tie a dialog button to an exit code. The code comes from
 * the argument, not from the order of the calls, and the quit row also carries the string id of
 * its question.
 */
#include "game/screens/frontend/qbspescapemenu.hpp"

#include "game/screens/frontend/menucontext.hpp"

namespace
{
constexpr std::uint32_t QUIT_QUESTION = 10547;
} // namespace

VLGuiQBSPEscapeMenu::VLGuiQBSPEscapeMenu() : VLGuiEscapeMenuScreen("QBSP_Escape_Menu")
{
    addRow("Load_Game_Button", LOAD_GAME);
    addRow("Return_Button", RETURN);
    addQuitRow("Quit_Game_Button", QUIT_QUESTION, QUIT);
    addRow("Save_Game_Button", SAVE_GAME);
    addRow("Options_Button", OPTIONS);
    addDecorations();
}

VLGuiQBSPEscapeMenu::~VLGuiQBSPEscapeMenu() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPEscapeMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPEscapeMenu");
    return out;
}
