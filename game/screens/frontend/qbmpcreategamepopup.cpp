/*
 * Supplies the dialog name, the label and the proposed game name to the text entry popup, which
 * does the rest.
 */
#include "game/screens/frontend/qbmpcreategamepopup.hpp"

#include "game/screens/frontend/menucontext.hpp"

namespace
{
constexpr std::uint32_t GAME_NAME_LABEL = 10008;
} // namespace

VLGuiQBMPCreateGamePopup::VLGuiQBMPCreateGamePopup(std::string_view gameName)
    : VLGuiTextEntryPopup("Quick_Battle_Multiplayer_Game_Selection_Create_Game_Popup", GAME_NAME_LABEL, gameName)
{
}

VLGuiQBMPCreateGamePopup::~VLGuiQBMPCreateGamePopup() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPCreateGamePopup&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPCreateGamePopup");
    return out;
}
