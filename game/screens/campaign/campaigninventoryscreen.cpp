/*
 * Runs the campaign's inventory screen, where the player character and up to three party members
 * have shelves, drop targets and a common bin. One drop coordinator ties these together, so it is
 * built before them and destroyed after them. The party shares a single shelf that shows the
 * selected member; changing the selection writes the shelf back to the old member before loading
 * the new one. Leaving by either exit writes the shelves back before the screen finishes, so the
 * next context finds the characters up to date.
 */
#include "game/screens/campaign/campaigninventoryscreen.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/ingame/characterdroptarget.hpp"
#include "game/screens/ingame/characterinventorydropcoordinator.hpp"
#include "game/screens/ingame/inventoryobjectbin.hpp"
#include "game/screens/ingame/inventoryobjectshelf.hpp"
#include "game/screens/ingame/openclosebutton.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/resourcestring.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"

#include <algorithm>
#include <ostream>
#include <string>

namespace
{
constexpr std::uint32_t titleText = 10205;
constexpr std::uint32_t characterEntry = 10372;
constexpr std::uint32_t inventoryEntry = 10373;
constexpr std::size_t nSlots = 3;

string text(std::uint32_t id)
{
    return GuiResourceString(id).text();
}

// Leaves out the first of the shown party, so a party of one counts as empty here and gets the
// dialog without party items.
std::vector<VLLogCharacterData*> partyOf(const VLGuiCampaign& campaign)
{
    std::vector<VLLogCharacterData*> party = vlGuiShownParty(campaign);
    if (!party.empty())
        party.erase(party.begin());
    return party;
}

// Also called for the base class's argument, before any member exists, so it works from the
// campaign and not from party_.
std::string_view dialogFor(const VLGuiCampaign& campaign)
{
    return partyOf(campaign).empty() ? "Campaign_Inventory_Screen" : "Campaign_Inventory_With_Party_Screen";
}

void addPlaceholders(VLGuiCharacterDropTarget& target, const VLGuiDialogData& dialog, const VLGuiScaffoldRoot& root,
                     std::string_view portrait, std::string_view name)
{
    target.addEntity(new VLGuiDialogArt(dialog.itemData(portrait), root));
    target.addEntity(new VLGuiDialogArt(dialog.itemData(name), root));
}
} // namespace

VLGuiCampaignInventoryScreen::VLGuiCampaignInventoryScreen(VLGuiCampaign& campaign, VLLogCharacterData* pPartyMember)
    : VLGuiMenuScreen(dialogFor(campaign), this), pCampaign_(&campaign), party_(partyOf(campaign)),
      dialogName_(dialogFor(campaign))
{
    VLGuiKeyListenerCommandGroup& group = *keyGroup();
    // The pick tag must be the same one the drop coordinator is given below.
    group.setPickClientData(DROP_TAG);
    const VLGuiDialogData& items = dialog();
    const VLGuiScaffoldRoot& root = scaffold().root();

    addText("Menu_Title_Static_Text", text(titleText).view());
    pRealm_ = addButton("Realm_Button");
    listenTo(pRealm_);

    VLLogCharacterData& hero = campaign.castOfCharacters().pcCharacter();
    hero_ = vlGuiBuildHeroPortrait(items, root, hero, campaign.scoreSheet());

    // Comes before the shelves, the drop targets and the bin, which all take a reference to it.
    pCoordinator_ = std::make_unique<VLGuiCharacterInventoryDropCoordinator>(items.itemData("Drag_Operations"), DROP_TAG);
    pPlayerShelf_ = std::make_unique<VLGuiInventoryObjectShelf>(*pCoordinator_, scaffold(), group, items, "Player");
    pPlayerShelf_->setCharacter(hero);
    pPlayerDropTarget_ = std::make_unique<VLGuiCharacterDropTarget>(*pCoordinator_, group, *pPlayerShelf_, hero);
    addPlaceholders(*pPlayerDropTarget_, items, root, "Portrait_Placeholder", "Wizard_Name_Placeholder");

    pNavigation_ = std::make_unique<VLGuiListBox>(items.itemData("Navigation_List_Box"), items, scaffold());
    pNavigation_->frame().visible(false);
    pNavigation_->addItem(0, text(characterEntry).view());
    pNavigation_->addItem(1, text(inventoryEntry).view());
    pNavigation_->select(1);
    // Added after the entry is selected: a notice from this list leaves the screen, so the initial
    // selection must not be heard.
    pNavigation_->addListener(this);

    pBin_ = std::make_unique<VLGuiInventoryObjectBin>(*pCoordinator_, scaffold(), group, items);

    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");

    // Without a party pPartyShelf_ and pSelected_ stay unset, which leave() checks for.
    if (!party_.empty())
        buildPartyPart(pPartyMember);
    pNavigation_->gainFocus();
}

