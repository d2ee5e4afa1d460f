#pragma once
// VLGuiCharacterDropTarget: a character's portrait on the inventory screen. An object dropped on
// it goes onto the shelf when the shelf shows that character, else to the end of the character's
// inventory; a character not shown who already holds 30 entries takes nothing more (a shelf has
// 30 slots), and the object goes home. The screen hands it the portrait's entities, which then
// carry the drop tag.

#include "game/screens/ingame/inventorydroptarget.hpp"

#include "gui/cursortarget.hpp"

#include <memory>

class GuiW4dCursorTarget;
class VLGuiCharacterInventoryDropCoordinator;
class VLGuiInventoryObjectShelf;
class VLGuiKeyListenerCommandGroup;
class VLLogCharacterData;
class W4dEntity;

class VLGuiCharacterDropTarget : public GuiCursorTarget, public VLGuiInventoryDropTarget
{
public:
    static constexpr std::size_t MAX_ENTRIES = 30;

    VLGuiCharacterDropTarget(VLGuiCharacterInventoryDropCoordinator& coordinator,
                             VLGuiKeyListenerCommandGroup& commandGroup, VLGuiInventoryObjectShelf& shelf,
                             VLLogCharacterData& character);
    ~VLGuiCharacterDropTarget() override;

    string name() const override { return "VLGuiCharacterDropTarget"; }

    // Not owned.
    void addEntity(W4dEntity* pEntity);

    bool canAccept(const VLGuiInventoryDragSource& source) const override;
    void drop(VLGuiInventoryDragSource* pSource) override;

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;

private:
    VLGuiCharacterInventoryDropCoordinator* pCoordinator_;
    VLGuiInventoryObjectShelf* pShelf_;
    VLLogCharacterData* pCharacter_;
    std::unique_ptr<GuiW4dCursorTarget> pPicking_;
};
