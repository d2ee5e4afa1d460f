#pragma once
// VLGuiQBSPCharacterMenuContext: the character menu of a single-player quick battle with
// configurable statistics, between the set-up and the portmanteau. It owns the character until
// it hands it on and a copy of the set-up; the countdown is "selectionTime" minutes, or what
// the portmanteau left of it when the player comes back from there.
//
// Exits of the screen: Portmanteau (0) to the portmanteau with the character and the seconds
// left; Cancel (1) back to the set-up, the character deleted; the countdown's end (2) to the
// loading screen with the character.
//
// A test may give the countdowns a clock of their own.

#include "game/screens/frontend/qbspoptions.hpp"

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiQuickBattleCharacterMenu;
class VLLogCharacterData;

class VLGuiQBSPCharacterMenuContext : public GuiContext, public GuiUpdateResponder
{
public:
    // From the set-up: the whole selection time left.
    VLGuiQBSPCharacterMenuContext(const VLGuiQBSPOptions& options, std::unique_ptr<VLLogCharacterData> pCharacter,
                                  const DevTime* pTestClock = nullptr);
    // Back from the portmanteau with the seconds left.
    VLGuiQBSPCharacterMenuContext(const VLGuiQBSPOptions& options, std::unique_ptr<VLLogCharacterData> pCharacter,
                                  double secondsLeft, const DevTime* pTestClock = nullptr);
    ~VLGuiQBSPCharacterMenuContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiQBSPCharacterMenuContext"; }
    void update() override;

    // Null once createNextContext has deleted it.
    VLGuiQuickBattleCharacterMenu* screen() const { return pScreen_.get(); }
    const VLGuiQBSPOptions& options() const { return options_; }
    // Null once handed on or deleted.
    VLLogCharacterData* character() const { return pCharacter_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPCharacterMenuContext& context);

private:
    bool finished_ = false;
    VLGuiQBSPOptions options_;
    std::unique_ptr<VLLogCharacterData> pCharacter_;
    std::unique_ptr<VLGuiQuickBattleCharacterMenu> pScreen_;
    const DevTime* pTestClock_;
};
