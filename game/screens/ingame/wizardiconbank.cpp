/*
 * Makes portrait icons for wizards on the player's side, tracks which icons are selected and which
 * is current, and shows one party member's inventory at a time. refresh walks the cast and hands
 * each other wizard to consider, which turns away those that are not allied or already have an
 * icon. New icons enter the resource bank in their constructor and leave it, and the selected
 * list, in their destructor. The current icon is one of the selected ones or null.
 * openPartyInventory sets the inventory pointers and closePartyInventory empties them.
 */
#include "game/screens/ingame/wizardiconbank.hpp"

#include "game/screens/ingame/alliedwizardicon.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/inventoryview.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/wizardicon.hpp"
#include "game/screens/ingame/wizardportraitpanel.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>

namespace
{
constexpr const char* allyItem = "Ally_Wizard_Icon_Bank";
constexpr const char* partyItem = "Party_Member_Wizard_Icon_Bank";
constexpr const char* partyInventoryStem = "Party_Member_Inventory_Resource_Bank";
} // namespace

VLGuiWizardIconBank::VLGuiWizardIconBank(GuiW4dBoundedIdMapper& idMapper, const VLGuiDialogData& dialog,
                                         VLGuiIngameScaffold& scaffold)
    : pIdMapper_(&idMapper), pDialog_(&dialog), pScaffold_(&scaffold)
{
    const VLGuiDialogItemData& ally = dialog.itemData(allyItem);
    allyScale_ = ally.scale();
    vlGuiFirstNumber(ally, "SafeMeshAlpha", &safeMeshAlpha_);
    pIconBank_ = std::make_unique<VLGuiResourceBank>(dialog, partyItem);
    partyScale_ = dialog.itemData(partyItem).scale();
    selected_.reserve(4);
    // The banks are numbered from 0 and the first missing number ends the search: with items 0, 1
    // and 3 in the dialog, only 0 and 1 are loaded.
    for (std::size_t n = 0;; ++n)
    {
        const std::string tag = partyInventoryStem + std::to_string(n);
        if (!dialog.hasItem(tag))
            break;
        partyInventoryBanks_.push_back(std::make_unique<VLGuiResourceBank>(dialog, tag));
    }
    // Comes last because it may create icons at once, and consider needs the scales, the alpha and
    // the icon bank for that.
    refresh();
}

VLGuiWizardIconBank::~VLGuiWizardIconBank()
{
    // Closing changes the button texture of the icon that owns the inventory, so it has to happen
    // while the icons still exist.
    closePartyInventory();
    // Each icon leaves the resource bank and the selected list as it goes.
    pIconBank_->deleteAllEntries();
    partyInventoryBanks_.clear();
    pIconBank_.reset();
}

// Can be called every frame: wizards that already have an icon are left alone. Without a cast or a
// player character it does nothing.
void VLGuiWizardIconBank::refresh()
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    VLLogCastOfCharacters* pCast = scenario.castOfCharacters();
    if (!pCast || !pCast->hasPcCharacter())
        return;
    const VLLogCharacterData& player = pCast->pcCharacter();
    const std::int32_t playerRace = scenario.raceByName(player.label().name.view());
    for (VLLogCharacterData* pCharacter : pCast->characters())
    {
        // The isWizard test is what permits the static_cast below. The player's own character is
        // skipped, as its icon is not made here.
        if (pCharacter == &player || !pCharacter->hasWizard() || !pCharacter->wizard().isWizard())
            continue;
        auto& wizard = static_cast<VLLogWizard&>(pCharacter->wizard());
        consider(wizard, scenario.disposition(scenario.raceByName(pCharacter->label().name.view()), playerRace));
    }
}

