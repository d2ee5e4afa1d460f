/*
 * Owns the campaign while its escape menu is shown and turns the menu's exit code into the next
 * context. Load, retry, return, save and options pass the campaign on through release(), after
 * which campaign() gives null; quitting destroys it instead.
 */
#include "game/screens/frontend/campaignescapemenucontext.hpp"

#include "game/screens/campaign/realmmapcontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/campaignescapemenu.hpp"
#include "game/screens/frontend/gameloadingcontext.hpp"
#include "game/screens/frontend/loadsavedgamemenucontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/optionsmenunavigator.hpp"
#include "game/screens/frontend/savegamemenucontext.hpp"
#include "game/screens/ingame/ingamecontext.hpp"

#include <cassert>

// The campaign must not be null: the base class is initialised first and builds the menu from the
// raw pointer before the member takes ownership.
VLGuiCampaignEscapeMenuContext::VLGuiCampaignEscapeMenuContext(VLGuiCampaign* pCampaign)
    : VLGuiMenuContext(std::make_unique<VLGuiCampaignEscapeMenu>(*pCampaign)), pCampaign_(pCampaign)
{
    assert(pCampaign_);
}

VLGuiCampaignEscapeMenuContext::~VLGuiCampaignEscapeMenuContext() = default;

// The cast relies on the screen being the menu that the constructor handed to the base class.
const VLGuiCampaignEscapeMenu* VLGuiCampaignEscapeMenuContext::menu() const
{
    return static_cast<const VLGuiCampaignEscapeMenu*>(screen());
}

GuiContext* VLGuiCampaignEscapeMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiCampaignEscapeMenu::LOAD_GAME:
        return new VLGuiLoadSavedGameMenuContext(VLGuiLoadSavedGameMenuContext::CAMPAIGN_ESCAPE_MENU,
                                                 pCampaign_.release());
    case VLGuiCampaignEscapeMenu::RETRY:
    {
        // Copied before release(), because the order in which constructor arguments are evaluated
        // is unspecified and the member is null after the release.
        const VLGuiCampaignDescriptor retry = pCampaign_->descriptor();
        return new VLGuiGameLoadingContext(retry, pCampaign_.release());
    }
    case VLGuiCampaignEscapeMenu::RETURN:
        // The battle decides the target, and must be asked about while the campaign is still held
        // here.
        if (!pCampaign_->hasIngame())
            return new VLGuiRealmMapContext(pCampaign_.release());
        return new VLGuiInGameContext(pCampaign_.release());
    case VLGuiCampaignEscapeMenu::QUIT:
        // Destroyed before the main menu's context is built, so the two do not overlap.
        pCampaign_.reset();
        return new VLGuiMainMenuContext();
    case VLGuiCampaignEscapeMenu::SAVE_GAME:
        return new VLGuiSaveGameMenuContext(false, pCampaign_.release());
    case VLGuiCampaignEscapeMenu::OPTIONS:
        return VLGuiOptionsMenuNavigator::instance().openFromSinglePlayerGame(pCampaign_.release());
    // An unknown code leaves the campaign owned by this context.
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignEscapeMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignEscapeMenuContext");
    return out;
}
