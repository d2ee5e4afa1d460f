#pragma once
// VLGuiQBMPBattle: a running multiplayer battle and the session's store, held together by a screen
// context shown over the battle. Each frame the battle runs on and the network's messages are
// dispatched: the battle never pauses under these screens. Deleted while it holds the battle, it
// first tells the broker that no battle runs, so that the broker never points at a battle that
// is gone.

#include <memory>

class GuiContext;
class VLGuiIngame;
class VLGuiMultiplayerDataStore;

class VLGuiQBMPBattle
{
public:
    VLGuiQBMPBattle(std::unique_ptr<VLGuiMultiplayerDataStore> pStore, std::unique_ptr<VLGuiIngame> pIngame);
    ~VLGuiQBMPBattle();
    VLGuiQBMPBattle(const VLGuiQBMPBattle&) = delete;
    VLGuiQBMPBattle& operator=(const VLGuiQBMPBattle&) = delete;

    // Null once handed on.
    VLGuiMultiplayerDataStore* store() const { return pStore_.get(); }
    VLGuiIngame* ingame() const { return pIngame_.get(); }

    // The battle's frame, then the network's messages.
    void runFrame();

    std::unique_ptr<VLGuiMultiplayerDataStore> releaseStore();
    std::unique_ptr<VLGuiIngame> releaseIngame();

    // The player leaves the game: the broker told that no battle runs, the battle and the store
    // deleted, the network shut down.
    void leave();
    // The session gone: the broker told that no battle runs, the battle and the store deleted, the
    // session closed. The next context: the shutdown for a game launched from a lobby, else the
    // main menu.
    GuiContext* abandonSession();

private:
    void forgetBattle();

    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    std::unique_ptr<VLGuiIngame> pIngame_;
};
