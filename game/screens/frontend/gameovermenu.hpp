#pragma once
// VLGuiGameOverMenu: the menu over a quick battle whose outcome is settled or whose local wizard
// has fallen, on the dialog "Game_Over_Menu", while the battle goes on behind it. Every wizard of
// the battle's cast is an entry, shown in the numbered portrait groups in ranking order (entries
// beyond the dialog's groups are ranked but not shown). A game for lives ranks the wizards with
// lives first, most lives first (at most the lives setting's maximum L: the key is 2147483647 -
// (L - lives)), then the dead by the whole seconds of their last death, the last to die first; a
// timed game ranks by total score; equal keys keep the cast's order.
//
// The selected wizard (first the local player's) shows its name, score, the thirteen statistics
// with their points and, in a game for lives, its lives; a click on another portrait or label
// selects that one. The title and the Return button follow the battle's state:
//   for lives: victory 10397; local out and at most one other race with lives 10214; local out
//              and two or more others 10214, Return 10226 (exit 1, watch on); local alive 10215,
//              Return 10228 (exit 2, a new wizard);
//   timed:     victory 10397; time left 10479, Return 10228 (exit 2) and a countdown; time over
//              18515 on a draw, else 10214.
// While the battle goes on, Exit asks first (10547) and the scores are refreshed every
// "ScoreUpdating" "UpdateInterval" seconds of real time (1 when unreadable); a timed game that
// ends meanwhile turns the title final, disables Return and lets Exit leave at once (exit 0).
// Command 1 of "MenuShortcuts" acts as Exit. Return puts the countdown's time back into the game
// data and the outcome back to NOT_CONCLUDED.
//
// Over a network game (made with the session's store) the entries are the store's players in id
// order, a human named by the session, a computer player by its wizard's class (an unknown
// wizard gives no name and the blank portrait); Exit reads 10225 and asks 10546. The session's
// chat ("Messages") comes back as the screen before left it: a closed chat line hands the focus to
// Return (else Exit), and command 1 only closes a focused chat line. A player who leaves adds a
// line; the session lost (Return disabled, 10015) or the host migrated (10491) shows a popup that
// closes itself, the question dropped; once it closes the network is shut down and the player
// leaves through Exit.

#include "game/screens/core/keylistener.hpp"
#include "game/screens/core/multiplayerlistener.hpp"
#include "game/screens/frontend/menuscreen.hpp"

#include "gui/updateresponder.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class DevTime;
class GuiTranslator;
class PhysTimer;
class VLGuiCountdownTimer;
class VLGuiGameOverEntry;
class VLGuiListBox;
class VLGuiMultiplayerDataStore;
class VLGuiSessionChat;
class VLGuiSessionPopup;

