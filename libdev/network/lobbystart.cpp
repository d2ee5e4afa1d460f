// NetNetworkImpl's lobby half: the lobby interfaces, registration, the lobby-start check and its completion.

#include "network/impl/lobbyimpl.hpp"
#include "network/impl/networkimpl.hpp"
#include "network/impl/widetext.hpp"

#include "system/registry.hpp"

#include <cstdio>
#include <sstream>

namespace ps = platform::session;

namespace
{
constexpr std::uint32_t defaultLobbyPort = 2323;

// The lobby's own messages need no answer.
ps::Result lobbyMessage(void*, std::uint32_t, void*) { return ps::result::ok; }
} // namespace

// Drops the old interfaces before making new ones, so it can be called again. The legacy interface
// is kept even when initialising the newer one fails.
void NetNetworkImpl::createLobbyInterfaces()
{
    pLegacyLobby_.reset();
    pLobbiedApplication_.reset();
    pLegacyLobby_ = std::make_unique<ps::LegacyLobby>();
    pLobbiedApplication_ = std::make_unique<ps::LobbiedApplication>();
    // The call receives the address of hLobbyLaunchedConnection_. The rest of the lobby code reads
    // a nonzero handle as a launch through this interface, and zero as none.
    if (pLobbiedApplication_->initialize(nullptr, lobbyMessage, &hLobbyLaunchedConnection_, 0) != ps::result::ok)
    {
        lastError_ = NetError::COULD_NOT_CREATE_DIRECTPLAY;
        return;
    }
    lastError_ = NetError::OK;
    diagnostic("DirectPlayLobby has been created sucsessfully\n");
    char text[64];
    std::snprintf(text, sizeof text, "hLobbyLaunchedConnection_=%x\n", hLobbyLaunchedConnection_);
    diagnostic(text);
}

// Registers the same record with whichever interfaces exist. The legacy one takes the 8-bit
// strings as they are, the newer one needs them widened. Results are not checked, so a failed
// registration does not stop the game.
void NetNetworkImpl::registerWithLobbies()
{
    const NetRegistration& r = registration_;
    if (pLegacyLobby_)
    {
        ps::LegacyApplicationDesc desc;
        desc.applicationName = r.applicationName;
        desc.application = r.guid;
        desc.fileName = r.fileName;
        desc.commandLine = r.commandLine;
        desc.path = r.path;
        desc.currentDirectory = r.currentDirectory;
        desc.description = r.description;
        pLegacyLobby_->registerApplication(0, desc);
    }
    if (pLobbiedApplication_)
    {
        ps::ProgramDesc desc;
        desc.application = r.guid;
        desc.applicationName = netWiden(r.applicationName);
        desc.commandLine = netWiden(r.commandLine);
        desc.currentDirectory = netWiden(r.currentDirectory);
        desc.description = netWiden(r.description);
        // The game is its own launcher, so both roles get the same file name and, below, the same
        // path.
        desc.executableFileName = desc.launcherFileName = netWiden(r.fileName);
        desc.executablePath = desc.launcherPath = netWiden(r.path);
        pLobbiedApplication_->registerProgram(desc, 0);
    }
}

// Only the exact text "no" turns host migration off; a stored "0" counts as yes. The outcome is
// written back, so afterwards the registry holds a plain "yes" or "no" if the write succeeds.
bool NetNetworkImpl::lobbiedSessionFlags()
{
    SysRegistry& registry = SysRegistry::instance();
    const char* const key = "network\\lobbied game";
    const string value = registry.queryStringValue(key, "migratehost", SysRegistry::LOCAL_MACHINE);
    migrateHost_ = std::string_view(value) != "no";
    registry.setStringValue(key, "migratehost", migrateHost_ ? "yes" : "no", SysRegistry::LOCAL_MACHINE);
    return migrateHost_;
}

