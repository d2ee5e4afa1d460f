#pragma once
// VLGuiPortmanteau: the screen on which the player arranges a character's spell book: the three
// talisman banks (the portmanteau's banks 0, 1 and 2 on the left, centre and right rows), the
// ingredient shelf, the spell previews, a bank toggle beside each bank, the alignment slider, a
// proceed button and, by the option flags, a return button and a countdown. Every change acts on
// the portmanteau at once; the screen keeps no copy, so every exit keeps the arrangement.
//
// Option flags (a sum): BANK_TOGGLES makes the toggles work (else they are disabled);
// ALIGNMENT_SLIDER the slider; COUNTDOWN gives the campaign form a countdown (the quick-battle
// form always has one); MOVABLE_TALISMANS lets talismans move between banks; REALM_MAP_BUTTON,
// else CHARACTER_BUTTON, else CANCEL_BUTTON picks the return button (none without the three).
// Exit codes: 0 the countdown ran out, 2 "Realm_Map_Button", 3 "Character_Button", 4
// "Cancel_Button", 5 "Proceed_Button". The "MenuShortcuts" cancel key is taken and leaves nothing.
//
// While the screen lives it is the current tooltip provider: the proceed and return buttons, the
// toggles (by their bank's alignment) and the slider get their tooltips from it. The shadow art
// shifts away from the pointer by its offset from the dialog's centre over the registry's
// "portmanteau" / "shadowScale" (40 when missing or 0).
//
// The network form shows the session's chat; a chat line that closes hands the focus to
// "Proceed_Button", and the cancel key closes a focused chat line.
//
// A test may give the countdown a clock of its own in place of the real-time clock.

#include "game/screens/core/keylistener.hpp"
#include "game/screens/core/tooltipprovider.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "gui/updateresponder.hpp"

#include "containers/string.hpp"
#include "maths/transform3d.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

class DevTime;
class GuiTranslator;
class VLGuiAlignmentSlider;
class VLGuiAnimatedPushButton;
class VLGuiCountdownTimer;
class VLGuiDialogData;
class VLGuiDialogScaffold;
class VLGuiKeyListenerCommandGroup;
class VLGuiMultiplayerDataStore;
class VLGuiPMSpellPreviewer;
class VLGuiSessionChat;
class VLGuiSessionPopup;
class VLGuiPortmanteauArtData;
class VLGuiPortmanteauDropCoordinator;
class VLGuiTalismanBank;
class VLGuiToggleButton;
class VLLogPortmanteau;
class W4dEntity;

