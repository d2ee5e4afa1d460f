#pragma once
// VLGuiDiplomacySetupScreenContext: the diplomacy set-up screen over a running network battle. It
// takes the session's data store and the battle over; each frame the battle runs on and the
// network's messages are dispatched, but for the frame in which the screen is first seen finished.
// Exit 0 returns to the battle's context, exit 2 goes to the game over menu, both handing the
// battle and the store on; exit 1 deletes both, closes the session and goes to the shutdown
// context for a game launched from a lobby, else to the main menu.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiDiplomacySetupScreen;
class VLGuiIngame;
class VLGuiMultiplayerDataStore;
class VLGuiQBMPBattle;

class VLGuiDiplomacySetupScreenContext : public GuiUpdateResponder, public GuiContext
{
public:
    // The screen's refresh and popup read the given clock (the real time without one).
    VLGuiDiplomacySetupScreenContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                     std::unique_ptr<VLGuiIngame> pIngame, const DevTime* pClock = nullptr);
    ~VLGuiDiplomacySetupScreenContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiDiplomacySetupScreenContext"; }
    void update() override;

    // Null once handed on.
    VLGuiMultiplayerDataStore* dataStore() const;
    VLGuiIngame* ingame() const;
    // Null once the next context is made.
    VLGuiDiplomacySetupScreen* screen() const { return pScreen_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDiplomacySetupScreenContext& context);

private:
    std::unique_ptr<VLGuiQBMPBattle> pBattle_;
    std::unique_ptr<VLGuiDiplomacySetupScreen> pScreen_;
    bool finished_ = false;
};
