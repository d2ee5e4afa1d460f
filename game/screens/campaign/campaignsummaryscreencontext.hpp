#pragma once
// VLGuiCampaignSummaryScreenContext: the summary screen of a completed campaign, which it owns with
// the campaign. Its button leads to the main menu; the campaign is deleted on the way, and its
// retry save with it.

#include "game/screens/frontend/menucontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiCampaignSummaryScreenContext : public VLGuiMenuContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignSummaryScreenContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignSummaryScreenContext() override;

    string name() const override { return "VLGuiCampaignSummaryScreenContext"; }

    // Null once deleted.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignSummaryScreenContext& context);

protected:
    GuiContext* nextContext(int exitCode) override;

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
