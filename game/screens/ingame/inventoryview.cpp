/*
 * Turns an inventory's objects into icons and follows later additions as its observer. The
 * constructor passes the objects already held through the same handlers that receive later
 * additions. A handler picks an accepting icon or makes one, then gives it the object; the icon
 * enters icons_ through addIcon, called from its own constructor, and leaves through removeIcon.
 * inventoryDeleted nulls pInventory_, which the destructor checks.
 */
#include "game/screens/ingame/inventoryview.hpp"

#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/inventoryobjecticon.hpp"

#include "game/data/handheldobjectstore.hpp"
#include "game/logic/actors/inventoryobject.hpp"

#include "base/debugprint.hpp"

#include <algorithm>
#include <ostream>

VLGuiInventoryView::VLGuiInventoryView(VLLogInventory& inventory, VLGuiResourceBank& bank,
                                       GuiW4dBoundedIdMapper& idMapper, const VLGuiDialogData& dialog,
                                       VLGuiIngameScaffold& scaffold)
    : pInventory_(&inventory), pBank_(&bank), pIdMapper_(&idMapper), pDialog_(&dialog), pScaffold_(&scaffold)
{
    for (VLLogNonUseableInventoryObject* pObject : inventory.nonUseableObjects())
        nonUseableObjectAdded(pObject);
    if (inventory.hasUseableObjects())
        for (VLLogUseableInventoryObject* pObject : inventory.useableObjects())
            useableObjectAdded(pObject);
    inventory.addObserver(this);
}

VLGuiInventoryView::~VLGuiInventoryView()
{
    // Each icon leaves the list from its destructor.
    const std::vector<VLGuiInventoryIcon*> icons = icons_;
    // Walks the copy, since removeIcon erases from icons_ during a delete and would invalidate
    // iterators into it.
    for (VLGuiInventoryIcon* pIcon : icons)
        delete pIcon;
    if (pInventory_)
        pInventory_->removeObserver(this);
    icons_.clear();
}

void VLGuiInventoryView::addIcon(VLGuiInventoryIcon* pIcon)
{
    icons_.push_back(pIcon);
}

void VLGuiInventoryView::removeIcon(VLGuiInventoryIcon* pIcon)
{
    // Keeps the order of the remaining icons, on which the choice of the first accepting icon
    // rests; a pointer not in the list changes nothing.
    icons_.erase(std::remove(icons_.begin(), icons_.end(), pIcon), icons_.end());
}

const std::vector<VLGuiInventoryIcon*>& VLGuiInventoryView::icons() const
{
    return icons_;
}

VLLogInventory* VLGuiInventoryView::inventory() const
{
    return pInventory_;
}

void VLGuiInventoryView::inventoryDeleted()
{
    pInventory_->removeObserver(this);
    // Null keeps the destructor from calling into the deleted inventory.
    pInventory_ = nullptr;
}

void VLGuiInventoryView::useableObjectAdded(VLLogUseableInventoryObject* pObject)
{
    VLGuiInventoryIcon* pChosen = nullptr;
    if (pObject->objectData().isAggregable())
        for (VLGuiInventoryIcon* pIcon : icons_)
            if (pIcon->acceptsUseable(*pObject))
            {
                pChosen = pIcon;
                break;
            }
    // The new icon is not stored here: its constructor calls addIcon on this view, and a second
    // push_back would make the destructor delete it twice.
    if (!pChosen)
        pChosen = new VLGuiInventoryObjectIcon(pObject->objectData(), *pIdMapper_, *pBank_, *this, *pDialog_,
                                               *pScaffold_, pScaffold_->commandGroup());
    pChosen->addUseable(*pObject);
}

void VLGuiInventoryView::nonUseableObjectAdded(VLLogNonUseableInventoryObject* pObject)
{
    VLGuiInventoryIcon* pChosen = nullptr;
    if (pObject->objectData().isAggregable())
        for (VLGuiInventoryIcon* pIcon : icons_)
            if (pIcon->acceptsNonUseable(*pObject))
            {
                pChosen = pIcon;
                break;
            }
    // An object that is not aggregable gets here without the icons being asked, so two of the same
    // kind lie in separate icons.
    if (!pChosen)
        pChosen = new VLGuiInventoryIcon(pObject->objectData(), *pIdMapper_, *pBank_, *this, *pDialog_, *pScaffold_,
                                         pScaffold_->commandGroup());
    pChosen->addNonUseable(*pObject);
}

std::ostream& operator<<(std::ostream& out, const VLGuiInventoryView& view)
{
    baseWriteDebugStart(out, "VLGuiInventoryView", &view);
    out << view.icons().size() << " icons" << std::endl;
    baseWriteDebugEnd(out, "VLGuiInventoryView", &view);
    return out;
}
