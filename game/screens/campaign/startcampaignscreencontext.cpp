/*
 * Supplies the start screen's dialog name to the shared region preview context and maps its exit
 * codes to the next context. An unknown code gives null and leaves the campaign where it is.
 */
#include "game/screens/campaign/startcampaignscreencontext.hpp"

#include "game/screens/campaign/regionpreviewscreen.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/ingame/ingamecontext.hpp"

VLGuiStartCampaignScreenContext::VLGuiStartCampaignScreenContext(VLGuiCampaign* pCampaign) : VLGuiRegionPreviewContext("Start_Campaign_Screen", pCampaign) {}

VLGuiStartCampaignScreenContext::~VLGuiStartCampaignScreenContext() = default;

GuiContext* VLGuiStartCampaignScreenContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiRegionPreviewScreen::ENTER:
        // The save reads the campaign through the held pointer, so it must come before release()
        // empties that pointer.
        VLGuiSavedGameStore::instance().saveRetryPoint(*campaign());
        return new VLGuiInGameContext(campaign().release());
    case VLGuiRegionPreviewScreen::CANCEL:
        // The campaign is deleted before the main menu's context is built.
        campaign().reset();
        return new VLGuiMainMenuContext();
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiStartCampaignScreenContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiStartCampaignScreenContext");
    return out;
}
