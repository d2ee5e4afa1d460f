#pragma once
// VLGuiIngameScrollDisplayContext: the scroll that a campaign battle's script shows over the paused battle.
// For now it holds the campaign it is handed and stays current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiIngameScrollDisplayContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiIngameScrollDisplayContext(VLGuiCampaign* pCampaign);
    ~VLGuiIngameScrollDisplayContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiIngameScrollDisplayContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngameScrollDisplayContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
