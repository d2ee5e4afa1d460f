#pragma once
// VLGuiQBSPEscapeMenuContext: the escape menu over a single-player quick battle, which stands
// still while it is shown (the battle context paused it). It owns the campaign that holds the
// battle. Next, by the menu's exit code: 0 the load menu (origin 2); 1 the battle context; 2 the
// campaign (and with it the battle) is deleted, the main menu; 3 the save menu (quick battle);
// 4 the option tabs, which hold the campaign while they are shown.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiQBSPEscapeMenu;

class VLGuiQBSPEscapeMenuContext : public VLGuiMenuContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiQBSPEscapeMenuContext(VLGuiCampaign* pCampaign);
    ~VLGuiQBSPEscapeMenuContext() override;

    string name() const override { return "VLGuiQBSPEscapeMenuContext"; }

    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Hands the campaign on to the battle context that resumes the battle.
    VLGuiCampaign* takeCampaign() { return pCampaign_.release(); }
    // Null once createNextContext has deleted it.
    const VLGuiQBSPEscapeMenu* menu() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPEscapeMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
