#pragma once
// VLGuiMessageDisplay: timed lines of text in a dialog: the session's chat, notices about players
// who left and the screens' own messages. The display's item names its text item
// ("MessageDisplayItemTag"), whose position the lines grow down from and which gives
// "MessageDuration" (seconds a line stays, 10), "MaxLines" (5) and "UpdateInterval" (seconds
// between checks for expired lines, 1); each value missing or not a number takes the default in
// brackets, with a warning naming the item. The text area wraps each line to the text item's
// "Width"; the oldest lines give way when the lines add up to more than "MaxLines".
//
// Every display shares one log, so a new screen's display shows the unexpired lines of the one
// before after refresh (wrapped again to its own width, the oldest giving way as above), and one
// clock, started at first use (a test may give it a source before).
// Attached to the store's chat history, each notification with new entries shows the newest as a
// line (string 10562: colour markup, name, text; name and text shown as typed). The display can
// make and own the session's chat line from "ChatPromptItemTag" and "ChatEditBoxItemTag"; open,
// it sits under the lines. With "MessageDisplayBackgroundItemTag", a panel of that item's model
// ("SafeMeshAlpha", 1) covers the lines and the open line, the text item's "Width" wide with a
// border of its "WidthBorder" all round (both 0 when missing); with nothing to show it is hidden.

#include "game/screens/core/displaymessage.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "containers/string.hpp"
#include "gui/updateresponder.hpp"

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string_view>

class DevTime;
class NetPlayerInfo;
class VLGuiChatLine;
class VLGuiDialogArt;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiKeyListenerCommandGroup;
class VLGuiMultiLineText;
class VLGuiMultiplayerDataStore;
class VLGuiScaffoldRootBase;

class VLGuiMessageDisplay : public GuiUpdateResponder, public VLGuiWidgetListener
{
public:
    using Messages = std::deque<VLGuiDisplayMessage>;

    VLGuiMessageDisplay(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item,
                        const VLGuiScaffoldRootBase& root);
    // On the scaffold's root; createChatLine may then make the line on the scaffold.
    VLGuiMessageDisplay(const VLGuiDialogData& dialog, const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold);
    ~VLGuiMessageDisplay() override;
    VLGuiMessageDisplay(const VLGuiMessageDisplay&) = delete;
    VLGuiMessageDisplay& operator=(const VLGuiMessageDisplay&) = delete;

    string name() const override { return "VLGuiMessageDisplay"; }

    // False for an empty text.
    bool addMessage(VLGuiDisplayMessage message);
    bool addMessage(std::string_view text);
    // The lines become the shared log's, those expired dropped.
    void refresh();
    static void clearMessageLog();

    static bool anyDisplay();
    static bool isDisplayRegistered(const VLGuiMessageDisplay* pDisplay);
    // The newest display that still exists; null when none.
    static VLGuiMessageDisplay* topDisplay();

    // The clock's source, given before the clock's first use (false, and nothing changed, after).
    static bool useClockSource(const DevTime& source);
    // The clock's seconds since its first use.
    static double clockTime();

    void attachChatHistory(VLGuiMultiplayerDataStore& store);
    void detachChatHistory();
    bool hasChatHistory() const { return pStore_ != nullptr; }

    void createChatLine(VLGuiDialogScaffold& scaffold, VLGuiKeyListenerCommandGroup& group,
                        VLGuiMultiplayerDataStore& store);
    // On the scaffold the display was made with; none without one.
    void createChatLine(VLGuiKeyListenerCommandGroup& group, VLGuiMultiplayerDataStore& store);
    // Null without one.
    VLGuiChatLine* chatLine() const { return pChatLine_; }
    bool hasChatLine() const { return pChatLine_ != nullptr; }
    bool ownsChatLine() const { return ownsChatLine_; }
    // The display no longer deletes the line: the screen that takes it over does.
    void releaseChatLine() { ownsChatLine_ = false; }
    // Stops listening to the line and forgets it.
    void detachChatLine();
    void deleteChatLine();

    const Messages& messages() const { return messages_; }
    // The text shown, the lines joined by line feeds.
    const string& shownText() const { return shown_; }
    bool isBackgroundShown() const;

    // The expired lines go, at each update interval.
    void update() override;
    // A new entry of the chat history, or the chat line opened, closed or sent.
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // VLGuiDisplayMessage::makePlayerLeftNotice's text.
    static bool makePlayerLeftNotice(const NetPlayerInfo& player, std::uint32_t reason, bool flag, string* pText);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiMessageDisplay& display);

private:
    // Whether any went.
    bool dropExpiredMessages();
    // The oldest go while the lines add up to more than the maximum.
    void dropOverflowingMessages();
    void copyToLog() const;
    void layout();

    const VLGuiDialogData& dialog_;
    const VLGuiDialogItemData& item_;
    const VLGuiScaffoldRootBase& root_;
    VLGuiDialogScaffold* pScaffold_ = nullptr;
    Messages messages_;
    std::unique_ptr<VLGuiMultiLineText> pText_;
    double duration_ = 10.0;
    std::uint32_t maxLines_ = 5;
    double updateInterval_ = 1.0;
    double nextUpdate_ = 0.0;
    VLGuiMultiplayerDataStore* pStore_ = nullptr;
    std::size_t entriesSeen_ = 0;
    VLGuiChatLine* pChatLine_ = nullptr;
    bool ownsChatLine_ = false;
    std::unique_ptr<VLGuiDialogArt> pBackground_;
    double backgroundDepth_ = 0.0;
    double backgroundX_ = 0.0;
    double backgroundWidth_ = 0.0;
    double border_ = 0.0;
    double textX_ = 0.0;
    double textY_ = 0.0;
    string shown_;
};
