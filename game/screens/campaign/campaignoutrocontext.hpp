#pragma once
// VLGuiCampaignOutroContext: the movie that ends a completed campaign.
// For now it holds the campaign it is handed and stays current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiCampaignOutroContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignOutroContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignOutroContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiCampaignOutroContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignOutroContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
