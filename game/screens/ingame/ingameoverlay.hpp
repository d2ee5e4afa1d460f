#pragma once
// VLGuiIngameOverlay: the battle's heads-up display over the in-game scaffold. It gives the
// heads-up scene its pick ids: a 500-id mapper registered with the in-game command group for the
// scaffold root's scene while the overlay lives, through which every pickable heads-up model is
// found.
//
// Always built: the inventory bank ("Inventory_Resource_Bank", the spell icons' slots), the
// conversation bank ("Conversation_Resource_Bank"), the remove-top icon, the pause icon (hidden),
// the rubber band and the message display ("Messages", refreshed with the lines of the screen
// before). With the local player's wizard also: the wizard icon bank, the wizard's own
// icon (its portrait wearing the class's faces), one spell icon per spell of its book, in the
// book's order, the view of its inventory in the inventory bank and the player alert bank. The battle object adds the diplomacy icon of a
// multiplayer game and the countdown timer. An item that the overlay dialog lacks is reported
// once as a warning and not built. Operations on an item that is not there do nothing.
//
// With the wizard also the creature count icon ("Creature_Count_Icon"); always, unless "in game
// options"/"suppress scanner map" reads non-zero, the scanner map ("Scanner_Map"). The battle
// object adds the league table of a skirmish or, with the store's records, of a multiplayer game
// ("League_Table"), which "GlobalCommands" 66 shows and hides.
//
// The countdown: at most one timer; the game type picks its item and clock (0 campaign,
// "Campaign_Countdown_Timer_Icon" on simulation time; 1 skirmish, "SP_Countdown_Timer_Icon" on the
// pausable real time; 2 multiplayer, "MP_Countdown_Timer_Icon" on real time), its tooltip is
// "Countdown_Timer_Tooltip". Starting one stops the one shown; at expiry the timer goes.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class GuiW4dBoundedIdMapper;
class LevelInGame;
class VLGuiConversationDescriptorI;
class VLGuiCountdownTimer;
class VLGuiDialogData;
class VLGuiDiplomacySetupIcon;
class VLGuiIngame;
class VLGuiIngameOverlayImpl;
class VLGuiIngameScaffold;
class VLGuiCreatureCountIcon;
class VLGuiLeagueTable;
class VLGuiMessageDisplay;
class VLGuiMultiplayerDataStore;
class VLGuiScannerMap;
class VLGuiInventoryView;
class VLGuiIRemoveTopIcon;
class VLGuiPauseIcon;
class VLGuiPlayerAlertBank;
class VLGuiResourceBank;
class VLGuiSpellIcon;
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
    // Hides the tooltip shown, stops the timer, deletes the items and takes the id mapper off the
    // command group.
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
    // The multiplayer form, its rows from the store's records.
    void createLeagueTable(const VLGuiMultiplayerDataStore& store);
    void toggleLeagueTable();

    // The message display's lines: a text added, and the store's chat history shown as it grows.
    // Nothing without the display.
    void addMessage(std::string_view text);
    void attachChatHistory(VLGuiMultiplayerDataStore& store);

    // The icon through which a spell was last cast; it becomes the current resource again.
    void setLastSpellIcon(VLGuiSpellIcon* pIcon);
    void reselectLastSpellIcon();
    // Deletes the first entry of the conversation bank of that name.
    void removeConversationIcon(std::string_view entryName);

    // Conversation icons: a new icon in the conversation bank takes the conversation over and
    // hands it to the battle when the player starts it. Without the icon's items the conversation
    // is deleted, with a warning.
    void addConversationIcon(VLGuiConversationDescriptorI* pConversation, VLGuiIngame& battle);

    // Game type 0 campaign, 1 skirmish, 2 multiplayer; seconds.
    void startCountdownTimer(std::int32_t type, double limit, double total);
    void stopCountdownTimer();
    bool hasCountdownTimer() const;
    // Null without one.
    VLGuiCountdownTimer* countdownTimer() const;
    // The timer's total and what is left of it; 0 without a timer.
    double countdownTotal() const;
    double countdownRemaining() const;

    // The items, null (or empty) where not built.
    // Null without the wizard's items.
    VLGuiWizardIconBank* wizardIconBank() const;
    VLGuiWizardIcon* wizardIcon() const;
    VLGuiInventoryView* inventoryView() const;
    VLGuiResourceBank& inventoryBank() const;
    VLGuiResourceBank& conversationBank() const;
    VLGuiSpellIcon* lastSpellIcon() const;
    VLGuiPlayerAlertBank* playerAlertBank() const;
    VLGuiIRemoveTopIcon* removeTopIcon() const;
    VLGuiPauseIcon* pauseIcon() const;
    VLGuiDiplomacySetupIcon* diplomacyIcon() const;
    // Null where not built.
    VLGuiCreatureCountIcon* creatureCountIcon() const;
    VLGuiScannerMap* scannerMap() const;
    VLGuiLeagueTable* leagueTable() const;
    VLGuiMessageDisplay* messageDisplay() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngameOverlay& overlay);

private:
    std::unique_ptr<VLGuiIngameOverlayImpl> pImpl_;
};
