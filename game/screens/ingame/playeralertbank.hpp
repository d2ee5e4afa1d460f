#pragma once
// VLGuiPlayerAlertBank: the heads-up icons of the player's alerts, one for each of the ten alert
// display slots that holds a wizard-spotted alert (kind 0 about a wizard), standing on the slot of
// the same number of the bank "Player_Alert_Resource_Bank". It follows the player alerts as their
// observer: a slot that changed gets a new icon or loses its icon, the others keep theirs. The
// bank item's "Expiry_Time", when it reads as a number, becomes the alerts' update interval. The
// icons are VLGuiWizardSpottedIcons of the items "Wizard_Spotted_Icon" and
// "Wizard_Spotted_Icon_Tooltip".

#include "game/logic/services/playeralerts.hpp"

#include "containers/pvector.hpp"

#include <cstddef>
#include <iosfwd>
#include <memory>

class GuiW4dBoundedIdMapper;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiIngameScaffold;
class VLGuiResourceBank;
class VLGuiWizardSpottedIcon;

class VLGuiPlayerAlertBank : public VLLogPlayerAlertsObserver
{
public:
    VLGuiPlayerAlertBank(GuiW4dBoundedIdMapper& idMapper, const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold);
    // The icons go; the observer base leaves the alerts.
    ~VLGuiPlayerAlertBank() override;
    VLGuiPlayerAlertBank(const VLGuiPlayerAlertBank&) = delete;
    VLGuiPlayerAlertBank& operator=(const VLGuiPlayerAlertBank&) = delete;

    void alertsChanged() override;

    // The icon of the alert slot; null when it shows none.
    VLGuiWizardSpottedIcon* icon(std::size_t slot) const;
    std::size_t iconCount() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiPlayerAlertBank& bank);

private:
    void refresh();

    std::unique_ptr<VLGuiResourceBank> pBank_;
    GuiW4dBoundedIdMapper* pIdMapper_;
    VLGuiIngameScaffold* pScaffold_;
    const VLGuiDialogItemData* pIconItem_;
    const VLGuiDialogItemData* pToolTipItem_;
    ctl_pvector<VLGuiWizardSpottedIcon> icons_;
};
