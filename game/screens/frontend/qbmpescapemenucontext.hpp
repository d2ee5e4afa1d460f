#pragma once
// VLGuiQBMPEscapeMenuContext: the escape menu over a running network battle, which goes on behind
// it: each frame but the one in which the menu is first found finished, the battle runs and the
// network's messages are dispatched. It owns the session's store and the battle until it hands
// them on. Next, by the menu's exit code: 0 the battle; 1 the player quits: the broker told that
// no battle runs, the battle and the store deleted, the network shut down, the main menu; 2 the
// option tabs, which hold both while they are shown; 3 the battle was decided: its mode flag off,
// the game over menu.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiIngame;
class VLGuiMultiplayerDataStore;
class VLGuiQBMPBattle;
class VLGuiQBMPEscapeMenu;

class VLGuiQBMPEscapeMenuContext : public VLGuiMenuContext
{
public:
    VLGuiQBMPEscapeMenuContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore, std::unique_ptr<VLGuiIngame> pIngame);
    ~VLGuiQBMPEscapeMenuContext() override;

    string name() const override { return "VLGuiQBMPEscapeMenuContext"; }
    void update() override;

    // Null once createNextContext has deleted it.
    const VLGuiQBMPEscapeMenu* menu() const;
    // Null once handed on.
    VLGuiMultiplayerDataStore* dataStore() const;
    VLGuiIngame* ingame() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPEscapeMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiQBMPBattle> pBattle_;
};
