/*
 * Lays out a row of places, fills it with a screen piece for each logic talisman, and acts as the
 * drop target for the space behind them. The logic bank decides order, alignment and fullness,
 * while the list here only tracks which pieces belong to the bank. Changes go to the logic bank
 * first and are then broadcast, upon which each talisman reads its place and alignment afresh.
 */
#include "game/screens/campaign/talismanbank.hpp"

#include "game/screens/campaign/portmanteaudropcoordinator.hpp"
#include "game/screens/campaign/talisman.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "game/logic/actors/talismanbank.hpp"

#include "base/debugprint.hpp"
#include "gui/w4dcommandgroup.hpp"

#include <algorithm>
#include <ostream>

VLGuiTalismanBank::VLGuiTalismanBank(VLLogTalismanBank& logicBank, VLGuiPortmanteauDropCoordinator& coordinator,
                                     VLGuiPMSpellPreviewer* pPreviewer, VLGuiDialogScaffold& scaffold,
                                     const VLGuiDialogItemData& firstTalisman, const VLGuiDialogItemData& placeholder,
                                     const VLGuiPortmanteauArtData& artData, const VLGuiDialogData& dialog,
                                     bool movableTalismans)
    : GuiCursorTarget(&scaffold.commandGroup()),
      depth_(firstTalisman.depth()),
      pLogicBank_(&logicBank),
      pScaffold_(&scaffold),
      pCoordinator_(&coordinator),
      pArtData_(&artData),
      pListeners_(std::make_unique<VLGuiNotifyingWidgetHelper>())
{
    const MexTransform2d step = dialog.itemData("Next_Talisman").position();
    places_[0] = firstTalisman.position();
    for (std::size_t i = 0; i + 1 < N_PLACES; ++i)
    {
        // Each place is the previous one moved by the step, so the steps add up: if the step is a
        // plain shift of 40, place 3 lies 120 from place 0.
        MexTransform2d next = places_[i];
        step.transform(next);
        places_[i + 1] = next;
    }
    pPlaceholder_ = new VLGuiDialogArt(placeholder, scaffold.root());

    // The talismans come after the places and the listener helper, because their constructor asks
    // for a place and registers itself through addTalisman. That call is also what stores the
    // pointer, so it is not kept here.
    for (std::size_t i = 0; i < logicBank.size(); ++i)
        new VLGuiTalisman(&logicBank.at(i), this, pPreviewer, movableTalismans);

    pPicking_ = std::make_unique<GuiW4dCursorTarget>(scaffold.commandGroup(), this, false);
    pPicking_->addEntity(pPlaceholder_);
}

// The screen has deleted the coordinator by now: it is not told.
VLGuiTalismanBank::~VLGuiTalismanBank()
{
    // A copy, since each talisman's destructor calls removeTalisman and so shrinks the member list
    // during the loop.
    const ctl_vector<VLGuiTalisman*> talismans = talismans_;
    for (VLGuiTalisman* pTalisman : talismans)
        delete pTalisman;
    pPicking_.reset();
    delete pPlaceholder_;
    pPlaceholder_ = nullptr;
}

Alignment VLGuiTalismanBank::toggleAlignment()
{
    const Alignment alignment = pLogicBank_->cycleAlignment();
    notifyTalismans();
    return alignment;
}

void VLGuiTalismanBank::notifyTalismans()
{
    pListeners_->notifyListeners(this);
}

void VLGuiTalismanBank::addTalisman(VLGuiTalisman* pTalisman)
{
    // Joining twice leaves a single entry, so the destructor deletes each talisman once.
    if (std::find(talismans_.begin(), talismans_.end(), pTalisman) == talismans_.end())
        talismans_.push_back(pTalisman);
    pListeners_->addListener(pTalisman);
}

void VLGuiTalismanBank::removeTalisman(VLGuiTalisman* pTalisman)
{
    talismans_.erase(std::remove(talismans_.begin(), talismans_.end(), pTalisman), talismans_.end());
    pListeners_->removeListener(pTalisman);
}

bool VLGuiTalismanBank::canAcceptTalisman(const VLGuiTalisman&) const
{
    // A full bank refuses its own talismans too; the put-down then returns them to their places,
    // just as moveToBank does within one bank.
    return !pLogicBank_->isFull();
}

void VLGuiTalismanBank::acceptTalisman(VLGuiTalisman* pTalisman)
{
    // The talisman does the work and calls back addTalisman and notifyTalismans on this bank.
    pTalisman->moveToBank(this);
}

void VLGuiTalismanBank::addListener(VLGuiWidgetListener* pListener)
{
    pListeners_->addListener(pListener);
}

void VLGuiTalismanBank::removeListener(VLGuiWidgetListener* pListener)
{
    pListeners_->removeListener(pListener);
}

void VLGuiTalismanBank::cursorEntered()
{
    pCoordinator_->setTarget(this);
}

void VLGuiTalismanBank::cursorLeft()
{
    pCoordinator_->clearTarget(this);
}

std::ostream& operator<<(std::ostream& out, const VLGuiTalismanBank& bank)
{
    baseWriteDebugStart(out, "VLGuiTalismanBank", &bank);
    out << "talismans " << bank.talismans_.size() << std::endl;
    baseWriteDebugEnd(out, "VLGuiTalismanBank", &bank);
    return out;
}
