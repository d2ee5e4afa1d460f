#include "game/screens/campaign/campaignenterregionscreencontext.hpp"

#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/campaign/regionpreviewscreen.hpp"
#include "game/screens/campaign/spportmanteaucontext.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/ingame/ingamecontext.hpp"

#include "game/logic/campaign/campaignstate.hpp"

namespace
{
// The retry save is written before the screen is built.
VLGuiCampaign* withRetryPoint(VLGuiCampaign* pCampaign)
{
    VLGuiSavedGameStore::instance().saveRetryPoint(*pCampaign);
    return pCampaign;
}
} // namespace

VLGuiCampaignEnterRegionScreenContext::VLGuiCampaignEnterRegionScreenContext(VLGuiCampaign* pCampaign)
    : VLGuiRegionPreviewContext("Enter_Region_Screen", withRetryPoint(pCampaign))
{
}

VLGuiCampaignEnterRegionScreenContext::~VLGuiCampaignEnterRegionScreenContext() = default;

GuiContext* VLGuiCampaignEnterRegionScreenContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiRegionPreviewScreen::ENTER:
        return new VLGuiInGameContext(campaign().release());
    case VLGuiRegionPreviewScreen::CANCEL:
    {
        const VLLogCampaignState* pState = campaign()->campaignState();
        if (pState && pState->hasPortmanteau())
            return new VLGuiSPPortmanteauContext(campaign().release());
        return new VLGuiRealmMapContext(campaign().release());
    }
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignEnterRegionScreenContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignEnterRegionScreenContext");
    return out;
}
