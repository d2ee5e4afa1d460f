/*
 * Shows one character's inventory as a grid of icons, five slots to a row. setCharacter() moves
 * the entries out of the character's inventory into a logic shelf and creates an icon for each
 * filled slot; writeBack() moves them into an inventory again. Between the two calls the logic
 * shelf holds the entries, so writeBack() has to come before the next setCharacter() or the
 * destructor if they are to be kept. The cursor callbacks report the shelf to the drop coordinator
 * as its current target, and a drop goes to the free slot nearest the cursor.
 */
#include "game/screens/ingame/inventoryobjectshelf.hpp"

#include "game/screens/ingame/characterinventorydropcoordinator.hpp"
#include "game/screens/ingame/inventorydragsource.hpp"
#include "game/screens/ingame/inventoryobject.hpp"

#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/nearestfreeslot.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "game/logic/actors/characterinventory.hpp"
#include "game/logic/actors/inventoryobjectshelf.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include "base/debugprint.hpp"
#include "containers/vector.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

class VLGuiInventoryObjectShelfImpl
{
public:
    // Row by row: row 2, column 3 is slot 5 * 2 + 3 = 13. The logic shelf uses the same indices.
    std::array<MexTransform2d, VLGuiInventoryObjectShelf::N_SLOTS> slotPlaces;
    VLLogInventoryObjectShelf logicShelf;
    VLGuiDialogScaffold* pScaffold = nullptr;
    VLGuiKeyListenerCommandGroup* pCommandGroup = nullptr;
    VLGuiCharacterInventoryDropCoordinator* pCoordinator = nullptr;
    const VLGuiDialogData* pDialog = nullptr;
    std::array<VLGuiDialogArt*, 6> placeholders{};
    std::unique_ptr<GuiW4dCursorTarget> pPicking;
    // Filled through addObject(); clear() deletes what the pointers refer to.
    ctl_vector<VLGuiInventoryObject*> objects;
    // Null until the first setCharacter(). writeBack() leaves it set.
    VLLogCharacterData* pCharacter = nullptr;
    // Taken from this shelf and not dropped yet.
    VLGuiInventoryObject* pDragged = nullptr;

    // Every object, the dragged one first (which goes home), deleted; the slots' entries too.
    void clear()
    {
        if (pDragged)
            pDragged->returnHome();
        // removeObject() erases from the member list, so the loop walks a copy that stays valid if
        // an object unregisters while it is deleted.
        const ctl_vector<VLGuiInventoryObject*> all = objects;
        for (VLGuiInventoryObject* pObject : all)
            delete pObject;
        objects.clear();
        logicShelf.clear();
    }
};

VLGuiInventoryObjectShelf::VLGuiInventoryObjectShelf(VLGuiCharacterInventoryDropCoordinator& coordinator,
                                                     VLGuiDialogScaffold& scaffold,
                                                     VLGuiKeyListenerCommandGroup& commandGroup,
                                                     const VLGuiDialogData& dialog, std::string_view prefix)
    : GuiCursorTarget(&commandGroup), pImpl_(std::make_unique<VLGuiInventoryObjectShelfImpl>())
{
    VLGuiInventoryObjectShelfImpl& impl = *pImpl_;
    impl.pScaffold = &scaffold;
    impl.pCommandGroup = &commandGroup;
    impl.pCoordinator = &coordinator;
    impl.pDialog = &dialog;

    const std::string stem(prefix);
    const MexTransform2d step = dialog.itemData("Next_Inventory_Object").position();
    for (std::size_t row = 0; row < impl.placeholders.size(); ++row)
    {
        // With the prefix "X", row 2 reads "X_First_Inventory_Object_Shelf_2" and
        // "X_Shelf_Placeholder_2".
        const std::string number = std::to_string(row);
        MexTransform2d place = dialog.itemData(stem + "_First_Inventory_Object_Shelf_" + number).position();
        for (std::size_t column = 0; column < 5; ++column)
        {
            impl.slotPlaces[5 * row + column] = place;
            // The step accumulates in place: column 0 keeps the row's own position, column 3 has
            // had the step applied three times.
            step.transform(place);
        }
        impl.placeholders[row] = new VLGuiDialogArt(dialog.itemData(stem + "_Shelf_Placeholder_" + number), scaffold.root());
        impl.placeholders[row]->clientData(coordinator.dropTag());
    }
    // The frame belongs to the scene.
    new VLGuiBevelledFrame(dialog.itemData(stem + "_Shelf_Frame_Art"), scaffold.root());

    // The shelf is picked through its six placeholders, so the cursor can find it even where a
    // slot is empty.
    impl.pPicking = std::make_unique<GuiW4dCursorTarget>(commandGroup, this, false);
    for (VLGuiDialogArt* pPlaceholder : impl.placeholders)
        impl.pPicking->addEntity(pPlaceholder);
}

VLGuiInventoryObjectShelf::~VLGuiInventoryObjectShelf()
{
    // The coordinator must let go of this shelf while it still exists.
    pImpl_->pCoordinator->clearCurrentTarget(this);
    pImpl_->clear();
    // The picking target refers to the placeholders, so it goes before they are deleted.
    pImpl_->pPicking.reset();
    for (VLGuiDialogArt*& pPlaceholder : pImpl_->placeholders)
    {
        delete pPlaceholder;
        pPlaceholder = nullptr;
    }
}

