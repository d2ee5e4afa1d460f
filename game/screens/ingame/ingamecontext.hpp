#pragma once
// VLGuiInGameContext: the screen context of a campaign battle. It owns the campaign that owns the
// battle. Entering shows the battle screen, lowers the requests that took the player away (back
// from the portmanteau the local wizard's AI state is cleared and the overlay rebuilt) and resumes
// the clock; each frame the first of these that holds decides, else the battle runs its frame:
//   main-menu request: exit 0 (the campaign is deleted, the main menu follows);
//   escape-menu request: exit 1, paused (the campaign escape menu);
//   portmanteau request: exit 6, paused (the portmanteau);
//   quick-save request: exit 8, paused (the saving screen);
//   quick-load request while the saved-game store holds a quick save: exit 7 (the loading
//   screen, handed the campaign, which it deletes only once the quick save has loaded; without
//   a quick save the request stays raised);
//   a conversation pending: a drag in progress cancelled, exit 2 (the conversation);
//   a scroll to show: exit 3, paused (the scroll);
//   the local wizard dead or gone through a portal, or the score sheet's outcome settled: exit 5.
// Exit 5 ends the battle (a portal's destination goes into the campaign state) and leads to the
// outro of a completed campaign, else to the battle-lost menu on defeat, else to the battle-won
// menu with "WantsToSpendXPS" telling whether experience can be spent and "WantsAutoSave" 1.
// Pausing stops the simulation clock and the battle's resources.

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiInGameContext : public GuiUpdateResponder, public GuiContext
{
public:
    enum ExitCode
    {
        MAIN_MENU = 0,
        ESCAPE_MENU = 1,
        CONVERSATION = 2,
        SCROLL = 3,
        BATTLE_OVER = 5,
        PORTMANTEAU = 6,
        QUICK_LOAD = 7,
        QUICK_SAVE = 8
    };

    // Takes ownership of the campaign, which holds a battle.
    explicit VLGuiInGameContext(VLGuiCampaign* pCampaign);
    ~VLGuiInGameContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    // Asked once, when finished; hands the campaign on.
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiInGameContext"; }
    void update() override;

    void setPaused(bool paused);
    // Set with the finished flag.
    int exitCode() const { return exitCode_; }
    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiInGameContext& context);

private:
    void finish(ExitCode code);
    GuiContext* battleOverContext();

    std::unique_ptr<VLGuiCampaign> pCampaign_;
    bool finished_ = false;
    int exitCode_ = 0;
};
