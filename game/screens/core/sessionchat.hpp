#pragma once
// VLGuiSessionChat: the session's chat on a multiplayer set-up screen: the "Messages" display of
// the screen's dialog, refreshed, attached to the store's chat history, with its chat line on the
// screen's command group in the state the previous screen left (restored in mode 2, not forced).
// Deleted, it saves the chat line's state for the next screen. A dialog without "Messages" has
// no chat.

#include <cstdint>
#include <memory>
#include <string_view>

class NetPlayerInfo;
class VLGuiChatLine;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiKeyListenerCommandGroup;
class VLGuiMessageDisplay;
class VLGuiMultiplayerDataStore;

class VLGuiSessionChat
{
public:
    VLGuiSessionChat(const VLGuiDialogData& dialog, VLGuiDialogScaffold& scaffold, VLGuiKeyListenerCommandGroup& group,
                     VLGuiMultiplayerDataStore& store);
    ~VLGuiSessionChat();
    VLGuiSessionChat(const VLGuiSessionChat&) = delete;
    VLGuiSessionChat& operator=(const VLGuiSessionChat&) = delete;

    // Null without "Messages".
    VLGuiMessageDisplay* display() const { return pDisplay_.get(); }
    VLGuiChatLine* chatLine() const;
    // The line for a player who left, when there is one.
    void playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag);
    // A focused chat line is cleared and closed: whether it had the focus.
    bool clearFocusedLine();

private:
    std::unique_ptr<VLGuiMessageDisplay> pDisplay_;
};
