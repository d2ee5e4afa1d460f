#pragma once
// VLGuiQBMPOptionsMenu: the lobby of a multiplayer quick battle on the dialog
// "Quick_Battle_Options_Menu": the eight player slots, the chosen map, the three lists and eleven
// sliders of the game settings, the chat and the buttons Cancel, Change Map and Proceed.
//
// The host edits the settings (each change goes to everybody at once), changes the map (exit 3)
// and starts the game with Proceed once more than one player is human and every other player is
// ready (exit 2: the settings saved, START_GAME and the scoring option sent). Its own record is
// waited for at building, up to 60 s, and made ready. A client sees the settings read-only, may
// look at the maps (exit 4) and toggles its readiness with Proceed; the host's START_GAME ends
// its screen with exit 2, also while the leave question is up.
//
// The screen acts only on the store's notifications and the broker's events. What it reads from
// the store is bounded: a scenario index beyond the multiplayer maps shows "?", a record out of
// bounds an empty slot.
//
// The cancel key (command 1 of "MenuShortcuts") closes a focused chat line; otherwise, like
// Cancel, it asks whether to leave (Yes: exit 1). A lost session, the host gone or the local
// player removed shows a message that closes itself after its dialog's timeout: exit 0 with the
// network shut down.

#include "game/screens/core/keylistener.hpp"
#include "game/screens/core/multiplayerlistener.hpp"
#include "game/screens/frontend/menuscreen.hpp"

#include "containers/string.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>

class GuiTranslator;
class VLGuiListBox;
class VLGuiMessageDisplay;
class VLGuiMultiplayerDataStore;
class VLGuiQBMPPlayerSlot;
class VLGuiValueSlider;

class VLGuiQBMPOptionsMenu : public VLGuiMenuScreen, public VLGuiMultiplayerListener, public VLGuiKeyListener
{
public:
    enum ExitCode
    {
        SESSION_ENDED = 0,
        LEFT = 1,
        START = 2,
        CHANGE_MAP = 3,
        VIEW_MAPS = 4
    };
    enum List
    {
        MAGIC_ITEMS_LIST,
        STATISTICS_LIST,
        WIN_CONDITIONS_LIST,
        N_LISTS
    };
    enum Slider
    {
        EXPERIENCE,
        MAGIC_ITEMS,
        LIVES,
        GAME_TIME,
        SELECTION_TIME,
        CHAOS_TALISMANS,
        NEUTRAL_TALISMANS,
        LAW_TALISMANS,
        MANA_LEVEL,
        HEALTH_LEVEL,
        CONTROL_LIMIT,
        N_SLIDERS
    };

    VLGuiQBMPOptionsMenu(VLGuiMultiplayerDataStore& store, bool host);
    ~VLGuiQBMPOptionsMenu() override;

    bool isHost() const { return host_; }
    VLGuiListBox& list(List which) const { return *lists_.at(which); }
    VLGuiValueSlider& slider(Slider which) const { return *sliders_.at(which); }
    VLGuiQBMPPlayerSlot& slot(std::size_t index) const { return *slots_.at(index); }
    VLGuiAnimatedPushButton& proceedButton() const { return *pProceed_; }
    VLGuiAnimatedPushButton& changeMapButton() const { return *pChangeMap_; }
    const string& currentMapText() const;
    // The string id Proceed shows.
    std::uint32_t proceedText() const { return proceedText_; }
    VLGuiMessageDisplay& messageDisplay() const { return *pMessages_; }
    // Null when none is up.
    const VLGuiMessagePopup* errorPopup() const { return pErrorPopup_.get(); }

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent& event, bool& playSound) override;

    void playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag) override;
    void sessionLost() override;
    void hostMigrated() override;
    void gameStarting() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPOptionsMenu& menu);

protected:
    void popupAnswered(int result) override;

private:
    void waitForLocalPlayer();
    void applySliderRules();
    void showMap();
    void updateSlots();
    void updateProceed();
    void showStoreValues();
    void setProceedText(std::uint32_t id);
    void askToLeave();
    void showError(std::uint32_t stringId);
    void unlockPreviewGroup();

    VLGuiMultiplayerDataStore& store_;
    bool host_;
    const GuiTranslator* pShortcuts_;
    VLGuiAnimatedPushButton* pCancel_ = nullptr;
    VLGuiAnimatedPushButton* pChangeMap_ = nullptr;
    VLGuiAnimatedPushButton* pProceed_ = nullptr;
    VLGuiDialogText* pCurrentMap_ = nullptr;
    string previewKey_;
    bool previewLocked_ = false;
    string lockedGroup_;
    std::unique_ptr<VLGuiMessageDisplay> pMessages_;
    std::array<std::unique_ptr<VLGuiQBMPPlayerSlot>, 8> slots_;
    std::array<std::unique_ptr<VLGuiListBox>, N_LISTS> lists_;
    std::array<std::unique_ptr<VLGuiValueSlider>, N_SLIDERS> sliders_;
    std::unique_ptr<VLGuiMessagePopup> pErrorPopup_;
    std::uint32_t proceedText_ = 0;
    // Set while the store's values go into the widgets, whose notifications then say nothing new.
    bool showingStore_ = false;
};
