/*
 * Lets the player find, join or host a network session. update calls refresh whenever the interval
 * has passed; refresh asks the network for its sessions, and updateSessionList rebuilds the list
 * box only if the names differ. Buttons and popups report to widgetNotified, which opens the
 * connection, creates or joins a game and finishes the screen with BACK, HOSTING or JOINED. The
 * timed refresh is switched off before hosting or joining and comes back only on failure. The
 * selected row is passed to the network as the session's index, so the rows must keep the order of
 * sessionNames.
 */
#include "game/screens/frontend/qbmpgameselectmenu.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/multiplayerdatastore.hpp"
#include "game/screens/frontend/menucontext.hpp"
#include "game/screens/frontend/qbmpcreategamepopup.hpp"
#include "game/screens/frontend/qbmptcpipparameterspopup.hpp"

#include "devices/time.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dtext.hpp"
#include "network/network.hpp"
#include "system/registry.hpp"

namespace
{
constexpr std::uint32_t TITLE = 10271;
constexpr std::uint32_t OPENING = 10004;
constexpr std::uint32_t SEARCHING = 10005;
constexpr std::uint32_t CREATE_FAILED = 10009;
constexpr std::uint32_t JOINING = 10010;
constexpr std::uint32_t JOIN_FAILED = 10011;
constexpr std::uint32_t NOTHING_TO_JOIN = 10012;

constexpr const char* REGISTRY_KEY = "GameSelectMenu";
constexpr const char* INTERVAL_VALUE = "updateInterval (ms)";

// One empty answer after a non-empty one is ignored, across every instance of the screen.
bool emptyResultSeen = false;

bool isTcpip()
{
    return NetNetwork::instance().protocol() == NetProtocol::TCPIP;
}

bool isIpx()
{
    return NetNetwork::instance().protocol() == NetProtocol::IPX;
}
} // namespace

VLGuiQBMPGameSelectMenu::VLGuiQBMPGameSelectMenu(VLGuiMultiplayerDataStore& store, const DevTime* pClock)
    : VLGuiMenuScreen("Quick_Battle_Multiplayer_Game_Selection_Menu"), store_(store),
      timer_(pClock ? pClock : &DevTime::instance())
{
    addArt("Background_Art");
    addWatchfulHead("Watchful_Head");
    addText("Menu_Title_Static_Text", GuiResourceString(TITLE).text().view());
    // Owned by this screen and not by the base, so the destructor has to delete it itself.
    pListBox_ = std::make_unique<VLGuiListBox>(dialog().itemData("List_Box"), dialog(), scaffold());
    pCancelButton_ = addButton("Cancel_Button");
    pCreateButton_ = addButton("Create_Button");
    pListGamesButton_ = addButton("List_Games_Button");
    pJoinButton_ = addButton("Join_Button");
    listenTo(pCancelButton_);
    listenTo(pCreateButton_);
    listenTo(pListGamesButton_);
    listenTo(pJoinButton_);

    SysRegistry& registry = SysRegistry::instance();
    // The registry holds milliseconds and the screen counts in seconds: 5000 becomes 5.0. A value
    // of 0 keeps the built-in interval, which is then written back in milliseconds.
    const double interval = registry.queryIntegerValue(REGISTRY_KEY, INTERVAL_VALUE, SysRegistry::CURRENT_USER) / 1000.0;
    if (interval != 0.0)
        interval_ = interval;
    else
        registry.setIntegerValue(REGISTRY_KEY, INTERVAL_VALUE, std::uint32_t(interval_ * 1000.0),
                                 SysRegistry::CURRENT_USER);
    // The constructor does the first search itself below, so the first timed one is due a full
    // interval later.
    nextRefresh_ = elapsed() + interval_;

    // Only IPX is opened unasked. With another protocol and no open connection, the refresh below
    // just disables the join button until the player asks for the list.
    if (isIpx() && !NetNetwork::instance().isConnectionInitialised())
        openConnection();
    refresh();
}

VLGuiQBMPGameSelectMenu::~VLGuiQBMPGameSelectMenu()
{
    pCreatePopup_.reset();
    pTcpipPopup_.reset();
    // The list leaves the scaffold's command group before the base deletes the scaffold.
    pListBox_.reset();
}

double VLGuiQBMPGameSelectMenu::elapsed() const
{
    return timer_.time() - timer_.startTime();
}

