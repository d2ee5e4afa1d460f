#pragma once
// VLGuiMessageDisplay: timed lines of text in a dialog: the session's chat, notices about players
// who left and the screens' own messages. The display's item "MessageDisplayItemTag" names its text
// item, which gives the place, "MessageDuration" (seconds a line stays, 10 when missing) and
// "MaxLines" (5 when missing); the oldest lines give way. Every display shares one log, so a new
// screen's display shows the lines of the one before after refresh. Attached to the store's chat
// history, each notification with new entries shows the newest as a line (string 10562: colour
// markup, name, text; name and text shown as typed). The display can make and own the session's
// chat line from "ChatPromptItemTag" and "ChatEditBoxItemTag".
//
// This is the part the set-up screens use; lines are dropped when they expire at the next change.

#include "game/screens/core/widgetlistener.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string_view>

class NetPlayerInfo;
class VLGuiChatLine;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiKeyListenerCommandGroup;
class VLGuiMultiLineText;
class VLGuiMultiplayerDataStore;

class VLGuiMessageDisplay : public VLGuiWidgetListener
{
public:
    VLGuiMessageDisplay(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold);
    ~VLGuiMessageDisplay() override;
    VLGuiMessageDisplay(const VLGuiMessageDisplay&) = delete;
    VLGuiMessageDisplay& operator=(const VLGuiMessageDisplay&) = delete;

    // False for an empty text.
    bool addMessage(std::string_view text);
    // The lines become the shared log's, those expired dropped.
    void refresh();
    static void clearMessageLog();
    // The newest display that still exists; null when none.
    static VLGuiMessageDisplay* topDisplay();

    void attachChatHistory(VLGuiMultiplayerDataStore& store);
    void detachChatHistory();
    void createChatLine(VLGuiKeyListenerCommandGroup& group, VLGuiMultiplayerDataStore& store);
    // The chat line of the display's items on another scaffold (a screen laid over the display's).
    void createChatLine(VLGuiDialogScaffold& scaffold, VLGuiKeyListenerCommandGroup& group,
                        VLGuiMultiplayerDataStore& store);
    // The display no longer deletes the line: the screen that takes it over does.
    void releaseChatLine() { ownsChatLine_ = false; }
    // Stops listening to the line and forgets it.
    void detachChatLine();
    // Whether the display still exists.
    static bool isDisplayRegistered(const VLGuiMessageDisplay* pDisplay);
    // Null before createChatLine.
    VLGuiChatLine* chatLine() const { return pChatLine_.get(); }

    // The text shown, the lines joined by line feeds.
    const string& shownText() const { return shown_; }

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // The notice for a player other than the local one who lost the connection (1), left as the
    // session ended (2) or was removed (3): strings 10487 to 10489 inside 10024 after the system's
    // name (10490). False, and nothing written, otherwise.
    static bool makePlayerLeftNotice(const NetPlayerInfo& player, std::uint32_t reason, bool flag, string* pText);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiMessageDisplay& display);

private:
    struct Line
    {
        string text;
        double expiry = 0.0;
    };
    void dropExpired();
    void layout();

    const VLGuiDialogData& dialog_;
    const VLGuiDialogItemData& item_;
    VLGuiDialogScaffold& scaffold_;
    VLGuiMultiLineText* pText_ = nullptr;
    std::deque<Line> lines_;
    double duration_ = 10.0;
    std::uint32_t maxLines_ = 5;
    VLGuiMultiplayerDataStore* pStore_ = nullptr;
    std::size_t entriesSeen_ = 0;
    std::unique_ptr<VLGuiChatLine> pChatLine_;
    bool ownsChatLine_ = true;
    string shown_;
};
