#pragma once
// VLGuiQBMPPortmanteauContext: the multiplayer quick battle's portmanteau screen, always with a
// countdown. It owns the data store, and the battle when it was opened from one. Three ways in:
// - from the start of the set-up (fixed statistics): the countdown is the store's selection time;
// - from the character menu: the talismans brought to the character's talisman statistic unless
//   the magic items are in character; the toggles, the slider, movable talismans and
//   "Character_Button" (exit 3, wearing the wizard's portrait, back to the character menu with
//   the seconds left); the countdown runs on from the character menu's;
// - from a running battle: the battle runs on under the screen while the clock runs, its scene
//   not drawn; a timed battle's countdown is the battle's time left. A battle that concludes
//   meanwhile ends the screen as "Proceed_Button" does.
// Made, it tells the session that the local player is in the portmanteau. "Proceed_Button"
// (exit 5) or the countdown running out (exit 0) lead to the loading, or back into the battle
// (a timed battle's time left written back, the local wizard made again, the overlay rebuilt);
// the network popup closed (exit 1) leaves the session.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiIngame;
class VLGuiMultiplayerDataStore;
class VLGuiPortmanteau;

class VLGuiQBMPPortmanteauContext : public GuiContext, public GuiUpdateResponder
{
public:
    explicit VLGuiQBMPPortmanteauContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                         const DevTime* pTestClock = nullptr);
    VLGuiQBMPPortmanteauContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore, double secondsLeft,
                                const DevTime* pTestClock = nullptr);
    VLGuiQBMPPortmanteauContext(std::unique_ptr<VLGuiMultiplayerDataStore> pStore,
                                std::unique_ptr<VLGuiIngame> pIngame, const DevTime* pTestClock = nullptr);
    ~VLGuiQBMPPortmanteauContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiQBMPPortmanteauContext"; }
    void update() override;

    // Null once createNextContext has deleted it.
    VLGuiPortmanteau* screen() const { return pScreen_.get(); }
    // Null once handed on.
    VLGuiMultiplayerDataStore* dataStore() const { return pStore_.get(); }
    // Null before the battle, or once handed on.
    VLGuiIngame* ingame() const { return pIngame_.get(); }
    // The screen's exit code once finished (-1 before).
    int exitCode() const { return exitCode_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPPortmanteauContext& context);

private:
    void build(int options, double timeLimit, double fullTime);
    GuiContext* backIntoBattle(double secondsLeft);

    bool finished_ = false;
    std::unique_ptr<VLGuiMultiplayerDataStore> pStore_;
    std::unique_ptr<VLGuiIngame> pIngame_;
    std::unique_ptr<VLGuiPortmanteau> pScreen_;
    int exitCode_ = -1;
    const DevTime* pTestClock_;
};