void VLGuiWizardIconBank::consider(VLLogWizard& wizard, Disposition disposition)
{
    if (disposition != Disposition::PARTY_MEMBER && disposition != Disposition::ALLY)
        return;
    VLGuiResourceBank& bank = *pIconBank_;
    // Keeps to one icon per wizard. The casts here rely on the icon bank holding nothing but
    // wizard icons.
    for (std::size_t i = 0; i < bank.entryCount(); ++i)
        if (static_cast<VLGuiWizardIcon&>(bank.entry(i)).wizard() == &wizard)
            return;
    const string& className = wizard.physicalClassName();
    for (std::size_t i = 0; i < bank.entryCount(); ++i)
    {
        auto& icon = static_cast<VLGuiWizardIcon&>(bank.entry(i));
        // An icon whose wizard has gone makes way for a new wizard of the same class, so that a
        // returning ally does not appear twice. At most one such icon is removed for each new
        // wizard.
        if (!icon.wizard() && !icon.isOwnWizard() && icon.className() == className)
        {
            delete &icon;
            // The deleted icon has taken itself out of the bank, so the index and the entry count
            // no longer fit and the loop must stop.
            break;
        }
    }

    auto* pPanel = new VLGuiWizardPortraitPanel(pDialog_->itemData("Wizard_Icon"),
                                                pDialog_->itemData("Wizard_Icon_Tooltip"), *pScaffold_);
    // Without data for the class the panel keeps the textures it was built with.
    if (const VLPhysWizardObjectData* pData = VLPhysDataParser::instance().wizardObjectData(className.view()))
        pPanel->setFaceTextures(pData->healthyTexture().view(), pData->injuredTexture().view());
    pPanel->setSelected(false);
    VLGuiIngameCommandGroup& group = pScaffold_->commandGroup();
    if (disposition == Disposition::PARTY_MEMBER)
    {
        pPanel->setScale(partyScale_);
        // The pointer is not kept: the constructor adds the icon to the resource bank, through
        // which it is later found and deleted. The icon takes over the panel.
        new VLGuiAlliedWizardIcon(wizard, *this, pPanel, *pIdMapper_, bank, *pScaffold_, group);
        return;
    }
    pPanel->setScale(allyScale_);
    pPanel->setMeshAlpha(safeMeshAlpha_);
    new VLGuiWizardIcon(wizard, *this, pPanel, *pIdMapper_, bank, *pScaffold_, group);
}

// Icon and panel are set up for one disposition, so a change means deleting the icon and
// considering the wizard again. A party member who becomes an ally gets a new icon at the ally
// scale; one who turns neutral gets none. The caller must not use the icon afterwards.
void VLGuiWizardIconBank::dispositionChanged(VLGuiWizardIcon* pIcon, VLLogWizard& wizard)
{
    delete pIcon;
    const VLLogScenario& scenario = VLLogScenario::instance();
    const VLLogCastOfCharacters* pCast = scenario.castOfCharacters();
    if (!pCast || !pCast->hasPcCharacter())
        return;
    const std::int32_t playerRace = scenario.raceByName(pCast->pcCharacter().label().name.view());
    consider(wizard, scenario.disposition(std::int32_t(wizard.race()), playerRace));
}

void VLGuiWizardIconBank::clearSelected()
{
    if (pCurrent_)
    {
        pCurrent_->noLongerCurrent();
        pCurrent_ = nullptr;
    }
    while (!selected_.empty())
    {
        VLGuiWizardIcon* pIcon = selected_.back();
        // Taken off the list before the call, so isSelected is already false when the icon hears
        // of it.
        selected_.pop_back();
        pIcon->deselected();
    }
}

void VLGuiWizardIconBank::selectOnly(VLGuiWizardIcon* pIcon)
{
    clearSelected();
    selected_.push_back(pIcon);
    pIcon->selected();
    // becameCurrent is not called for a lone icon; only addSelected calls it, when other icons
    // were selected already.
    pCurrent_ = pIcon;
}

void VLGuiWizardIconBank::addSelected(VLGuiWizardIcon* pIcon)
{
    if (selected_.empty())
    {
        selectOnly(pIcon);
        return;
    }
    // An icon already in the list is not added again; only the current mark moves to it. With one
    // icon selected, adding a second calls selected on the second, noLongerCurrent on the first
    // and becameCurrent on the second.
    if (!isSelected(pIcon))
    {
        selected_.push_back(pIcon);
        pIcon->selected();
    }
    if (pCurrent_)
        pCurrent_->noLongerCurrent();
    pCurrent_ = pIcon;
    pIcon->becameCurrent();
}

bool VLGuiWizardIconBank::isSelected(const VLGuiWizardIcon* pIcon) const
{
    return std::find(selected_.begin(), selected_.end(), pIcon) != selected_.end();
}

