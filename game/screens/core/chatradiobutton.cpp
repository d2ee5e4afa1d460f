/*
 * Builds the tooltip of a radio button tied to one player; construction passes straight on to
 * VLGuiRadioButtonEx.
 */
#include "game/screens/core/chatradiobutton.hpp"

#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "network/network.hpp"

namespace
{
constexpr std::uint32_t RECEIVING_CHAT = 10445;
constexpr std::uint32_t NOT_RECEIVING_CHAT = 10446;
} // namespace

VLGuiChatRadioButton::VLGuiChatRadioButton(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                                           const VLGuiScaffoldRootBase& root, GuiW4dCommandGroup& group,
                                           GuiRadioButtonGroup* pRadioGroup, GuiKeyHandlerNavigator* pNavigator)
    : VLGuiRadioButtonEx(item, dialog, root, group, pRadioGroup, pNavigator)
{
}

VLGuiChatRadioButton::~VLGuiChatRadioButton() = default;

// The text is made afresh at each call, so it follows the current selection and the id last given
// to setPlayerId. Until that is called, the name is looked up for id 0.
string VLGuiChatRadioButton::toolTipText() const
{
    // As the session has it, never read as markup.
    const string player = GuiW4dText::plain(NetNetwork::instance().playerName(playerId_).view());
    return GuiResourceString(isSelected() ? RECEIVING_CHAT : NOT_RECEIVING_CHAT, player).text();
}
