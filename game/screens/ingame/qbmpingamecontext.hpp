#pragma once
// VLGuiQBMPInGameContext: the battle of a multiplayer quick battle. It owns the session's data
// store and the battle, activates the battle's scaffold and runs the battle each frame, the
// network's messages dispatched first.
// It does not finish yet: its ways out are not part of the game.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class VLGuiIngame;
class VLGuiMultiplayerDataStore;

class VLGuiQBMPInGameContext : public GuiContext, public GuiUpdateResponder
{
public:
    VLGuiQBMPInGameContext(std::unique_ptr<VLGuiIngame> pIngame, std::unique_ptr<VLGuiMultiplayerDataStore> pStore);
    ~VLGuiQBMPInGameContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiQBMPInGameContext"; }
    void update() override;

    VLGuiIngame& ingame() const { return *pIngame_; }
    VLGuiMultiplayerDataStore& dataStore() const { return *pStore_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPInGameContext& context);

private:
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    std::unique_ptr<VLGuiIngame> pIngame_;
};
