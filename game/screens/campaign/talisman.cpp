/*
 * Picks up, carries and puts down a talisman or the ingredient inside it, keeping the picture, the
 * spell previewer and the tooltip in step with the logic objects. A pick-up changes only visuals
 * and installs the talisman as drag handler; the put-down then asks the coordinator's target
 * whether it accepts the piece. An accepting target calls back into moveToShelf, moveToTalisman or
 * moveToBank, and these alter the logic objects. Places are looked up by index in the logic bank,
 * so the talisman must be in that bank whenever it is placed.
 */
#include "game/screens/campaign/talisman.hpp"

#include "game/screens/campaign/ingredient.hpp"
#include "game/screens/campaign/ingredientshelf.hpp"
#include "game/screens/campaign/ingredientvisual.hpp"
#include "game/screens/campaign/pmspellpreviewer.hpp"
#include "game/screens/campaign/pmspellpreviewerhelper.hpp"
#include "game/screens/campaign/portmanteauartdata.hpp"
#include "game/screens/campaign/portmanteaucommand.hpp"
#include "game/screens/campaign/portmanteaudropcoordinator.hpp"
#include "game/screens/campaign/talismanbank.hpp"
#include "game/screens/campaign/talismanvisual.hpp"

#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"

#include "game/data/ingredientdata.hpp"
#include "game/data/spelldata.hpp"
#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"

#include "base/debugprint.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/resourcestring.hpp"
#include "gui/sound.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "utility/mappedstring.hpp"

#include <cstdint>
#include <ostream>

namespace
{
// The spell the talisman makes; null when it makes none.
const VLPhysSpellData* spellOf(const VLLogTalisman& talisman)
{
    // This check must come first: the ingredient is dereferenced below, so hasSpell has to be
    // false for an empty talisman.
    if (!talisman.hasSpell())
        return nullptr;
    const VLPhysIngredientData* pData = talisman.ingredient()->data();
    return pData ? pData->spell(talisman.alignment()) : nullptr;
}
} // namespace

VLGuiTalisman::VLGuiTalisman(VLLogTalisman* pTalisman, VLGuiTalismanBank* pBank, VLGuiPMSpellPreviewer* pPreviewer,
                             bool movable)
    : GuiCursorTarget(&pBank->scaffold().commandGroup()),
      pTalisman_(pTalisman),
      pBank_(pBank),
      pHelper_(std::make_unique<VLGuiPMSpellPreviewerHelper>(pPreviewer)),
      movable_(movable)
{
    // The logic talisman must already lie in the logic bank, and the bank must have its places
    // worked out, because both are read here.
    const std::size_t place = pBank->logicBank().indexOf(*pTalisman);
    pVisual_ = new VLGuiTalismanVisual(pBank->artData(), pBank->scaffold().root(), pTalisman->alignment(),
                                       pBank->placeTransform(place), pBank->depth());
    pPicking_ = std::make_unique<GuiW4dCursorTarget>(pBank->scaffold().commandGroup(), this, false);
    pPicking_->addEntity(pVisual_);
    pBank->addTalisman(this);
    redraw();
}

// The screen has deleted the coordinator and the art data before the command group deletes its
// pieces: neither is touched here. A carry ends with the portmanteau as it was.
VLGuiTalisman::~VLGuiTalisman()
{
    if (mode_ != NOT_CARRIED)
        commandGroup().clearDragHandler();
    vlGuiLetToolTipGo(pToolTip_);
    // This edits the bank's own list of talismans, so a caller that deletes talismans while
    // walking that list has to walk a copy.
    pBank_->removeTalisman(this);
    // The picking record refers to the visual, so it goes before the visual is deleted.
    pPicking_.reset();
    delete pCarried_;
    delete pVisual_;
    pHelper_.reset();
}

bool VLGuiTalisman::isEmpty() const
{
    return pTalisman_->isEmpty();
}

