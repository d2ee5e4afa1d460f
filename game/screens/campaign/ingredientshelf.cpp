/*
 * Lays out the shelf's slots, fills them with ingredient pieces and receives ingredients dropped
 * on it. The logic shelf decides which slots are free, while this class adds their positions and
 * the choice by pointer distance. A drop asks canAcceptIngredient and then calls acceptIngredient,
 * which hands the chosen slot to the carrier; the carrier does the actual move. Entering and
 * leaving with the pointer sets and clears the shelf as the coordinator's target.
 */
#include "game/screens/campaign/ingredientshelf.hpp"

#include "game/screens/campaign/ingredient.hpp"
#include "game/screens/campaign/ingredientcarrier.hpp"
#include "game/screens/campaign/portmanteaudropcoordinator.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/nearestfreeslot.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "game/logic/actors/ingredientshelf.hpp"

#include "base/debugprint.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"

#include <ostream>
#include <string>

VLGuiIngredientShelf::VLGuiIngredientShelf(VLLogIngredientShelf& logicShelf,
                                           VLGuiPortmanteauDropCoordinator& coordinator,
                                           VLGuiPMSpellPreviewer* pPreviewer, VLGuiDialogScaffold& scaffold,
                                           const VLGuiPortmanteauArtData& artData, const VLGuiDialogData& dialog)
    : GuiCursorTarget(&scaffold.commandGroup()),
      pLogicShelf_(&logicShelf),
      pScaffold_(&scaffold),
      pCoordinator_(&coordinator),
      pArtData_(&artData),
      pPreviewer_(pPreviewer)
{
    const MexTransform2d step = dialog.itemData("Next_Ingredient").position();
    // Slots are numbered row by row, as 6 * row + column, so the fourth slot of the last row is 6
    // * 2 + 3 = 15.
    for (std::size_t row = 0; row < 3; ++row)
    {
        const std::string number = std::to_string(row);
        slots_[6 * row] = dialog.itemData("First_Ingredient_Shelf_" + number).position();
        // Each slot is derived from its left neighbour, so the steps add up along the row. The
        // bound i + 1 < 6 makes five steps and keeps the last one from writing into the next row.
        for (std::size_t i = 0; i + 1 < 6; ++i)
        {
            MexTransform2d next = slots_[6 * row + i];
            step.transform(next);
            slots_[6 * row + i + 1] = next;
        }
        pPlaceholders_[row] = new VLGuiDialogArt(dialog.itemData("Shelf_Placeholder_" + number), scaffold.root());
    }

    pPicking_ = std::make_unique<GuiW4dCursorTarget>(scaffold.commandGroup(), this, false);
    for (VLGuiDialogArt* pPlaceholder : pPlaceholders_)
        pPicking_->addEntity(pPlaceholder);

    // This comes last because each piece reads its slot position, the art data and the scaffold
    // through this shelf while it is being built.
    for (std::size_t i = 0; i < N_SLOTS; ++i)
        if (!logicShelf.isSlotEmpty(i))
            new VLGuiIngredient(logicShelf.slot(i), this, pPreviewer);
}

// The screen deletes the coordinator before the command group deletes the shelf: it is not told.
VLGuiIngredientShelf::~VLGuiIngredientShelf()
{
    // The picking record holds the placeholders as its entities, so it goes before they are
    // deleted.
    pPicking_.reset();
    for (VLGuiDialogArt*& pPlaceholder : pPlaceholders_)
    {
        delete pPlaceholder;
        pPlaceholder = nullptr;
    }
}

// Freedom is read from the logic shelf at each call, so the slot left by a carried ingredient
// counts as free.
std::size_t VLGuiIngredientShelf::nearestFreeSlot() const
{
    return vlGuiNearestFreeSlot(slots_, [this](std::size_t i) { return pLogicShelf_->isSlotEmpty(i); },
                                pScaffold_->cursorPosition());
}

bool VLGuiIngredientShelf::canAcceptIngredient(const VLGuiIngredientCarrier&) const
{
    return nearestFreeSlot() != N_SLOTS;
}

void VLGuiIngredientShelf::acceptIngredient(VLGuiIngredientCarrier* pCarrier)
{
    const std::size_t slot = nearestFreeSlot();
    // The slot is searched again because the acceptance check returns no index. Without this test
    // a full shelf would pass on 18, which slotTransform would wrap round to slot 0.
    if (slot != N_SLOTS)
        pCarrier->moveToShelf(this, slot);
}

void VLGuiIngredientShelf::cursorEntered()
{
    pCoordinator_->setTarget(this);
}

void VLGuiIngredientShelf::cursorLeft()
{
    pCoordinator_->clearTarget(this);
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngredientShelf& shelf)
{
    baseWriteDebugStart(out, "VLGuiIngredientShelf", &shelf);
    baseWriteDebugEnd(out, "VLGuiIngredientShelf", &shelf);
    return out;
}
