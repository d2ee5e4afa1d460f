#pragma once
// VLGuiRealmMapContext: the realm map between the battles of a campaign.
// For now it holds the campaign it is handed and stays current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiRealmMapContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiRealmMapContext(VLGuiCampaign* pCampaign);
    ~VLGuiRealmMapContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiRealmMapContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiRealmMapContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