void VLGuiTalisman::redraw()
{
    if (const VLPhysSpellData* pSpell = spellOf(*pTalisman_))
        pVisual_->showSpell(*pSpell);
    else
    {
        // An ingredient that makes nothing here shows the alignment's picture too, never the
        // picture of a spell it made before.
        pVisual_->showAlignment(pTalisman_->alignment());
    }
    // A tooltip that is up says what the talisman is now.
    if (pToolTip_)
        pToolTip_->setText(toolTipText().view());
}

void VLGuiTalisman::moveToPlace()
{
    const VLGuiScaffoldRoot& root = pBank_->scaffold().root();
    const std::size_t place = pBank_->logicBank().indexOf(*pTalisman_);
    // Attaching to the root again also ends a carry, during which the visual hung from the
    // scaffold at the carry depth.
    pVisual_->attachTo(root.rootEntity(), root.itemTransform(pBank_->placeTransform(place), pBank_->depth()));
}

void VLGuiTalisman::moveToBank(VLGuiTalismanBank* pBank)
{
    if (pBank == pBank_)
    {
        moveToPlace();
        return;
    }
    // The order matters. This talisman stops listening to the old bank before that bank notifies,
    // since it would otherwise look up its index in a logic bank that no longer holds it. pBank_
    // changes before the new bank notifies, because that notification brings this talisman to its
    // new place through widgetNotified. Nothing here checks for room, so canAcceptTalisman must
    // have been asked first.
    VLGuiTalismanBank* pOld = pBank_;
    VLLogTalisman* pTalisman = pOld->logicBank().removeAt(pOld->logicBank().indexOf(*pTalisman_));
    pBank->logicBank().add(pTalisman);
    pOld->removeTalisman(this);
    pOld->notifyTalismans();
    pBank_ = pBank;
    pBank->addTalisman(this);
    pBank->notifyTalismans();
}

string VLGuiTalisman::toolTipText() const
{
    if (pTalisman_->isEmpty())
    {
        const std::uint32_t emptyIds[3] = {10029, 10031, 10030};
        const int alignment = pTalisman_->alignment();
        // Alignment 1 gives 10031 and 2 gives 10030; a value outside 0 to 2, such as 3, falls back
        // to 10029.
        return GuiResourceString(alignment >= 0 && alignment < 3 ? emptyIds[alignment] : emptyIds[0]).text();
    }
    const VLPhysIngredientData* pData = pTalisman_->ingredient()->data();
    const VLPhysSpellData* pSpell = spellOf(*pTalisman_);
    // The order of the arguments is fixed by string 10032: spell name, ingredient name,
    // description, cost.
    ctl_vector<string> arguments;
    arguments.push_back(GuiResourceString(pSpell ? std::uint32_t(pSpell->displayStringId()) : 10026).text());
    arguments.push_back(pData ? GuiResourceString(std::uint32_t(pData->displayStringId())).text()
                              : pTalisman_->ingredient()->name());
    arguments.push_back(GuiResourceString(pSpell ? std::uint32_t(pSpell->descriptionStringId()) : 10033).text());
    arguments.push_back(pSpell ? utlIntToString(pBank_->artData().spellCost(*pSpell)) : string("-"));
    return GuiResourceString(10032, arguments).text();
}

void VLGuiTalisman::setIngredient(VLLogIngredient* pIngredient)
{
    pTalisman_->setIngredient(pIngredient);
    redraw();
}

bool VLGuiTalisman::canAcceptTalisman(const VLGuiTalisman& talisman) const
{
    return pBank_->canAcceptTalisman(talisman);
}

void VLGuiTalisman::acceptTalisman(VLGuiTalisman* pTalisman)
{
    pBank_->acceptTalisman(pTalisman);
}

