#pragma once
// VLGuiInventoryObject: one object on an inventory shelf, drawn by its VLGuiInventoryObjectVisual.
// Command 1 of the keyboard translator "CharacterInventory" over it picks it up: its entry leaves
// the slot (the object holds it), the visual follows the pointer at the drag depth, and the
// screen's command group picks only drop places (entities carrying the drop tag). Command 2 drops
// it on the coordinator's current target when that accepts it, else it goes home to its slot.
// The item "All_Inventory_Objects" gives the model, the depth and the optional "Pickup_Sound",
// "Drop_Sound", "Discard_Sound" and "Reject_Drop_Sound".
//
// Discarded or given to a character, the object goes after the input that did it. Destroyed
// while dragged, it goes home first.

#include "game/screens/ingame/inventorydragsource.hpp"

#include "game/screens/core/tooltipowner.hpp"

#include "gui/cursortarget.hpp"
#include "gui/draghandler.hpp"

#include <cstddef>
#include <memory>

class GuiW4dCursorTarget;
class VLGuiInventoryObjectVisual;
class VLGuiKeyListenerCommandGroup;
class VLGuiToolTip;
class VLLogCharacterInventoryEntry;

class VLGuiInventoryObject : public GuiCursorTarget,
                             public GuiDragHandler,
                             public VLGuiInventoryDragSource,
                             public VLGuiToolTipOwner
{
public:
    // The entry lies in a slot of the shelf's logic shelf; the shelf lists the object.
    VLGuiInventoryObject(VLLogCharacterInventoryEntry* pEntry, VLGuiInventoryObjectShelf* pShelf,
                         VLGuiKeyListenerCommandGroup& commandGroup);
    ~VLGuiInventoryObject() override;

    string name() const override { return "VLGuiInventoryObject"; }

    VLLogCharacterInventoryEntry* entry() const { return pEntry_; }
    VLGuiInventoryObjectShelf* homeShelf() const { return pHomeShelf_; }
    std::size_t homeSlot() const { return homeSlot_; }
    bool isDragged() const { return dragged_; }
    const VLGuiInventoryObjectVisual& visual() const { return *pVisual_; }

    // Ends a drag by going home; nothing when not dragged.
    void returnHome();

    bool processKeyEvent(const DevKeyEvent& event) override;
    bool processCharEvent(const DevCharEvent&) override { return false; }
    void cursorMoved(const GuiCursor&) override {}

    void moveToShelf(VLGuiInventoryObjectShelf* pShelf, std::size_t slot) override;
    bool canBeDiscarded() const override;
    void discard() override;
    void giveToCharacter(VLLogCharacterData& character) override;

    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiInventoryObject& object);

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;
    bool doProcessCursorKeyEvent(const DevKeyEvent& event) override;

private:
    void endDrag();
    void goHome();
    void replaceVisual();
    // The object goes once the input being handled is done; its visual at once.
    void leave();

    VLLogCharacterInventoryEntry* pEntry_;
    std::unique_ptr<GuiW4dCursorTarget> pPicking_;
    VLGuiInventoryObjectShelf* pHomeShelf_;
    VLGuiKeyListenerCommandGroup* pCommandGroup_;
    VLGuiInventoryObjectVisual* pVisual_ = nullptr;
    std::size_t homeSlot_ = 0;
    bool dragged_ = false;
    bool left_ = false;
    VLGuiToolTip* pToolTip_ = nullptr;
};
