#include "game/screens/frontend/qbspescapemenucontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiQBSPEscapeMenuContext::VLGuiQBSPEscapeMenuContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

VLGuiQBSPEscapeMenuContext::~VLGuiQBSPEscapeMenuContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPEscapeMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPEscapeMenuContext");
    return out;
}
