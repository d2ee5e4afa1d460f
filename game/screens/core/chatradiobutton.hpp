#pragma once
// VLGuiChatRadioButton: the diplomacy screen's button of one player that chooses whether chat from
// that player is received. Its tooltip names the player by the session's name for the player id:
// localised string 10445 while the button is selected, 10446 while it is not.

#include "game/screens/core/radiobuttonex.hpp"

#include <cstdint>

class VLGuiChatRadioButton : public VLGuiRadioButtonEx
{
public:
    VLGuiChatRadioButton(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                         const VLGuiScaffoldRootBase& root, GuiW4dCommandGroup& group,
                         GuiRadioButtonGroup* pRadioGroup, GuiKeyHandlerNavigator* pNavigator);
    ~VLGuiChatRadioButton() override;

    string name() const override { return "VLGuiChatRadioButton"; }

    void setPlayerId(std::uint32_t playerId) { playerId_ = playerId; }
    std::uint32_t playerId() const { return playerId_; }

    string toolTipText() const override;

private:
    std::uint32_t playerId_ = 0;
};
