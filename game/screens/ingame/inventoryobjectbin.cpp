/*
 * Makes the bin a drop target that the pointer selects. Entering and leaving the bin sets and
 * clears it as the coordinator's current target, and the dropped object then asks it through
 * canAccept() and drop(). Both answers are passed back to the object, so the bin holds no rule of
 * its own about what may be thrown away.
 */
#include "game/screens/ingame/inventoryobjectbin.hpp"

#include "game/screens/ingame/characterinventorydropcoordinator.hpp"
#include "game/screens/ingame/inventorydragsource.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "gui/resourcestring.hpp"
#include "gui/w4dcommandgroup.hpp"

VLGuiInventoryObjectBin::VLGuiInventoryObjectBin(VLGuiCharacterInventoryDropCoordinator& coordinator,
                                                 VLGuiDialogScaffold& scaffold,
                                                 VLGuiKeyListenerCommandGroup& commandGroup,
                                                 const VLGuiDialogData& dialog)
    : GuiCursorTarget(&commandGroup),
      pCoordinator_(&coordinator),
      pArt_(new VLGuiDialogArt(dialog.itemData("Inventory_Bin"), scaffold.root()))
{
    // While an object is dragged, picking is restricted to entities with this tag; without it the
    // bin could not be reached by a drag.
    pArt_->clientData(coordinator.dropTag());
    pPicking_ = std::make_unique<GuiW4dCursorTarget>(commandGroup, this, false);
    pPicking_->addEntity(pArt_);
    // The label belongs to the scene.
    new VLGuiDialogText(dialog.itemData("Bin_Label"), scaffold.root(), GuiResourceString(10396).text().view());
}

VLGuiInventoryObjectBin::~VLGuiInventoryObjectBin()
{
    // Keeps the coordinator from holding a pointer to a deleted bin. The picking target then goes
    // before the art it watches.
    pCoordinator_->clearCurrentTarget(this);
    pPicking_.reset();
    delete pArt_;
}

bool VLGuiInventoryObjectBin::canAccept(const VLGuiInventoryDragSource& source) const
{
    return source.canBeDiscarded();
}

void VLGuiInventoryObjectBin::drop(VLGuiInventoryDragSource* pSource)
{
    pSource->discard();
}

void VLGuiInventoryObjectBin::cursorEntered()
{
    pCoordinator_->setCurrentTarget(this);
}

void VLGuiInventoryObjectBin::cursorLeft()
{
    pCoordinator_->clearCurrentTarget(this);
}