void VLGuiTalisman::acceptIngredient(VLGuiIngredientCarrier* pCarrier)
{
    // The hover source is let go during the move and taken up again only if it was held, so the
    // previewer ends up with the ingredient the talisman holds afterwards, not the one it had
    // before.
    const bool heldHover = pHelper_->holdsSource(VLGuiPMSpellPreviewer::HOVER_SOURCE);
    pHelper_->release(VLGuiPMSpellPreviewer::HOVER_SOURCE);
    pCarrier->moveToTalisman(this);
    if (heldHover)
        showInSource(VLGuiPMSpellPreviewer::HOVER_SOURCE);
}

void VLGuiTalisman::showInSource(std::size_t source)
{
    if (pTalisman_->isEmpty())
        pHelper_->blank(source);
    else
        pHelper_->show(source, pTalisman_->ingredient());
}

void VLGuiTalisman::cursorEntered()
{
    pBank_->dropCoordinator().setTarget(this);
    showInSource(VLGuiPMSpellPreviewer::HOVER_SOURCE);
}

void VLGuiTalisman::cursorLeft()
{
    pBank_->dropCoordinator().clearTarget(this);
    pHelper_->release(VLGuiPMSpellPreviewer::HOVER_SOURCE);
}

bool VLGuiTalisman::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    if (vlGuiPortmanteauCommand(event) != PORTMANTEAU_PICK_UP)
        return false;
    // A second pick-up during a carry is consumed without effect.
    if (mode_ != NOT_CARRIED)
        return true;
    VLGuiDialogScaffold& scaffold = pBank_->scaffold();
    const VLGuiScaffoldRoot& root = scaffold.root();
    const VLGuiPortmanteauArtData& artData = pBank_->artData();
    const float carryDepth = pBank_->dropCoordinator().depth();
    const MexTransform2d& place = pBank_->placeTransform(pBank_->logicBank().indexOf(*pTalisman_));
    // The pointer's position picks one of three cases: on the spell with an ingredient carries the
    // ingredient, off the spell carries the whole talisman if it is movable, and on the spell of
    // an empty talisman carries nothing, even when it is movable.
    const bool onSpell = pVisual_->isOnSpell(scaffold.cursorPosition());

    if (onSpell && !pTalisman_->isEmpty())
    {
        mode_ = CARRYING_INGREDIENT;
        // Only the picture is emptied. The logic talisman keeps its ingredient until the put-down,
        // so an abandoned carry has nothing to undo.
        pVisual_->showAlignment(pTalisman_->alignment());
        pCarried_ = new VLGuiIngredientVisual(artData, root, place, carryDepth);
        pCarried_->showIngredient(pTalisman_->ingredient()->data());
        scaffold.attachEntity(pCarried_);
        pCarried_->setCarried(true);
        scaffold.commandGroup().setDragHandler(this);
        if (artData.hasIngredientPickupSound())
            playGuiSound(artData.ingredientPickupSound().view());
    }
    else if (!onSpell && movable_)
    {
        mode_ = CARRIED_WHOLE;
        pVisual_->attachTo(root.rootEntity(), root.itemTransform(place, carryDepth));
        scaffold.attachEntity(pVisual_);
        pVisual_->setResting(false);
        scaffold.commandGroup().setDragHandler(this);
        if (artData.hasTalismanPickupSound())
            playGuiSound(artData.talismanPickupSound().view());
    }
    // The drag has a source of its own, apart from the hover source, so leaving the talisman with
    // the pointer does not release the carried piece's preview. The logic talisman is still filled
    // here, so its ingredient can be shown.
    if (mode_ != NOT_CARRIED)
        showInSource(VLGuiPMSpellPreviewer::DRAG_SOURCE);
    return true;
}

