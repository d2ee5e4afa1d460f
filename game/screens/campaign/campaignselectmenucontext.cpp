/*
 * Carries the chosen path from the select menu to a newly started campaign. takeFromScreen copies
 * the path into chosen_, and nextContext then returns to the main menu or gives the result of
 * startCampaign to the realm map. startCampaign also sets state outside the campaign: two
 * simulation variables and the character screen's pending transfer.
 */
#include "game/screens/campaign/campaignselectmenucontext.hpp"

#include "game/screens/campaign/campaigncharacterscreen.hpp"
#include "game/screens/campaign/campaignselectmenu.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"

#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"

namespace
{
void setVariable(const string& name, std::int32_t value)
{
    // A name without a variable is skipped silently.
    if (SimMetaVariable* pVariable = SimManager::instance().variable(name))
        pVariable->value(value);
}
} // namespace

VLGuiCampaignSelectMenuContext::VLGuiCampaignSelectMenuContext()
    : VLGuiMenuContext(std::make_unique<VLGuiCampaignSelectMenu>())
{
}

VLGuiCampaignSelectMenuContext::~VLGuiCampaignSelectMenuContext() = default;

void VLGuiCampaignSelectMenuContext::takeFromScreen(const VLGuiMenuScreen& screen)
{
    const auto& menu = static_cast<const VLGuiCampaignSelectMenu&>(screen);
    // The path is copied, so nextContext does not need the menu to exist any more.
    if (menu.exitCode() == VLGuiCampaignSelectMenu::START && menu.chosenCampaign())
        chosen_ = *menu.chosenCampaign();
}

GuiContext* VLGuiCampaignSelectMenuContext::nextContext(int exitCode)
{
    switch (exitCode)
    {
    case VLGuiCampaignSelectMenu::CANCEL:
        return new VLGuiMainMenuContext();
    case VLGuiCampaignSelectMenu::START:
        return new VLGuiRealmMapContext(startCampaign(chosen_));
    default:
        return nullptr;
    }
}

VLGuiCampaign* VLGuiCampaignSelectMenuContext::startCampaign(const SysPathName& campaignFile)
{
    VLGuiCampaign* pCampaign = VLGuiCampaign::fromFile(campaignFile);
    VLLogGameData data;
    data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
    pCampaign->setGameData(data);
    // The pot is read after the file is loaded: 250 points give 1, an empty pot gives 0. Both
    // variables are written on each start, so values from an earlier campaign do not carry over.
    setVariable(VLGuiCampaign::wantsToSpendXpsVariable(), pCampaign->experiencePot().points() > 0 ? 1 : 0);
    setVariable(VLGuiCampaign::wantsAutoSaveVariable(), 0);
    VLGuiCampaignCharacterScreen::setTransferPending(true);
    return pCampaign;
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignSelectMenuContext&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignSelectMenuContext");
    return out;
}
