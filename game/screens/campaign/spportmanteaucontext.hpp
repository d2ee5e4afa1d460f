#pragma once
// VLGuiSPPortmanteauContext: the campaign's portmanteau screen. Between battles it has a
// "Realm_Map_Button" (exit 2, back to the realm map) and "Proceed_Button" (exit 5, on to the
// region's screen); during a battle only "Proceed_Button", which leads back into the battle, and
// the battle stands still meanwhile: its scene is not drawn, its overlay hidden and its frame not
// run. It holds the campaign and hands it on.
//
// Back into a battle the battle is made visible again and the campaign goes to the battle's
// context; the realm map button leads to the realm map (of a campaign that has one). The region
// screen comes with its own work; until then createNextContext builds none (the campaign goes
// with this context).

#include "gui/context.hpp"
#include "gui/updateresponder.hpp"

#include <iosfwd>
#include <memory>

class DevTime;
class VLGuiCampaign;
class VLGuiPortmanteau;

class VLGuiSPPortmanteauContext : public GuiContext, public GuiUpdateResponder
{
public:
    // Takes ownership of the campaign, whose player character's portmanteau the screen shows.
    explicit VLGuiSPPortmanteauContext(VLGuiCampaign* pCampaign);
    ~VLGuiSPPortmanteauContext() override;

    bool isFinished() const override { return finished_; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override;
    string name() const override { return "VLGuiSPPortmanteauContext"; }
    void update() override;

    // Null once createNextContext has deleted it.
    VLGuiPortmanteau* screen() const { return pScreen_.get(); }
    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // The screen's exit code, read by createNextContext; -1 before.
    int exitCode() const { return exitCode_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiSPPortmanteauContext& context);

private:
    bool finished_ = false;
    std::unique_ptr<VLGuiPortmanteau> pScreen_;
    std::unique_ptr<VLGuiCampaign> pCampaign_;
    int exitCode_ = -1;
};

// Before and after a screen over a paused battle: the battle's scene drawn or not, and its
// overlay shown or hidden with it.
void vlGuiShowBattle(VLGuiCampaign& campaign, bool shown);
