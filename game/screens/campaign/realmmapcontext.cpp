#include "game/screens/campaign/realmmapcontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiRealmMapContext::VLGuiRealmMapContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

VLGuiRealmMapContext::~VLGuiRealmMapContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiRealmMapContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiRealmMapContext");
    return out;
}
