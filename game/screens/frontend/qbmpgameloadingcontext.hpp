#pragma once
// VLGuiQBMPGameLoadingContext: the loading of a multiplayer quick battle. It owns the data store
// until it hands it on, and the screen, which builds the battle while it is made. With statistics
// bought by experience the player character's statistics are committed first. Each frame it
// yields the processor and dispatches the network's messages.
//
// Exits: everybody loaded (0) to the battle with the store; a timed game starts its end rule and
// the overlay's countdown from the game's time limit. The session abandoned (1): the battle
// deleted, the session left.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiMultiplayerDataStore;
class VLGuiQBMPGameLoadingScreen;

class VLGuiQBMPGameLoadingContext : public GuiContext, public GuiUpdateResponder
{
public:
    explicit VLGuiQBMPGameLoadingContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                         const DevTime* pClock = nullptr);
    ~VLGuiQBMPGameLoadingContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiQBMPGameLoadingContext"; }
    void update() override;

    // Null once createNextContext has deleted it.
    VLGuiQBMPGameLoadingScreen* screen() const { return pScreen_.get(); }
    // Null once handed on.
    VLGuiMultiplayerDataStore* dataStore() const { return pStore_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameLoadingContext& context);

private:
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    std::unique_ptr<VLGuiQBMPGameLoadingScreen> pScreen_;
    bool finished_ = false;
};
