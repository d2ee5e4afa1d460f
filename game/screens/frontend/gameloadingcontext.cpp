#include "game/screens/frontend/gameloadingcontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiGameLoadingContext::VLGuiGameLoadingContext(const VLGuiTimePoint& timePoint, VLGuiCampaign* pCampaign)
    : timePoint_(timePoint), pCampaign_(pCampaign)
{
}

VLGuiGameLoadingContext::~VLGuiGameLoadingContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiGameLoadingContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiGameLoadingContext");
    return out;
}
