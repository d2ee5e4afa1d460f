/*
 * Ties the save menu's lifetime to its campaign: the constructor builds the menu over it, and a
 * known exit code moves it on to an escape menu.
 */
#include "game/screens/frontend/savegamemenucontext.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/campaignescapemenucontext.hpp"
#include "game/screens/frontend/qbspescapemenucontext.hpp"
#include "game/screens/frontend/savegamemenu.hpp"

// The menu is built from *pCampaign before pCampaign_ takes ownership, so the pointer must not be
// null.
VLGuiSaveGameMenuContext::VLGuiSaveGameMenuContext(bool quickBattle, VLGuiCampaign* pCampaign)
    : VLGuiMenuContext(std::make_unique<VLGuiSaveGameMenu>(*pCampaign)), quickBattle_(quickBattle),
      pCampaign_(pCampaign)
{
}

VLGuiSaveGameMenuContext::~VLGuiSaveGameMenuContext() = default;

const VLGuiSaveGameMenu* VLGuiSaveGameMenuContext::menu() const
{
    return static_cast<const VLGuiSaveGameMenu*>(screen());
}

GuiContext* VLGuiSaveGameMenuContext::nextContext(int exitCode)
{
    // An unknown code returns before release(), so the campaign stays owned here.
    if (exitCode != VLGuiSaveGameMenu::CANCELLED && exitCode != VLGuiSaveGameMenu::SAVED)
        return nullptr;
    // release() leaves campaign() null.
    if (quickBattle_)
        return new VLGuiQBSPEscapeMenuContext(pCampaign_.release());
    return new VLGuiCampaignEscapeMenuContext(pCampaign_.release());
}

std::ostream& operator<<(std::ostream& out, const VLGuiSaveGameMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiSaveGameMenuContext");
    return out;
}
