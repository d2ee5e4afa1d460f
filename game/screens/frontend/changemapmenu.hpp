#pragma once
// VLGuiChangeMapMenu: the choice of a quick battle's map and its four map options (places of
// power, food, enchanted items, mana sprites) on the dialog "Change_Map_Menu". Mode 1 offers the
// skirmish maps of the game data base. The list names the maps; "Cycle_Map_Button" shows the
// chosen one's picture and description and steps to the next map, from the last to the first.
// While a map is shown its preview texture group is locked; another map's group takes its place.
// A map index the list lacks selects nothing and shows "?" without a picture; with no maps the
// button does nothing.
//
// Modes 2 (the host) and 3 (a client) offer the multiplayer maps and take their values from the
// multiplayer data store, with the session's chat under the "Messages" item. The host's slider
// moves go into the store and to everybody at once; Select sends the map only when it changed.
// A client's sliders and Select are disabled and its labels grey; the host's changes show as the
// store tells of them, while the client may still browse the list. The game starting ends the
// screen with exit 2; a lost session or the host gone shows a message that closes itself after
// its dialog's timeout, then exit 3 with the network shut down.
//
// Exit codes: 0 Select, 1 Cancel or the cancel key (command 1 of "MenuShortcuts"; with the chat
// line focused it closes the line only). The chosen values hold once finished.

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
class VLGuiScenarioData;
class VLGuiValueSlider;

class VLGuiChangeMapMenu : public VLGuiMenuScreen, public VLGuiKeyListener, public VLGuiMultiplayerListener
{
public:
    enum Mode
    {
        SKIRMISH = 1,
        MULTIPLAYER_HOST = 2,
        MULTIPLAYER_VIEW = 3
    };
    enum ExitCode
    {
        SELECT = 0,
        CANCEL = 1,
        GAME_STARTING = 2,
        SESSION_LOST = 3
    };

    VLGuiChangeMapMenu(Mode mode, std::int32_t mapIndex, std::int32_t placesOfPower, std::int32_t food,
                       std::int32_t enchantedItems, std::int32_t manaSprites);
    // Modes 2 and 3; the store (not owned) outlives the screen.
    VLGuiChangeMapMenu(Mode mode, VLGuiMultiplayerDataStore& store);
    ~VLGuiChangeMapMenu() override;

    Mode mode() const { return mode_; }
    // Null in mode 1.
    VLGuiMessageDisplay* messageDisplay() const { return pMessages_.get(); }
    const VLGuiMessagePopup* errorPopup() const { return pErrorPopup_.get(); }
    VLGuiAnimatedPushButton& selectButton() const { return *pSelectButton_; }

    std::int32_t mapIndex() const { return mapIndex_; }
    std::int32_t placesOfPower() const { return levels_[PLACES_OF_POWER]; }
    std::int32_t food() const { return levels_[FOOD]; }
    std::int32_t enchantedItems() const { return levels_[ENCHANTED_ITEMS]; }
    std::int32_t manaSprites() const { return levels_[MANA_SPRITES]; }

    // The texture now on the cycle button (without extension) and the locked preview group
    // (empty when none).
    const string& previewKey() const { return previewKey_; }
    const string& lockedPreviewGroup() const { return lockedGroup_; }
    VLGuiListBox& mapsList() const { return *pMapsList_; }
    VLGuiValueSlider& slider(std::size_t level) const { return *sliders_.at(level); }
    VLGuiAnimatedPushButton& cycleButton() const { return *pCycleButton_; }

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent& event, bool& playSound) override;

    void playerLeft(const NetPlayerInfo& player, std::uint32_t reason, bool flag) override;
    void sessionLost() override;
    void hostMigrated() override;
    void gameStarting() override;

    enum Level
    {
        PLACES_OF_POWER = 0,
        FOOD = 1,
        ENCHANTED_ITEMS = 2,
        MANA_SPRITES = 3
    };
    static constexpr std::size_t nLevels = 4;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiChangeMapMenu& menu);

private:
    void build();
    std::size_t mapCount() const;
    const VLGuiScenarioData& map(std::size_t index) const;
    void showStoreValues();
    void showError(std::uint32_t stringId);
    void showChosenMap();
    void lockPreviewGroup(const string& group);
    void unlockPreviewGroup();

    Mode mode_;
    VLGuiMultiplayerDataStore* pStore_ = nullptr;
    std::int32_t mapIndex_;
    std::array<std::int32_t, nLevels> levels_;
    const GuiTranslator* pShortcuts_;
    VLGuiAnimatedPushButton* pCancelButton_ = nullptr;
    VLGuiAnimatedPushButton* pSelectButton_ = nullptr;
    VLGuiAnimatedPushButton* pCycleButton_ = nullptr;
    std::unique_ptr<VLGuiListBox> pMapsList_;
    std::array<std::unique_ptr<VLGuiValueSlider>, nLevels> sliders_;
    bool previewLocked_ = false;
    string lockedGroup_;
    string previewKey_;
    std::unique_ptr<VLGuiMessageDisplay> pMessages_;
    std::unique_ptr<VLGuiMessagePopup> pErrorPopup_;
    bool showingStore_ = false;
};
