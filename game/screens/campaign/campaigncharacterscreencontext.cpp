#include "game/screens/campaign/campaigncharacterscreencontext.hpp"

#include "game/screens/core/campaign.hpp"

#include <ostream>

VLGuiCampaignCharacterScreenContext::VLGuiCampaignCharacterScreenContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

VLGuiCampaignCharacterScreenContext::~VLGuiCampaignCharacterScreenContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignCharacterScreenContext&)
{
    return out << "VLGuiCampaignCharacterScreenContext";
}
