/*
 * Owns the campaign while the defeat menu is shown and decides what becomes of it afterwards. The
 * constructor builds the menu over the campaign and starts the music; nextContext maps the menu's
 * exit code to a new context and either deletes the campaign or passes its released pointer on.
 */
#include "game/screens/campaign/campaignbattlelostmenucontext.hpp"

#include "game/screens/campaign/campaignbattlelostmenu.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/frontend/gameloadingcontext.hpp"
#include "game/screens/frontend/loadsavedgamemenucontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"

#include <ostream>

// The base class is built before pCampaign_, so the menu is made from the parameter, which must
// not be null.
VLGuiCampaignBattleLostMenuContext::VLGuiCampaignBattleLostMenuContext(VLGuiCampaign* pCampaign)
    : VLGuiMenuContext(std::make_unique<VLGuiCampaignBattleLostMenu>(*pCampaign)), pCampaign_(pCampaign)
{
    VLGuiManager& manager = VLGuiManager::instance();
    if (manager.musicPlayer())
        manager.playDefeatMusic();
}

VLGuiCampaignBattleLostMenuContext::~VLGuiCampaignBattleLostMenuContext()
{
    // Members of this class are destroyed before the base class is. Deleting the screen here
    // removes the menu while the campaign its raw pointer refers to still exists.
    deleteScreen();
}

const VLGuiCampaignBattleLostMenu* VLGuiCampaignBattleLostMenuContext::menu() const
{
    return static_cast<const VLGuiCampaignBattleLostMenu*>(screen());
}

GuiContext* VLGuiCampaignBattleLostMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiCampaignBattleLostMenu::MAIN_MENU:
        pCampaign_.reset();
        return new VLGuiMainMenuContext();
    case VLGuiCampaignBattleLostMenu::RETRY:
    {
        // The retry save outlives the campaign: the loading screen deletes it once it has loaded.
        const VLGuiCampaignDescriptor retry = pCampaign_->descriptor();
        return new VLGuiGameLoadingContext(retry, pCampaign_.release());
    }
    case VLGuiCampaignBattleLostMenu::LOAD_GAME:
        return new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::BATTLE_LOST_MENU,
                                                 pCampaign_.release());
    // An unknown code builds no context and leaves the campaign owned here.
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleLostMenuContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
