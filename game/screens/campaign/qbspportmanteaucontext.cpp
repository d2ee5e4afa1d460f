#include "game/screens/campaign/qbspportmanteaucontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiQBSPPortmanteauContext::VLGuiQBSPPortmanteauContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

VLGuiQBSPPortmanteauContext::~VLGuiQBSPPortmanteauContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPPortmanteauContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPPortmanteauContext");
    return out;
}
