#pragma once
// VLGuiQBMPCreateGamePopup: asks for the name of the game that the player is about to host, on
// the dialog "Quick_Battle_Multiplayer_Game_Selection_Create_Game_Popup" under the label of string
// 10008. The name is not checked here: the network layer refuses what it cannot host.

#include "game/screens/frontend/textentrypopup.hpp"

#include <iosfwd>

class VLGuiQBMPCreateGamePopup : public VLGuiTextEntryPopup
{
public:
    explicit VLGuiQBMPCreateGamePopup(std::string_view gameName);
    ~VLGuiQBMPCreateGamePopup() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPCreateGamePopup& popup);
};