// Takes the screen off its senders first, then destroys users before what they use: drop targets
// before their shelves, and the coordinator after all of them.
VLGuiCampaignInventoryScreen::~VLGuiCampaignInventoryScreen()
{
    pNavigation_->removeListener(this);
    for (Slot& slot : slots_)
    {
        // Slots that no member took have no widgets.
        if (slot.pName)
            slot.pName->removeListener(this);
        if (slot.pInventory)
            slot.pInventory->removeListener(this);
        slot.pDropTarget.reset();
        slot.pInventory.reset();
        slot.pName.reset();
        slot.pRing.reset();
    }
    pBin_.reset();
    pPlayerDropTarget_.reset();
    pPartyShelf_.reset();
    pPlayerShelf_.reset();
    pCoordinator_.reset();
    pNavigation_.reset();
    hero_.pHead.reset();
    hero_.pRing.reset();
}

// Needs a party that is not empty, since the last shown member is looked up at shown - 1.
void VLGuiCampaignInventoryScreen::buildPartyPart(VLLogCharacterData* pPartyMember)
{
    pPartyShelf_ =
        std::make_unique<VLGuiInventoryObjectShelf>(*pCoordinator_, scaffold(), *keyGroup(), dialog(), "Party_Member");
    // Slot 3 takes the first member, slot 2 the second, slot 1 the third; more have no slot.
    const std::size_t shown = std::min(party_.size(), nSlots);
    // With two members, the first gets slot 3 and the second slot 2; slot 1 stays without a
    // member, and the second is the last shown.
    for (std::size_t i = 0; i < shown; ++i)
        buildSlot(int(nSlots - i), *party_[i]);

    VLLogCharacterData* pLastShown = party_[shown - 1];
    // The member handed in is taken only if it has a slot; null or a member beyond the third falls
    // back to the last shown. The slot lookup below therefore cannot fail. pSelected_ is set
    // before the widgets change, so notices from them find nothing to switch.
    pSelected_ = pPartyMember && slotOf(*pPartyMember) ? pPartyMember : pLastShown;
    Slot& selected = *slotOf(*pSelected_);
    // A sole member leaves nothing to choose between, so the inventory shows open and the
    // selecting widgets are disabled.
    if (party_.size() == 1)
    {
        selected.pPortrait->setDisabled(true);
        selected.pName->setDisabled(true);
        selected.pInventory->showOpen();
        selected.pInventory->setDisabled(true);
    }
    else
    {
        selected.pName->select(0);
        selected.pInventory->showOpen();
    }
    pPartyShelf_->setCharacter(*pSelected_);
}

// Fills slot number 1 to 3, stored at index number - 1, and connects its widgets. pPartyShelf_
// must already exist, because the drop target refers to it.
void VLGuiCampaignInventoryScreen::buildSlot(int number, VLLogCharacterData& member)
{
    const VLGuiDialogData& items = dialog();
    const VLGuiScaffoldRoot& root = scaffold().root();
    const std::string n = std::to_string(number);
    Slot& slot = slots_[std::size_t(number - 1)];
    slot.pMember = &member;

    // Only the portrait of a sole member has a tag without a number; the other items of that slot
    // still use 3.
    const std::string portraitTag = number == 3 && party_.size() == 1 ? "Party_Portrait" : "Party_Portrait_" + n;
    slot.pPortrait = addButton(portraitTag);
    const VLGuiDialogItemData& portraitItem = items.itemData(portraitTag);
    slot.portraitTexture = vlGuiClassPortraitTexture(member);
    // The dialog's own portrait texture stays when the class has none or the item names no key to
    // replace.
    if (!slot.portraitTexture.empty() && portraitItem.hasProperty("TextureOverrideKey"))
        slot.pPortrait->replaceTexture(vlGuiFirstValue(portraitItem, "TextureOverrideKey").view(),
                                       RenTexManager::instance().createTexture(slot.portraitTexture.view()));
    slot.pRing = makeRingModel(root, portraitItem);
    const int race = vlGuiRecordedRace(member, pCampaign_->scoreSheet());
    // A race of 0 means none is set on the ring.
    if (race != 0)
        slot.pRing->setRace(race);

    slot.pName = std::make_unique<VLGuiListBox>(items.itemData("Party_Wizard_" + n + "_Name"), items, scaffold());
    slot.pName->addItem(0, vlGuiClassDisplayName(member).view());
    slot.pInventory =
        std::make_unique<VLGuiOpenCloseButton>(items, "Party_Wizard_" + n + "_Inventory_Button", scaffold());
    slot.pDropTarget = std::make_unique<VLGuiCharacterDropTarget>(*pCoordinator_, *keyGroup(), *pPartyShelf_, member);
    addPlaceholders(*slot.pDropTarget, items, root, "Party_Portrait_Placeholder_" + n,
                    "Party_Wizard_Name_Placeholder_" + n);

    listenTo(slot.pPortrait);
    slot.pName->addListener(this);
    slot.pInventory->addListener(this);
}

