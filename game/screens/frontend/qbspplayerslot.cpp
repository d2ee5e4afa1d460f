/*
 * Ties one slot's widgets to the selection model and turns button presses into model calls. The
 * constructor builds the parts, draws them from the model and registers as a listener; after that
 * widgetNotified is the entry point for model changes and button presses alike. The slot keeps no
 * copy of its wizard or race: the redraw methods ask the model again each time, so a redraw has to
 * follow the model call it shows. When the model has no wizard or race to give after a change, the
 * slot locks itself, and the notification of that lock cleans up.
 */
#include "game/screens/frontend/qbspplayerslot.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/keyedtexture.hpp"
#include "game/screens/frontend/playerslotparts.hpp"
#include "game/screens/frontend/qbspplayerselectionbase.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/objectdata.hpp"

#include "containers/vector.hpp"
#include "devices/keyboard.hpp"
#include "gui/resourcestring.hpp"

#include <ostream>

namespace
{
// String id of the whole name line; redrawName fills it with two arguments, first the cut wizard
// name, then the slot's label.
constexpr std::uint32_t nameLine = 10507;
constexpr int nRaces = VLGuiPlayerSlotTextures::nRaces;

const VLGuiPlayerSlotTextures& sharedTextures()
{
    return vlGuiPlayerSlotTextures();
}

const VLPhysGeneralData& generalData()
{
    return VLPhysDataParser::instance().generalData();
}
} // namespace

VLGuiQBSPPlayerSlot::VLGuiQBSPPlayerSlot(const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                                         VLGuiDialogScaffold& scaffold, VLGuiQBSPPlayerSelectionBase& model,
                                         int slotIndex, bool steal)
    : dialog_(dialog), scaffold_(scaffold), model_(model), slotIndex_(slotIndex), steal_(steal)
{
    pPortrait_ = makeButton(vlGuiFirstValue(item, "PortraitButtonItemTag").view(), &portraitKey_);
    pRing_ = makeButton(vlGuiFirstValue(item, "RingButtonItemTag").view(), &ringKey_);
    // Without the tag pLock_ stays null, so code that goes over the buttons has to test for it.
    if (item.hasProperty("LockButtonItemTag"))
        pLock_ = makeButton(vlGuiFirstValue(item, "LockButtonItemTag").view(), &lockKey_);
    // The slot never changes the texture of the previous and next buttons, so one throwaway string
    // takes the key of both.
    string unused;
    pPrevious_ = makeButton(vlGuiFirstValue(item, "DecMeshButtonItemTag").view(), &unused);
    pNext_ = makeButton(vlGuiFirstValue(item, "IncMeshButtonItemTag").view(), &unused);
    pPrevious_->setExecuteOnPress(true);
    pNext_->setExecuteOnPress(true);

    pNameText_ = vlGuiMakeSlotNameText(dialog_, item, scaffold_, &maxNameWidth_, &nameEnd_);

    vlGuiLoadPlayerSlotTextures(dialog_);
    // Needs the buttons, the name text and the shared textures from the lines above. The label is
    // still empty here; setLabel draws the name line again once it is known.
    redrawAll();
    // Registered last, so that no model change arrives before the widgets it would redraw exist.
    model_.addListener(this);
}

VLGuiQBSPPlayerSlot::~VLGuiQBSPPlayerSlot()
{
    // The model is held by reference and must still be alive here.
    model_.removeListener(this);
    for (VLGuiAnimatedPushButton* pButton : {pPortrait_.get(), pRing_.get(), pLock_.get(), pPrevious_.get(), pNext_.get()})
        if (pButton)
            pButton->removeListener(this);
    pNext_.reset();
    pPrevious_.reset();
    pLock_.reset();
    pRing_.reset();
    pPortrait_.reset();
}

std::unique_ptr<VLGuiAnimatedPushButton> VLGuiQBSPPlayerSlot::makeButton(std::string_view tag, string* pKey)
{
    return vlGuiMakeSlotButton(dialog_, tag, scaffold_, this, pKey);
}

void VLGuiQBSPPlayerSlot::setLabel(std::uint32_t stringId)
{
    label_ = GuiResourceString(stringId).text();
    redrawName();
}

// Compares addresses as VLGuiNotifyingWidget pointers, the type a notification carries. A null
// pWidget matches nothing, because missing buttons are skipped.
bool VLGuiQBSPPlayerSlot::isOwnButton(const VLGuiNotifyingWidget* pWidget) const
{
    for (const VLGuiAnimatedPushButton* pButton :
         {pPortrait_.get(), pRing_.get(), pLock_.get(), pPrevious_.get(), pNext_.get()})
        if (pButton && pWidget == static_cast<const VLGuiNotifyingWidget*>(pButton))
            return true;
    return false;
}

bool VLGuiQBSPPlayerSlot::isLocked() const
{
    // If the model returns false for the slot, the result is false whatever this variable holds,
    // so such a slot counts as open.
    bool locked = true;
    return model_.isLocked(slotIndex_, &locked) && locked;
}

// Changes the model only. Giving back the wizard and race and redrawing belong to the SLOT_LOCKED
// case of widgetNotified.
void VLGuiQBSPPlayerSlot::lock()
{
    model_.setLocked(slotIndex_, true);
}

