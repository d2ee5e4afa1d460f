#pragma once
// VLGuiQBSPPortmanteauContext: the spell-mixing portmanteau of a single-player quick battle.
// For now only its form over a running battle: it holds the campaign it is handed and stays
// current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiQBSPPortmanteauContext : public GuiContext
{
public:
    // From a running battle; takes ownership of the campaign.
    explicit VLGuiQBSPPortmanteauContext(VLGuiCampaign* pCampaign);
    ~VLGuiQBSPPortmanteauContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiQBSPPortmanteauContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPPortmanteauContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
