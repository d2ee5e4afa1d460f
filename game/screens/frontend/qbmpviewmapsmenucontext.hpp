#pragma once
// VLGuiQBMPViewMapsMenuContext: a client's look at the maps (the change map screen in mode 3)
// over the data store, which it owns until it hands it on. Every frame it has the network's
// messages dispatched before it looks at its screen. Cancel leads back to the client's options
// menu; a lost session (3; the screen shut the network down) to the connection type menu, or in
// a lobby-launched game to the end. The host starting the game (2) starts the set-up
// (vlGuiStartMultiplayerSetUp).

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiMultiplayerDataStore;

class VLGuiQBMPViewMapsMenuContext : public VLGuiMenuContext
{
public:
    explicit VLGuiQBMPViewMapsMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore);
    ~VLGuiQBMPViewMapsMenuContext() override;

    string name() const override { return "VLGuiQBMPViewMapsMenuContext"; }
    void update() override;

    VLGuiMultiplayerDataStore* dataStore() const { return pStore_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPViewMapsMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
};
