#pragma once
// VLGuiInventoryObjectShelf: a shelf of 30 slots (6 rows of 5) on the inventory screen showing one
// character's inventory. Its items, by prefix P: row r's first slot at "P_First_Inventory_Object_
// Shelf_<r>", each further slot one step of "Next_Inventory_Object" on; a placeholder art behind
// each row ("P_Shelf_Placeholder_<r>", carrying the drop tag: the shelf's picking shape) and a
// bevelled frame ("P_Shelf_Frame_Art"). A VLGuiInventoryObject lies in each occupied slot.
//
// setCharacter moves the character's entries onto the slots in inventory order; writeBack moves
// the occupied slots' entries, in slot order, back to the end of a character's inventory. An
// object taken from this shelf and still dragged at writeBack or at the shelf's destruction goes
// home first, so that its entry is never lost. The shelf owns its objects.

#include "game/screens/ingame/inventorydroptarget.hpp"

#include "gui/cursortarget.hpp"

#include <cstddef>
#include <memory>
#include <string_view>

class MexTransform2d;
class VLGuiCharacterInventoryDropCoordinator;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiInventoryObject;
class VLGuiInventoryObjectShelfImpl;
class VLGuiKeyListenerCommandGroup;
class VLLogCharacterData;
class VLLogInventoryObjectShelf;

class VLGuiInventoryObjectShelf : public GuiCursorTarget, public VLGuiInventoryDropTarget
{
public:
    static constexpr std::size_t N_SLOTS = 30;

    // The command group is the scaffold's; nothing given is owned.
    VLGuiInventoryObjectShelf(VLGuiCharacterInventoryDropCoordinator& coordinator, VLGuiDialogScaffold& scaffold,
                              VLGuiKeyListenerCommandGroup& commandGroup, const VLGuiDialogData& dialog,
                              std::string_view prefix);
    ~VLGuiInventoryObjectShelf() override;

    string name() const override { return "VLGuiInventoryObjectShelf"; }

    // What the shelf held is discarded first: the screen writes it back before.
    void setCharacter(VLLogCharacterData& character);
    void writeBack(VLLogCharacterData& character);
    // By name and class; false while it shows none.
    bool isShowingCharacter(const VLLogCharacterData& character) const;
    VLLogCharacterData* character() const;

    // Slot index modulo 30.
    const MexTransform2d& slotPlace(std::size_t index) const;
    // The free slot nearest the pointer (the lower index of equal distances); N_SLOTS when none is.
    std::size_t nearestFreeSlot() const;

    bool canAccept(const VLGuiInventoryDragSource& source) const override;
    void drop(VLGuiInventoryDragSource* pSource) override;

    VLLogInventoryObjectShelf& logicShelf() const;
    VLGuiDialogScaffold& scaffold() const;
    VLGuiKeyListenerCommandGroup& keyListenerGroup() const;
    VLGuiCharacterInventoryDropCoordinator& coordinator() const;
    const VLGuiDialogData& dialog() const;

    // The objects lying on the shelf (not one dragged from it), in the order they came.
    std::size_t nObjects() const;
    VLGuiInventoryObject& object(std::size_t index) const;
    // By the objects.
    void addObject(VLGuiInventoryObject* pObject);
    void removeObject(VLGuiInventoryObject* pObject);
    void setDragged(VLGuiInventoryObject* pObject);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiInventoryObjectShelf& shelf);

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;

private:
    std::unique_ptr<VLGuiInventoryObjectShelfImpl> pImpl_;
};
