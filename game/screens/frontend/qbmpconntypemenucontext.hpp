#pragma once
// VLGuiQBMPConnTypeMenuContext: the context of the connection type menu, which owns the
// multiplayer data store of the set-up until it hands it on. Next, by the menu's exit code: 0 the
// game selection menu with the store; 1 the store deleted (writing the preferences back), then
// the quick battle menu.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiMultiplayerDataStore;

class VLGuiQBMPConnTypeMenuContext : public VLGuiMenuContext
{
public:
    // From the quick battle menu: a new store, read from the registry.
    VLGuiQBMPConnTypeMenuContext();
    // Back from later in the set-up, with its store.
    explicit VLGuiQBMPConnTypeMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore);
    ~VLGuiQBMPConnTypeMenuContext() override;

    string name() const override { return "VLGuiQBMPConnTypeMenuContext"; }

    // Null once handed on or deleted.
    VLGuiMultiplayerDataStore* dataStore() const { return pStore_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPConnTypeMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
};