// The callers check isSelected first, since deselected is called here without a test.
void VLGuiWizardIconBank::removeSelected(VLGuiWizardIcon* pIcon)
{
    if (pIcon == pCurrent_)
    {
        // Matches selectOnly: an icon that is selected alone was not told that it became current.
        if (selected_.size() > 1)
            pIcon->noLongerCurrent();
        pCurrent_ = nullptr;
    }
    pIcon->deselected();
    selected_.erase(std::remove(selected_.begin(), selected_.end(), pIcon), selected_.end());
    if (!pCurrent_ && !selected_.empty())
        pCurrent_ = selected_.back();
}

const std::vector<VLGuiWizardIcon*>& VLGuiWizardIconBank::selectedIcons() const
{
    return selected_;
}

VLGuiWizardIcon* VLGuiWizardIconBank::currentIcon() const
{
    return pCurrent_;
}

// Any inventory already open is closed first, even when this icon then has no wizard or there is
// no bank to show it in.
void VLGuiWizardIconBank::openPartyInventory(VLGuiAlliedWizardIcon* pIcon)
{
    closePartyInventory();
    VLLogWizard* pWizard = pIcon->wizard();
    if (!pWizard || partyInventoryBanks_.empty())
        return;
    pPartyInventoryIcon_ = pIcon;
    pPartyInventory_ = &pWizard->inventory();
    const MexPoint2d at = pIcon->panel().position().position();
    VLGuiResourceBank* pNearest = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (const std::unique_ptr<VLGuiResourceBank>& pBank : partyInventoryBanks_)
    {
        // The bank whose first slot lies nearest to the portrait is used. Squared distances are
        // enough for comparing: 9 and 4 choose the second, and on a tie the earlier bank stays.
        const float distance = pBank->slot(0).position().sqrDistance(at);
        if (distance < nearest)
        {
            nearest = distance;
            pNearest = pBank.get();
        }
    }
    pPartyInventoryBank_ = pNearest;
    pPartyInventoryView_ =
        std::make_unique<VLGuiInventoryView>(*pPartyInventory_, *pNearest, *pIdMapper_, *pDialog_, *pScaffold_);
    pIcon->setInventoryButtonTexture("ally_inventory_open_a");
    // Registers for inventoryDeleted, so that the view can be closed if the inventory goes first.
    pPartyInventory_->addObserver(this);
}

bool VLGuiWizardIconBank::isPartyInventoryOwner(const VLGuiAlliedWizardIcon* pIcon) const
{
    // The null test makes the answer false for a null icon while nothing is open.
    return pPartyInventoryIcon_ && pPartyInventoryIcon_ == pIcon;
}

void VLGuiWizardIconBank::closePartyInventory()
{
    // The icon pointer tells whether anything is open, so a second call has no effect.
    if (!pPartyInventoryIcon_)
        return;
    pPartyInventoryView_.reset();
    pPartyInventoryIcon_->setInventoryButtonTexture("ally_inventory_closed_a");
    pPartyInventoryIcon_ = nullptr;
    // Null when the call comes from inventoryDeleted; there is then no inventory to unregister
    // from.
    if (pPartyInventory_)
        pPartyInventory_->removeObserver(this);
    pPartyInventory_ = nullptr;
    pPartyInventoryBank_ = nullptr;
}

void VLGuiWizardIconBank::inventoryDeleted()
{
    // The inventory tells its observers as it goes: nothing may be asked of it.
    pPartyInventory_ = nullptr;
    // Still destroys the view and sets the button back to closed.
    closePartyInventory();
}

std::size_t VLGuiWizardIconBank::partyInventoryBankCount() const
{
    return partyInventoryBanks_.size();
}

// Null while no party inventory is open.
VLGuiResourceBank* VLGuiWizardIconBank::openPartyInventoryBank() const
{
    return pPartyInventoryBank_;
}

VLGuiInventoryView* VLGuiWizardIconBank::partyInventoryView() const
{
    return pPartyInventoryView_.get();
}

VLGuiResourceBank& VLGuiWizardIconBank::iconBank() const
{
    return *pIconBank_;
}

float VLGuiWizardIconBank::safeMeshAlpha() const
{
    return safeMeshAlpha_;
}

std::ostream& operator<<(std::ostream& out, const VLGuiWizardIconBank& bank)
{
    baseWriteDebugStart(out, "VLGuiWizardIconBank", &bank);
    out << bank.iconBank().entryCount() << " icons, " << bank.selectedIcons().size() << " selected" << std::endl;
    baseWriteDebugEnd(out, "VLGuiWizardIconBank", &bank);
    return out;
}
