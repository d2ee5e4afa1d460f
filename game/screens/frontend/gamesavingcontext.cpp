#include "game/screens/frontend/gamesavingcontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/menucontext.hpp"

VLGuiGameSavingContext::VLGuiGameSavingContext(VLGuiCampaign* pCampaign) : pCampaign_(pCampaign) {}

VLGuiGameSavingContext::~VLGuiGameSavingContext() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiGameSavingContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiGameSavingContext");
    return out;
}
