#pragma once
// VLGuiWizardIconBank: the icons of the other wizards on the player's side: a wizard icon for each
// allied wizard, an allied wizard icon for each party member's, laid out in order of making by the
// resource bank of item "Party_Member_Wizard_Icon_Bank". refresh (the player's own icon calls it
// once a frame) makes the icons of wizards of the cast that lack one; an icon whose wizard changed
// disposition is replaced (or not, when the wizard is no longer on the player's side); an icon
// whose wizard has died stays until a wizard of the same class needs one. The bank also keeps the
// list of icons whose wizards are selected, with one of them current.
//
// Allies' panels are scaled by item "Ally_Wizard_Icon_Bank" and drawn at its "SafeMeshAlpha"
// (0.5 when absent), party members' by the icon bank's own item.
//
// Party inventories: one resource bank per item "Party_Member_Inventory_Resource_Bank<n>" (n from
// 0 until an item is missing); an allied icon may open an inventory view of its wizard's inventory
// on the bank nearest to its panel. No player action opens one.

#include "game/logic/actors/inventory.hpp"
#include "game/logic/scenario/enumerations.hpp"

#include "maths/vec3.hpp"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <vector>

class GuiW4dBoundedIdMapper;
class VLGuiAlliedWizardIcon;
class VLGuiDialogData;
class VLGuiIngameScaffold;
class VLGuiInventoryView;
class VLGuiResourceBank;
class VLGuiWizardIcon;
class VLLogWizard;

class VLGuiWizardIconBank : public VLLogInventoryObserver
{
public:
    // Ends with refresh.
    VLGuiWizardIconBank(GuiW4dBoundedIdMapper& idMapper, const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold);
    // Closes the party inventory, deletes the icons from the last to the first, then the banks.
    ~VLGuiWizardIconBank() override;
    VLGuiWizardIconBank(const VLGuiWizardIconBank&) = delete;
    VLGuiWizardIconBank& operator=(const VLGuiWizardIconBank&) = delete;

    // Every wizard of the cast but the player's, by its race's disposition toward the player.
    void refresh();
    // Deletes the icon, then considers the wizard afresh.
    void dispositionChanged(VLGuiWizardIcon* pIcon, VLLogWizard& wizard);

    // The selected-icon list.
    void selectOnly(VLGuiWizardIcon* pIcon);
    void addSelected(VLGuiWizardIcon* pIcon);
    bool isSelected(const VLGuiWizardIcon* pIcon) const;
    void removeSelected(VLGuiWizardIcon* pIcon);
    const std::vector<VLGuiWizardIcon*>& selectedIcons() const;
    // Null when none.
    VLGuiWizardIcon* currentIcon() const;

    // Party inventories.
    void openPartyInventory(VLGuiAlliedWizardIcon* pIcon);
    bool isPartyInventoryOwner(const VLGuiAlliedWizardIcon* pIcon) const;
    void closePartyInventory();
    std::size_t partyInventoryBankCount() const;
    // The bank the open view lays out on; null when none is open.
    VLGuiResourceBank* openPartyInventoryBank() const;
    VLGuiInventoryView* partyInventoryView() const;

    // The icons in layout order.
    VLGuiResourceBank& iconBank() const;
    float safeMeshAlpha() const;

    void inventoryDeleted() override;
    void nonUseableObjectAdded(VLLogNonUseableInventoryObject*) override {}
    void useableObjectAdded(VLLogUseableInventoryObject*) override {}

    friend std::ostream& operator<<(std::ostream& out, const VLGuiWizardIconBank& bank);

private:
    void consider(VLLogWizard& wizard, Disposition disposition);
    void clearSelected();

    GuiW4dBoundedIdMapper* pIdMapper_;
    const VLGuiDialogData* pDialog_;
    VLGuiIngameScaffold* pScaffold_;
    MexVec3 allyScale_;
    float safeMeshAlpha_ = 0.5f;
    std::unique_ptr<VLGuiResourceBank> pIconBank_;
    MexVec3 partyScale_;
    std::vector<VLGuiWizardIcon*> selected_;
    VLGuiWizardIcon* pCurrent_ = nullptr;
    std::vector<std::unique_ptr<VLGuiResourceBank>> partyInventoryBanks_;
    std::unique_ptr<VLGuiInventoryView> pPartyInventoryView_;
    VLGuiAlliedWizardIcon* pPartyInventoryIcon_ = nullptr;
    VLLogInventory* pPartyInventory_ = nullptr;
    VLGuiResourceBank* pPartyInventoryBank_ = nullptr;
};
