/*
 * Shows the summary of a campaign it owns and ends that campaign on the way to the main menu.
 */
#include "game/screens/campaign/campaignsummaryscreencontext.hpp"

#include "game/screens/campaign/campaignsummaryscreen.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"

VLGuiCampaignSummaryScreenContext::VLGuiCampaignSummaryScreenContext(VLGuiCampaign* pCampaign)
    : VLGuiMenuContext(std::make_unique<VLGuiCampaignSummaryScreen>(*pCampaign)), pCampaign_(pCampaign)
{
}

// The campaign is destroyed before the base class; this suffices because the screen stores no
// pointer to it.
VLGuiCampaignSummaryScreenContext::~VLGuiCampaignSummaryScreenContext() = default;

GuiContext* VLGuiCampaignSummaryScreenContext::nextContext(int)
{
    // Deleting the campaign deletes its retry save.
    pCampaign_.reset();
    return new VLGuiMainMenuContext();
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignSummaryScreenContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignSummaryScreenContext");
    return out;
}
