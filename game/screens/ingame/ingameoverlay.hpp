#pragma once
// VLGuiIngameOverlay: the battle's heads-up display over the in-game scaffold. It gives the
// heads-up scene its pick ids: a 500-id mapper registered with the in-game command group for the
// scaffold root's scene while the overlay lives, through which every pickable heads-up model is
// found. Always built: the inventory bank ("Inventory_Resource_Bank") and the rubber band. With
// the local player's wizard also: the wizard icon bank, the wizard's own icon (its portrait wearing
// the class's faces) and the view of the wizard's inventory in the inventory bank. An item that the
// overlay dialog lacks is reported once as a warning and not built. The operations on the other
// heads-up items find no item and do nothing.

#include <cstdint>
#include <iosfwd>
#include <memory>

class GuiW4dBoundedIdMapper;
class LevelInGame;
class VLGuiDialogData;
class VLGuiIngame;
class VLGuiIngameOverlayImpl;
class VLGuiIngameScaffold;
class VLGuiInventoryView;
class VLGuiResourceBank;
class VLGuiWizardIcon;
class VLGuiWizardIconBank;
class VLLogWizard;

class VLGuiIngameOverlay
{
public:
    // With the local player's wizard, and without one.
    VLGuiIngameOverlay(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold, LevelInGame* pLevel,
                       VLLogWizard& wizard);
    VLGuiIngameOverlay(const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold, LevelInGame* pLevel);
    // Hides the tooltip shown and takes the id mapper off the command group.
    ~VLGuiIngameOverlay();
    VLGuiIngameOverlay(const VLGuiIngameOverlay&) = delete;
    VLGuiIngameOverlay& operator=(const VLGuiIngameOverlay&) = delete;

    VLGuiIngameScaffold& scaffold() const;
    GuiW4dBoundedIdMapper& idMapper() const;

    // The heads-up scene drawn or not.
    void setVisible(bool visible);
    void showPauseIcon();
    void hidePauseIcon();
    void createDiplomacyIcon(VLGuiIngame& battle);
    void createLeagueTable();
    void toggleLeagueTable();
    void reselectLastSpellIcon();

    // Game type 0 campaign, 1 skirmish, 2 multiplayer; seconds.
    void startCountdownTimer(std::int32_t type, double limit, double total);
    void stopCountdownTimer();
    bool hasCountdownTimer() const;
    // The timer's total and what is left of it; 0 without a timer.
    double countdownTotal() const;
    double countdownRemaining() const;

    VLGuiResourceBank& inventoryBank() const;
    // Null without the wizard's items.
    VLGuiWizardIconBank* wizardIconBank() const;
    VLGuiWizardIcon* wizardIcon() const;
    VLGuiInventoryView* inventoryView() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngameOverlay& overlay);

private:
    std::unique_ptr<VLGuiIngameOverlayImpl> pImpl_;
};
