#pragma once
// VLGuiGameSavingContext: the screen that saves the campaign it is handed (a quick save from a battle).
// For now it holds the campaign it is handed and stays current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiGameSavingContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiGameSavingContext(VLGuiCampaign* pCampaign);
    ~VLGuiGameSavingContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiGameSavingContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiGameSavingContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
