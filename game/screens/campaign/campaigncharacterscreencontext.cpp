/*
 * Runs the character screen over an owned campaign and leads on to the realm map or the inventory
 * screen. The remembered party member travels in through the constructor to the screen, back out
 * through takeFromScreen, and on to the inventory context.
 */
#include "game/screens/campaign/campaigncharacterscreencontext.hpp"

#include "game/screens/campaign/campaigncharacterscreen.hpp"
#include "game/screens/campaign/campaigninventoryscreencontext.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/core/campaign.hpp"

#include <ostream>

VLGuiCampaignCharacterScreenContext::VLGuiCampaignCharacterScreenContext(VLGuiCampaign* pCampaign)
    : VLGuiCampaignCharacterScreenContext(pCampaign, nullptr)
{
}

// The campaign is dereferenced for the screen before pCampaign_ takes it over, so it must not be
// null.
VLGuiCampaignCharacterScreenContext::VLGuiCampaignCharacterScreenContext(VLGuiCampaign* pCampaign,
                                                                         VLLogCharacterData* pPartyMember)
    : VLGuiMenuContext(std::make_unique<VLGuiCampaignCharacterScreen>(*pCampaign, pPartyMember)),
      pCampaign_(pCampaign)
{
}

VLGuiCampaignCharacterScreenContext::~VLGuiCampaignCharacterScreenContext()
{
    // The screen points into the campaign and must go before pCampaign_ does.
    deleteScreen();
}

VLGuiCampaignCharacterScreen* VLGuiCampaignCharacterScreenContext::characterScreen() const
{
    return static_cast<VLGuiCampaignCharacterScreen*>(const_cast<VLGuiMenuScreen*>(screen()));
}

void VLGuiCampaignCharacterScreenContext::takeFromScreen(const VLGuiMenuScreen& screen)
{
    // nextContext reads this copy and not the screen, so the member must be taken while the screen
    // still exists.
    pPartyMember_ = static_cast<const VLGuiCampaignCharacterScreen&>(screen).rememberedPartyMember();
}

GuiContext* VLGuiCampaignCharacterScreenContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiCampaignCharacterScreen::REALM_MAP:
        return new VLGuiRealmMapContext(pCampaign_.release());
    case VLGuiCampaignCharacterScreen::INVENTORY:
        return new VLGuiCampaignInventoryScreenContext(pCampaign_.release(), pPartyMember_);
    // An unknown exit code makes no context and leaves the campaign owned here.
    default:
        return nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignCharacterScreenContext& context)
{
    vlGuiWriteBareDebug(out, context.name().view());
    return out;
}
