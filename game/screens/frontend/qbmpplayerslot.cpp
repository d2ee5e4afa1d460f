/*
 * Shows one stored record as portrait, ring, name and button states, and turns clicks into
 * requests to the store's message broker. setPlayer copies a record in and redraws from that copy,
 * while the lock is drawn from the store's slot state. The constructor runs the show methods once,
 * after the textures are loaded and before the slot listens to the store. widgetNotified receives
 * both store notices and button clicks and tells them apart by the sender's address. The
 * destructor unhooks the slot from the store and the buttons before the buttons are deleted.
 */
#include "game/screens/frontend/qbmpplayerslot.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/messagebroker.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/keyedtexture.hpp"
#include "game/screens/frontend/playerslotparts.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/objectdata.hpp"

#include "containers/vector.hpp"
#include "devices/keyboard.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "network/network.hpp"

#include <ostream>

namespace
{
// Takes three arguments in this order: the colour word, the name already cut to width, and the
// human or computer label.
constexpr std::uint32_t nameLine = 10542;
constexpr std::uint32_t humanLabel = 10167;
constexpr std::uint32_t computerLabel = 10168;
// Inclusive, so nine races, 0 to 8, pass. showRing uses the race as an index into the ring
// textures.
constexpr std::uint32_t highestRace = 8;
constexpr std::uint32_t highestStatus = 5;

const VLPhysGeneralData& generalData()
{
    return VLPhysDataParser::instance().generalData();
}

// The button is converted to its notifying base, so both sides point to the same kind of
// subobject. A missing button gives false, so a slot without a lock button never takes a sender
// for its lock.
bool is(const VLGuiNotifyingWidget* pWidget, const VLGuiAnimatedPushButton* pButton)
{
    return pButton && pWidget == static_cast<const VLGuiNotifyingWidget*>(pButton);
}
} // namespace

VLGuiQBMPPlayerSlot::VLGuiQBMPPlayerSlot(int slotIndex, const VLGuiDialogItemData& item, const VLGuiDialogData& dialog,
                                         VLGuiDialogScaffold& scaffold, VLGuiMultiplayerDataStore& store)
    : slotIndex_(slotIndex), dialog_(dialog), scaffold_(scaffold), store_(store), host_(NetNetwork::instance().isHost())
{
    pPortrait_ = vlGuiMakeSlotButton(dialog_, vlGuiFirstValue(item, "PortraitButtonItemTag").view(), scaffold_, this,
                                     &portraitKey_);
    pRing_ = vlGuiMakeSlotButton(dialog_, vlGuiFirstValue(item, "RingButtonItemTag").view(), scaffold_, this, &ringKey_);
    // Both conditions are needed, so even on the host pLock_ stays null when the item names no
    // lock button. Code that uses pLock_ has to allow for that.
    if (host_ && item.hasProperty("LockButtonItemTag"))
        pLock_ =
            vlGuiMakeSlotButton(dialog_, vlGuiFirstValue(item, "LockButtonItemTag").view(), scaffold_, this, &lockKey_);
    // The step buttons' texture key is not kept, since no show method changes their texture.
    string unused;
    pPrevious_ =
        vlGuiMakeSlotButton(dialog_, vlGuiFirstValue(item, "DecMeshButtonItemTag").view(), scaffold_, this, &unused);
    pNext_ = vlGuiMakeSlotButton(dialog_, vlGuiFirstValue(item, "IncMeshButtonItemTag").view(), scaffold_, this, &unused);
    pPrevious_->setExecuteOnPress(true);
    pNext_->setExecuteOnPress(true);

    // Also fills in the width and line end that showName cuts names with, so it has to come before
    // showName.
    pNameText_ = vlGuiMakeSlotNameText(dialog_, item, scaffold_, &maxNameWidth_, &nameEnd_);

    // The show methods below read these shared textures, so loading comes first.
    vlGuiLoadPlayerSlotTextures(dialog_);
    showPortrait();
    showRing();
    showLock();
    showName();
    showButtonStates();
    store_.addListener(this);
}

