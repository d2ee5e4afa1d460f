#pragma once
// VLGuiQBMPChatEditingScreen: the chat line laid over a running network battle, on the dialog
// "QBMP_Chat_Editing_Screen". The line is the newest message display's (the battle's), made on
// this screen's scaffold and owned by the screen, opened in the battle's chat mode (1 or 2, else
// 3) with the text a screen before left. The line sent or emptied finishes the screen (exit 0);
// command 1 of "IngameChatScreen" empties it without sending. Without a message display there is
// nothing to type into: the screen finishes at once (exit 0). The battle decided finishes it with
// exit 2; the session lost (10015) or the host migrated (10491) shows a popup that closes itself,
// and once it closes the network is shut down (exit 1).

#include "game/screens/core/keylistener.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiChatLine;
class VLGuiDialogScaffold;
class VLGuiIngame;
class VLGuiKeyListenerCommandGroup;
class VLGuiMessageDisplay;
class VLGuiMultiplayerDataStore;
class VLGuiSessionPopup;

class VLGuiQBMPChatEditingScreen : public VLGuiWidgetListener, public VLGuiKeyListener, public GuiUpdateResponder
{
public:
    enum ExitCode
    {
        BACK_TO_BATTLE = 0,
        SESSION_GONE = 1,
        BATTLE_ENDED = 2
    };

    // Neither is owned; the popup's timeout reads the given clock.
    VLGuiQBMPChatEditingScreen(VLGuiMultiplayerDataStore& store, VLGuiIngame& ingame, const DevTime* pClock = nullptr);
    ~VLGuiQBMPChatEditingScreen() override;
    VLGuiQBMPChatEditingScreen(const VLGuiQBMPChatEditingScreen&) = delete;
    VLGuiQBMPChatEditingScreen& operator=(const VLGuiQBMPChatEditingScreen&) = delete;

    bool isFinished() const { return finished_; }
    int exitCode() const { return exitCode_; }

    string name() const override { return "VLGuiQBMPChatEditingScreen"; }
    void update() override;
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent&, bool&) override { return false; }

    // Null without a message display.
    VLGuiChatLine* chatLine() const { return pChatLine_.get(); }
    // The mode the line was opened in.
    int chatMode() const { return mode_; }
    VLGuiSessionPopup& sessionPopup() const { return *pSession_; }
    VLGuiDialogScaffold& scaffold() const { return *pScaffold_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPChatEditingScreen& screen);

private:
    void finish(int exitCode);

    VLGuiKeyListenerCommandGroup* pCommandGroup_ = nullptr;
    std::unique_ptr<VLGuiDialogScaffold> pScaffold_;
    // The battle's, not owned; it may go first.
    VLGuiMessageDisplay* pDisplay_ = nullptr;
    std::unique_ptr<VLGuiChatLine> pChatLine_;
    std::unique_ptr<VLGuiSessionPopup> pSession_;
    int mode_ = 3;
    bool finished_ = false;
    int exitCode_ = BACK_TO_BATTLE;
};
