/*
 * Runs the inventory screen over a campaign it owns, then passes the campaign on to the realm map
 * or the character screen. takeFromScreen has to run before nextContext, which reads the party
 * member from the stored pointer and not from the screen. Ownership leaves through release() in
 * nextContext, so the campaign can be handed on only once.
 */
#include "game/screens/campaign/campaigninventoryscreencontext.hpp"

#include "game/screens/campaign/campaigncharacterscreencontext.hpp"
#include "game/screens/campaign/campaigninventoryscreen.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/core/campaign.hpp"

#include <ostream>

VLGuiCampaignInventoryScreenContext::VLGuiCampaignInventoryScreenContext(VLGuiCampaign* pCampaign)
    : VLGuiCampaignInventoryScreenContext(pCampaign, nullptr)
{
}

VLGuiCampaignInventoryScreenContext::VLGuiCampaignInventoryScreenContext(VLGuiCampaign* pCampaign,
                                                                         VLLogCharacterData* pPartyMember)
    : VLGuiMenuContext(std::make_unique<VLGuiCampaignInventoryScreen>(*pCampaign, pPartyMember)),
      pCampaign_(pCampaign)
{
}

VLGuiCampaignInventoryScreenContext::~VLGuiCampaignInventoryScreenContext()
{
    // Members of this class are destroyed before the base class, so the screen, built on the
    // campaign, is deleted here while the campaign still exists.
    deleteScreen();
}

const VLGuiCampaignInventoryScreen* VLGuiCampaignInventoryScreenContext::inventoryScreen() const
{
    return static_cast<const VLGuiCampaignInventoryScreen*>(screen());
}

void VLGuiCampaignInventoryScreenContext::takeFromScreen(const VLGuiMenuScreen& screen)
{
    pPartyMember_ = static_cast<const VLGuiCampaignInventoryScreen&>(screen).selectedPartyMember();
}

GuiContext* VLGuiCampaignInventoryScreenContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiCampaignInventoryScreen::REALM_MAP:
        return new VLGuiRealmMapContext(pCampaign_.release());
    case VLGuiCampaignInventoryScreen::CHARACTER_SCREEN:
        return new VLGuiCampaignCharacterScreenContext(pCampaign_.release(), pPartyMember_);
    default:
        // An unknown exit code releases nothing: the campaign stays owned here.
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignInventoryScreenContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
