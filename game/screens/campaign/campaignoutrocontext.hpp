#pragma once
// VLGuiCampaignOutroContext: the film that closes a completed campaign (dialog
// "Campaign_Outro_Screen"). It holds the campaign and, when the film ends, hands it to
// VLGuiCampaignSummaryScreenContext.

#include "game/screens/campaign/campaignfilmcontext.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiCampaignOutroContext : public VLGuiCampaignFilmContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignOutroContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignOutroContext() override;

    string name() const override { return "VLGuiCampaignOutroContext"; }

    // Null once handed on.
    VLGuiCampaign* campaign() const { return pCampaign_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignOutroContext& context);

protected:
    GuiContext* nextContext() override;

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
