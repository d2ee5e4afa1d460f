#pragma once
// VLGuiQBSPPortmanteauContext: the single-player quick battle's portmanteau screen, always with a
// countdown. Three ways in:
// - from the options menu (fixed statistics): "Cancel_Button" (exit 4) goes back to the options
//   menu and deletes the character; the countdown is "selectionTime" minutes;
// - from the character menu: the talismans brought to the character's talisman statistic unless
//   "magicItemsType" is 2, the banks' toggles, the slider and movable talismans on, and
//   "Character_Button" (exit 3), wearing the wizard's portrait, back to the character menu with
//   the seconds left; the countdown runs on from the character menu's;
// - from a running battle, after the player's wizard fell: the battle runs on under the screen
//   with its scene not drawn; a timed battle's countdown is the battle's time left.
// "Proceed_Button" (exit 5) or the countdown running out (exit 0) lead to the loading screen with
// the character, or back into the running battle: a timed battle's time left becomes the
// countdown's, the local race's wizard is made again and the overlay rebuilt.
//
// A test may give the countdown a clock of its own.

#include "game/screens/frontend/qbspoptions.hpp"

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiCampaign;
class VLGuiPortmanteau;
class VLLogCharacterData;

class VLGuiQBSPPortmanteauContext : public GuiContext, public GuiUpdateResponder
{
public:
    // From the options menu.
    VLGuiQBSPPortmanteauContext(const VLGuiQBSPOptions& options, std::unique_ptr<VLLogCharacterData> pCharacter,
                                const DevTime* pTestClock = nullptr);
    // From the character menu, with the seconds left on its countdown.
    VLGuiQBSPPortmanteauContext(const VLGuiQBSPOptions& options, std::unique_ptr<VLLogCharacterData> pCharacter,
                                double secondsLeft, const DevTime* pTestClock = nullptr);
    // From a running battle: takes ownership of the campaign that holds it.
    explicit VLGuiQBSPPortmanteauContext(VLGuiCampaign* pCampaign, const DevTime* pTestClock = nullptr);
    ~VLGuiQBSPPortmanteauContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiQBSPPortmanteauContext"; }
    void update() override;

    // Null once createNextContext has deleted it.
    VLGuiPortmanteau* screen() const { return pScreen_.get(); }
    const VLGuiQBSPOptions& options() const { return options_; }
    // Null when opened from a battle, or once handed on or deleted.
    VLLogCharacterData* character() const { return pCharacter_.get(); }
    // Null before the battle, or once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Read by createNextContext: the screen's exit code (-1 before) and the countdown's seconds.
    int exitCode() const { return exitCode_; }
    double secondsLeft() const { return secondsLeft_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPPortmanteauContext& context);

private:
    void putPortraitOnCharacterButton();
    GuiContext* backIntoBattle();

    bool finished_ = false;
    std::unique_ptr<VLGuiPortmanteau> pScreen_;
    VLGuiQBSPOptions options_;
    std::unique_ptr<VLLogCharacterData> pCharacter_;
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    int exitCode_ = -1;
    double secondsLeft_ = 0.0;
    // Handed on to the character menu.
    const DevTime* pTestClock_ = nullptr;
};
