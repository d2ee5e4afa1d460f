#pragma once
// VLGuiQBSPOptionsMenu: the set-up of a quick battle on this machine, on the dialog
// "Quick_Battle_Options_Menu": the eight player slots, three lists for the rules (magic items,
// statistics and talismans, win conditions), eleven sliders for their quantities and the chosen
// map, whose picture the change map button shows. The lists decide which sliders act: the magic
// items slider unless items are in character, experience with configurable statistics and mana,
// health and control with fixed ones, game time with a timed score and lives without, and the
// three talisman sliders only for fixed statistics with items not in character. Proceed reads
// string 10447 with fixed statistics and 10448 with configurable ones; it is disabled while the
// record names no map of the data base.
//
// Exit codes: 0 Proceed, 1 Change Map, 2 Cancel or the cancel key (command 1 of "MenuShortcuts").
// Proceed and Change Map store the controls into the record; a timed score stores one life. The
// record reaches the registry only when a screen that finished with Proceed goes.
//
// While a map is shown its preview texture group is locked; the screen unlocks it when it goes.

#include "game/screens/core/keylistener.hpp"
#include "game/screens/frontend/menuscreen.hpp"
#include "game/screens/frontend/qbspoptions.hpp"

#include "containers/string.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

class GuiTranslator;
class VLGuiListBox;
class VLGuiQBSPPlayerSelection;
class VLGuiQBSPPlayerSlot;
class VLGuiValueSlider;

class VLGuiQBSPOptionsMenu : public VLGuiMenuScreen, public VLGuiKeyListener
{
public:
    enum ExitCode
    {
        PROCEED = 0,
        CHANGE_MAP = 1,
        CANCEL = 2
    };

    // The sliders in the order of the record's quantities.
    enum Slider
    {
        EXPERIENCE_POINTS,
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

    // A record read from the registry.
    VLGuiQBSPOptionsMenu();
    explicit VLGuiQBSPOptionsMenu(const VLGuiQBSPOptions& options);
    ~VLGuiQBSPOptionsMenu() override;

    // As last stored by Proceed or Change Map.
    const VLGuiQBSPOptions& options() const { return options_; }

    VLGuiAnimatedPushButton& proceedButton() const { return *pProceedButton_; }
    VLGuiAnimatedPushButton& changeMapButton() const { return *pChangeMapButton_; }
    VLGuiValueSlider& slider(Slider which) const { return *sliders_.at(which); }
    VLGuiListBox& magicItemsList() const { return *pMagicItemsList_; }
    VLGuiListBox& statisticsList() const { return *pStatisticsList_; }
    VLGuiListBox& winConditionsList() const { return *pWinConditionsList_; }
    const VLGuiQBSPPlayerSlot& playerSlot(int slot) const { return *slots_.at(std::size_t(slot)); }
    // "?" while no map is chosen.
    const string& mapText() const;
    // The texture on the change map button (without extension) and the locked preview group
    // (empty when none).
    const string& previewKey() const { return previewKey_; }
    const string& lockedPreviewGroup() const { return lockedGroup_; }

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent& event, bool& playSound) override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBSPOptionsMenu& menu);

private:
    void build();
    void showMap();
    void buildSlots();
    VLGuiListBox* addList(std::string_view tag, std::string_view labelTag, std::uint32_t labelString,
                          std::initializer_list<std::uint32_t> entries, std::int32_t selected);
    void updateProceedText();
    void updateEnabledSliders();
    void storeValues();

    VLGuiQBSPOptions options_;
    const GuiTranslator* pShortcuts_;
    bool previewLocked_ = false;
    string lockedGroup_;
    string previewKey_;
    VLGuiAnimatedPushButton* pCancelButton_ = nullptr;
    VLGuiAnimatedPushButton* pChangeMapButton_ = nullptr;
    VLGuiAnimatedPushButton* pProceedButton_ = nullptr;
    VLGuiDialogText* pMapText_ = nullptr;
    std::unique_ptr<VLGuiQBSPPlayerSelection> pSelection_;
    std::vector<std::unique_ptr<VLGuiQBSPPlayerSlot>> slots_;
    std::unique_ptr<VLGuiListBox> pMagicItemsList_;
    std::unique_ptr<VLGuiListBox> pStatisticsList_;
    std::unique_ptr<VLGuiListBox> pWinConditionsList_;
    std::array<std::unique_ptr<VLGuiValueSlider>, N_SLIDERS> sliders_;
};