void VLGuiQBMPGameSelectMenu::update()
{
    // With an interval of 5, a call at 17 that finds a refresh due since 10 refreshes once and
    // sets the next for 22.
    const double now = elapsed();
    if (now < nextRefresh_)
        return;
    // Missed intervals are not caught up.
    nextRefresh_ = now + interval_;
    // The due time has moved on even if the refresh is switched off, so switching it on again does
    // not set off an overdue search.
    if (autoRefresh_ && !isFinished())
    {
        ++timedRefreshes_;
        refresh();
    }
}

void VLGuiQBMPGameSelectMenu::setJoinEnabled(bool enabled)
{
    // Equality here means that the button is in the wrong state; otherwise it is left alone.
    if (pJoinButton_->isDisabled() == enabled)
        pJoinButton_->setDisabled(!enabled);
}

void VLGuiQBMPGameSelectMenu::refresh()
{
    NetNetwork& network = NetNetwork::instance();
    // Without a connection the rows stay as they are, and only joining is blocked.
    if (!network.isConnectionInitialised())
    {
        setJoinEnabled(false);
        return;
    }
    // Declared outside the block so that the notice stays up through the search, until the
    // function returns. It is shown once per screen, at the first search with an open connection;
    // timed searches run without it.
    std::unique_ptr<VLGuiMessagePopup> pNotice;
    if (firstSearch_)
    {
        firstSearch_ = false;
        pNotice = showNotice(SEARCHING);
    }
    // A failed search leaves names empty and is treated like an answer without sessions.
    std::vector<string> names;
    if (network.enumerateSessions() == NetError::OK)
        names = network.sessionNames();
    updateSessionList(names);
    // Comes after the list update, which can select a row or remove the last one.
    setJoinEnabled(pListBox_->size() > 0 && pListBox_->hasSelection());
    if (isIpx() && !pListGamesButton_->isDisabled())
        pListGamesButton_->setDisabled(true);
}

void VLGuiQBMPGameSelectMenu::updateSessionList(const std::vector<string>& found)
{
    VLGuiListBox& list = *pListBox_;
    // Hosts name their sessions: the names show as plain text, never read as markup.
    std::vector<string> names;
    names.reserve(found.size());
    for (const string& name : found)
        names.push_back(GuiW4dText::plain(name.view()));
    // With two rows shown and the flag clear, a first empty answer only sets the flag and the rows
    // stay. A second one clears the flag and goes on to compare 0 names with 2 rows, which empties
    // the list. An answer with names clears the flag too.
    if (names.empty() && !emptyResultSeen)
        emptyResultSeen = true;
    else
    {
        emptyResultSeen = false;
        // The sizes are compared first, so itemText is not asked for a row beyond the end. The
        // same names in another order count as a change.
        bool same = names.size() == list.size();
        for (std::size_t i = 0; same && i < names.size(); ++i)
            same = names[i] == list.itemText(i);
        if (!same)
        {
            const bool hadSelection = list.hasSelection();
            // The text is kept, not the row number, because a session may move. With C selected in
            // A, B, C, the answer B, C selects row 1. Of several equal names the first is
            // selected.
            const string selected = hadSelection ? list.itemText(list.selectedIndex()) : string();
            while (list.size() > 0)
                list.removeItem(list.size() - 1);
            for (std::size_t i = 0; i < names.size(); ++i)
                list.addItem(i, names[i].view());
            for (std::size_t i = 0; hadSelection && i < names.size(); ++i)
                if (names[i] == selected)
                {
                    list.select(i);
                    break;
                }
        }
    }
    // Reached also when nothing was rebuilt. If the selected session has gone, the selection falls
    // to the first row.
    if (!list.hasSelection() && list.size() > 0)
        list.select(0);
}

// The popup lives as long as the returned pointer, so the caller must hold it over the blocking
// call; a dropped result would delete the notice at once.
std::unique_ptr<VLGuiMessagePopup> VLGuiQBMPGameSelectMenu::showNotice(std::uint32_t stringId)
{
    constexpr bool keep = true;
    auto pNotice = std::make_unique<VLGuiMessagePopup>("Big_Message_Only_Popup",
                                                       GuiResourceString(stringId).text().view(), keep);
    // The notice shows while the next call blocks.
    VLGuiManager::instance().renderFrame();
    return pNotice;
}

bool VLGuiQBMPGameSelectMenu::openConnection()
{
    // The named local keeps the notice up until initialiseConnection has returned.
    const std::unique_ptr<VLGuiMessagePopup> pNotice = showNotice(OPENING);
    return NetNetwork::instance().initialiseConnection() == NetError::OK;
}