void VLGuiInventoryObjectShelf::setCharacter(VLLogCharacterData& character)
{
    VLGuiInventoryObjectShelfImpl& impl = *pImpl_;
    impl.clear();
    VLLogCharacterInventory& inventory = character.inventory();
    while (!inventory.isEmpty())
    {
        VLLogCharacterInventoryEntry* pEntry = inventory.take(0);
        // The drops keep a character at 30; one loaded with more keeps the rest.
        if (!impl.logicShelf.addToFirstEmptySlot(pEntry))
        {
            // The entry already taken goes back to the inventory. The break is needed because the
            // inventory is now not empty and the loop would otherwise never end.
            inventory.add(pEntry);
            break;
        }
    }
    for (std::size_t i = 0; i < N_SLOTS; ++i)
        if (!impl.logicShelf.isSlotEmpty(i))
            new VLGuiInventoryObject(impl.logicShelf.slot(i), this, *impl.pCommandGroup);
    impl.pCharacter = &character;
}

// Entries are handed over in ascending slot order, and gaps between them are not recorded. The
// slots are empty afterwards, so a second call adds nothing, but the icons stay until clear(). The
// entries go to the character passed in, which is not checked against the one shown.
void VLGuiInventoryObjectShelf::writeBack(VLLogCharacterData& character)
{
    VLGuiInventoryObjectShelfImpl& impl = *pImpl_;
    // A dragged object has to be back in its slot first, or the loop below would miss its entry.
    if (impl.pDragged)
        impl.pDragged->returnHome();
    VLLogCharacterInventory& inventory = character.inventory();
    for (std::size_t i = 0; i < N_SLOTS; ++i)
        if (!impl.logicShelf.isSlotEmpty(i))
            inventory.add(impl.logicShelf.takeSlot(i));
}

bool VLGuiInventoryObjectShelf::isShowingCharacter(const VLLogCharacterData& character) const
{
    // Compares labels, not addresses, so another data object with the same label counts as shown.
    // False before any character is set.
    return pImpl_->pCharacter && pImpl_->pCharacter->label() == character.label();
}

VLLogCharacterData* VLGuiInventoryObjectShelf::character() const
{
    return pImpl_->pCharacter;
}

const MexTransform2d& VLGuiInventoryObjectShelf::slotPlace(std::size_t index) const
{
    // An index past the end wraps round: with 30 slots, 32 gives the place of slot 2.
    return pImpl_->slotPlaces[index % N_SLOTS];
}

std::size_t VLGuiInventoryObjectShelf::nearestFreeSlot() const
{
    const VLLogInventoryObjectShelf& logicShelf = pImpl_->logicShelf;
    // Callers take a result of N_SLOTS or more to mean that no slot is free.
    return vlGuiNearestFreeSlot(pImpl_->slotPlaces, [&](std::size_t i) { return logicShelf.isSlotEmpty(i); },
                                pImpl_->pScaffold->cursorPosition());
}

bool VLGuiInventoryObjectShelf::canAccept(const VLGuiInventoryDragSource&) const
{
    // Only room matters here; the source is not looked at.
    return nearestFreeSlot() < N_SLOTS;
}

void VLGuiInventoryObjectShelf::drop(VLGuiInventoryDragSource* pSource)
{
    // Worked out afresh, since the cursor may have moved since canAccept(). On a full shelf the
    // source is left as it is.
    const std::size_t slot = nearestFreeSlot();
    if (slot < N_SLOTS)
        pSource->moveToShelf(this, slot);
}

VLLogInventoryObjectShelf& VLGuiInventoryObjectShelf::logicShelf() const
{
    return pImpl_->logicShelf;
}

VLGuiDialogScaffold& VLGuiInventoryObjectShelf::scaffold() const
{
    return *pImpl_->pScaffold;
}

VLGuiKeyListenerCommandGroup& VLGuiInventoryObjectShelf::keyListenerGroup() const
{
    return *pImpl_->pCommandGroup;
}

VLGuiCharacterInventoryDropCoordinator& VLGuiInventoryObjectShelf::coordinator() const
{
    return *pImpl_->pCoordinator;
}

const VLGuiDialogData& VLGuiInventoryObjectShelf::dialog() const
{
    return *pImpl_->pDialog;
}

std::size_t VLGuiInventoryObjectShelf::nObjects() const
{
    return pImpl_->objects.size();
}

VLGuiInventoryObject& VLGuiInventoryObjectShelf::object(std::size_t index) const
{
    // The index is not checked and must be below nObjects().
    return *pImpl_->objects[index];
}

void VLGuiInventoryObjectShelf::addObject(VLGuiInventoryObject* pObject)
{
    ctl_vector<VLGuiInventoryObject*>& objects = pImpl_->objects;
    // A second registration is ignored, as a duplicate would make clear() delete the object twice.
    if (std::find(objects.begin(), objects.end(), pObject) == objects.end())
        objects.push_back(pObject);
}

void VLGuiInventoryObjectShelf::removeObject(VLGuiInventoryObject* pObject)
{
    ctl_vector<VLGuiInventoryObject*>& objects = pImpl_->objects;
    const auto found = std::find(objects.begin(), objects.end(), pObject);
    if (found != objects.end())
        objects.erase(found);
    // Without this, clear() and writeBack() would call returnHome() on an object that has left the
    // shelf.
    if (pImpl_->pDragged == pObject)
        pImpl_->pDragged = nullptr;
}

void VLGuiInventoryObjectShelf::setDragged(VLGuiInventoryObject* pObject)
{
    pImpl_->pDragged = pObject;
}

void VLGuiInventoryObjectShelf::cursorEntered()
{
    pImpl_->pCoordinator->setCurrentTarget(this);
}

void VLGuiInventoryObjectShelf::cursorLeft()
{
    pImpl_->pCoordinator->clearCurrentTarget(this);
}

std::ostream& operator<<(std::ostream& out, const VLGuiInventoryObjectShelf& shelf)
{
    baseWriteDebugStart(out, "VLGuiInventoryObjectShelf", &shelf);
    baseWriteDebugEnd(out, "VLGuiInventoryObjectShelf", &shelf);
    return out;
}
