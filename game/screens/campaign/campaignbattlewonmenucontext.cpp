#include "game/screens/campaign/campaignbattlewonmenucontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiCampaignBattleWonMenuContext::VLGuiCampaignBattleWonMenuContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

VLGuiCampaignBattleWonMenuContext::~VLGuiCampaignBattleWonMenuContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleWonMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignBattleWonMenuContext");
    return out;
}
