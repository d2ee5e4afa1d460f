#pragma once
// VLGuiQBSPInGameContext: the screen context of a single-player quick battle. It owns the campaign
// that owns the battle. Entering shows the battle screen, lowers the requests that took the
// player away and resumes the clocks; each frame the first of these that holds decides, else the
// battle runs its frame:
//   main-menu request: exit 0 (the campaign is deleted, the main menu follows);
//   escape-menu request: exit 1, paused (the escape menu);
//   quick-save request: exit 5, paused (the saving screen);
//   quick-load request while the saved-game store holds a quick save: exit 4 (the loading
//   screen, handed the campaign, which it deletes only once the quick save has loaded; without
//   a quick save the request stays raised);
//   the score sheet's outcome settled: exit 3 (the game-over menu);
//   last wizard standing (win condition 0) and at most one race left: exit 3.
// Pausing stops the simulation clock, the pausable real-time source and the battle's resources.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiQBSPInGameContext : public GuiUpdateResponder, public GuiContext
{
public:
    enum ExitCode
    {
        MAIN_MENU = 0,
        ESCAPE_MENU = 1,
        GAME_OVER = 3,
        QUICK_LOAD = 4,
        QUICK_SAVE = 5
    };

    // Takes ownership of the campaign, which holds a battle.
    explicit VLGuiQBSPInGameContext(VLGuiCampaign* pCampaign);
    ~VLGuiQBSPInGameContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    // Asked once, when finished; hands the campaign on.
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiQBSPInGameContext"; }
    void update() override;

    void setPaused(bool paused);
    // Set with the finished flag.
    int exitCode() const { return exitCode_; }
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPInGameContext& context);

private:
    void finish(ExitCode code);

    std::unique_ptr<VLGuiCampaign> pCampaign_;
    bool finished_ = false;
    int exitCode_ = 0;
};
