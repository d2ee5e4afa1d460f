/*
 * Ties the bank's party inventory to the icon that opened it: the toggle opens or closes it, and a
 * lost wizard or the icon's own end closes it.
 */
#include "game/screens/ingame/alliedwizardicon.hpp"

#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/wizardiconbank.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldroot.hpp"

VLGuiAlliedWizardIcon::VLGuiAlliedWizardIcon(VLLogWizard& wizard, VLGuiWizardIconBank& bank,
                                             VLGuiWizardPortraitPanel* pPanel, GuiW4dBoundedIdMapper& idMapper,
                                             VLGuiResourceBank& resourceBank, VLGuiIngameScaffold& scaffold,
                                             VLGuiIngameCommandGroup& commandGroup)
    : VLGuiWizardIcon(wizard, bank, pPanel, idMapper, resourceBank, scaffold, commandGroup)
{
}

VLGuiAlliedWizardIcon::~VLGuiAlliedWizardIcon()
{
    // Without the owner test, the end of one icon would close an inventory that another icon has
    // open.
    if (bank().isPartyInventoryOwner(this))
        bank().closePartyInventory();
}

bool VLGuiAlliedWizardIcon::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    // The base class goes first, so the wizard() test below sees the link as the base left it; its
    // result is passed on unchanged.
    const bool stays = VLGuiWizardIcon::beNotified(pSubject, event, data);
    if (!wizard() && bank().isPartyInventoryOwner(this))
        bank().closePartyInventory();
    return stays;
}

void VLGuiAlliedWizardIcon::toggleInventory()
{
    if (bank().isPartyInventoryOwner(this))
        bank().closePartyInventory();
    else
        bank().openPartyInventory(this);
}
