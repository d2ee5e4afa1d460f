/*
 * Keeps a row of icons in step with the player's alert slots. Both the constructor and the
 * observer call end in refresh, which visits the slots marked as changed, rebuilds or removes
 * their icons and then clears the marks. The index in icons_ is the alert slot number, so empty
 * places are held by null. The dialog items are kept by address and must outlive the bank.
 */
#include "game/screens/ingame/playeralertbank.hpp"

#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/wizardspottedicon.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/debugprint.hpp"
#include "maths/transform2d.hpp"
#include "utility/textutilities.hpp"

#include <ostream>

namespace
{
constexpr std::int32_t WIZARD_SPOTTED = 0;
} // namespace

VLGuiPlayerAlertBank::VLGuiPlayerAlertBank(GuiW4dBoundedIdMapper& idMapper, const VLGuiDialogData& dialog,
                                           VLGuiIngameScaffold& scaffold)
    : pBank_(std::make_unique<VLGuiResourceBank>(dialog, "Player_Alert_Resource_Bank")),
      pIdMapper_(&idMapper),
      pScaffold_(&scaffold),
      pIconItem_(&dialog.itemData("Wizard_Spotted_Icon")),
      pToolTipItem_(&dialog.itemData("Wizard_Spotted_Icon_Tooltip"))
{
    icons_.reserve(8);
    const VLGuiDialogItemData& bankItem = dialog.itemData("Player_Alert_Resource_Bank");
    double seconds = 0.0;
    // A missing property or a text that is not a number leaves the alerts' interval as it was.
    if (bankItem.hasProperty("Expiry_Time") &&
        utlStringToDouble(vlGuiFirstValue(bankItem, "Expiry_Time").view(), &seconds))
        VLLogPlayerAlerts::instance().setUpdateInterval(seconds);
    // Gives icons to alerts already marked as changed, without waiting for a notification.
    refresh();
}

VLGuiPlayerAlertBank::~VLGuiPlayerAlertBank()
{
    // The icons stand on slots of pBank_, so they are deleted here while the bank still exists.
    for (VLGuiWizardSpottedIcon*& pIcon : icons_)
    {
        delete pIcon;
        pIcon = nullptr;
    }
}

void VLGuiPlayerAlertBank::alertsChanged()
{
    refresh();
}

void VLGuiPlayerAlertBank::refresh()
{
    VLLogPlayerAlerts& alerts = VLLogPlayerAlerts::instance();
    for (std::size_t i = 0; i < alerts.slotCount(); ++i)
    {
        // An unchanged slot keeps its icon object, and with it whatever state that icon has.
        if (!alerts.slotChanged(i))
            continue;
        // A freed slot beyond the end of icons_ never had an icon, so the vector need not grow for
        // it.
        if (alerts.isSlotFree(i))
        {
            if (i < icons_.size())
            {
                delete icons_[i];
                icons_[i] = nullptr;
            }
            continue;
        }
        // If slot 3 is the first to fill, four nulls are added so that its icon can sit at index
        // 3.
        while (icons_.size() <= i)
            icons_.push_back(nullptr);
        // A changed slot may hold a different alert, so the old icon goes even when the slot is
        // still in use. The place stays null if the new alert is not one this bank shows.
        delete icons_[i];
        icons_[i] = nullptr;
        const VLLogPlayerAlert& alert = alerts.slot(i);
        auto* pSubject = const_cast<VLLogActor*>(alert.subject());
        // The isWizard test is what permits the cast to VLLogWizard. The alert gives a const
        // subject, while the icon takes a mutable one.
        if (alert.kind() == WIZARD_SPOTTED && pSubject && pSubject->isWizard())
            icons_[i] = new VLGuiWizardSpottedIcon(static_cast<VLLogWizard&>(*pSubject), *pIdMapper_, pBank_->slot(i),
                                                   *pIconItem_, *pToolTipItem_, *pScaffold_);
    }
    // Cleared only after the whole pass; left set, the marks would make the next refresh rebuild
    // the same icons.
    alerts.clearSlotChanges();
}

VLGuiWizardSpottedIcon* VLGuiPlayerAlertBank::icon(std::size_t slot) const
{
    // A slot that icons_ has not grown to reach is answered like an empty one.
    return slot < icons_.size() ? icons_[slot] : nullptr;
}

std::size_t VLGuiPlayerAlertBank::iconCount() const
{
    std::size_t count = 0;
    for (const VLGuiWizardSpottedIcon* pIcon : icons_)
        count += pIcon != nullptr;
    return count;
}

std::ostream& operator<<(std::ostream& out, const VLGuiPlayerAlertBank& bank)
{
    baseWriteDebugStart(out, "VLGuiPlayerAlertBank", &bank);
    out << bank.iconCount() << " icons\n";
    baseWriteDebugEnd(out, "VLGuiPlayerAlertBank", &bank);
    return out;
}