class VLGuiGameOverMenu : public VLGuiMenuScreen,
                          public VLGuiKeyListener,
                          public VLGuiMultiplayerListener,
                          public GuiUpdateResponder
{
public:
    enum ExitCode
    {
        EXIT = 0,
        WATCH_ON = 1,
        NEW_WIZARD = 2
    };

    // Single player, over the running scenario. The score timer reads the clock (the program's
    // real-time source unless a test gives its own).
    explicit VLGuiGameOverMenu(const DevTime* pClock = nullptr);
    // Over a network game; the store is not owned.
    explicit VLGuiGameOverMenu(VLGuiMultiplayerDataStore& store, const DevTime* pClock = nullptr);
    ~VLGuiGameOverMenu() override;

    string name() const override { return "VLGuiGameOverMenu"; }

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    // Not handled.
    bool processCharEvent(const DevCharEvent& event, bool& playSound) override;
    void update() override;

    // The session's events; the popup itself is the session popup's.
    void playerLeft(const NetPlayerInfo&, std::uint32_t, bool) override {}
    void sessionLost() override;
    void hostMigrated() override;
    void gameStarting() override {}

    // The ranking key of a game for lives: lives above the maximum rank as the maximum; without
    // lives, the whole seconds of the last death.
    static std::int32_t livesKey(std::int32_t lives, std::int32_t maximum, double deathTime);

    // In ranking order.
    const std::vector<std::unique_ptr<VLGuiGameOverEntry>>& entries() const { return entries_; }
    const std::vector<std::int32_t>& keys() const { return keys_; }
    // Null when the local player has no entry.
    const VLGuiGameOverEntry* selectedEntry() const { return pSelected_; }
    bool battleGoesOn() const { return battleGoesOn_; }
    std::uint32_t titleString() const { return titleString_; }
    // 0 without a Return button.
    std::uint32_t returnString() const { return returnString_; }
    const string& titleText() const;
    const string& wizardNameText() const;
    const string& scoreText() const;
    const string& statisticsLabelsText() const;
    const string& statisticsValuesText() const;
    // Empty in a timed game.
    const string& livesText() const;
    // Null without one.
    VLGuiAnimatedPushButton* returnButton() const { return pReturnButton_; }
    VLGuiAnimatedPushButton& exitButton() const { return *pExitButton_; }
    VLGuiCountdownTimer* countdownTimer() const { return pCountdown_.get(); }
    // The refreshes the score timer made.
    int timedRefreshes() const { return timedRefreshes_; }
    // Null outside a network game.
    VLGuiSessionChat* chat() const { return pChat_.get(); }
    VLGuiSessionPopup* sessionPopup() const { return pSession_.get(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiGameOverMenu& menu);

protected:
    void popupAnswered(int result) override;

private:
    struct Collected;
    VLGuiGameOverMenu(VLGuiMultiplayerDataStore* pStore, const DevTime* pClock);
    void collectEntries();
    void collectPlayers(Collected& collected);
    void collectCast(Collected& collected);
    void addEntry(Collected& collected, const string& name, const string& portrait, std::int32_t race,
                  std::int32_t lives, bool local) const;
    void chooseTitle();
    void buildScreen();
    void exitPressed();
    // Once a timed battle's time is over, the menu turns final: the outcome's title, Return
    // disabled. True when the time is over.
    bool concludeIfTimeIsOver();
    void select(VLGuiGameOverEntry* pEntry);
    void refresh(bool full);
    string portraitScoreText(const VLGuiGameOverEntry& entry) const;
    string statisticsText(std::int32_t race) const;
    double elapsed() const;

    std::vector<std::unique_ptr<VLGuiGameOverEntry>> entries_;
    std::vector<std::int32_t> keys_;
    VLGuiGameOverEntry* pSelected_ = nullptr;
    bool timedGame_ = false;
    bool scoringSystem_ = false;

    std::uint32_t titleString_ = 0;
    // 0: no Return button.
    std::uint32_t returnString_ = 0;
    int returnExitCode_ = EXIT;

    VLGuiDialogText* pTitle_ = nullptr;
    VLGuiDialogText* pWizardName_ = nullptr;
    VLGuiDialogText* pScore_ = nullptr;
    VLGuiDialogText* pStatsLabels_ = nullptr;
    VLGuiDialogText* pStatsValues_ = nullptr;
    VLGuiDialogText* pLivesLeft_ = nullptr;
    VLGuiAnimatedPushButton* pExitButton_ = nullptr;
    VLGuiAnimatedPushButton* pReturnButton_ = nullptr;
    std::unique_ptr<VLGuiCountdownTimer> pCountdown_;

    double maxNameWidth_ = 0.0;
    string truncationSuffix_;
    const GuiTranslator* pShortcuts_ = nullptr;
    bool shortcutsTaken_ = false;

    std::unique_ptr<PhysTimer> pScoreTimer_;
    double updateInterval_ = 1.0;
    double nextUpdate_ = 0.0;
    bool battleGoesOn_ = true;
    int timedRefreshes_ = 0;

    VLGuiMultiplayerDataStore* pStore_ = nullptr;
    std::unique_ptr<VLGuiSessionChat> pChat_;
    std::unique_ptr<VLGuiSessionPopup> pSession_;
};