class VLGuiPortmanteau : public VLGuiWidgetListener,
                         public GuiUpdateResponder,
                         public VLGuiKeyListener,
                         public VLGuiToolTipProvider
{
public:
    enum Options
    {
        PORTMANTEAU_BANK_TOGGLES = 1,
        PORTMANTEAU_ALIGNMENT_SLIDER = 2,
        PORTMANTEAU_COUNTDOWN = 4,
        PORTMANTEAU_MOVABLE_TALISMANS = 8,
        PORTMANTEAU_REALM_MAP_BUTTON = 16,
        PORTMANTEAU_CHARACTER_BUTTON = 32,
        PORTMANTEAU_CANCEL_BUTTON = 64
    };

    enum ExitCode
    {
        COUNTDOWN_OVER = 0,
        NETWORK_POPUP_CLOSED = 1,
        REALM_MAP = 2,
        CHARACTER = 3,
        CANCEL = 4,
        PROCEED = 5
    };

    // The campaign form: a countdown of the dialog's timeout only with PORTMANTEAU_COUNTDOWN. The
    // portmanteau is not owned and outlives the screen.
    VLGuiPortmanteau(int maximumMana, VLLogPortmanteau& portmanteau, int options, const DevTime* pTestClock = nullptr);
    // The quick-battle form: a countdown from the time limit, its face standing for the full time
    // (seconds).
    VLGuiPortmanteau(int maximumMana, VLLogPortmanteau& portmanteau, int options, double timeLimit, double fullTime,
                     const DevTime* pTestClock = nullptr);
    // The multiplayer form: the quick-battle form with the session's chat that also ends (exit 1)
    // once the popup of a lost session or a migrated host has closed, the network shut down; the
    // cancel key clears a focused chat line. The store is not owned.
    VLGuiPortmanteau(int maximumMana, VLLogPortmanteau& portmanteau, int options, double timeLimit, double fullTime,
                     VLGuiMultiplayerDataStore& store, const DevTime* pTestClock = nullptr);
    ~VLGuiPortmanteau() override;
    VLGuiPortmanteau(const VLGuiPortmanteau&) = delete;
    VLGuiPortmanteau& operator=(const VLGuiPortmanteau&) = delete;

    bool isFinished() const { return finished_; }
    // Meaningful once finished.
    int exitCode() const { return exitCode_; }
    int options() const { return options_; }
    // The countdown's seconds left; 0 without one.
    double timeRemaining() const;

    // The return button's textures named by the preview texture key become the named texture; the
    // key then becomes the name up to its first ".". Nothing without a return button.
    void setReturnButtonTexture(std::string_view textureName);
    const string& previewTextureKey() const { return previewTextureKey_; }

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent&, bool&) override { return false; }
    string name() const override { return "VLGuiPortmanteau"; }
    // The shadow follows the pointer.
    void update() override;

    // The tooltip of the proceed or return button, a toggle or the slider; null for anything else.
    VLGuiToolTip* createToolTip(GuiCursorTarget* pWidget, W4dEntity* pEntity) override;
    // The string id that createToolTip shows for the widget; 0 for none.
    std::uint32_t toolTipStringId(const GuiCursorTarget* pWidget) const;

    VLGuiDialogScaffold& scaffold() const { return *pScaffold_; }
    VLGuiTalismanBank& bank(int i) const { return *pBanks_[i]; }
    VLGuiToggleButton& toggle(int i) const { return *pToggles_[i]; }
    VLGuiAlignmentSlider& slider() const { return *pSlider_; }
    VLGuiAnimatedPushButton& proceedButton() const { return *pProceed_; }
    // Null without one.
    VLGuiAnimatedPushButton* returnButton() const { return pReturn_; }
    VLGuiCountdownTimer* countdown() const { return pCountdown_.get(); }
    // Null but in the multiplayer form.
    VLGuiSessionPopup* sessionPopup() const { return pSession_.get(); }
    VLGuiSessionChat* chat() const { return pChat_.get(); }
    W4dEntity& shadow() const { return *pShadow_; }
    const MexTransform3d& shadowRestingTransform() const { return shadowTransform_; }
    double shadowScale() const { return shadowScale_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiPortmanteau& screen);

private:
    // What every form builds.
    struct Common
    {
    };
    VLGuiPortmanteau(Common, int maximumMana, VLLogPortmanteau& portmanteau, int options);
    void buildCountdown(double timeLimit, double fullTime, const DevTime* pTestClock);
    void showBankAlignment(int toggle, int alignment);
    void setUpShadow();
    void finish(int exitCode);

    const VLGuiDialogData* pDialog_;
    VLGuiKeyListenerCommandGroup* pCommandGroup_;
    VLGuiDialogScaffold* pScaffold_;
    VLLogPortmanteau* pPortmanteau_;
    std::unique_ptr<VLGuiPortmanteauDropCoordinator> pCoordinator_;
    std::unique_ptr<VLGuiPortmanteauArtData> pArtData_;
    std::unique_ptr<VLGuiPMSpellPreviewer> pPreviewer_;
    VLGuiAlignmentSlider* pSlider_ = nullptr;
    VLGuiTalismanBank* pBanks_[3] = {nullptr, nullptr, nullptr};
    bool finished_ = false;
    int exitCode_ = 0;
    int options_;
    std::unique_ptr<VLGuiAnimatedPushButton> pProceedButton_;
    std::unique_ptr<VLGuiAnimatedPushButton> pReturnButton_;
    VLGuiAnimatedPushButton* pProceed_ = nullptr;
    VLGuiAnimatedPushButton* pReturn_ = nullptr;
    int returnExit_ = 0;
    std::uint32_t returnToolTip_ = 0;
    string previewTextureKey_;
    std::unique_ptr<VLGuiToggleButton> pToggleButtons_[3];
    VLGuiToggleButton* pToggles_[3] = {nullptr, nullptr, nullptr};
    W4dEntity* pShadow_ = nullptr;
    MexTransform3d shadowTransform_;
    float shadowCentreX_ = 0.0f;
    float shadowCentreY_ = 0.0f;
    double shadowScale_ = 40.0;
    std::unique_ptr<VLGuiCountdownTimer> pCountdown_;
    const GuiTranslator* pShortcuts_ = nullptr;
    std::unique_ptr<VLGuiSessionChat> pChat_;
    std::unique_ptr<VLGuiSessionPopup> pSession_;
};
