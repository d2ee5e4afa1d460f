#include "game/screens/frontend/qbspgameovermenucontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiQBSPGameOverMenuContext::VLGuiQBSPGameOverMenuContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

VLGuiQBSPGameOverMenuContext::~VLGuiQBSPGameOverMenuContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPGameOverMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBSPGameOverMenuContext");
    return out;
}
