#pragma once
// VLGuiQBMPChatEditingScreenContext: the chat editing screen over a running network battle, which
// goes on behind it: each frame but the one in which the screen is first found finished, the
// battle runs and the network's messages are dispatched. It owns the session's store and the
// battle until it hands them on. Next, by the screen's exit code: 0 the battle, its chat request
// cleared; 1 the session gone: the battle and the store deleted, the session closed, the program
// ends for a game from a lobby, else the main menu; 2 the battle ended: its chat request cleared,
// the game over menu.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiIngame;
class VLGuiMultiplayerDataStore;
class VLGuiQBMPBattle;
class VLGuiQBMPChatEditingScreen;

class VLGuiQBMPChatEditingScreenContext : public GuiContext, public GuiUpdateResponder
{
public:
    VLGuiQBMPChatEditingScreenContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                      std::unique_ptr<VLGuiIngame> pIngame, const DevTime* pClock = nullptr);
    ~VLGuiQBMPChatEditingScreenContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiQBMPChatEditingScreenContext"; }
    void update() override;

    // Null once createNextContext has deleted it.
    VLGuiQBMPChatEditingScreen* screen() const { return pScreen_.get(); }
    // Null once handed on.
    VLGuiMultiplayerDataStore* dataStore() const;
    VLGuiIngame* ingame() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPChatEditingScreenContext& context);

private:
    std::unique_ptr<VLGuiQBMPBattle> pBattle_;
    std::unique_ptr<VLGuiQBMPChatEditingScreen> pScreen_;
    bool finished_ = false;
};
