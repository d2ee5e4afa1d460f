#pragma once
// VLGuiQBSPGameOverMenuContext: the game over menu of a single-player quick battle, over the
// battle that goes on behind it. It owns the campaign that holds the battle. Each frame but the
// one in which it first finds the menu finished, it runs the battle's frame, unless a timed
// battle has run out of time. Next, by the menu's exit code:
//   0 Exit:      the campaign (and with it the battle) is deleted; the main menu;
//   1 watch on:  the overlay rebuilt, the outcome back to NOT_CONCLUDED and the whole map shown to
//                the local race; the battle context;
//   2 new wizard: the portmanteau over the running battle.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiCampaign;
class VLGuiGameOverMenu;

class VLGuiQBSPGameOverMenuContext : public VLGuiMenuContext
{
public:
    // Takes ownership of the campaign, which holds a battle. The menu's score timer reads the
    // clock (the program's real-time source unless a test gives its own).
    explicit VLGuiQBSPGameOverMenuContext(VLGuiCampaign* pCampaign, const DevTime* pClock = nullptr);
    ~VLGuiQBSPGameOverMenuContext() override;

    string name() const override { return "VLGuiQBSPGameOverMenuContext"; }
    void update() override;

    // Null once handed on or deleted.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Null once createNextContext has deleted it.
    const VLGuiGameOverMenu* menu() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPGameOverMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
