/*
 * Runs the life of one ingredient piece: built over a filled slot, picked up, carried and put
 * down. The pick-up arrives as a cursor key event and empties the logic slot; the piece then
 * becomes the drag handler, so the put-down arrives at processKeyEvent. There the drop
 * coordinator's target is asked, and a target that accepts calls back moveToShelf or
 * moveToTalisman. Throughout a carry slot_ keeps the slot that was left, as the way back and as
 * the place for an ingredient swapped out of a talisman.
 */
#include "game/screens/campaign/ingredient.hpp"

#include "game/screens/campaign/ingredientshelf.hpp"
#include "game/screens/campaign/ingredientvisual.hpp"
#include "game/screens/campaign/pmspellpreviewer.hpp"
#include "game/screens/campaign/pmspellpreviewerhelper.hpp"
#include "game/screens/campaign/portmanteauartdata.hpp"
#include "game/screens/campaign/portmanteaucommand.hpp"
#include "game/screens/campaign/portmanteaudropcoordinator.hpp"
#include "game/screens/campaign/talisman.hpp"

#include "game/screens/core/deferreddeletion.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"

#include "game/data/enumerations.hpp"
#include "game/data/ingredientdata.hpp"
#include "game/data/spelldata.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"

#include "base/debugprint.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/resourcestring.hpp"
#include "gui/sound.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/transform3d.hpp"

#include <cstdint>
#include <ostream>

// The ingredient must already lie in the logic shelf, because its slot is looked up there and not
// passed in. The picking record comes last, since it needs the finished visual.
VLGuiIngredient::VLGuiIngredient(VLLogIngredient* pIngredient, VLGuiIngredientShelf* pShelf,
                                 VLGuiPMSpellPreviewer* pPreviewer)
    : GuiCursorTarget(&pShelf->scaffold().commandGroup()),
      pIngredient_(pIngredient),
      pShelf_(pShelf),
      pLogicShelf_(&pShelf->logicShelf()),
      pHelper_(std::make_unique<VLGuiPMSpellPreviewerHelper>(pPreviewer)),
      pVisual_(nullptr)
{
    slot_ = pLogicShelf_->indexOf(*pIngredient);
    const VLGuiPortmanteauArtData& artData = pShelf->artData();
    pVisual_ = new VLGuiIngredientVisual(artData, pShelf->scaffold().root(), pShelf->slotTransform(slot_),
                                         artData.ingredientDepth());
    pVisual_->showIngredient(pIngredient->data());
    buildPicking();
}

// Here the visual exists already and is still marked as carried. The mark is cleared so that the
// pointer can find the piece again, and moveToSlot takes it to the shelf.
VLGuiIngredient::VLGuiIngredient(VLLogIngredient* pIngredient, VLGuiIngredientShelf* pShelf,
                                 VLGuiPMSpellPreviewer* pPreviewer, VLGuiIngredientVisual* pVisual)
    : GuiCursorTarget(&pShelf->scaffold().commandGroup()),
      pIngredient_(pIngredient),
      pShelf_(pShelf),
      pLogicShelf_(&pShelf->logicShelf()),
      pHelper_(std::make_unique<VLGuiPMSpellPreviewerHelper>(pPreviewer)),
      pVisual_(pVisual)
{
    slot_ = pLogicShelf_->indexOf(*pIngredient);
    pVisual_->setCarried(false);
    moveToSlot();
    buildPicking();
}

// The screen has deleted the shelf, the coordinator and the art data before the command group
// deletes its pieces: none of them is touched here.
VLGuiIngredient::~VLGuiIngredient()
{
    if (carried_)
    {
        // The group is reached through the base class and not through pShelf_, which may be gone
        // by now. Clearing the handler keeps the group from sending input to a deleted piece.
        commandGroup().clearDragHandler();
        // Held by nobody else: back into the slot it left, or the first free one.
        if (pLogicShelf_->isSlotEmpty(slot_))
            pLogicShelf_->setSlot(slot_, pIngredient_);
        else if (!pLogicShelf_->putOnShelf(pIngredient_))
            delete pIngredient_;
        // The ingredient now belongs to the shelf or is deleted, so this piece gives up its
        // pointer.
        pIngredient_ = nullptr;
    }
    vlGuiLetToolTipGo(pToolTip_);
    // The helper and the picking record go before the visual, since the record was given the
    // visual as its entity.
    pHelper_.reset();
    pPicking_.reset();
    delete pVisual_;
}

