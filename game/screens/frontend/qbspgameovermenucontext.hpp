#pragma once
// VLGuiQBSPGameOverMenuContext: the menu after a single-player quick battle has ended.
// For now it holds the campaign it is handed and stays current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiQBSPGameOverMenuContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiQBSPGameOverMenuContext(VLGuiCampaign* pCampaign);
    ~VLGuiQBSPGameOverMenuContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiQBSPGameOverMenuContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPGameOverMenuContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
