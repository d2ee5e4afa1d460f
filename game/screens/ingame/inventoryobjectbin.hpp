#pragma once
// VLGuiInventoryObjectBin: the inventory screen's bin. An object dropped on it is thrown away,
// unless it is a campaign artifact (which says so and goes home). Its art is the item
// "Inventory_Bin", carrying the drop tag; beside it the label "Bin_Label" shows string 10396.

#include "game/screens/ingame/inventorydroptarget.hpp"

#include "gui/cursortarget.hpp"

#include <memory>

class GuiW4dCursorTarget;
class VLGuiCharacterInventoryDropCoordinator;
class VLGuiDialogArt;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiKeyListenerCommandGroup;

class VLGuiInventoryObjectBin : public GuiCursorTarget, public VLGuiInventoryDropTarget
{
public:
    VLGuiInventoryObjectBin(VLGuiCharacterInventoryDropCoordinator& coordinator, VLGuiDialogScaffold& scaffold,
                            VLGuiKeyListenerCommandGroup& commandGroup, const VLGuiDialogData& dialog);
    ~VLGuiInventoryObjectBin() override;

    string name() const override { return "VLGuiInventoryObjectBin"; }

    bool canAccept(const VLGuiInventoryDragSource& source) const override;
    void drop(VLGuiInventoryDragSource* pSource) override;

    const VLGuiDialogArt& art() const { return *pArt_; }

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }
    void cursorEntered() override;
    void cursorLeft() override;

private:
    VLGuiCharacterInventoryDropCoordinator* pCoordinator_;
    VLGuiDialogArt* pArt_;
    std::unique_ptr<GuiW4dCursorTarget> pPicking_;
};