bool VLGuiTalisman::processKeyEvent(const DevKeyEvent& event)
{
    if (mode_ == NOT_CARRIED || vlGuiPortmanteauCommand(event) != PORTMANTEAU_PUT_DOWN)
        return false;
    const VLGuiPortmanteauArtData& artData = pBank_->artData();
    VLGuiPortmanteauDropCoordinator& coordinator = pBank_->dropCoordinator();
    pHelper_->release(VLGuiPMSpellPreviewer::DRAG_SOURCE);
    commandGroup().clearDragHandler();
    // The carry is closed before the piece is handed over, so whatever the target calls back finds
    // this talisman no longer carried. The local copy remembers which kind of piece is being put
    // down.
    const CarryMode mode = mode_;
    mode_ = NOT_CARRIED;
    if (mode == CARRYING_INGREDIENT)
    {
        pCarried_->setCarried(false);
        // The target may be this very talisman. It accepts, and moveToTalisman takes the
        // ingredient out and sets it back in, which restores the picture.
        if (coordinator.hasTarget() && coordinator.target()->canAcceptIngredient(*this))
            coordinator.target()->acceptIngredient(this);
        else
        {
            // Without a willing target only the carried picture has to go, as the ingredient never
            // left the logic talisman.
            delete pCarried_;
            pCarried_ = nullptr;
            redraw();
        }
        if (artData.hasIngredientDropSound())
            playGuiSound(artData.ingredientDropSound().view());
    }
    else
    {
        pVisual_->setResting(true);
        // A talisman as target passes the question on to its bank, so dropping on a neighbour
        // counts as dropping on that bank.
        if (coordinator.hasTarget() && coordinator.target()->canAcceptTalisman(*this))
            coordinator.target()->acceptTalisman(this);
        else
            moveToPlace();
        if (artData.hasTalismanDropSound())
            playGuiSound(artData.talismanDropSound().view());
    }
    return true;
}

void VLGuiTalisman::moveToShelf(VLGuiIngredientShelf* pShelf, std::size_t slot)
{
    VLLogIngredient* pIngredient = pTalisman_->takeIngredient();
    pShelf->logicShelf().setSlot(slot, pIngredient);
    // The carried visual passes to the new shelf piece, and the pointer is cleared so that the
    // destructor does not delete it as well. Without a carry the piece is built with no visual
    // handed to it.
    if (pCarried_)
    {
        new VLGuiIngredient(pIngredient, pShelf, pShelf->previewer(), pCarried_);
        pCarried_ = nullptr;
    }
    else
        new VLGuiIngredient(pIngredient, pShelf, pShelf->previewer());
    redraw();
}

// Swaps when both are filled. With X here and Y in the target, X is taken out first, the target's
// own call then finds this talisman empty and puts Y into it, and X goes into the target. Taking X
// out before the test is what stops the recursion after one level, and what makes a drop on itself
// work.
void VLGuiTalisman::moveToTalisman(VLGuiTalisman* pTalisman)
{
    delete pCarried_;
    pCarried_ = nullptr;
    VLLogIngredient* pIngredient = pTalisman_->takeIngredient();
    if (!pTalisman->isEmpty())
        pTalisman->moveToTalisman(this);
    pTalisman->setIngredient(pIngredient);
    redraw();
}

CtlCountedPtr<GuiToolTip> VLGuiTalisman::toolTip()
{
    // One tooltip is reused for as long as it lives. The pointer here holds no count, so the
    // tooltip must know its owner: toolTipDeleted clears the pointer, and the next request builds
    // a new one.
    if (!pToolTip_)
        pToolTip_ = new VLGuiToolTip(pVisual_, pBank_->scaffold().root(), pBank_->artData().talismanToolTipItem());
    pToolTip_->setText(toolTipText().view());
    pToolTip_->setOwner(this);
    return CtlCountedPtr<GuiToolTip>(pToolTip_);
}

void VLGuiTalisman::toolTipDeleted()
{
    pToolTip_ = nullptr;
}

void VLGuiTalisman::widgetNotified(VLGuiNotifyingWidget*)
{
    // The notification does not say what changed, a place or the alignment, so both position and
    // picture are renewed.
    moveToPlace();
    redraw();
}

std::ostream& operator<<(std::ostream& out, const VLGuiTalisman& talisman)
{
    baseWriteDebugStart(out, "VLGuiTalisman", &talisman);
    out << "carry mode " << talisman.mode_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiTalisman", &talisman);
    return out;
}