bool NetNetworkImpl::isLobbiedGame()
{
    if (!lobbyChecked_)
    {
        // Set before the check, so a call that arrives while it runs gets the current answer
        // instead of starting a second one.
        lobbyChecked_ = true;
        checkForLobbyStart();
    }
    return lobbiedGame_;
}

// Records the error and the state together. lobbiedGame_ is left alone, so isLobbiedGame can still
// answer true after a failed start; waitForLobbyStart is what reports the failure.
void NetNetworkImpl::failLobbyStart(NetError error)
{
    lastError_ = error;
    lobbyStart_ = NetLobbyStart::FAILED;
}

// Speaks only to the legacy lobby, and only when the newer one did not launch the game. A failed
// send replaces lastError_ but not lobbyStart_, so the order of this call and failLobbyStart
// decides which error remains.
void NetNetworkImpl::tellLegacyLobby(std::uint32_t value)
{
    if (hLobbyLaunchedConnection_ != 0 || !pLegacyLobby_)
        return;
    if (pLegacyLobby_->sendLobbyMessage(0, 0, value) != ps::result::ok)
    {
        diagnostic(value == ps::lobbyMessageConnectFailed ? "Cannot inform lobby of connection failed\n"
                                                          : "Cannot inform lobby of connection OK\n");
        lastError_ = NetError::FAILED_INITIALISE_CONNECTION;
    }
}