VLGuiQBMPPlayerSlot::~VLGuiQBMPPlayerSlot()
{
    // The store is held by reference and can outlive this slot, so the registration must not be
    // left behind.
    store_.removeListener(this);
    for (VLGuiAnimatedPushButton* pButton : {pPortrait_.get(), pRing_.get(), pLock_.get(), pPrevious_.get(), pNext_.get()})
        if (pButton)
            pButton->removeListener(this);
    // Members are destroyed in reverse order of declaration, which would take the key strings
    // before the buttons. These resets delete the buttons first, in reverse order of creation.
    pNext_.reset();
    pPrevious_.reset();
    pLock_.reset();
    pRing_.reset();
    pPortrait_.reset();
}

// The race and status limits are inclusive, the wizard and slot limits exclusive: with eight
// slots, designation 7 passes and 8 fails.
bool VLGuiQBMPPlayerSlot::isShowable(const VLGuiMultiplayerPlayerData& record)
{
    return record.race <= highestRace && record.wizardMesh < generalData().nWizardNames() &&
           record.playerSlotDesignation < VLGuiMultiplayerDataStore::nSlots && record.preplayStatus <= highestStatus;
}

void VLGuiQBMPPlayerSlot::setPlayer(const VLGuiMultiplayerPlayerData* pRecord)
{
    // An out-of-bounds record counts as none, so the show methods can use the kept copy as an
    // index without checking it again.
    if (pRecord && !isShowable(*pRecord))
        pRecord = nullptr;
    // Skipped only when the slot was empty and stays empty. Old and new records are not compared,
    // so handing in the same one redraws it.
    if (record_ || pRecord)
    {
        record_.reset();
        if (pRecord)
            record_ = *pRecord;
        showPortrait();
        showRing();
        showName();
        showButtonStates();
    }
    // Outside the condition because the store can open or close a slot that has no player before
    // or after.
    showLock();
}

bool VLGuiQBMPPlayerSlot::isLocal() const
{
    // Computer players are ruled out before the ids are compared, so one whose id equals the local
    // player's is still not local.
    return record_ && !record_->isAI && record_->id == NetNetwork::instance().localPlayerId();
}

void VLGuiQBMPPlayerSlot::showPortrait()
{
    const string& blank = vlGuiPlayerSlotTextures().blankPortrait;
    const string texture = record_ ? vlGuiWizardPortrait(record_->wizardMesh, blank) : blank;
    vlGuiShowKeyedTexture(*pPortrait_, &portraitKey_, texture.view());
}

void VLGuiQBMPPlayerSlot::showRing()
{
    // An empty slot shows the same ring as a player of race 0.
    const std::uint32_t race = record_ ? record_->race : 0;
    vlGuiShowKeyedTexture(*pRing_, &ringKey_, vlGuiPlayerSlotTextures().rings.at(race).view());
}

void VLGuiQBMPPlayerSlot::showLock()
{
    if (!pLock_)
        return;
    const VLGuiPlayerSlotTextures& textures = vlGuiPlayerSlotTextures();
    // Any state other than SLOT_OPEN shows as locked.
    const bool locked = store_.slotState(static_cast<std::size_t>(slotIndex_)) != VLGuiMultiplayerDataStore::SLOT_OPEN;
    vlGuiShowKeyedTexture(*pLock_, &lockKey_, (locked ? textures.locked : textures.unlocked).view());
}

