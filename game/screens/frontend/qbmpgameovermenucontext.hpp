#pragma once
// VLGuiQBMPGameOverMenuContext: the game over menu of a network quick battle, over the battle that
// goes on behind it. It owns the battle and the session's store until it hands them on. Each frame
// but the one in which it first finds the menu finished, the battle runs and the network's
// messages are dispatched, unless a timed battle has run out of time. Next, by the menu's exit
// code:
//   0 Exit, a game from a lobby: the session closed; the program ends;
//   0 Exit, otherwise: the broker told that no battle runs, the battle deleted, the clock resumed
//                after a timed game (its end stopped it), the store deleted and the network shut
//                down; the game selection with a new store of the same connection type and
//                player name;
//   1 watch on:  the overlay rebuilt, the outcome back to NOT_CONCLUDED and the whole map shown to
//                the local race; the battle context;
//   2 new wizard: the portmanteau over the running battle.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiGameOverMenu;
class VLGuiIngame;
class VLGuiMultiplayerDataStore;
class VLGuiQBMPBattle;

class VLGuiQBMPGameOverMenuContext : public VLGuiMenuContext
{
public:
    // The menu's score timer and popups read the clock (the program's real-time source unless a
    // test gives its own).
    VLGuiQBMPGameOverMenuContext(std::unique_ptr<VLGuiIngame> pIngame,
                                 std::unique_ptr<VLGuiMultiplayerDataStore> pStore, const DevTime* pClock = nullptr);
    ~VLGuiQBMPGameOverMenuContext() override;

    string name() const override { return "VLGuiQBMPGameOverMenuContext"; }
    void update() override;

    // Null once createNextContext has deleted it.
    const VLGuiGameOverMenu* menu() const;
    // Null once handed on.
    VLGuiMultiplayerDataStore* dataStore() const;
    VLGuiIngame* ingame() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameOverMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiQBMPBattle> pBattle_;
};