string VLGuiIngredient::toolTipText() const
{
    // No ingredient is left between a move into a talisman and the deferred deletion of this
    // piece.
    if (!pIngredient_)
        return string();
    const VLPhysIngredientData* pData = pIngredient_->data();
    ctl_vector<string> arguments;
    arguments.push_back(pData ? GuiResourceString(std::uint32_t(pData->displayStringId())).text()
                              : pIngredient_->name());
    // The order of the alignments fixes the argument positions after the name. An ingredient with
    // a spell at LAW alone gives its name, text 10026, text 10026 and the LAW spell's name; one
    // without data gives 10026 three times.
    for (int alignment : {CHAOS, NEUTRAL, LAW})
    {
        const VLPhysSpellData* pSpell = pData ? pData->spell(alignment) : nullptr;
        arguments.push_back(GuiResourceString(pSpell ? std::uint32_t(pSpell->displayStringId()) : 10026).text());
    }
    return GuiResourceString(10027, arguments).text();
}

CtlCountedPtr<GuiToolTip> VLGuiIngredient::toolTip()
{
    // One tooltip is reused while it lives, but its text is set anew on each call. pToolTip_ is a
    // plain pointer that holds no count, so toolTipDeleted must clear it, or the next call would
    // write to a deleted tooltip.
    if (!pToolTip_)
        pToolTip_ = new VLGuiToolTip(pVisual_, pShelf_->scaffold().root(), pShelf_->artData().ingredientToolTipItem());
    pToolTip_->setText(toolTipText().view());
    pToolTip_->setOwner(this);
    return CtlCountedPtr<GuiToolTip>(pToolTip_);
}

void VLGuiIngredient::toolTipDeleted()
{
    pToolTip_ = nullptr;
}

void VLGuiIngredient::buildPicking()
{
    pPicking_ = std::make_unique<GuiW4dCursorTarget>(pShelf_->scaffold().commandGroup(), this, true);
    pPicking_->addEntity(pVisual_);
}

// The slot is looked up by ingredient in the logic shelf and not read from slot_, so callers must
// have put the ingredient into its slot first. Attaching to the root entity also ends the visual's
// attachment to the pointer after a carry.
void VLGuiIngredient::moveToSlot()
{
    const VLGuiScaffoldRoot& root = pShelf_->scaffold().root();
    const std::size_t slot = pLogicShelf_->indexOf(*pIngredient_);
    pVisual_->attachTo(root.rootEntity(),
                       root.itemTransform(pShelf_->slotTransform(slot), pShelf_->artData().ingredientDepth()));
}

void VLGuiIngredient::cursorEntered()
{
    pShelf_->dropCoordinator().setTarget(pShelf_);
    pHelper_->show(VLGuiPMSpellPreviewer::HOVER_SOURCE, pIngredient_);
}

// The hover preview alone is released. A carry shows its ingredient under DRAG_SOURCE, which
// processKeyEvent releases at the put-down.
void VLGuiIngredient::cursorLeft()
{
    pShelf_->dropCoordinator().clearTarget(pShelf_);
    pHelper_->release(VLGuiPMSpellPreviewer::HOVER_SOURCE);
}

