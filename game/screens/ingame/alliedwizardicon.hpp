#pragma once
// VLGuiAlliedWizardIcon: the wizard icon of a party member's wizard. It can open its wizard's
// inventory on the bank's party inventory banks (toggle); the open inventory closes when the
// wizard goes or the icon does. Item "Party_Member_Inventory_Button" places the inventory button
// relative to the panel; its texture is "ally_inventory_open_a" while the inventory is open,
// "ally_inventory_closed_a" otherwise.

#include "game/screens/ingame/wizardicon.hpp"

#include "containers/string.hpp"

class VLGuiAlliedWizardIcon : public VLGuiWizardIcon
{
public:
    VLGuiAlliedWizardIcon(VLLogWizard& wizard, VLGuiWizardIconBank& bank, VLGuiWizardPortraitPanel* pPanel,
                          GuiW4dBoundedIdMapper& idMapper, VLGuiResourceBank& resourceBank,
                          VLGuiIngameScaffold& scaffold, VLGuiIngameCommandGroup& commandGroup);
    // Closes the party inventory when it is this icon's.
    ~VLGuiAlliedWizardIcon() override;

    string name() const override { return "VLGuiAlliedWizardIcon"; }

    // The wizard icon's handling; a wizard gone closes its open inventory.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // Closes the inventory when it is this icon's, else opens it for the wizard.
    void toggleInventory();
    const string& inventoryButtonTexture() const { return inventoryButtonTexture_; }
    void setInventoryButtonTexture(const string& name) { inventoryButtonTexture_ = name; }

private:
    string inventoryButtonTexture_{"ally_inventory_closed_a"};
};
