#pragma once
// VLGuiQBMPOptionsMenuContext: the context of the multiplayer options menu, which owns the data
// store until it hands it on. Every frame it has the network's messages dispatched before it
// looks at its screen. Next, by the screen's exit code: leaving (0, 1) shuts the network down and
// ends a lobby-launched game (the shutdown context), otherwise the computer players go and the
// game selection follows; 3 the host's change map context, 4 the client's map view. The start
// of the game (2) starts the set-up (vlGuiStartMultiplayerSetUp).

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiMultiplayerDataStore;

class VLGuiQBMPOptionsMenuContext : public VLGuiMenuContext
{
public:
    VLGuiQBMPOptionsMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore, bool host);
    ~VLGuiQBMPOptionsMenuContext() override;

    string name() const override { return "VLGuiQBMPOptionsMenuContext"; }
    void update() override;

    // Null once handed on.
    VLGuiMultiplayerDataStore* dataStore() const { return pStore_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPOptionsMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
};