// Works in two passes: the display name is first cut to width by the text widget itself, then
// placed in the name line, which replaces the cut text in the widget.
void VLGuiQBMPPlayerSlot::showName()
{
    name_ = string();
    if (record_)
    {
        string display;
        if (record_->isAI)
        {
            // The class name leads to the object data, whose string id gives the displayed name.
            // Without object data the name stays empty, but the line is still built.
            const string& className = generalData().wizardName(record_->wizardMesh).name();
            if (const VLPhysObjectData* pData = VLPhysDataParser::instance().objectData(className.view()))
                display = GuiResourceString(static_cast<std::uint32_t>(pData->stringId())).text();
        }
        else
            // What a peer calls itself is shown as typed, never read as markup.
            display = GuiW4dText::plain(NetNetwork::instance().playerName(record_->id).view());
        string cut;
        pNameText_->setTextTruncated(display.view(), &cut, maxNameWidth_, nameEnd_.view());
        // A plain part cut short still ends before the line's own markup.
        if (!record_->isAI && (cut.empty() || cut.back() != GuiW4dText::PLAIN_END))
            cut.push_back(GuiW4dText::PLAIN_END);
        ctl_vector<string> arguments;
        // Status 0 gives red, 1 to 5 green.
        arguments.push_back(string(record_->preplayStatus != 0 ? "green" : "red"));
        arguments.push_back(cut);
        arguments.push_back(GuiResourceString(record_->isAI ? computerLabel : humanLabel).text());
        name_ = GuiResourceString(nameLine, arguments).text();
    }
    // Runs for an empty slot too, where the empty string clears the name of the previous player.
    pNameText_->setText(name_.view());
}

// The lock button is left out, since the host may use it whoever holds the slot.
void VLGuiQBMPPlayerSlot::showButtonStates()
{
    bool enabled = false;
    if (host_)
        enabled = !record_ || record_->isAI || isLocal();
    else
        enabled = isLocal();
    // When isDisabled equals enabled, the button is in the wrong state. Only then is it switched.
    for (VLGuiAnimatedPushButton* pButton : {pPortrait_.get(), pRing_.get(), pPrevious_.get(), pNext_.get()})
        if (pButton->isDisabled() == enabled)
            pButton->setDisabled(!enabled);
}

void VLGuiQBMPPlayerSlot::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (pWidget == static_cast<VLGuiNotifyingWidget*>(&store_))
    {
        showLock();
        return;
    }
    VLGuiMessageBroker& broker = store_.messageBroker();
    const bool portrait = is(pWidget, pPortrait_.get());
    const bool ring = is(pWidget, pRing_.get());
    const bool lock = is(pWidget, pLock_.get());
    const bool previous = is(pWidget, pPrevious_.get());
    const bool next = is(pWidget, pNext_.get());
    if (!portrait && !ring && !lock && !previous && !next)
        return;
    const auto slot = static_cast<std::size_t>(slotIndex_);
    if (record_)
    {
        // A local copy, so the requests do not refer into record_, which setPlayer may replace.
        const std::uint32_t id = record_->id;
        // Comes before the ownership check, because the host may remove players whose wizard and
        // race it cannot change.
        if (host_ && lock)
        {
            broker.removePlayer(id);
            return;
        }
        // The same rule as in showButtonStates for an occupied slot, so a click from a button that
        // should be disabled does nothing.
        if (!isLocal() && !(host_ && record_->isAI))
            return;
        // Shift reverses the portrait and the ring only. The step buttons keep their direction:
        // next with shift held still selects the next wizard.
        const bool shift = DevKeyboard::instance().shiftPressed();
        if (previous || (portrait && shift))
            broker.selectPreviousWizard(id);
        else if (next || portrait)
            broker.selectNextWizard(id);
        else if (ring && shift)
            broker.selectPreviousRace(id);
        else if (ring)
            broker.selectNextRace(id);
        return;
    }
    if (!host_)
        return;
    // Every button except the lock adds a computer player here. A click on the ring of a locked
    // slot, for example, opens it with a computer player in one request.
    const bool locked = store_.slotState(slot) != VLGuiMultiplayerDataStore::SLOT_OPEN;
    if (lock)
        locked ? broker.openSlot(slot) : broker.closeSlot(slot);
    else
        locked ? broker.openSlotWithAIPlayer(slot) : broker.addAIPlayer(slot);
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPPlayerSlot& slot)
{
    return out << "VLGuiQBMPPlayerSlot " << slot.slotIndex_ << " portrait " << slot.portraitKey_ << " ring "
               << slot.ringKey_ << " lock " << slot.lockKey_ << " name \"" << slot.name_ << "\"";
}
