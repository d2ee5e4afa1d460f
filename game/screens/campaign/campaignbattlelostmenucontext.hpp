#pragma once
// VLGuiCampaignBattleLostMenuContext: the campaign's battle-lost menu, shown when a campaign battle ended in defeat.
// For now it holds the campaign it is handed and stays current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiCampaignBattleLostMenuContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignBattleLostMenuContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignBattleLostMenuContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiCampaignBattleLostMenuContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleLostMenuContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
