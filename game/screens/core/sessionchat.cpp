/*
 * Builds the message display in a fixed order and reaches it afterwards through one pointer, which
 * stays null when the dialog has no "Messages", so each later call tests it. The chat line is got
 * from the display, so its state can be restored only after createChatLine.
 */
#include "game/screens/core/sessionchat.hpp"

#include "game/screens/core/chatline.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/messagedisplay.hpp"

namespace
{
constexpr int restoreAsBefore = 2;
} // namespace

VLGuiSessionChat::VLGuiSessionChat(const VLGuiDialogData& dialog, VLGuiDialogScaffold& scaffold,
                                   VLGuiKeyListenerCommandGroup& group, VLGuiMultiplayerDataStore& store)
{
    if (!dialog.hasItem("Messages"))
        return;
    pDisplay_ = std::make_unique<VLGuiMessageDisplay>(dialog, dialog.itemData("Messages"), scaffold);
    pDisplay_->refresh();
    pDisplay_->attachChatHistory(store);
    pDisplay_->createChatLine(group, store);
    if (VLGuiChatLine* pLine = pDisplay_->chatLine())
        pLine->restoreState(restoreAsBefore, false);
}

VLGuiSessionChat::~VLGuiSessionChat()
{
    // The line is reached through the display, so its state has to be saved before the reset
    // below.
    if (VLGuiChatLine* pLine = chatLine())
        pLine->saveState();
    pDisplay_.reset();
}

VLGuiChatLine* VLGuiSessionChat::chatLine() const
{
    return pDisplay_ ? pDisplay_->chatLine() : nullptr;
}

void VLGuiSessionChat::playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag)
{
    string notice;
    // A false result means there is no notice for this departure, and nothing is added.
    if (pDisplay_ && VLGuiMessageDisplay::makePlayerLeftNotice(player, reason, flag, &notice))
        pDisplay_->addMessage(notice.view());
}

bool VLGuiSessionChat::clearFocusedLine()
{
    VLGuiChatLine* pLine = chatLine();
    if (!pLine || !pLine->hasFocus())
        return false;
    pLine->clear();
    return true;
}
