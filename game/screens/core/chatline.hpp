#pragma once
// VLGuiChatLine: the one-line chat input of the multiplayer screens: a prompt naming the
// recipients and an edit box, closed (the box disabled, the prompt empty) until a command of the
// translator "ChatCommands" opens it with the focus; Enter sends the text to everybody through the
// store's broker and closes the line (a failed send adds the system line 10534). Its state (open,
// focus, text) passes to the next screen's line through saveState and restoreState. The listeners
// hear of every opening, closing and send.
//
// This is the part the set-up screens use: every command addresses everybody.

#include "game/screens/core/keylistener.hpp"
#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include <iosfwd>
#include <memory>

class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiEditBox;
class VLGuiKeyListenerCommandGroup;
class VLGuiMultiplayerDataStore;
class VLGuiNotifyingWidgetHelper;

class VLGuiChatLine : public VLGuiWidgetListener, public VLGuiKeyListener, public VLGuiNotifyingWidget
{
public:
    VLGuiChatLine(VLGuiDialogScaffold& scaffold, VLGuiKeyListenerCommandGroup& group, const VLGuiDialogData& dialog,
                  const VLGuiDialogItemData& promptItem, const VLGuiDialogItemData& editBoxItem,
                  VLGuiMultiplayerDataStore& store);
    ~VLGuiChatLine() override;
    VLGuiChatLine(const VLGuiChatLine&) = delete;
    VLGuiChatLine& operator=(const VLGuiChatLine&) = delete;

    bool isOpen() const;
    bool hasFocus() const;
    // Open and holding text.
    bool hasText() const;
    // Closes the line, its text and the saved text emptied.
    void clear();
    // Opens the line to everybody with the focus.
    void open();
    void saveState() const;
    // The saved line open with the focus (or forced): opened with its text and the focus; open
    // without it: open with its text.
    void restoreState(int how, bool force);

    VLGuiEditBox& editBox() const { return *pEditBox_; }

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent& event, bool& playSound) override;
    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiChatLine& line);

private:
    void close();

    VLGuiKeyListenerCommandGroup& group_;
    VLGuiMultiplayerDataStore& store_;
    VLGuiDialogText* pPrompt_ = nullptr;
    std::unique_ptr<VLGuiEditBox> pEditBox_;
    std::unique_ptr<VLGuiNotifyingWidgetHelper> pListeners_;
};