// Returns null for a member without a slot. Empty slots hold a null member and so never match.
VLGuiCampaignInventoryScreen::Slot* VLGuiCampaignInventoryScreen::slotOf(const VLLogCharacterData& member)
{
    for (Slot& slot : slots_)
        if (slot.pMember == &member)
            return &slot;
    return nullptr;
}

// Moves the shared shelf from the selected member to another one. It needs a selected member, and
// the new one must have a slot.
void VLGuiCampaignInventoryScreen::selectMember(VLLogCharacterData& member, bool selectName)
{
    if (&member == pSelected_)
        return;
    Slot& previous = *slotOf(*pSelected_);
    // Must come before setCharacter below, while the shelf still holds the previous member's
    // objects.
    pPartyShelf_->writeBack(*pSelected_);
    // Cleared lists tell this screen, which then finds their member still selected.
    previous.pName->clearSelection();
    previous.pInventory->showClosed();

    // Changed before the new slot's widgets, so that a notice they send meets the check at the top
    // and ends there.
    pSelected_ = &member;
    Slot& next = *slotOf(member);
    // False when the notice came from the name list itself, which then needs no selecting.
    if (selectName)
        next.pName->select(0);
    next.pInventory->showOpen();
    pPartyShelf_->setCharacter(member);
}

// The common way out for both exits. The check for a finished screen keeps the write-back and the
// exit code to the first call.
void VLGuiCampaignInventoryScreen::leave(int exitCode)
{
    if (isFinished())
        return;
    pPlayerShelf_->writeBack(pCampaign_->castOfCharacters().pcCharacter());
    if (pPartyShelf_ && pSelected_)
        pPartyShelf_->writeBack(*pSelected_);
    finish(exitCode);
}

void VLGuiCampaignInventoryScreen::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    if (isFinished())
        return;
    if (pWidget == pRealm_)
    {
        leave(REALM_MAP);
        return;
    }
    // Any notice from the navigation list leads to the character screen, whichever entry it
    // concerns.
    if (pWidget == static_cast<VLGuiNotifyingWidget*>(pNavigation_.get()))
    {
        leave(CHARACTER_SCREEN);
        return;
    }
    for (Slot& slot : slots_)
    {
        // An empty slot has no member to select, so it is passed over before its pointer is used.
        if (!slot.pMember)
            continue;
        // The portrait and the inventory button do not select the name, so selectMember is told to
        // do it.
        if (pWidget == slot.pPortrait || pWidget == static_cast<VLGuiNotifyingWidget*>(slot.pInventory.get()))
            selectMember(*slot.pMember, true);
        else if (pWidget == static_cast<VLGuiNotifyingWidget*>(slot.pName.get()))
            selectMember(*slot.pMember, false);
        else
            continue;
        return;
    }
}

// Key events, like the character events below, are answered with false and leave the flag
// untouched.
bool VLGuiCampaignInventoryScreen::processKeyEvent(const DevKeyEvent&, bool&)
{
    return false;
}

bool VLGuiCampaignInventoryScreen::processCharEvent(const DevCharEvent&, bool&)
{
    return false;
}

std::ostream& operator<<(std::ostream& out, const VLGuiCampaignInventoryScreen&)
{
    vlGuiWriteBareDebug(out, "VLGuiCampaignInventoryScreen");
    return out;
}
