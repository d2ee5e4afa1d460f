/*
 * Owns the campaign while its closing film plays and gives it up when the next context is asked
 * for.
 */
#include "game/screens/campaign/campaignoutrocontext.hpp"

#include "game/screens/campaign/campaignsummaryscreencontext.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiCampaignOutroContext::VLGuiCampaignOutroContext(VLGuiCampaign* pCampaign)
    : VLGuiCampaignFilmContext("Campaign_Outro_Screen"), pCampaign_(pCampaign)
{
}

VLGuiCampaignOutroContext::~VLGuiCampaignOutroContext() = default;

GuiContext* VLGuiCampaignOutroContext::nextContext()
{
    // release() leaves pCampaign_ null, so this destructor does not delete the campaign that the
    // summary context now owns.
    return new VLGuiCampaignSummaryScreenContext(pCampaign_.release());
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignOutroContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignOutroContext");
    return out;
}
