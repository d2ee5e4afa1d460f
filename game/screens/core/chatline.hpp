#pragma once
// VLGuiChatLine: the one-line chat input of the multiplayer screens and the battle: a prompt
// naming the recipient (string 10352 around the name) and an edit box. Closed (the box disabled,
// the prompt empty) until a command of the translator "ChatCommands" opens it: 1 the previous
// recipient, 2 the next, 3 everybody. Enter sends the text through the store's broker and closes
// the line; an unreachable recipient adds the system line 10137, a failed send 10534.
//
// The recipients form one ring: each remote human player of the store by ascending id, then the
// dispositions ENEMY, NEUTRAL, ALLY, PARTY_MEMBER (modes 1 to 4) that have a member still in the
// store, then everybody (mode 5). The members come from chatDispositions, shared by every line:
// new remote humans enter it as ENEMY at each notification of the store outside a battle, and the
// diplomacy screen writes what the local player chose.
//
// Its state (focus, open, text, recipient) passes to the next screen's line through saveState and
// restoreState. The listeners hear of every opening, closing and send. The line's width is the
// "Width" of the edit box's text item (0, with a warning, when missing or not a number); the edit
// box takes what the prompt leaves of it.

#include "game/screens/core/keylistener.hpp"
#include "game/screens/core/multiplayerlistener.hpp"
#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "game/logic/scenario/enumerations.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>

class MexPoint2d;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiEditBox;
class VLGuiKeyListenerCommandGroup;
class VLGuiMultiplayerDataStore;
class VLGuiNotifyingWidgetHelper;

class VLGuiChatLine : public VLGuiWidgetListener,
                      public VLGuiKeyListener,
                      public VLGuiNotifyingWidget,
                      public VLGuiMultiplayerListener
{
public:
    // Recipient modes: one player, the members of a disposition (mode - 1), everybody.
    enum Mode : std::int32_t
    {
        ONE_PLAYER = 0,
        ENEMIES = 1,
        NEUTRALS = 2,
        ALLIES = 3,
        PARTY = 4,
        EVERYBODY = 5
    };
    // The remote human players' dispositions, by player id.
    using Dispositions = std::map<std::uint32_t, Disposition>;

    VLGuiChatLine(VLGuiDialogScaffold& scaffold, VLGuiKeyListenerCommandGroup& group, const VLGuiDialogData& dialog,
                  const VLGuiDialogItemData& promptItem, const VLGuiDialogItemData& editBoxItem,
                  VLGuiMultiplayerDataStore& store);
    ~VLGuiChatLine() override;
    VLGuiChatLine(const VLGuiChatLine&) = delete;
    VLGuiChatLine& operator=(const VLGuiChatLine&) = delete;

    // The prompt's place, in scaffold units; the edit box follows it on its row.
    void setPosition(const MexPoint2d& position);
    double height() const;
    bool isOpen() const;
    bool hasFocus() const;
    // Open and holding text.
    bool hasText() const;
    // Closes the line, its text and the saved text emptied.
    void clear();
    // The commands 1 to 3 of "ChatCommands".
    void previousRecipientCommand();
    void nextRecipientCommand();
    void everybodyCommand();
    // Opens the line to everybody with the focus.
    void open() { everybodyCommand(); }
    // Kept for the next screen's line.
    void saveState() const;
    // The saved recipient; the saved line open with the focus, or forced: its text, then command
    // how (1 to 3); open without the focus: its text, without the focus, when its recipient can be
    // reached.
    void restoreState(int how, bool force);

    std::int32_t recipientMode() const { return mode_; }
    std::uint32_t recipientId() const { return recipientId_; }
    bool canReachRecipient();
    const string& promptText() const;
    VLGuiEditBox& editBox() const { return *pEditBox_; }

    static Dispositions& chatDispositions();

    // Enter in the edit box, or a change of the store.
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent& event, bool& playSound) override;
    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;
    void playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag) override;
    void sessionLost() override;
    void hostMigrated() override {}
    void gameStarting() override {}

    friend std::ostream& operator<<(std::ostream& out, const VLGuiChatLine& line);

private:
    void recipientCommand(bool forward);
    void nextRecipient();
    void previousRecipient();
    void nextDisposition();
    void previousDisposition();
    bool hasDispositionMember(Disposition disposition);
    // The remote human players of the store after (forward) or before the id, 0 meaning from the
    // end; 0 when none.
    std::uint32_t neighbourPlayer(std::uint32_t id, bool forward) const;
    void updatePrompt();
    void layout();
    void sendText(const string& text);
    void close();
    void updateDispositions();

    VLGuiDialogScaffold& scaffold_;
    VLGuiKeyListenerCommandGroup& group_;
    VLGuiMultiplayerDataStore& store_;
    std::unique_ptr<VLGuiDialogText> pPrompt_;
    std::unique_ptr<VLGuiEditBox> pEditBox_;
    std::int32_t mode_ = EVERYBODY;
    std::uint32_t recipientId_ = 0;
    std::unique_ptr<VLGuiNotifyingWidgetHelper> pListeners_;
    double width_ = 0.0;
    double x_ = 0.0;
    double y_ = 0.0;
    double promptDepth_ = 0.0;
};
