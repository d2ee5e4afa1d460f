#pragma once
// VLGuiQBMPGameSelectMenu: the games on offer over the chosen connection, on the dialog
// "Quick_Battle_Multiplayer_Game_Selection_Menu". List Games asks for the host's address (TCP/IP)
// and opens the connection; the list then refreshes itself every interval ("GameSelectMenu"/
// "updateInterval (ms)" of the current user; 0 or missing: 0.25 s, and 250 is written back). Join
// joins the selected game (exit 1), Create hosts one under the name the create popup asks for
// (exit 2), Cancel leaves the connection and goes back (exit 0).
//
// A refresh rebuilds the list only when the names changed, keeping the selected name selected; a
// single empty answer after a non-empty one is ignored (the flag is shared by every instance, for
// the life of the process), so that a search that restarts does not blank the list. Each blocking
// network call (opening the connection, the first search, hosting, joining) first shows a
// "Big_Message_Only_Popup" notice and renders one frame. Failures show a "Big_Message_Popup" that
// deletes itself when closed. While a popup is up it has the input; the timed refresh goes on.

#include "game/screens/frontend/menuscreen.hpp"

#include "gui/updateresponder.hpp"
#include "simulation/timesources.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include <vector>

class DevTime;
class QBMPTCPIPParametersPopup;
class VLGuiListBox;
class VLGuiMultiplayerDataStore;
class VLGuiQBMPCreateGamePopup;

class VLGuiQBMPGameSelectMenu : public VLGuiMenuScreen, public GuiUpdateResponder
{
public:
    enum ExitCode
    {
        BACK = 0,
        JOINED = 1,
        HOSTING = 2
    };

    // The store is not owned; the timer runs on the device clock, or on the given one (tests).
    explicit VLGuiQBMPGameSelectMenu(VLGuiMultiplayerDataStore& store, const DevTime* pClock = nullptr);
    ~VLGuiQBMPGameSelectMenu() override;

    void widgetNotified(VLGuiNotifyingWidget* pWidget) override;
    string name() const override { return "VLGuiQBMPGameSelectMenu"; }
    // The timed refresh.
    void update() override;
    // The session list and the Join and List Games buttons brought up to date.
    void refresh();
    // The session list brought up to date with the network's answer: the names found, none when
    // the search failed. Entries hold the names as plain text (GuiW4dText::plain).
    void updateSessionList(const std::vector<string>& found);

    double refreshInterval() const { return interval_; }
    VLGuiListBox& listBox() const { return *pListBox_; }
    // Null while none is open.
    const VLGuiQBMPCreateGamePopup* createGamePopup() const { return pCreatePopup_.get(); }
    const QBMPTCPIPParametersPopup* tcpipPopup() const { return pTcpipPopup_.get(); }
    // The number of refreshes the timer made.
    int timedRefreshes() const { return timedRefreshes_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameSelectMenu& menu);

private:
    double elapsed() const;
    // Shows the notice and renders a frame; the notice goes with the returned popup.
    std::unique_ptr<VLGuiMessagePopup> showNotice(std::uint32_t stringId);
    bool openConnection();
    bool createGame(const string& name);
    bool joinGame();
    void setJoinEnabled(bool enabled);

    VLGuiMultiplayerDataStore& store_;
    PhysTimer timer_;
    double interval_ = 0.25;
    double nextRefresh_ = 0.0;
    bool autoRefresh_ = true;
    bool firstSearch_ = true;
    int timedRefreshes_ = 0;
    VLGuiAnimatedPushButton* pCancelButton_;
    VLGuiAnimatedPushButton* pCreateButton_;
    VLGuiAnimatedPushButton* pListGamesButton_;
    VLGuiAnimatedPushButton* pJoinButton_;
    std::unique_ptr<VLGuiListBox> pListBox_;
    std::unique_ptr<VLGuiQBMPCreateGamePopup> pCreatePopup_;
    std::unique_ptr<QBMPTCPIPParametersPopup> pTcpipPopup_;
};
