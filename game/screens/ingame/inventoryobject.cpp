/*
 * Carries an inventory entry between a logic shelf's slot, the pointer and a drop target. While
 * the object rests, the logic shelf holds the entry; during a drag only this object does, so each
 * way out of a drag has to put the entry somewhere. The key that picks up arrives through the
 * cursor target, the key that puts down through the drag handler, and the latter either hands the
 * object to the coordinator's target or sends it home. The target answers by calling back
 * moveToShelf, discard or giveToCharacter, and the last two finish the object.
 */
#include "game/screens/ingame/inventoryobject.hpp"

#include "game/screens/ingame/characterinventorydropcoordinator.hpp"
#include "game/screens/ingame/inventoryobjectshelf.hpp"
#include "game/screens/ingame/inventoryobjectvisual.hpp"

#include "game/screens/core/deferreddeletion.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/handheldobjectstore.hpp"
#include "game/logic/actors/characterinventory.hpp"
#include "game/logic/actors/characterinventoryentry.hpp"
#include "game/logic/actors/inventoryobjectshelf.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include "base/debugprint.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/resourcestring.hpp"
#include "gui/sound.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/transform3d.hpp"

#include <cstdint>
#include <ostream>

namespace
{
constexpr std::int32_t PICK_UP = 1;
constexpr std::int32_t PUT_DOWN = 2;

// The event's command of "CharacterInventory", looked up once; 0 for none.
std::int32_t inventoryCommand(const DevKeyEvent& event)
{
    // Being static, the result of the first lookup is kept for the whole run, a null one included;
    // with null the objects react to no command.
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("CharacterInventory");
    std::int32_t command = 0;
    if (!pTranslator || !pTranslator->translate(event, &command))
        return 0;
    return command;
}

const VLGuiDialogItemData& objectsItem(const VLGuiInventoryObjectShelf& shelf)
{
    return shelf.dialog().itemData("All_Inventory_Objects");
}

void playItemSound(const VLGuiDialogItemData& item, std::string_view property)
{
    if (item.hasProperty(property))
        playGuiSound(vlGuiFirstValue(item, property).view());
}
} // namespace

// The home slot is found by searching the logic shelf for the entry, so the entry must already lie
// there and must not be null. The visual is made before the picking target, which needs an entity
// to watch.
VLGuiInventoryObject::VLGuiInventoryObject(VLLogCharacterInventoryEntry* pEntry, VLGuiInventoryObjectShelf* pShelf,
                                           VLGuiKeyListenerCommandGroup& commandGroup)
    : GuiCursorTarget(&pShelf->scaffold().commandGroup()),
      pEntry_(pEntry),
      pHomeShelf_(pShelf),
      pCommandGroup_(&commandGroup),
      homeSlot_(pShelf->logicShelf().indexOf(pEntry))
{
    const VLGuiDialogItemData& item = objectsItem(*pShelf);
    pVisual_ = new VLGuiInventoryObjectVisual(item, pShelf->scaffold().root(), pShelf->slotPlace(homeSlot_),
                                              item.depth());
    pVisual_->showObject(pEntry->objectData());
    pPicking_ = std::make_unique<GuiW4dCursorTarget>(pShelf->scaffold().commandGroup(), this, false);
    pPicking_->addEntity(pVisual_);
    pShelf->addObject(this);
}

// One that left (discarded or given away) has nothing of its shelf left to touch.
VLGuiInventoryObject::~VLGuiInventoryObject()
{
    if (left_)
        return;
    // Dragged when its screen goes: home first, so that its entry stays in a slot.
    returnHome();
    // Comes after returnHome(), because going home lists the object on the shelf again.
    pHomeShelf_->removeObject(this);
    vlGuiLetToolTipGo(pToolTip_);
    pPicking_.reset();
    delete pVisual_;
}

// Clears the drag state in the object, the command group and the shelf, but leaves the entry
// without a slot. The caller must follow with goHome() or a drop.
void VLGuiInventoryObject::endDrag()
{
    dragged_ = false;
    pCommandGroup_->setRestrictPicking(false);
    pCommandGroup_->clearDragHandler();
    pHomeShelf_->setDragged(nullptr);
}

void VLGuiInventoryObject::returnHome()
{
    if (!dragged_)
        return;
    endDrag();
    goHome();
}

void VLGuiInventoryObject::goHome()
{
    // The slot was emptied at pick-up, so the entry goes back to the same index before the object
    // is listed again.
    pHomeShelf_->logicShelf().setSlot(homeSlot_, pEntry_);
    replaceVisual();
    pHomeShelf_->addObject(this);
}

// Takes the visual off the pointer by attaching it to the heads-up root, at the place and depth of
// the present home slot. Home shelf and slot must be set before the call.
void VLGuiInventoryObject::replaceVisual()
{
    const VLGuiScaffoldRoot& root = pHomeShelf_->scaffold().root();
    pVisual_->attachTo(root.rootEntity(),
                       root.itemTransform(pHomeShelf_->slotPlace(homeSlot_), objectsItem(*pHomeShelf_).depth()));
}

