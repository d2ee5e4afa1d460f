#pragma once
// VLGuiInventoryView: the objects of one inventory as icons in a resource bank: an inventory
// object icon for each usable object, an inventory icon for the others, an object of an
// aggregable kind joining the first icon (in order made) that accepts it. The view owns the icons;
// each follows its own objects and goes when its last object leaves. An inventory deleted first
// leaves the icons standing.

#include "game/logic/actors/inventory.hpp"

#include <iosfwd>
#include <vector>

class GuiW4dBoundedIdMapper;
class VLGuiDialogData;
class VLGuiIngameScaffold;
class VLGuiInventoryIcon;
class VLGuiResourceBank;

class VLGuiInventoryView : public VLLogInventoryObserver
{
public:
    // The objects held already (non-usable first), then observes the inventory.
    VLGuiInventoryView(VLLogInventory& inventory, VLGuiResourceBank& bank, GuiW4dBoundedIdMapper& idMapper,
                       const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold);
    // Deletes every icon, then stops observing.
    ~VLGuiInventoryView() override;
    VLGuiInventoryView(const VLGuiInventoryView&) = delete;
    VLGuiInventoryView& operator=(const VLGuiInventoryView&) = delete;

    // From the icons' constructors and destructors.
    void addIcon(VLGuiInventoryIcon* pIcon);
    void removeIcon(VLGuiInventoryIcon* pIcon);
    // In the order made.
    const std::vector<VLGuiInventoryIcon*>& icons() const;
    // Null once deleted.
    VLLogInventory* inventory() const;

    void inventoryDeleted() override;
    void nonUseableObjectAdded(VLLogNonUseableInventoryObject* pObject) override;
    void useableObjectAdded(VLLogUseableInventoryObject* pObject) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiInventoryView& view);

private:
    VLLogInventory* pInventory_;
    VLGuiResourceBank* pBank_;
    GuiW4dBoundedIdMapper* pIdMapper_;
    const VLGuiDialogData* pDialog_;
    VLGuiIngameScaffold* pScaffold_;
    std::vector<VLGuiInventoryIcon*> icons_;
};
