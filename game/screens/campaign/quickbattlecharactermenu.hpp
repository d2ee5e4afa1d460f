#pragma once
// VLGuiQuickBattleCharacterMenu: the quick battle's character menu, on the dialog
// "Quick_Battle_Character_Menu". It shows the chosen wizard's portrait in its race ring (the race
// read from the character's name, "r1" to "r8"), the class's name, the experience points left in
// the character's pot, three statistic bars (maximum hit points, maximum mana, control limit) and
// the talisman box with their prices, and a countdown of the selection time. With magic items in
// character the talismans cannot be changed and a notice says so.
//
// Exits: 0 "Portmanteau_Button"; 1 "Cancel_Button" or command 1 of "MenuShortcuts", after every
// step bought on the three statistics has been given back into the pot; 2 the countdown ran out;
// 3 (multiplayer) the popup of a lost session or a migrated host closed, the network shut down.
// The multiplayer form has no cancel button, and command 1 only clears a focused chat line there;
// it shows the session's chat.
// A control whose item or tagged items are incomplete is reported and left out.
//
// A test may give the countdown a clock of its own.

#include "game/screens/core/keylistener.hpp"
#include "game/screens/frontend/menuscreen.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class DevTime;
class GuiTranslator;
class VLGuiCountdownTimer;
class VLGuiPortraitModel;
class VLGuiQBSPOptions;
class VLGuiMultiplayerDataStore;
class VLGuiRingModel;
class VLGuiSessionChat;
class VLGuiSessionPopup;
class VLGuiStatisticSpenderValue;
class VLLogCharacterData;

class VLGuiQuickBattleCharacterMenu : public VLGuiMenuScreen, public VLGuiKeyListener
{
public:
    enum ExitCode
    {
        PORTMANTEAU = 0,
        CANCEL = 1,
        TIME_OUT = 2,
        NETWORK_POPUP_CLOSED = 3
    };

    // Single player: the character is not owned; the times are seconds.
    VLGuiQuickBattleCharacterMenu(std::string_view dialogName, VLLogCharacterData& character, double timeLeft,
                                  double wholeTime, const VLGuiQBSPOptions& options,
                                  const DevTime* pTestClock = nullptr);
    // Multiplayer: the magic items type is the store's; the store is not owned.
    VLGuiQuickBattleCharacterMenu(std::string_view dialogName, VLLogCharacterData& character, double timeLeft,
                                  double wholeTime, VLGuiMultiplayerDataStore& store,
                                  const DevTime* pTestClock = nullptr);
    ~VLGuiQuickBattleCharacterMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    // Not handled.
    bool processCharEvent(const DevCharEvent& event, bool& playSound) override;

    // The countdown's seconds left.
    double timeRemaining() const;

    // Null for a control that was not built.
    VLGuiStatisticSpenderValue* health() const { return pHealth_.get(); }
    VLGuiStatisticSpenderValue* mana() const { return pMana_.get(); }
    VLGuiStatisticSpenderValue* controlLimit() const { return pControlLimit_.get(); }
    VLGuiStatisticSpenderValue* talismans() const { return pTalismans_.get(); }
    const string& experienceText() const;
    const string& wizardNameText() const;
    VLGuiAnimatedPushButton& portmanteauButton() const { return *pPortmanteauButton_; }
    // Null in multiplayer.
    VLGuiAnimatedPushButton* cancelButton() const { return pCancelButton_; }
    // Null in single player.
    VLGuiSessionPopup* sessionPopup() const { return pSession_.get(); }
    VLGuiSessionChat* chat() const { return pChat_.get(); }
    VLGuiCountdownTimer& countdown() const { return *pCountdown_; }
    VLGuiPortraitModel& portrait() const { return *pPortrait_; }
    VLGuiRingModel& ring() const { return *pRing_; }
    // Null without the notice.
    const VLGuiDialogText* talismanNotice() const { return pTalismanNotice_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQuickBattleCharacterMenu& menu);

private:
    VLGuiQuickBattleCharacterMenu(std::string_view dialogName, VLLogCharacterData& character, double timeLeft,
                                  double wholeTime, std::uint32_t magicItemsType, VLGuiMultiplayerDataStore* pStore,
                                  const DevTime* pTestClock);
    void buildPortrait();
    std::unique_ptr<VLGuiStatisticSpenderValue> makeBar(std::string_view tag, int statistic);
    std::unique_ptr<VLGuiStatisticSpenderValue> makeTalismanBox();
    void refreshExperience();
    void cancel();
    bool isModel(const VLGuiNotifyingWidget* pWidget) const;

    VLLogCharacterData* pCharacter_;
    VLGuiMultiplayerDataStore* pStore_;
    std::unique_ptr<VLGuiSessionChat> pChat_;
    std::unique_ptr<VLGuiSessionPopup> pSession_;
    VLGuiAnimatedPushButton* pPortmanteauButton_ = nullptr;
    VLGuiAnimatedPushButton* pCancelButton_ = nullptr;
    VLGuiDialogText* pExperience_ = nullptr;
    VLGuiDialogText* pWizardName_ = nullptr;
    VLGuiDialogText* pTalismanNotice_ = nullptr;
    std::unique_ptr<VLGuiPortraitModel> pPortrait_;
    std::unique_ptr<VLGuiRingModel> pRing_;
    std::unique_ptr<VLGuiCountdownTimer> pCountdown_;
    std::unique_ptr<VLGuiStatisticSpenderValue> pHealth_;
    std::unique_ptr<VLGuiStatisticSpenderValue> pMana_;
    std::unique_ptr<VLGuiStatisticSpenderValue> pControlLimit_;
    std::unique_ptr<VLGuiStatisticSpenderValue> pTalismans_;
    const GuiTranslator* pShortcuts_ = nullptr;
    bool shortcutsTaken_ = false;
};
