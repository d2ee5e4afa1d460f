#pragma once
// VLGuiDiplomacySetupScreen: the diplomacy screen over a running network battle, on the dialog
// "Diplomacy_Setup_Screen". One row for each other human player of the store (by id, at most
// seven) chooses how the local player's race regards his race and whether he is among the chat
// line's recipients; the ghosted button of a row shows how his race regards the local one, read
// again each refresh interval ("DiplomacySetupScreen" / "updateInterval (ms)", 1 s and 1000
// written when 0 or missing).
//
// Accept sets each row's disposition in the scenario (which sends it on in a session), rewrites
// the chat recipients, and tells each player whose disposition changed since the screen was
// built in a system chat line sent to him alone; exit 0. Cancel leaves all as it was (exit 0);
// command 1 of "MenuShortcuts" closes a focused chat line, else cancels. A player who leaves gets
// a message line and his row is cleared. The battle decided finishes the screen with exit 2; the
// session lost or the host migrated shows a popup, and once it closes the network is shut down
// (exit 1).

#include "game/screens/core/keylistener.hpp"
#include "game/screens/frontend/diplomacyentry.hpp"
#include "game/screens/frontend/menuscreen.hpp"

#include "gui/updateresponder.hpp"

#include <array>
#include <iosfwd>
#include <memory>
#include <vector>

class DevTime;
class PhysTimer;
class VLGuiDiplomacyControls;
class VLGuiMultiplayerDataStore;
class VLGuiPortraitModel;
class VLGuiRingModel;
class VLGuiSessionChat;
class VLGuiSessionPopup;

class VLGuiDiplomacySetupScreen : public VLGuiMenuScreen, public VLGuiKeyListener, public GuiUpdateResponder
{
public:
    enum ExitCode
    {
        BACK_TO_BATTLE = 0,
        SESSION_GONE = 1,
        BATTLE_ENDED = 2
    };
    static constexpr std::size_t nRows = 7;

    // The store is not owned. The refresh and the popup's timeout read the given clock (the real
    // time without one).
    explicit VLGuiDiplomacySetupScreen(VLGuiMultiplayerDataStore& store, const DevTime* pClock = nullptr);
    ~VLGuiDiplomacySetupScreen() override;

    string name() const override { return "VLGuiDiplomacySetupScreen"; }
    void update() override;
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    bool processKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool processCharEvent(const DevCharEvent&, bool&) override { return false; }

    // Null for an unused slot.
    VLGuiDiplomacyControls* row(std::size_t index) const { return rows_.at(index).get(); }
    const std::vector<VLGuiDiplomacyEntry>& startEntries() const { return startEntries_; }
    double refreshInterval() const { return interval_; }
    const string& titleText() const { return title_; }
    VLGuiAnimatedPushButton& acceptButton() const { return *pAccept_; }
    VLGuiAnimatedPushButton& cancelButton() const { return *pCancel_; }
    VLGuiSessionChat& chat() const { return *pChat_; }
    VLGuiSessionPopup& sessionPopup() const { return *pSession_; }

    // The other human players of the store in id order, as the scenario and the chat line see
    // them now.
    std::vector<VLGuiDiplomacyEntry> collectEntries() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDiplomacySetupScreen& screen);

private:
    void fillRows(const std::vector<VLGuiDiplomacyEntry>& entries);
    void accept();
    void announce(const VLGuiDiplomacyEntry& entry, std::int32_t oldDisposition);
    std::int32_t localRace() const;

    VLGuiMultiplayerDataStore& store_;
    VLGuiAnimatedPushButton* pCancel_ = nullptr;
    VLGuiAnimatedPushButton* pAccept_ = nullptr;
    std::unique_ptr<VLGuiPortraitModel> pPortrait_;
    std::unique_ptr<VLGuiRingModel> pRing_;
    std::array<std::unique_ptr<VLGuiDiplomacyControls>, nRows> rows_;
    std::unique_ptr<VLGuiSessionChat> pChat_;
    std::unique_ptr<VLGuiSessionPopup> pSession_;
    std::unique_ptr<PhysTimer> pTimer_;
    double interval_ = 1.0;
    double nextRefresh_ = 0.0;
    std::vector<VLGuiDiplomacyEntry> startEntries_;
    string title_;
};
