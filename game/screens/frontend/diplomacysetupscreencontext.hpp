#pragma once
// VLGuiDiplomacySetupScreenContext: the diplomacy set-up screen of a multiplayer battle. It takes the session's data store and the
// battle over; the battle runs on under it, each frame its update and then the network's
// messages. Its screen and its ways out come with the screen's own work: until then it does not
// finish.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class VLGuiIngame;
class VLGuiMultiplayerDataStore;

class VLGuiDiplomacySetupScreenContext : public GuiUpdateResponder, public GuiContext
{
public:
    VLGuiDiplomacySetupScreenContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore, std::unique_ptr<VLGuiIngame> pIngame);
    ~VLGuiDiplomacySetupScreenContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiDiplomacySetupScreenContext"; }
    void update() override;

    VLGuiMultiplayerDataStore& dataStore() const { return *pStore_; }
    VLGuiIngame& ingame() const { return *pIngame_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDiplomacySetupScreenContext& context);

private:
    // The store outlives the battle, which listens to its broker.
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    std::unique_ptr<VLGuiIngame> pIngame_;
};
