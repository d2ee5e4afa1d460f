#pragma once
// VLGuiQBMPCharacterMenuContext: the character menu of a multiplayer quick battle with statistics
// bought by experience, on the store's player character. It owns the data store until it hands
// it on; the countdown is the store's selection time, or what the portmanteau left of it. Made,
// it tells the session that the local player is in the character menu.
//
// Exits of the screen: Portmanteau (0) to the portmanteau with the seconds left; the countdown's
// end (2) to the loading; the network popup closed (3) out of the session.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiMultiplayerDataStore;
class VLGuiQuickBattleCharacterMenu;

class VLGuiQBMPCharacterMenuContext : public GuiContext, public GuiUpdateResponder
{
public:
    explicit VLGuiQBMPCharacterMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                           const DevTime* pTestClock = nullptr);
    VLGuiQBMPCharacterMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore, double secondsLeft,
                                  const DevTime* pTestClock = nullptr);
    ~VLGuiQBMPCharacterMenuContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiQBMPCharacterMenuContext"; }
    void update() override;

    // Null once createNextContext has deleted it.
    VLGuiQuickBattleCharacterMenu* screen() const { return pScreen_.get(); }
    // Null once handed on.
    VLGuiMultiplayerDataStore* dataStore() const { return pStore_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPCharacterMenuContext& context);

private:
    bool finished_ = false;
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    std::unique_ptr<VLGuiQuickBattleCharacterMenu> pScreen_;
    const DevTime* pTestClock_;
};
