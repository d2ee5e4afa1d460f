#include "game/screens/campaign/campaignoutrocontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiCampaignOutroContext::VLGuiCampaignOutroContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

VLGuiCampaignOutroContext::~VLGuiCampaignOutroContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignOutroContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignOutroContext");
    return out;
}
