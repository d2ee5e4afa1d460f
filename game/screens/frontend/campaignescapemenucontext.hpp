#pragma once
// VLGuiCampaignEscapeMenuContext: the campaign's escape menu, over its paused battle or between
// battles. It owns the campaign. Next, by the menu's exit code: 0 the load menu (origin 1); 1 the
// retry: the loading screen takes the campaign's retry descriptor out of it and the campaign,
// which it deletes only once the retry save has loaded; 3 the campaign is deleted, the main menu;
// 4 the save menu; 5 the option tabs, which hold the campaign while they are shown. Return (2)
// has no context yet: the campaign's battle and realm map screens bring theirs.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;
class VLGuiCampaignEscapeMenu;

class VLGuiCampaignEscapeMenuContext : public VLGuiMenuContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignEscapeMenuContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignEscapeMenuContext() override;

    string name() const override { return "VLGuiCampaignEscapeMenuContext"; }

    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }
    // Null once createNextContext has deleted it.
    const VLGuiCampaignEscapeMenu* menu() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignEscapeMenuContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
