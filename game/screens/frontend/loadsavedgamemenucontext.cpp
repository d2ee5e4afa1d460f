/*
 * Runs the load menu and passes the campaign on to the context that follows. Once the menu has
 * finished, the base class calls takeFromScreen, deletes the menu and then calls nextContext,
 * which picks the successor by the exit code and, on Cancel, by origin_. chosen_ carries the
 * player's save across the deletion of the menu.
 */
#include "game/screens/frontend/loadsavedgamemenucontext.hpp"

#include "game/screens/campaign/campaignbattlelostmenucontext.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/campaignescapemenucontext.hpp"
#include "game/screens/frontend/gameloadingcontext.hpp"
#include "game/screens/frontend/loadsavedgamemenu.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/qbspescapemenucontext.hpp"

VLGuiLoadSavedGameMenuContext::VLGuiLoadSavedGameMenuContext(int origin)
    : VLGuiLoadSavedGameMenuContext(origin, nullptr)
{
}

VLGuiLoadSavedGameMenuContext::VLGuiLoadSavedGameMenuContext(int origin, VLGuiCampaign* pCampaign)
    : VLGuiMenuContext(std::make_unique<VLGuiLoadSavedGameMenu>()), origin_(origin), pCampaign_(pCampaign)
{
}

// Defined here because the header only forward-declares VLGuiCampaign, and unique_ptr needs the
// complete type to delete it.
VLGuiLoadSavedGameMenuContext::~VLGuiLoadSavedGameMenuContext() = default;

const VLGuiLoadSavedGameMenu* VLGuiLoadSavedGameMenuContext::menu() const
{
    return static_cast<const VLGuiLoadSavedGameMenu*>(screen());
}

void VLGuiLoadSavedGameMenuContext::takeFromScreen(const VLGuiMenuScreen& screen)
{
    chosen_ = static_cast<const VLGuiLoadSavedGameMenu&>(screen).chosenTimePoint();
}

// release empties pCampaign_, so this context's destructor no longer deletes a campaign that was
// handed on. An unknown exit code or origin returns null and leaves the campaign here, to be
// deleted with the context.
GuiContext* VLGuiLoadSavedGameMenuContext::nextContext(int exitCode)
{
    if (exitCode == VLGuiLoadSavedGameMenu::LOAD)
        return new VLGuiGameLoadingContext(chosen_, pCampaign_.release(), VLGuiGameLoadingContext::Origin(origin_));
    if (exitCode != VLGuiLoadSavedGameMenu::CANCELLED)
        return nullptr;
    switch (origin_)
    {
    case MAIN_MENU:
        return new VLGuiMainMenuContext();
    case CAMPAIGN_ESCAPE_MENU:
        return new VLGuiCampaignEscapeMenuContext(pCampaign_.release());
    case QBSP_ESCAPE_MENU:
        return new VLGuiQBSPEscapeMenuContext(pCampaign_.release());
    case BATTLE_LOST_MENU:
        return new VLGuiCampaignBattleLostMenuContext(pCampaign_.release());
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiLoadSavedGameMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiLoadSavedGameMenuContext");
    return out;
}
