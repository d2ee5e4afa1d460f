/*
 * Joins cursor tracking to dropping: the picking target is given this object and the portrait's
 * entities, and a cursor that enters or leaves makes this the coordinator's current target or
 * withdraws it. canAccept and drop choose by the same test, whether the shelf shows this
 * character.
 */
#include "game/screens/ingame/characterdroptarget.hpp"

#include "game/screens/ingame/characterinventorydropcoordinator.hpp"
#include "game/screens/ingame/inventorydragsource.hpp"
#include "game/screens/ingame/inventoryobjectshelf.hpp"

#include "game/screens/core/keylistenercommandgroup.hpp"

#include "game/logic/actors/characterinventory.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include "gui/w4dcommandgroup.hpp"
#include "world/entity.hpp"

VLGuiCharacterDropTarget::VLGuiCharacterDropTarget(VLGuiCharacterInventoryDropCoordinator& coordinator,
                                                   VLGuiKeyListenerCommandGroup& commandGroup,
                                                   VLGuiInventoryObjectShelf& shelf, VLLogCharacterData& character)
    : GuiCursorTarget(&commandGroup),
      pCoordinator_(&coordinator),
      pShelf_(&shelf),
      pCharacter_(&character),
      pPicking_(std::make_unique<GuiW4dCursorTarget>(commandGroup, this, false))
{
}

VLGuiCharacterDropTarget::~VLGuiCharacterDropTarget()
{
    // The coordinator holds a plain pointer, so a target destroyed under the cursor must withdraw
    // itself.
    pCoordinator_->clearCurrentTarget(this);
}

void VLGuiCharacterDropTarget::addEntity(W4dEntity* pEntity)
{
    pEntity->clientData(pCoordinator_->dropTag());
    pPicking_->addEntity(pEntity);
}

bool VLGuiCharacterDropTarget::canAccept(const VLGuiInventoryDragSource& source) const
{
    if (pShelf_->isShowingCharacter(*pCharacter_))
        return pShelf_->canAccept(source);
    // With 29 entries one more is taken; with 30 it is refused.
    return pCharacter_->inventory().size() < MAX_ENTRIES;
}

void VLGuiCharacterDropTarget::drop(VLGuiInventoryDragSource* pSource)
{
    // No limit is tested here: a full inventory is refused in canAccept, which has to be asked
    // first.
    if (pShelf_->isShowingCharacter(*pCharacter_))
        pShelf_->drop(pSource);
    else
        pSource->giveToCharacter(*pCharacter_);
}

void VLGuiCharacterDropTarget::cursorEntered()
{
    pCoordinator_->setCurrentTarget(this);
}

void VLGuiCharacterDropTarget::cursorLeft()
{
    pCoordinator_->clearCurrentTarget(this);
}
