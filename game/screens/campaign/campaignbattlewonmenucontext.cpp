/*
 * Shows the battle-won menu over a campaign and chooses the context that follows it. The campaign
 * is held from construction until nextContext releases it to its successor, so exactly one context
 * owns it at a time. The choice rests on a simulation variable read when the menu ends, not on the
 * menu's exit code.
 */
#include "game/screens/campaign/campaignbattlewonmenucontext.hpp"

#include "game/screens/campaign/campaignbattlewonmenu.hpp"
#include "game/screens/campaign/campaigncharacterscreen.hpp"
#include "game/screens/campaign/campaigncharacterscreencontext.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"

#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"

#include <ostream>

VLGuiCampaignBattleWonMenuContext::VLGuiCampaignBattleWonMenuContext(VLGuiCampaign* pCampaign)
    : VLGuiMenuContext(std::make_unique<VLGuiCampaignBattleWonMenu>(*pCampaign)), pCampaign_(pCampaign)
{
    VLGuiManager& manager = VLGuiManager::instance();
    if (manager.musicPlayer())
        manager.playMenuMusic();
}

VLGuiCampaignBattleWonMenuContext::~VLGuiCampaignBattleWonMenuContext()
{
    // The menu was built on the campaign, so it goes here, while pCampaign_ still exists.
    deleteScreen();
}

const VLGuiCampaignBattleWonMenu* VLGuiCampaignBattleWonMenuContext::menu() const
{
    return static_cast<const VLGuiCampaignBattleWonMenu*>(screen());
}

GuiContext* VLGuiCampaignBattleWonMenuContext::nextContext(int)
{
    const SimMetaVariable* pSpend = SimManager::instance().variable(VLGuiCampaign::wantsToSpendXpsVariable());
    // A variable that does not exist counts as 0 and leads to the realm map.
    if (pSpend && pSpend->value() != 0)
    {
        // Raised before the context is built, because the character screen's constructor already
        // reads it.
        VLGuiCampaignCharacterScreen::setTransferPending(true);
        return new VLGuiCampaignCharacterScreenContext(pCampaign_.release());
    }
    return new VLGuiRealmMapContext(pCampaign_.release());
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignBattleWonMenuContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