bool VLGuiInventoryObject::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    // An object already dragged, or one whose entry is gone, leaves the event to others.
    if (dragged_ || !pEntry_ || inventoryCommand(event) != PICK_UP)
        return false;
    VLGuiDialogScaffold& scaffold = pHomeShelf_->scaffold();
    const VLGuiScaffoldRoot& root = scaffold.root();
    // The visual moves to the drag depth above its own slot first and is then attached, so the
    // drag starts from where the object lay.
    pVisual_->localTransform(root.itemTransform(pHomeShelf_->slotPlace(homeSlot_), pHomeShelf_->coordinator().dragDepth()));
    scaffold.attachEntity(pVisual_);
    pHomeShelf_->logicShelf().takeSlot(homeSlot_);
    pHomeShelf_->removeObject(this);
    pHomeShelf_->setDragged(this);
    dragged_ = true;
    pCommandGroup_->setDragHandler(this);
    // The tag to look for is set before picking is restricted to it.
    pCommandGroup_->setPickClientData(pHomeShelf_->coordinator().dropTag());
    pCommandGroup_->setRestrictPicking(true);
    playItemSound(objectsItem(*pHomeShelf_), "Pickup_Sound");
    return true;
}

bool VLGuiInventoryObject::processKeyEvent(const DevKeyEvent& event)
{
    if (!dragged_ || inventoryCommand(event) != PUT_DOWN)
        return false;
    // The drag ends before the target is asked, so a drop meets an object that is no longer
    // dragged, and its later destruction does not try to send it home.
    endDrag();
    // Kept before the drop: a drop that ends this object leaves no shelf to read.
    const VLGuiDialogItemData& item = objectsItem(*pHomeShelf_);
    VLGuiCharacterInventoryDropCoordinator& coordinator = pHomeShelf_->coordinator();
    // canAccept() is asked once per drop, since a refusal can play a sound and open a message.
    if (coordinator.hasCurrentTarget() && coordinator.currentTarget()->canAccept(*this))
    {
        playItemSound(item, "Drop_Sound");
        coordinator.currentTarget()->drop(this);
    }
    else
        goHome();
    return true;
}

// The pick-up already took the object off its old shelf, so it is just listed on the new one. Home
// shelf and slot change first because replaceVisual() places the visual by them.
void VLGuiInventoryObject::moveToShelf(VLGuiInventoryObjectShelf* pShelf, std::size_t slot)
{
    pHomeShelf_ = pShelf;
    homeSlot_ = slot;
    pShelf->logicShelf().setSlot(slot, pEntry_);
    replaceVisual();
    pShelf->addObject(this);
}

bool VLGuiInventoryObject::canBeDiscarded() const
{
    if (!pEntry_ || pEntry_->objectType() != CAMPAIGN_ARTIFACT)
        return true;
    playItemSound(objectsItem(*pHomeShelf_), "Reject_Drop_Sound");
    // Deletes itself once closed.
    new VLGuiMessagePopup("Big_Message_Popup", GuiResourceString(10395).text().view(), false);
    return false;
}

void VLGuiInventoryObject::discard()
{
    playItemSound(objectsItem(*pHomeShelf_), "Discard_Sound");
    // During a drag no slot holds the entry, so it is deleted here; the null pointer then marks
    // the object as empty for picking and tooltips.
    delete pEntry_;
    pEntry_ = nullptr;
    leave();
}

void VLGuiInventoryObject::giveToCharacter(VLLogCharacterData& character)
{
    character.inventory().add(pEntry_);
    pEntry_ = nullptr;
    leave();
}

// The picking target and the tooltip go before the visual they refer to. With left_ set the
// destructor skips its clean-up, which would otherwise use the deleted visual.
void VLGuiInventoryObject::leave()
{
    pHomeShelf_->removeObject(this);
    pPicking_.reset();
    vlGuiLetToolTipGo(pToolTip_);
    delete pVisual_;
    pVisual_ = nullptr;
    left_ = true;
    // The call usually comes from inside this object's own processKeyEvent(), so deleting it here
    // would return into a dead object.
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->deleteAfterDispatch(this);
    else
        VLGuiDeferredDeletion::deleteLater(this);
}

void VLGuiInventoryObject::cursorEntered()
{
    // The pointer over an object counts as the pointer over its shelf: the shelf becomes the drop
    // target, not the object.
    pHomeShelf_->coordinator().setCurrentTarget(pHomeShelf_);
}

void VLGuiInventoryObject::cursorLeft()
{
    pHomeShelf_->coordinator().clearCurrentTarget(pHomeShelf_);
}

CtlCountedPtr<GuiToolTip> VLGuiInventoryObject::toolTip()
{
    if (!pEntry_ || !pVisual_)
        return CtlCountedPtr<GuiToolTip>();
    // One tooltip is kept and reused until toolTipDeleted() reports it gone; the text is set
    // afresh on each request.
    if (!pToolTip_)
        pToolTip_ = new VLGuiToolTip(pVisual_, pHomeShelf_->scaffold().root(),
                                     pHomeShelf_->dialog().itemData("Inventory_Object_Tooltip"));
    pToolTip_->setOwner(this);
    pToolTip_->setText(
        GuiResourceString(static_cast<std::uint32_t>(pEntry_->objectData().displayStringId())).text().view());
    return CtlCountedPtr<GuiToolTip>(pToolTip_);
}

void VLGuiInventoryObject::toolTipDeleted()
{
    pToolTip_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLGuiInventoryObject& object)
{
    baseWriteDebugStart(out, "VLGuiInventoryObject", &object);
    out << "slot " << object.homeSlot_ << " dragged " << object.dragged_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiInventoryObject", &object);
    return out;
}