bool VLGuiIngredient::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    // A piece already carried refuses a second pick-up, which would take from a slot it has
    // emptied.
    if (carried_ || vlGuiPortmanteauCommand(event) != PORTMANTEAU_PICK_UP)
        return false;
    VLGuiDialogScaffold& scaffold = pShelf_->scaffold();
    const VLGuiScaffoldRoot& root = scaffold.root();
    // The visual is first set at its slot but at the coordinator's depth, and then attached to
    // follow the pointer.
    pVisual_->attachTo(root.rootEntity(),
                       root.itemTransform(pShelf_->slotTransform(slot_), pShelf_->dropCoordinator().depth()));
    scaffold.attachEntity(pVisual_);
    pVisual_->setCarried(true);
    // slot_ stays unchanged although the slot is now empty. The shelf therefore counts it among
    // its free slots, and a drop close to where the piece started can return it there.
    pLogicShelf_->takeSlot(slot_);
    carried_ = true;
    scaffold.commandGroup().setDragHandler(this);
    pHelper_->show(VLGuiPMSpellPreviewer::DRAG_SOURCE, pIngredient_);
    if (pShelf_->artData().hasIngredientPickupSound())
        playGuiSound(pShelf_->artData().ingredientPickupSound().view());
    return true;
}

bool VLGuiIngredient::processKeyEvent(const DevKeyEvent& event)
{
    if (!carried_ || vlGuiPortmanteauCommand(event) != PORTMANTEAU_PUT_DOWN)
        return false;
    // Taken before the drop, because moveToShelf may change pShelf_; the drop sound comes from the
    // shelf the piece was on when put down.
    const VLGuiPortmanteauArtData& artData = pShelf_->artData();
    pHelper_->release(VLGuiPMSpellPreviewer::DRAG_SOURCE);
    commandGroup().clearDragHandler();
    pVisual_->setCarried(false);
    // The carry must be over before the target takes the piece. moveToTalisman nulls pIngredient_
    // and leaves the deletion for later, and a destructor that still saw carried_ would try to put
    // that null back on the shelf.
    carried_ = false;
    VLGuiPortmanteauDropCoordinator& coordinator = pShelf_->dropCoordinator();
    if (coordinator.hasTarget() && coordinator.target()->canAcceptIngredient(*this))
        coordinator.target()->acceptIngredient(this);
    else
    {
        // The logic slot is filled before moveToSlot, which finds the position by looking the
        // ingredient up.
        pLogicShelf_->setSlot(slot_, pIngredient_);
        moveToSlot();
    }
    // A move into a talisman has queued this piece for deletion after the dispatch: it is still here.
    if (artData.hasIngredientDropSound())
        playGuiSound(artData.ingredientDropSound().view());
    return true;
}

// The ingredient must be out of its former slot already, since nothing here empties it. A piece
// picked up from slot 4 and dropped on free slot 9 has emptied slot 4 at the pick-up; here slot 9
// is filled and slot_ becomes 9.
void VLGuiIngredient::moveToShelf(VLGuiIngredientShelf* pShelf, std::size_t slot)
{
    pShelf_ = pShelf;
    pLogicShelf_ = &pShelf->logicShelf();
    slot_ = slot;
    pLogicShelf_->setSlot(slot, pIngredient_);
    moveToSlot();
}

void VLGuiIngredient::moveToTalisman(VLGuiTalisman* pTalisman)
{
    // A filled talisman is emptied first, into the slot this ingredient left at its pick-up. With
    // a piece carried from slot 4, the talisman's old ingredient goes to slot 4 and the carried
    // one takes its place.
    if (!pTalisman->isEmpty())
        pTalisman->moveToShelf(pShelf_, slot_);
    pTalisman->setIngredient(pIngredient_);
    // Ownership has passed to the talisman, so this piece must not use the ingredient while it
    // waits for deletion.
    pIngredient_ = nullptr;
    // The talisman shows the ingredient now; this piece goes once the current input is handled.
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->deleteAfterDispatch(this);
    else
        VLGuiDeferredDeletion::deleteLater(this);
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngredient& ingredient)
{
    baseWriteDebugStart(out, "VLGuiIngredient", &ingredient);
    out << "slot " << ingredient.slot_ << " carried " << ingredient.carried_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiIngredient", &ingredient);
    return out;
}
