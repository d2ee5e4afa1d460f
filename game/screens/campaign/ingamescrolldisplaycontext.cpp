#include "game/screens/campaign/ingamescrolldisplaycontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiIngameScrollDisplayContext::VLGuiIngameScrollDisplayContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

VLGuiIngameScrollDisplayContext::~VLGuiIngameScrollDisplayContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiIngameScrollDisplayContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiIngameScrollDisplayContext");
    return out;
}
