#include "game/screens/campaign/campaignbattlelostmenucontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiCampaignBattleLostMenuContext::VLGuiCampaignBattleLostMenuContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

VLGuiCampaignBattleLostMenuContext::~VLGuiCampaignBattleLostMenuContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleLostMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignBattleLostMenuContext");
    return out;
}
