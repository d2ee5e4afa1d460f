/*
 * Creates the main menu, sees to its music and chooses the context that follows it. The base class
 * calls nextContext with the menu's exit code after it has deleted the menu, so nothing here may
 * use the menu at that point. The menu leaves nothing else to carry over, so takeFromScreen is not
 * overridden.
 */
#include "game/screens/frontend/mainmenucontext.hpp"

#include "game/screens/campaign/campaignintrocontext.hpp"
#include "game/screens/campaign/campaignselectmenucontext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/shutdowncontext.hpp"
#include "game/screens/frontend/loadsavedgamemenucontext.hpp"
#include "game/screens/frontend/mainmenu.hpp"
#include "game/screens/frontend/optionsmenunavigator.hpp"
#include "game/screens/frontend/quickbattlemenucontext.hpp"
#include "game/screens/frontend/zareteamphoto.hpp"

// The menu is built in the initialiser list, before the music player is looked at.
VLGuiMainMenuContext::VLGuiMainMenuContext() : VLGuiMenuContext(std::make_unique<VLGuiMainMenu>())
{
    VLGuiManager& manager = VLGuiManager::instance();
    // The menu music goes on playing when it plays already.
    if (manager.musicPlayer())
        manager.playMenuMusic();
}

VLGuiMainMenuContext::~VLGuiMainMenuContext() = default;

// The load menu gets its origin without a campaign, since none is held here; with MAIN_MENU as
// origin, its Cancel builds a new main menu context.
GuiContext* VLGuiMainMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiMainMenu::NEW_CAMPAIGN:
        return new VLGuiCampaignIntroContext();
    case VLGuiMainMenu::SELECT_CAMPAIGN:
        return new VLGuiCampaignSelectMenuContext();
    case VLGuiMainMenu::SHUT_DOWN:
        return new VLGuiShutdownContext();
    case VLGuiMainMenu::OPTIONS:
        return VLGuiOptionsMenuNavigator::instance().openFromMainMenu();
    case VLGuiMainMenu::QUICK_BATTLE:
        return new VLGuiQuickBattleMenuContext();
    case VLGuiMainMenu::LOAD_GAME:
        return new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::MAIN_MENU);
    case VLGuiMainMenu::TEAM_PHOTO:
        return new VLGuiZareTeamPhoto();
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiMainMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiMainMenuContext");
    return out;
}
