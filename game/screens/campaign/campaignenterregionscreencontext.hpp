#pragma once
// VLGuiCampaignEnterRegionScreenContext: the screen before a region's battle, reached when the party has entered a region.
// For now it holds the campaign it is handed and stays current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiCampaignEnterRegionScreenContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignEnterRegionScreenContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignEnterRegionScreenContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiCampaignEnterRegionScreenContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignEnterRegionScreenContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
