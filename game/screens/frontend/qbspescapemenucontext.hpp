#pragma once
// VLGuiQBSPEscapeMenuContext: the escape menu over a single-player quick battle.
// For now it holds the campaign it is handed and stays current; its screen comes with it.

#include "gui/context.hpp"

#include <iosfwd>
#include <memory>

class VLGuiCampaign;

class VLGuiQBSPEscapeMenuContext : public GuiContext
{
public:
    // Takes ownership of the campaign.
    explicit VLGuiQBSPEscapeMenuContext(VLGuiCampaign* pCampaign);
    ~VLGuiQBSPEscapeMenuContext() override;

    bool isFinished() const override { return false; }
    bool isTerminal() const override { return false; }
    GuiContext* createNextContext() override { return nullptr; }
    string name() const override { return "VLGuiQBSPEscapeMenuContext"; }

    VLGuiCampaign& campaign() const { return *pCampaign_; }
    // Hands the campaign on to the battle context that resumes the battle.
    VLGuiCampaign* takeCampaign() { return pCampaign_.release(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPEscapeMenuContext& context);

private:
    std::unique_ptr<VLGuiCampaign> pCampaign_;
};
