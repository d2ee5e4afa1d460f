#pragma once
// VLGuiIngameOverlay: the battle's heads-up display over the in-game scaffold. It gives the
// heads-up scene its pick ids: a 500-id mapper registered with the in-game command group for the
// scaffold root's scene while the overlay lives, through which every pickable heads-up model is
// found. Of the heads-up items only the battle's rubber band is built yet: the operations on the
// others find no item and do nothing.
//
// With the wizard also the creature count icon ("Creature_Count_Icon"); always, unless "in game
// options"/"suppress scanner map" reads non-zero, the scanner map ("Scanner_Map"). The battle
// object adds the league table of a skirmish ("League_Table"), which "GlobalCommands" 66 shows
// and hides. An item that the dialog lacks is not built, with one warning.

#include <cstdint>
#include <iosfwd>
#include <memory>

class GuiW4dBoundedIdMapper;
class LevelInGame;
class VLGuiDialogData;
class VLGuiIngame;
class VLGuiIngameOverlayImpl;
class VLGuiIngameScaffold;
class VLGuiCreatureCountIcon;
class VLGuiLeagueTable;
class VLGuiScannerMap;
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

    // Null where not built.
    VLGuiCreatureCountIcon* creatureCountIcon() const;
    VLGuiScannerMap* scannerMap() const;
    VLGuiLeagueTable* leagueTable() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngameOverlay& overlay);

private:
    std::unique_ptr<VLGuiIngameOverlayImpl> pImpl_;
};
