#pragma once
// VLGuiDispositionRadioButton: one of the four buttons of a player's row on the diplomacy screen
// (party member, ally, neutral, enemy), a part of the row's compound handler. The screen ghosts
// the button of the disposition that the scenario records between the two races and has each
// button of a row remember its states when the row receives its first player record. The tooltip
// tells the chosen and the recorded disposition from the states now and then, naming the player
// by the session's name for the player id and the disposition in the words that fit the message.

#include "game/screens/core/radiobuttonex.hpp"

#include <cstdint>

class VLGuiDispositionRadioButton : public VLGuiRadioButtonEx
{
public:
    // disposition: 0 enemy, 1 neutral, 2 ally, 3 party member.
    VLGuiDispositionRadioButton(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                                const VLGuiScaffoldRootBase& root, GuiW4dCommandGroup& group,
                                GuiRadioButtonGroup* pRadioGroup, GuiCompoundKeyHandler* pParent,
                                std::int32_t disposition);
    ~VLGuiDispositionRadioButton() override;

    string name() const override { return "VLGuiDispositionRadioButton"; }

    // The selected and ghosted states as they are now become the remembered ones.
    void rememberState();
    bool hasRememberedState() const { return remembered_; }

    void setPlayerId(std::uint32_t playerId) { playerId_ = playerId; }
    std::uint32_t playerId() const { return playerId_; }
    std::int32_t disposition() const { return disposition_; }

    string toolTipText() const override;

    // The string ids of the tooltip's message and of the disposition's name for the states now
    // (ghosted, selected) and remembered and the disposition.
    struct ToolTipIds
    {
        std::uint32_t message;
        std::uint32_t name;
    };
    static ToolTipIds toolTipIds(bool ghosted, bool rememberedGhosted, bool selected, bool rememberedSelected,
                                 std::int32_t disposition);

private:
    bool remembered_ = false;
    bool rememberedSelected_ = false;
    bool rememberedGhosted_ = false;
    std::int32_t disposition_;
    std::uint32_t playerId_ = 0;
};
