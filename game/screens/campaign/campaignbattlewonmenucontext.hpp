#pragma once
// VLGuiCampaignBattleWonMenuContext: the campaign's battle-won menu, shown when a campaign battle ended without defeat.
// For now it holds the campaign it is handed and stays current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiCampaignBattleWonMenuContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiCampaignBattleWonMenuContext(VLGuiCampaign* pCampaign);
    ~VLGuiCampaignBattleWonMenuContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiCampaignBattleWonMenuContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleWonMenuContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