void VLGuiQBSPPlayerSlot::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == static_cast<VLGuiNotifyingWidget*>(&model_))
    {
        int kind = VLGuiQBSPPlayerSelectionBase::NO_CHANGE;
        // The model notifies its listeners without saying which slot is meant; a change that does
        // not concern this slot ends here.
        if (!model_.changeFor(slotIndex_, &kind))
            return;
        switch (kind)
        {
        case VLGuiQBSPPlayerSelectionBase::SLOT_LOCKED:
            // Both are given back before redrawAll, which reads the model and so shows the slot as
            // it is after the release.
            model_.releaseWizard(slotIndex_);
            model_.releaseRace(slotIndex_);
            redrawAll();
            break;
        case VLGuiQBSPPlayerSelectionBase::SLOT_UNLOCKED:
            // The race is asked for only when a wizard was found. If the race then fails, lock()
            // leads to SLOT_LOCKED, which releases the wizard just taken.
            if (model_.nextWizard(slotIndex_, steal_) && model_.nextRace(slotIndex_, steal_))
                redrawAll();
            else
                lock();
            break;
        case VLGuiQBSPPlayerSelectionBase::WIZARD_TAKEN:
            if (model_.nextWizard(slotIndex_, steal_))
            {
                redrawPortrait();
                redrawName();
            }
            else
                lock();
            break;
        case VLGuiQBSPPlayerSelectionBase::RACE_TAKEN:
            if (model_.nextRace(slotIndex_, steal_))
                redrawRing();
            else
                lock();
            break;
        default:
            break;
        }
        return;
    }
    if (!isOwnButton(pWidget))
        return;
    // A press on a locked slot opens it and does nothing more: the next button, for instance, does
    // not also step past the wizard the slot has just been given.
    if (isLocked())
    {
        // The unlock notification picks the wizard and race.
        model_.setLocked(slotIndex_, false);
        return;
    }
    const bool portrait = pWidget == static_cast<VLGuiNotifyingWidget*>(pPortrait_.get());
    const bool shift = DevKeyboard::instance().shiftPressed();
    // Shift matters for the portrait only: portrait with Shift steps back, portrait alone steps
    // on, and the two arrow buttons ignore the key.
    if (pWidget == static_cast<VLGuiNotifyingWidget*>(pPrevious_.get()) || (portrait && shift))
        model_.previousWizard(slotIndex_, steal_);
    else if (pWidget == static_cast<VLGuiNotifyingWidget*>(pNext_.get()) || portrait)
        model_.nextWizard(slotIndex_, steal_);
    else if (pWidget == static_cast<VLGuiNotifyingWidget*>(pRing_.get()))
    {
        model_.nextRace(slotIndex_, steal_);
        redrawRing();
    }
    else if (pWidget == static_cast<VLGuiNotifyingWidget*>(pLock_.get()))
        lock();
    // Done after each press on an open slot; the wizard branches above rely on it, as they draw
    // nothing themselves.
    redrawPortrait();
    redrawName();
}

void VLGuiQBSPPlayerSlot::redrawAll()
{
    redrawPortrait();
    redrawRing();
    redrawLock();
    redrawName();
}

void VLGuiQBSPPlayerSlot::redrawPortrait()
{
    // The blank portrait serves twice: as the picture of a slot without a wizard, and as the
    // fallback handed to vlGuiWizardPortrait.
    string texture = sharedTextures().blankPortrait;
    int wizard = 0;
    if (model_.wizardOf(slotIndex_, &wizard) && wizard >= 0)
        texture = vlGuiWizardPortrait(static_cast<std::size_t>(wizard), texture);
    vlGuiShowKeyedTexture(*pPortrait_, &portraitKey_, texture.view());
}

void VLGuiQBSPPlayerSlot::redrawRing()
{
    int race = 0;
    // Entry 0 of rings stands for no race. Anything outside 1 to nRaces falls back to it, so the
    // index below runs from 0 to nRaces.
    if (!model_.raceOf(slotIndex_, &race) || race < 1 || race > nRaces)
        race = 0;
    vlGuiShowKeyedTexture(*pRing_, &ringKey_, sharedTextures().rings[static_cast<std::size_t>(race)].view());
}

void VLGuiQBSPPlayerSlot::redrawLock()
{
    if (!pLock_)
        return;
    vlGuiShowKeyedTexture(*pLock_, &lockKey_, (isLocked() ? sharedTextures().locked : sharedTextures().unlocked).view());
}

void VLGuiQBSPPlayerSlot::redrawName()
{
    name_ = string();
    int wizard = 0;
    // The cast also rejects negative indexes: -1 becomes the largest size_t, fails the comparison
    // and leaves the name line empty.
    if (model_.wizardOf(slotIndex_, &wizard) && static_cast<std::size_t>(wizard) < generalData().nWizardNames())
    {
        const string& className = generalData().wizardName(static_cast<std::size_t>(wizard)).name();
        string display;
        if (const VLPhysObjectData* pData = VLPhysDataParser::instance().objectData(className.view()))
            display = GuiResourceString(static_cast<std::uint32_t>(pData->stringId())).text();
        string cut;
        // Only the wizard's name is cut to the width, not the label added after it. What counts
        // from this call is cut; the text widget gets the complete line from setText below.
        pNameText_->setTextTruncated(display.view(), &cut, maxNameWidth_, nameEnd_.view());
        ctl_vector<string> arguments;
        arguments.push_back(cut);
        arguments.push_back(label_);
        name_ = GuiResourceString(nameLine, arguments).text();
    }
    pNameText_->setText(name_.view());
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBSPPlayerSlot& slot)
{
    return out << "VLGuiQBSPPlayerSlot " << slot.slotIndex_ << " portrait " << slot.portraitKey_ << " ring "
               << slot.ringKey_ << " lock " << slot.lockKey_ << " name \"" << slot.name_ << "\"";
}