// The older lobby: true when it launched the process and the settings are built; false with the
// start failed (state 3) or with nothing found (state 0).
bool NetNetworkImpl::checkLegacyLobby()
{
    // The first call passes no buffer and only asks for the size. Success and "buffer too small"
    // both mean that settings exist; any other result means this lobby did not launch the game,
    // which is not a failure.
    std::uint32_t size = 0;
    const ps::Result first = pLegacyLobby_->getConnectionSettings(0, nullptr, &size);
    if (first != ps::result::ok && first != ps::result::legacyBufferTooSmall)
        return false;
    ps::LegacyConnection connection;
    if (pLegacyLobby_->getConnectionSettings(0, &connection, &size) != ps::result::ok)
    {
        diagnostic("Cannot get connection settings for Lobby3a\n");
        failLobbyStart(NetError::FAILED_INITIALISE_CONNECTION);
        return false;
    }
    // Another provider is treated as no lobby start, not as a failed one, so the caller can still
    // try the newer interface.
    if (connection.provider != ps::legacyProviderTcpip)
        return false;
    auto pSettings = std::make_unique<ps::ConnectionSettings>();
    pSettings->desc.application = connection.application;
    // One address object serves as the device address and, for a joiner, as the host address too.
    // The provider and port added further down therefore reach both.
    auto pAddress = std::make_shared<ps::Address>();
    pSettings->deviceAddresses.push_back(pAddress);
    pSettings->playerName = netWiden(connection.playerShortName);
    if (connection.flags & ps::legacyConnectionCreateSession)
    {
        isHost_ = true;
        pSettings->flags = ps::connectSettingsHost;
        pSettings->desc.flags = ps::sessionMigrateHost;
        pSettings->desc.maxPlayers = 8;
        pSettings->desc.currentPlayers = 0;
        pSettings->desc.sessionName = connection.sessionName;
        lobbiedGame_ = true;
    }
    else
    {
        isHost_ = false;
        // Only a joiner needs the lobby's address data, because it names the machine to connect
        // to. A host leaves pHostAddress unset.
        if (ps::buildFromDpAddress(*pAddress, connection.address.data(),
                                   static_cast<std::uint32_t>(connection.address.size())) != ps::result::ok)
        {
            diagnostic("BuildFromDPADDRESS\n");
            failLobbyStart(NetError::FAILED_INITIALISE_CONNECTION);
            return false;
        }
        pSettings->pHostAddress = pAddress;
    }
    if (pAddress->setSP(ps::providerTcpip) != ps::result::ok)
    {
        failLobbyStart(NetError::FAILED_INITIALISE_CONNECTION);
        return false;
    }
    // The port: the connection's port option when it holds a number, else the lobby's own.
    std::uint32_t port = defaultLobbyPort;
    if (const std::string_view option = options_.second; !option.empty())
    {
        std::uint32_t value = 0;
        // Five digits are enough for 65535 and cannot overflow 32 bits. "2400" is accepted,
        // "70000" fails the range test below, "123456" fails on length, and "0" is refused as
        // well. A bad option fails the start instead of falling back to the default port.
        bool ok = option.size() <= 5;
        for (const char c : option)
        {
            ok = ok && c >= '0' && c <= '9';
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (!ok || value == 0 || value > 65535)
        {
            failLobbyStart(NetError::FAILED_INITIALISE_CONNECTION);
            return false;
        }
        port = value;
    }
    if (pAddress->addComponent("port", &port, 4, ps::ComponentType::dword) != ps::result::ok)
    {
        failLobbyStart(NetError::FAILED_INITIALISE_CONNECTION);
        return false;
    }
    lobbiedGame_ = true;
    // The settings are handed over only after each step has succeeded, so a failure on the way
    // leaves pLobbySettings_ untouched.
    pLobbySettings_ = std::move(pSettings);
    return true;
}

// Looks for a launch by either lobby, then starts hosting or connecting. It ends with lobbyStart_
// at CONNECTING or FAILED, or unchanged when no launch was found. waitForLobbyStart does the rest.
void NetNetworkImpl::checkForLobbyStart()
{
    if (lobbyAware_ && pLegacyLobby_)
    {
        // The answer can be ignored because the outcome is also in the members: FAILED stops here,
        // and lobbiedGame_ tells the code below that settings are ready.
        checkLegacyLobby();
        if (lobbyStart_ == NetLobbyStart::FAILED)
            return;
    }
    if (!((lobbyAware_ && hLobbyLaunchedConnection_ != 0) || lobbiedGame_))
    {
        diagnostic("Application has NOT been launched from a lobby server.\n");
        return;
    }
    // Skipped when the legacy lobby has already supplied settings, since this query would replace
    // them.
    if (!lobbiedGame_)
    {
        std::uint32_t size = 0;
        // The same two steps as for the legacy lobby: ask for the size, then fetch. Here the
        // handle already says that a lobby launched the game, so an unexpected result is a
        // failure.
        const ps::Result first = pLobbiedApplication_->getConnectionSettings(hLobbyLaunchedConnection_, nullptr, &size, 0);
        if (first != ps::result::ok && first != ps::result::bufferTooSmall)
        {
            lobbyStart_ = NetLobbyStart::FAILED;
            return;
        }
        lobbiedGame_ = true;
        auto pSettings = std::make_unique<ps::ConnectionSettings>();
        if (pLobbiedApplication_->getConnectionSettings(hLobbyLaunchedConnection_, pSettings.get(), &size, 0) !=
            ps::result::ok)
        {
            diagnostic("GetConnectionSettings failed\n");
            failLobbyStart(NetError::COULD_NOT_INSTANTIATE_GAME);
            return;
        }
        // Handing the settings back is optional: success is logged, and a refusal does not stop
        // the start.
        if (pLobbiedApplication_->setConnectionSettings(hLobbyLaunchedConnection_, *pSettings, 0) == ps::result::ok)
            diagnostic("Reset connection settings with standard session flags\n");
        diagnostic("Application has been launched from a lobby server.\n");
        isHost_ = (pSettings->flags & ps::connectSettingsHost) != 0;
        pLobbySettings_ = std::move(pSettings);
    }
    pLobby_ = std::make_unique<NetLobby>(this);
    if (!pPeer_)
        createDirectPlay();
    ps::ConnectionSettings& settings = *pLobbySettings_;
    settings.desc.flags = lobbiedSessionFlags() ? ps::sessionMigrateHost : 0;
    settings.desc.flags |= ps::sessionMigrateHost;
    // Catches a createDirectPlay call that left no peer, and makes sure that the front() calls
    // below have an element to return.
    if (!pPeer_ || settings.deviceAddresses.empty())
    {
        failLobbyStart(NetError::COULD_NOT_CREATE_DIRECTPLAY);
        return;
    }
    // The raw pointers are borrowed for the host or connect call; the shared pointers in
    // pLobbySettings_ keep the addresses alive.
    std::vector<const ps::Address*> devices;
    for (const auto& pDevice : settings.deviceAddresses)
        devices.push_back(pDevice.get());
    if (isHost_)
    {
        diagnostic("connecting as host - immediate connection\n");
        allowNewPlayers_ = true;
        {
            // sessionLock_ guards the host and device addresses. It is held only for the
            // assignment and never across a call to the peer.
            std::lock_guard lock(sessionLock_);
            pHostAddress_.reset();
        }
        // Must be cleared before hosting: the host call itself brings the local player's report,
        // and clearing afterwards could erase it and leave waitForLobbyStart to time out.
        playerCreatedEvent_.clear();
        if (pPeer_->host(settings.desc, devices.data(), static_cast<std::uint32_t>(devices.size()), 0) < 0)
        {
            // The lobby is told first, so that the error from failLobbyStart is the one that
            // remains even if the message cannot be sent.
            tellLegacyLobby(ps::lobbyMessageConnectFailed);
            failLobbyStart(NetError::FAILED_INITIALISE_CONNECTION);
            return;
        }
        {
            std::lock_guard lock(sessionLock_);
            pDeviceAddress_ = settings.deviceAddresses.front();
        }
        tellLegacyLobby(ps::lobbyMessageConnectSucceeded);
        // Hosting has succeeded, but the state stays CONNECTING until waitForLobbyStart has seen
        // the local player and filled in the session data.
        lobbyStart_ = NetLobbyStart::CONNECTING;
        return;
    }
    diagnostic("connecting as client\n");
    {
        std::lock_guard lock(sessionLock_);
        pHostAddress_ = settings.pHostAddress;
        pDeviceAddress_ = settings.deviceAddresses.front();
    }
    ps::PlayerInfo info;
    info.name = settings.playerName;
    pPeer_->setPeerInfo(info, ps::infoName, ps::setPeerInfoSync); // the start goes on without it
    // Both events are cleared before connecting, so a quick answer is not lost and a signal from
    // an earlier session is not taken for this one.
    connectComplete_.clear();
    playerCreatedEvent_.clear();
    ps::AsyncHandle handle = 0;
    const ps::Result result =
        pPeer_->connect(settings.desc, settings.pHostAddress.get(), devices.front(), &handle, 0);
    diagnostic("connect returned\n");
    // A pending result is the normal asynchronous case: the real outcome arrives later through
    // connectComplete_ and connectResult_.
    if (result >= 0 || result == ps::result::pending)
    {
        lobbyStart_ = NetLobbyStart::CONNECTING;
        return;
    }
    // If the legacy lobby cannot be told either, the start ends with FAILED_INITIALISE_CONNECTION
    // instead of the error at the end.
    if (hLobbyLaunchedConnection_ == 0 && pLegacyLobby_ &&
        pLegacyLobby_->sendLobbyMessage(0, 0, ps::lobbyMessageConnectFailed) != ps::result::ok)
    {
        diagnostic("Cannot inform lobby of connection failed\n");
        failLobbyStart(NetError::FAILED_INITIALISE_CONNECTION);
        return;
    }
    failLobbyStart(NetError::COULD_NOT_INSTANTIATE_GAME);
}

// Waits only in the CONNECTING state; otherwise it returns the current state at once, so calling
// it again after STARTED or FAILED is harmless. CONNECTING also implies that pLobbySettings_ and
// pPeer_ were set.
NetLobbyStart NetNetworkImpl::waitForLobbyStart()
{
    if (lobbyStart_ != NetLobbyStart::CONNECTING)
        return lobbyStart_;
    diagnostic("Waiting for asynchronous lobby start\n");
    const ps::ConnectionSettings& settings = *pLobbySettings_;
    if (isHost_)
    {
        diagnostic("Host: connection has been completed\n");
        // The local player's report comes from the host call; it is queued before the session counts as open.
        if (!playerCreatedEvent_.wait(waitLimit()))
        {
            failLobbyStart(NetError::COULD_NOT_INSTANTIATE_GAME);
            return lobbyStart_;
        }
    }
    else
    {
        diagnostic("Joiner: looking for hConnectCompleteEvent_\n");
        // On a time-out the connect is still unanswered, so the peer is restarted after the
        // failure is recorded.
        if (!connectComplete_.wait(waitLimit()))
        {
            failLobbyStart(NetError::COULD_NOT_INSTANTIATE_GAME);
            restartPeer();
            return lobbyStart_;
        }
        diagnostic("connected\n");
        // The event says only that an answer came; connectResult_ says whether it was a success.
        if (connectResult_ < 0)
        {
            failLobbyStart(NetError::COULD_NOT_INSTANTIATE_GAME);
            tellLegacyLobby(ps::lobbyMessageConnectFailed);
            return lobbyStart_;
        }
        tellLegacyLobby(ps::lobbyMessageConnectSucceeded);
        sessionOpened_ = true;
        isHost_ = false;
        lastError_ = NetError::OK;
        diagnostic("Waiting on local player\n");
        if (!playerCreatedEvent_.wait(waitLimit()))
        {
            // The session is closed first, so the error set by failLobbyStart stands whatever
            // closeSession leaves in lastError_.
            closeSession();
            failLobbyStart(NetError::COULD_NOT_INSTANTIATE_GAME);
            return lobbyStart_;
        }
        diagnostic("got local player and connected OK\n");
        // Handles the messages that arrived during the wait; lastError_ is then reset so that
        // their result does not count against the start.
        processMessages();
        lastError_ = NetError::OK;
    }
    protocol_ = NetProtocol::LOBBY;
    // Must be set before giveLobbyPlayerName, which otherwise answers NOT_INITIALISED.
    connectionInitialised_ = true;
    std::ostringstream text;
    text << "Initialise Connection worked : protocol " << protocol_ << "\n";
    diagnostic(text.str().c_str());
    pPeer_->getCaps(&caps_, 0);
    readSendLimits();
    const string name = netNarrow(settings.desc.sessionName);
    {
        // The list is replaced by a single entry for the session now open, made under the lock
        // because it also copies the two guarded address pointers.
        std::lock_guard lock(sessionLock_);
        sessions_.clear();
        sessions_.push_back(std::make_unique<NetISession>(name, settings.desc.instance, settings.desc.application,
                                                          pHostAddress_, pDeviceAddress_));
    }
    sessionOpened_ = true;
    lastError_ = NetError::OK;
    diagnostic((string("Lobby has fully created game ") + name + "\n").c_str());
    // A refused name does not undo the start: the state still becomes STARTED, and only lastError_
    // shows the problem.
    lastError_ = giveLobbyPlayerName(netNarrow(settings.playerName));
    lobbyStart_ = NetLobbyStart::STARTED;
    return lobbyStart_;
}

NetError NetNetworkImpl::giveLobbyPlayerName(const string& name)
{
    if (!connectionInitialised_)
        return NetError::NOT_INITIALISED;
    ps::PlayerInfo info;
    // The name arrives already narrowed, so a character such as 0x141 goes out as "?" here, even
    // if the peer was given the original before connecting.
    info.name = netWiden(name);
    if (pPeer_->setPeerInfo(info, ps::infoName, ps::setPeerInfoSync) < 0)
        return NetError::COULD_NOT_CREATE_PLAYER;
    playerCreated_ = true;
    if (lobbiedGame_ && pLobby_)
        pLobby_->addPlayer(name);
    return NetError::OK;
}
