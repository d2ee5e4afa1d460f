#pragma once
// VLGuiCampaignCharacterScreenContext: the campaign's character screen, reached from the realm map's Character button.
// For now it holds the campaign it is handed and stays current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiCampaignCharacterScreenContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignCharacterScreenContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignCharacterScreenContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiCampaignCharacterScreenContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignCharacterScreenContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
