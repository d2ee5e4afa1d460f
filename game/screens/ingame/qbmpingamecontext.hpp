#pragma once
// VLGuiQBMPInGameContext: the screen context of a multiplayer quick battle. It owns the session's
// data store and the battle and hands both to the next context. Entering resumes the simulation
// clock with no limit on its advance per update, stops the music, shows the battle screen and
// lowers the escape-menu and diplomacy requests. The battle never pauses; each frame the first of
// these that holds decides:
//   main-menu request: exit 3, the game left (the battle and the store deleted, the network shut
//   down, the main menu);
//   escape-menu request: exit 0 (the escape menu);
//   diplomacy request: exit 1 (the diplomacy screen);
//   chat request: exit 2 (the chat editing screen);
//   the score sheet's outcome settled, or a last-wizard-standing game (win condition 0) with at
//   most one race left: exit 4 (the game over menu);
//   the session lost: the battle stops and a "Big_Message_Popup" with string 10015 shows, once,
//   closing itself after the dialog's timeout; once it has closed, exit 5: the session closed, the
//   program ended for a game launched from a lobby, otherwise the game left as for exit 3;
//   otherwise the battle's frame, then the network's messages.

#include "game/screens/core/widgetlistener.hpp"

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiIngame;
class VLGuiMessagePopup;
class VLGuiMultiplayerDataStore;

class VLGuiQBMPInGameContext : public GuiContext, public GuiUpdateResponder, public VLGuiWidgetListener
{
public:
    enum ExitCode
    {
        ESCAPE_MENU = 0,
        DIPLOMACY = 1,
        CHAT = 2,
        MAIN_MENU = 3,
        GAME_OVER = 4,
        SESSION_LOST = 5
    };

    // The popup's timeout reads the recorded real-time clock, or the given one.
    VLGuiQBMPInGameContext(std::unique_ptr<VLGuiIngame> pIngame, std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                           const DevTime* pPopupClock = nullptr);
    ~VLGuiQBMPInGameContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    // Asked once, when finished; hands the store and the battle on, or deletes them.
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiQBMPInGameContext"; }
    void update() override;
    // The session-lost popup closed.
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;

    // Set with the finished flag.
    int exitCode() const { return exitCode_; }
    // Until handed on.
    VLGuiIngame& ingame() const { return *pIngame_; }
    VLGuiMultiplayerDataStore& dataStore() const { return *pStore_; }
    // Null while none is shown.
    VLGuiMessagePopup* popup() const { return pPopup_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPInGameContext& context);

private:
    void finish(ExitCode code);
    // The battle and the store deleted, the network shut down: the main menu.
    GuiContext* leaveGame();

    // The store outlives the battle, which listens to its broker.
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    std::unique_ptr<VLGuiIngame> pIngame_;
    std::unique_ptr<VLGuiMessagePopup> pPopup_;
    const DevTime* pPopupClock_;
    bool finished_ = false;
    int exitCode_ = 0;
};
