#pragma once
// VLGuiQBMPChangeMapMenuContext: the host's change map screen (mode 2) over the data store, which
// it owns until it hands it on. Every frame it has the network's messages dispatched before it
// looks at its screen. Select and Cancel lead back to the host's options menu; a lost session
// (3) leaves it: a lobby-launched game ends, otherwise the game selection follows.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiMultiplayerDataStore;

class VLGuiQBMPChangeMapMenuContext : public VLGuiMenuContext
{
public:
    explicit VLGuiQBMPChangeMapMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore);
    ~VLGuiQBMPChangeMapMenuContext() override;

    string name() const override { return "VLGuiQBMPChangeMapMenuContext"; }
    void update() override;

    VLGuiMultiplayerDataStore* dataStore() const { return pStore_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPChangeMapMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
};
