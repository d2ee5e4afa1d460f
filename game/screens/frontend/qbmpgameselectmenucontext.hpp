#pragma once
// VLGuiQBMPGameSelectMenuContext: the context of the game selection menu, which owns the
// multiplayer data store until it hands it on. Next, by the menu's exit code: 0 the connection
// type menu with the store; joined (1) and hosting (2) the multiplayer options menu as client or
// host, whose display starts with the welcome line (string 10506).

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiMultiplayerDataStore;

class VLGuiQBMPGameSelectMenuContext : public VLGuiMenuContext
{
public:
    // The screen's refresh timer runs on the device clock, or on the given one (tests).
    explicit VLGuiQBMPGameSelectMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                            const DevTime* pClock = nullptr);
    ~VLGuiQBMPGameSelectMenuContext() override;

    string name() const override { return "VLGuiQBMPGameSelectMenuContext"; }
    // Null once handed on.
    VLGuiMultiplayerDataStore* dataStore() const { return pStore_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameSelectMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
};
