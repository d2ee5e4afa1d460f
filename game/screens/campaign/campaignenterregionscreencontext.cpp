/*
 * Keeps an entered region's campaign alive for as long as this context exists.
 */
#include "game/screens/campaign/campaignenterregionscreencontext.hpp"

#include "game/screens/core/campaign.hpp"

#include <ostream>

VLGuiCampaignEnterRegionScreenContext::VLGuiCampaignEnterRegionScreenContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

// Defined here, where campaign.hpp is included, because deleting the campaign needs its full type.
VLGuiCampaignEnterRegionScreenContext::~VLGuiCampaignEnterRegionScreenContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignEnterRegionScreenContext&)
{
    return out << "VLGuiCampaignEnterRegionScreenContext";
}