bool VLGuiQBMPGameSelectMenu::createGame(const string& name)
{
    NetNetwork& network = NetNetwork::instance();
    // A connection that does not open makes the hosting fail, which says so.
    if (!network.isConnectionInitialised())
        openConnection();
    // Old player records go before the session is created. If creation fails they stay cleared,
    // but the store keeps its former game name, which is set only on success.
    store_.clearPlayers();
    if (network.createGame(name, store_.playerName()) != NetError::OK)
    {
        tellPlayer(CREATE_FAILED);
        return false;
    }
    store_.setGameName(name);
    return true;
}

bool VLGuiQBMPGameSelectMenu::joinGame()
{
    // Tested again here, since the row number is read below and needs a selection.
    if (pListBox_->size() == 0 || !pListBox_->hasSelection())
    {
        tellPlayer(NOTHING_TO_JOIN);
        return false;
    }
    std::unique_ptr<VLGuiMessagePopup> pNotice = showNotice(JOINING);
    const bool joined =
        NetNetwork::instance().joinGame(std::uint32_t(pListBox_->selectedIndex()), store_.playerName()) == NetError::OK;
    if (!joined)
        tellPlayer(JOIN_FAILED);
    // The joining notice is still there when tellPlayer reports a failure, and is removed only
    // after that.
    pNotice.reset();
    return joined;
}

void VLGuiQBMPGameSelectMenu::widgetNotified(VLGuiNotifyingWidget* pWidget)
{
    // Once the screen has finished, late notifications must not start another network action or
    // change the exit code.
    if (isFinished())
        return;
    NetNetwork& network = NetNetwork::instance();
    if (pWidget == pCancelButton_)
    {
        if (network.isConnectionInitialised())
            network.shutdown();
        finish(BACK);
    }
    else if (pWidget == pCreateButton_)
    {
        // A second press while the popup is open does nothing.
        if (!pCreatePopup_)
        {
            pCreatePopup_ = std::make_unique<VLGuiQBMPCreateGamePopup>(store_.gameName().view());
            pCreatePopup_->addListener(this);
        }
    }
    else if (pCreatePopup_ && pWidget == pCreatePopup_.get())
    {
        // Notifications from a popup that is still open are ignored.
        if (!pCreatePopup_->isClosed())
            return;
        // Result and text are read before the popup is deleted; createGame runs after that, with
        // its own messages.
        const int result = pCreatePopup_->result();
        const string name = pCreatePopup_->text();
        pCreatePopup_->removeListener(this);
        pCreatePopup_.reset();
        if (result == VLGuiTextEntryPopup::ACCEPTED)
        {
            // Keeps timed searches away while the game is created. After success it stays off,
            // after failure the list is kept up to date again.
            autoRefresh_ = false;
            if (createGame(name))
                finish(HOSTING);
            else
                autoRefresh_ = true;
        }
    }
    else if (pWidget == pListGamesButton_)
    {
        // TCP/IP asks for its connection options first, and the connection is opened when that
        // popup is accepted. Other protocols open it at once.
        if (isTcpip())
        {
            if (!pTcpipPopup_)
            {
                pTcpipPopup_ = std::make_unique<QBMPTCPIPParametersPopup>(network.connectionOptions());
                pTcpipPopup_->addListener(this);
            }
        }
        else if (openConnection())
            refresh();
    }
    else if (pTcpipPopup_ && pWidget == pTcpipPopup_.get())
    {
        if (!pTcpipPopup_->isClosed())
            return;
        // As with the other popup, the answers are copied out before it is deleted. Any result but
        // ACCEPTED leaves the present connection untouched.
        const int result = pTcpipPopup_->result();
        const NetNetwork::ConnectionOptions options = pTcpipPopup_->connectionOptions();
        pTcpipPopup_->removeListener(this);
        pTcpipPopup_.reset();
        if (result == VLGuiTextEntryPopup::ACCEPTED)
        {
            if (network.isConnectionInitialised())
                network.shutdown();
            // The network forgets the providers and the choice at a shutdown: they are listed
            // and the store's connection chosen again.
            network.connections();
            network.chooseConnection(std::uint32_t(store_.connectionType()));
            // The options are set after the connection is chosen and before it is opened.
            network.setConnectionOptions(options);
            if (openConnection())
                refresh();
        }
    }
    else if (pWidget == pJoinButton_)
    {
        autoRefresh_ = false;
        if (joinGame())
            finish(JOINED);
        else
            autoRefresh_ = true;
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiQBMPGameSelectMenu&)
{
    vlGuiWriteBareDebug(out, "VLGuiQBMPGameSelectMenu");
    return out;
}
