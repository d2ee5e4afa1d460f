/*
 * Runs a multiplayer session over the session layer's peer, with two threads meeting at a queue.
 * The peer's service thread enters through onMessage, which stores received buffers and small
 * records of this layer's own, marked by a first byte FF; processMessages on the game thread takes
 * them out and passes them through dispatch to the handler or to handleOwnPacket. Going out,
 * broadcastMessage gathers messages in pCurrent_, full compounds wait in outstanding_, and
 * flushCompounds sends them at the limited rate. A connection must be chosen and initialised
 * before hosting or joining. The queue, the sessions with their addresses, and the players each
 * have their own lock.
 */
#include "network/impl/networkimpl.hpp"
#include "network/impl/widetext.hpp"

#include "base/progressreporter.hpp"
#include "network/messagehandler.hpp"
#include "system/registry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

namespace ps = platform::session;

namespace
{
string narrow(const std::u16string& wide) { return netNarrow(wide); }
std::u16string widen(std::string_view text) { return netWiden(text); }

// Entry point for the peer's reports. The context is the object given to initialize in
// createDirectPlay and restartPeer, so it has to outlive the peer. What onMessage returns is the
// answer to the peer, not just a status.
ps::Result callback(void* pContext, ps::MessageId id, void* pMessage)
{
    return static_cast<NetNetworkImpl*>(pContext)->onMessage(id, pMessage);
}

// Copied bytewise because the offsets are not aligned: a ping's double starts at byte 6. The
// vector must already be long enough, and the number keeps the machine's own byte order.
void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
void putF64(std::vector<std::uint8_t>& bytes, std::size_t at, double value) { std::memcpy(&bytes[at], &value, 8); }

// Counterpart of putU32. It reads four bytes unchecked, so handleOwnPacket compares the packet's
// length first.
std::uint32_t getU32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// FF, kind 0, four bytes of the sending player's id, eight bytes of its clock: 2 + 4 + 8.
constexpr std::uint32_t pingLength = 14;
// Longest message that still fits an empty compound. broadcastMessage sends longer ones by
// themselves, which is why its append to a fresh compound needs no check.
constexpr std::uint32_t largestCompoundEntry = 2048 - NetICompoundMessage::headerSize - 2; // 2,038
} // namespace

// The flag stays up until a wait takes it or clear drops it, so a signal given before the game
// thread starts waiting is not lost.
void NetEvent::set()
{
    std::lock_guard lock(mutex_);
    set_ = true;
    signalled_.notify_one();
}

// Called before an operation is started, so that a signal left by an earlier one cannot be taken
// for its answer.
void NetEvent::clear()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

// Returns false when the limit passes without a signal. On success the flag is taken down again,
// so one set lets one wait through; testing the flag also keeps a spurious wake-up from counting.
bool NetEvent::wait(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    if (!signalled_.wait_for(lock, limit, [this] { return set_; }))
        return false;
    set_ = false;
    return true;
}

// Turns three registry switches into the flags given to sendTo. With async "no", guaranteed on and
// complete "no", the result is sendSync | sendGuaranteed, since the third switch is then
// overruled.
std::uint32_t netReadSendFlags()
{
    SysRegistry& registry = SysRegistry::instance();
    // Exactly "no" switches off; other text, such as "No" or "0", leaves the switch on.
    const auto on = [&](const char* name) {
        return std::string_view(registry.queryStringValue("network", name, SysRegistry::LOCAL_MACHINE)) != "no";
    };
    const bool async = on("send async");
    const bool guaranteed = on("send guaranteed");
    const bool complete = on("send complete");
    const auto diagnostic = [](const char* pText) {
        if (hasCurrentProgressReporter())
            currentProgressReporter().information(pText, 0);
    };
    std::uint32_t flags = 0;
    if (!async)
    {
        flags |= ps::sendSync;
        diagnostic("Send flags include SYNC\n");
    }
    if (guaranteed)
    {
        flags |= ps::sendGuaranteed;
        diagnostic("Send flags include GUARANTEED\n");
    }
    // Guaranteed sending wins over leaving out completion: sendNoComplete is set just when
    // guaranteed is off.
    if (!complete)
    {
        diagnostic("Send flags include NO COMPLETE\n");
        if (guaranteed)
            diagnostic("NET: Flag conflict: DPLAY8 cannot guarantee without COMPLETE (ignoring NO COMPLETE))\n");
        else
            flags |= ps::sendNoComplete;
    }
    return flags;
}

namespace
{
// The registry is read at the first send, so a change made later takes effect when the process is
// started again.
std::uint32_t sendFlags()
{
    static const std::uint32_t flags = netReadSendFlags(); // once per process
    return flags;
}
} // namespace

NetNetworkImpl::NetNetworkImpl(const DevTime& clock) : clock_(&clock)
{
    // May also change maxBytesPerSecond_, which readSendLimits can replace later with a figure for
    // the chosen protocol.
    registration_ = netReadRegistration(&maxBytesPerSecond_);
    applicationGuid_ = registration_.guid;
    // A registration without a file name leaves the process unaware of lobbies. The switch below
    // is the user's own setting, where the other network settings in this code come from the local
    // machine.
    if (!registration_.fileName.empty())
    {
        const string suppress = SysRegistry::instance().queryStringValue("network", "suppress lobby", SysRegistry::CURRENT_USER);
        if (std::string_view(suppress) != "yes")
        {
            lobbyAware_ = true;
            diagnostic((registration_.applicationName + " is lobby aware.\n").c_str());
        }
    }
    clock_.offset(clock.time());
    createDirectPlay();
    createLobbyInterfaces();
    if (lobbyAware_)
        registerWithLobbies();
    // broadcastMessage and flushCompounds use this compound without testing it, so it has to exist
    // from here until destruction.
    pCurrent_ = std::make_unique<NetICompoundMessage>(2048);
}

NetNetworkImpl::~NetNetworkImpl()
{
    // Has to come first, while the peer, the session and the current compound still exist.
    flushMessages();
    // shutdownDirectPlay may close the session and so flush again; flushMessages therefore tests
    // for a null compound.
    pCurrent_.reset();
    if (pHandler_)
        pHandler_->networkClosed();
    cancelSearch();
    shutdownDirectPlay();
    for (NetReceiveRecord& r : queue_)
        if (r.handle != NetReceiveRecord::ownRecord && pPeer_)
            pPeer_->returnBuffer(r.handle, 0);
    pLegacyLobby_.reset();
    pLobbiedApplication_.reset();
    pLobby_.reset();
    pLobbySettings_.reset();
}

void NetNetworkImpl::diagnostic(const char* pText) const
{
    if (hasCurrentProgressReporter())
        currentProgressReporter().information(pText, 0);
}

// With a link time-out of 2 seconds this gives 7 seconds.
std::chrono::milliseconds NetNetworkImpl::waitLimit() const
{
    // Longer than the layer's own connect time-out, so that its answer comes first.
    return 3 * ps::linkTimeout() + std::chrono::milliseconds(1000);
}

// The new peer is kept in a local until both initialize and getCaps succeed, so a peer that failed
// to start is not left in pPeer_. Reports arriving during initialize may still find pPeer_ null,
// which onMessage allows for.
NetError NetNetworkImpl::createDirectPlay()
{
    auto pPeer = std::make_unique<ps::Peer>();
    if (pPeer->initialize(this, callback, 0) != ps::result::ok || pPeer->getCaps(&caps_, 0) != ps::result::ok)
    {
        lastError_ = NetError::COULD_NOT_CREATE_DIRECTPLAY;
        return lastError_;
    }
    pPeer_ = std::move(pPeer);
    lastError_ = NetError::OK;
    diagnostic("DirectPlay has started\n");
    return lastError_;
}

// Ends a session or an unfinished connect by closing the peer, then makes the same object ready
// for another. pPeer_ must not be null. The chosen connection and the addresses are kept.
void NetNetworkImpl::restartPeer()
{
    pPeer_->close(0);
    pPeer_->initialize(this, callback, 0);
}

// A list that was found is kept and returned on later calls; an empty result is not, so the next
// call asks the layer again.
std::vector<string> NetNetworkImpl::connections()
{
    if (connectionsEnumerated_)
        return connectionNames_;
    diagnostic("Enumerating connections\n");
    if (!pPeer_)
        createDirectPlay();
    connectionRecords_.clear();
    // The choice is an index into the records being cleared, so it cannot outlive them.
    connectionChosen_ = false;
    connectionsEnumerated_ = false;
    connectionNames_.clear();
    std::uint32_t count = 0;
    std::vector<ps::ServiceProviderInfo> providers;
    // Asking with no buffer is how the count is obtained: bufferTooSmall is the good answer here,
    // and anything else is a failure.
    if (!pPeer_ || pPeer_->enumServiceProviders(nullptr, &count, 0) != ps::result::bufferTooSmall)
        lastError_ = NetError::ENUMERATE_CONNECTIONS_FAILED;
    else
    {
        providers.resize(count);
        if (pPeer_->enumServiceProviders(providers.data(), &count, 0) != ps::result::ok)
        {
            lastError_ = NetError::ENUMERATE_CONNECTIONS_FAILED;
            providers.clear();
        }
    }
    for (const ps::ServiceProviderInfo& p : providers)
    {
        // Names and records are added together, after this filter, so that a position in the
        // returned list is the index chooseConnection takes.
        if (p.guid != ps::providerIpx && p.guid != ps::providerTcpip)
            continue;
        const string name = narrow(p.name);
        connectionNames_.push_back(name);
        connectionRecords_.push_back(std::make_unique<NetConnectionData>(p.guid, name));
    }
    for (const string& name : connectionNames_)
    {
        const string line = string("    ") + name + "\n";
        diagnostic(line.c_str());
    }
    // Finding no usable provider counts as a failure, even when the layer's calls themselves
    // succeeded.
    connectionsEnumerated_ = !connectionNames_.empty();
    lastError_ = connectionsEnumerated_ ? NetError::OK : NetError::ENUMERATE_CONNECTIONS_FAILED;
    return connectionNames_;
}

// Takes an index into the list from connections() and only notes the choice; addresses are built
// later, by initialiseConnection.
NetError NetNetworkImpl::chooseConnection(std::uint32_t index)
{
    if (index >= connectionRecords_.size())
        return NetError::OK; // nothing to choose: the choice stays as it was
    const NetGuid& g = connectionRecords_[index]->provider();
    // The protocol decides whether a host name and port go into the addresses and which registry
    // entries readSendLimits looks up.
    protocol_ = g == ps::providerIpx      ? NetProtocol::IPX
                : g == ps::providerTcpip  ? NetProtocol::TCPIP
                : g == ps::providerModem  ? NetProtocol::MODEM
                : g == ps::providerSerial ? NetProtocol::SERIAL
                                          : NetProtocol::OTHER;
    connectionChosen_ = true;
    chosenIndex_ = index;
    char text[64];
    std::snprintf(text, sizeof text, "Connection chosen %u\n", index);
    diagnostic(text);
    return NetError::OK;
}

namespace
{
// Host name and port are added for TCP/IP alone, and just when given. *pOk turns false at the
// first step that fails; the address is returned even then, so the caller has to test *pOk before
// using it.
std::shared_ptr<ps::Address> addressFor(const NetGuid& provider, NetProtocol protocol,
                                        const NetNetwork::ConnectionOptions& options, bool* pOk)
{
    auto pAddress = std::make_shared<ps::Address>();
    *pOk = pAddress->setSP(provider) == ps::result::ok;
    if (*pOk && protocol == NetProtocol::TCPIP)
    {
        if (!options.first.empty())
        {
            std::u16string host = widen(options.first);
            // The terminating zero is part of the component and counts in its size: "abc" becomes
            // four 16-bit units, 8 bytes.
            host.push_back(0);
            *pOk = pAddress->addComponent("hostname", host.data(), static_cast<std::uint32_t>(2 * host.size()),
                                          ps::ComponentType::wideString) == ps::result::ok;
        }
        if (*pOk && !options.second.empty())
        {
            // A decimal number; anything else gives 0.
            std::uint32_t port = 0;
            for (const char c : std::string_view(options.second))
            {
                // The bound keeps the next step within 32 bits: 268,435,455 * 10 + 9 is
                // 2,684,354,559. Text such as "12a" drops the digits already read and ends as 0.
                if (c < '0' || c > '9' || port > 0x0FFFFFFF)
                {
                    port = 0;
                    break;
                }
                // "2302" builds up as 2, 23, 230, 2302.
                port = port * 10 + static_cast<std::uint32_t>(c - '0');
            }
            *pOk = pAddress->addComponent("port", &port, 4, ps::ComponentType::dword) == ps::result::ok;
        }
    }
    return pAddress;
}
} // namespace

// Turns the chosen connection into a device and a host address and reads the send limits for its
// protocol. A second call without a shutdown between answers ALREADY_CONNECTED and changes nothing
// else.
NetError NetNetworkImpl::initialiseConnection()
{
    // After a shutdown the peer is started again and the connections are listed anew. Listing
    // drops any former choice, so chooseConnection has to follow before this can succeed.
    if (!pPeer_ && createDirectPlay() == NetError::OK)
        connections();
    if (connectionInitialised_)
    {
        lastError_ = NetError::ALREADY_CONNECTED;
        return lastError_;
    }
    if (!connectionChosen_ || chosenIndex_ >= connectionRecords_.size())
    {
        lastError_ = NetError::FAILED_INITIALISE_CONNECTION;
        return lastError_;
    }
    const NetGuid provider = connectionRecords_[chosenIndex_]->provider();
    // For the lobby and unrecognised protocols no address is built, and whatever addresses are
    // already held stay in use.
    if (protocol_ != NetProtocol::LOBBY && protocol_ != NetProtocol::OTHER)
    {
        bool ok = false;
        auto pDevice = addressFor(provider, protocol_, options_, &ok);
        if (!ok)
        {
            lastError_ = NetError::FAILED_INITIALISE_CONNECTION;
            return lastError_;
        }
        auto pHost = addressFor(provider, protocol_, options_, &ok);
        if (!ok)
        {
            lastError_ = NetError::FAILED_INITIALISE_CONNECTION;
            return lastError_;
        }
        // Both addresses are finished before either is stored, so a failure leaves the old pair
        // whole. The lock is needed because a search response on the service thread also replaces
        // them.
        std::lock_guard lock(sessionLock_);
        pDeviceAddress_ = std::move(pDevice);
        pHostAddress_ = std::move(pHost);
    }
    connectionInitialised_ = true;
    std::ostringstream text;
    text << "Initialise Connection worked : protocol " << protocol_ << "\n";
    diagnostic(text.str().c_str());
    if (pPeer_)
        pPeer_->getCaps(&caps_, 0);
    readSendLimits();
    lastError_ = NetError::OK;
    return lastError_;
}

// Looks up limits under names ending in the protocol's name. A value of 0 keeps the current limit,
// which also keeps a zero from the registry out of the division below.
void NetNetworkImpl::readSendLimits()
{
    SysRegistry& registry = SysRegistry::instance();
    const std::string name(netProtocolName(protocol_));
    const std::uint32_t packets =
        registry.queryIntegerValue("network", "max packets per seconds " + name, SysRegistry::LOCAL_MACHINE);
    if (packets != 0)
        maxPacketsPerSecond_ = packets;
    const std::uint32_t bytes =
        registry.queryIntegerValue("network", "max bytes per seconds " + name, SysRegistry::LOCAL_MACHINE);
    if (bytes != 0)
        maxBytesPerSecond_ = bytes;
    // Seconds that must pass between compounds: 20 packets per second give 0.05.
    sendInterval_ = 1.0 / maxPacketsPerSecond_;
}

// --- receiving -----------------------------------------------------------------------------------

void NetNetworkImpl::queueRecord(std::uint8_t kind, std::uint32_t value)
{
    // FF kind | u32 value | f64 clock
    std::vector<std::uint8_t> bytes(14);
    // The mark by which dispatch tells this layer's packets from the game's.
    bytes[0] = 0xFF;
    bytes[1] = kind;
    putU32(bytes, 2, value);
    // handleOwnPacket takes just the value from such a record; the clock follows it as extra
    // bytes.
    putF64(bytes, 6, now());
    queueRecord(std::move(bytes));
}

void NetNetworkImpl::queueRecord(std::uint8_t kind, std::uint32_t id, std::uint32_t reason)
{
    // FF kind | u32 id | u32 reason | f64 clock
    std::vector<std::uint8_t> bytes(18);
    bytes[0] = 0xFF;
    bytes[1] = kind;
    putU32(bytes, 2, id);
    // The reason sits at byte 6, where the shorter record has its clock, so the two layouts cannot
    // be exchanged for the same kind.
    putU32(bytes, 6, reason);
    putF64(bytes, 10, now());
    queueRecord(std::move(bytes));
}

// The sender is left at its default, which has to be 0: handleOwnPacket ignores kinds 2 to 5 from
// anyone else.
void NetNetworkImpl::queueRecord(std::vector<std::uint8_t> bytes)
{
    NetReceiveRecord r;
    r.own = std::move(bytes);
    r.pData = r.own.data();
    r.length = static_cast<std::uint32_t>(r.own.size());
    r.handle = NetReceiveRecord::ownRecord;
    std::lock_guard lock(queueLock_);
    queue_.push_back(std::move(r));
    // Taken again from the record in its final place, so that the pointer belongs to the bytes the
    // queue now owns.
    queue_.back().pData = queue_.back().own.data();
}

// Runs on the peer's service thread. It mostly updates a few flags and queues work, leaving the
// player list and most handler calls to processMessages. The results matter: they can refuse a
// search query or a connection, and for received data they decide who holds the buffer.
ps::Result NetNetworkImpl::onMessage(ps::MessageId id, void* pMessage)
{
    char text[96];
    switch (id)
    {
    case ps::MessageId::asyncOpComplete:
        // The completion of a search already cancelled carries another handle and must not end the
        // one now running.
        if (static_cast<ps::AsyncOpCompleteMessage*>(pMessage)->handle == searchHandle_)
        {
            searchHandle_ = 0;
            searching_ = false;
        }
        return ps::result::ok;
    case ps::MessageId::connectComplete:
        // Stored before the event is set, since joinGame reads it as soon as it wakes.
        connectResult_ = static_cast<ps::ConnectCompleteMessage*>(pMessage)->result;
        connectComplete_.set();
        return ps::result::ok;
    case ps::MessageId::createPlayer:
    {
        diagnostic("CreatePlayer callback detected.\n");
        const PlayerId player = static_cast<ps::CreatePlayerMessage*>(pMessage)->id;
        ps::PlayerInfo info;
        // A player whose details cannot be read is neither queued nor signalled; if it was the
        // local one, the waiting host or join call runs into its time limit.
        if (!pPeer_ || pPeer_->getPeerInfo(player, nullptr, 0) != ps::result::bufferTooSmall ||
            pPeer_->getPeerInfo(player, &info, 0) != ps::result::ok)
            return ps::result::ok;
        const bool local = (info.flags & ps::playerLocal) != 0;
        // Set before the event and the record, so the game thread already knows its own id when it
        // goes on.
        if (local)
            dpid_ = player;
        // Queued before the event wakes the game thread, whose next processMessages then has it.
        queueRecord(2, player);
        if (local)
            playerCreatedEvent_.set();
        // queueRecord takes and releases this same lock itself, so it is called before the lock is
        // taken here.
        std::lock_guard lock(queueLock_);
        std::snprintf(text, sizeof text, "player added ID: %d local:%d\n", static_cast<int>(player), local);
        diagnostic(text);
        return ps::result::ok;
    }
    case ps::MessageId::destroyPlayer:
    {
        const auto& m = *static_cast<ps::DestroyPlayerMessage*>(pMessage);
        queueRecord(3, m.id, m.reason);
        std::lock_guard lock(queueLock_);
        std::snprintf(text, sizeof text, "player destroyed ID: %d\n", static_cast<int>(m.id));
        diagnostic(text);
        return ps::result::ok;
    }
    case ps::MessageId::enumHostsQuery:
        // While new players are barred the session stays out of other computers' searches, besides
        // refusing their connections under indicateConnect.
        return allowNewPlayers_ ? ps::result::ok : ps::result::hostRejectedEnum;
    case ps::MessageId::enumHostsResponse:
    {
        const auto& m = *static_cast<ps::EnumHostsResponseMessage*>(pMessage);
        // Sessions without a description or a name are not listed, nor are full ones, such as 16
        // players of 16.
        if (!m.pDesc || m.pDesc->sessionName.empty() || m.pDesc->maxPlayers == m.pDesc->currentPlayers)
            return ps::result::ok;
        const string name = narrow(m.pDesc->sessionName);
        {
            std::lock_guard lock(sessionLock_);
            // A host may answer a running search many times, so a session is known by its instance
            // and listed once. New ones go to the end, which leaves the indices already shown to
            // the player as they were.
            const bool listed = std::any_of(sessions_.begin(), sessions_.end(),
                                            [&](const auto& s) { return s->instance() == m.pDesc->instance; });
            if (!listed && m.pSender)
            {
                // Duplicates let the entry outlive the message. The latest response also replaces
                // the shared addresses, which is why joinGame puts back those of the session it
                // joins.
                if (m.pDevice)
                    pDeviceAddress_ = m.pDevice->duplicate();
                pHostAddress_ = m.pSender->duplicate();
                sessions_.push_back(std::make_unique<NetISession>(name, m.pDesc->instance, m.pDesc->application,
                                                                  pHostAddress_, pDeviceAddress_));
            }
        }
        // This handler call comes on the service thread, unlike messageReceived. sessionLock_ is
        // released by now, so a call to sessionNames does not have to wait for it.
        if (pHandler_)
            pHandler_->sessionsChanged();
        return ps::result::ok;
    }
    case ps::MessageId::hostMigrate:
    {
        const PlayerId newHost = static_cast<ps::HostMigrateMessage*>(pMessage)->newHost;
        // Takes effect at once, while the handler hears of the new host later, when the record is
        // processed.
        if (newHost == dpid_)
            isHost_ = true;
        std::snprintf(text, sizeof text, "host migrated with new player id: %xd\n", newHost);
        diagnostic(text);
        queueRecord(5, newHost);
        return ps::result::ok;
    }
    case ps::MessageId::indicateConnect:
        return allowNewPlayers_ ? ps::result::ok : ps::result::cantCreatePlayer;
    case ps::MessageId::receive:
    {
        const auto& m = *static_cast<ps::ReceiveMessage*>(pMessage);
        if (m.size == 0 || !m.pData)
            return ps::result::ok;
        NetReceiveRecord r;
        r.sender = m.sender;
        r.pData = m.pData;
        r.length = m.size;
        // The data is not copied: pData points into the peer's buffer, and successPending keeps
        // that buffer for us. The handle must go back through returnBuffer, which processMessages
        // does after dispatch and shutdownDirectPlay does for records still waiting.
        r.handle = m.buffer;
        std::lock_guard lock(queueLock_);
        queue_.push_back(std::move(r));
        return ps::result::successPending;
    }
    case ps::MessageId::terminateSession:
    {
        const ps::Result result = static_cast<ps::TerminateSessionMessage*>(pMessage)->result;
        std::snprintf(text, sizeof text, "session terminated with hresult: %xd\n", static_cast<unsigned>(result));
        diagnostic(text);
        queueRecord(4, static_cast<std::uint32_t>(result));
        return ps::result::ok;
    }
    case ps::MessageId::sendComplete:
        return ps::result::ok;
    }
    return ps::result::ok;
}

// Sends what is due, then works through the queue until it is empty. The result is lastError_,
// which an earlier operation may have set, so it does not speak for the messages just handled.
NetError NetNetworkImpl::processMessages()
{
    if (!sessionOpened_ || !pPeer_)
    {
        lastError_ = NetError::NOT_IN_GAME;
        return lastError_;
    }
    flushCompounds();
    // At most one round of pings in 2 seconds, however often this is called.
    if (pingsOn_ && now() - lastPingTime_ > 2.0)
        sendPing();
    // Tested again for each record, because a handler called from dispatch may close the session;
    // the remaining records then stay queued.
    while (sessionOpened_ && pPeer_)
    {
        NetReceiveRecord r;
        {
            // Held just while one record is taken out, so the service thread can go on queueing
            // while the handler works.
            std::lock_guard lock(queueLock_);
            if (queue_.empty())
                break;
            r = std::move(queue_.front());
            queue_.pop_front();
            if (r.handle == NetReceiveRecord::ownRecord)
                r.pData = r.own.data();
        }
        // Must come before returnBuffer, since the handler reads straight from the peer's buffer.
        // A handler that needs the bytes later has to copy them.
        dispatch(r.sender, r.pData, r.length);
        // Counts this layer's own records too, 14 or 18 bytes each; clientBytes_ counts game
        // messages alone.
        receivedBytes_ += r.length;
        ++receivedPackets_;
        if (r.handle != NetReceiveRecord::ownRecord)
            pPeer_->returnBuffer(r.handle, 0);
    }
    return lastError_;
}

// A first byte of FF is reserved for this layer, so a game message must not begin with it.
// handleOwnPacket calls back here for each message in a compound, so those are counted and
// delivered one by one.
void NetNetworkImpl::dispatch(PlayerId sender, const std::uint8_t* pBytes, std::uint32_t length)
{
    if (length > 0 && pBytes[0] == 0xFF)
    {
        handleOwnPacket(sender, pBytes, length);
        return;
    }
    clientBytes_ += length;
    ++clientPackets_;
    if (pHandler_)
        pHandler_->messageReceived(sender, pBytes, length);
    else
        diagnostic("Discarded client message - no handler\n");
}

// Asks the peer for the player's details, first with no buffer, where bufferTooSmall means the
// player is known. *pInfo is written on success alone, with a ping of 0.
bool NetNetworkImpl::readPlayer(PlayerId id, NetPlayerInfo* pInfo)
{
    ps::PlayerInfo info;
    if (!pPeer_ || pPeer_->getPeerInfo(id, nullptr, 0) != ps::result::bufferTooSmall ||
        pPeer_->getPeerInfo(id, &info, 0) != ps::result::ok)
        return false;
    *pInfo = NetPlayerInfo(narrow(info.name), id, 0.0, (info.flags & ps::playerLocal) != 0,
                           (info.flags & ps::playerHost) != 0);
    return true;
}

// The second byte selects the action: 0 ping, 1 compound, 2 player created, 3 player destroyed, 4
// session terminated, 5 host migrated. Packets too short for their kind are dropped without an
// error.
void NetNetworkImpl::handleOwnPacket(PlayerId sender, const std::uint8_t* pBytes, std::uint32_t length)
{
    if (length <= 1)
        return;
    const std::uint8_t kind = pBytes[1];
    // Kinds 2 to 5 are this layer's own records; from another computer they mean nothing.
    if (kind >= 2 && kind <= 5 && sender != 0)
        return;
    switch (kind)
    {
    case 0:
    {
        if (length != pingLength)
            return;
        const PlayerId originator = getU32(pBytes + 2);
        double sent = 0.0;
        std::memcpy(&sent, pBytes + 6, 8);
        if (originator != dpid_)
        {
            // Sent back unchanged so that the originator can find its own time stamp; the clocks
            // of two computers are never compared.
            sendMessage(sender, pBytes, length); // answered unchanged
            return;
        }
        // Our own ping back: each answered once, by a player it was sent to, as the time since it left.
        std::deque<double>& pings = unansweredPings_[sender];
        // Exact comparison of doubles works because the same bits come back. No match means a
        // repeated answer, or one to a ping older than the eight that sendPing keeps.
        const auto stamp = std::find(pings.begin(), pings.end(), sent);
        if (stamp == pings.end())
        {
            ++droppedPingAnswers_;
            return;
        }
        pings.erase(stamp);
        std::lock_guard lock(playerLock_);
        // A ping sent at 12.50 and answered at 12.58 gives 0.08 seconds; a negative difference
        // becomes 0.
        for (NetPlayerInfo& p : players_)
            if (p.id() == sender)
                p.ping(std::max(0.0, now() - sent));
        return;
    }
    case 1:
    {
        // These bytes may come from another computer, so count and entries are read only after
        // isValid has accepted them.
        NetICompoundMessage compound(pBytes, length);
        if (!compound.isValid())
            return;
        // Entries go out under the compound's sender, in index order. One may itself be a packet
        // of this layer, since dispatch looks at its first byte again.
        for (std::uint32_t i = 0; i < compound.count(); ++i)
            if (compound.entryLength(i) > 0)
                dispatch(sender, compound.entry(i), compound.entryLength(i));
        return;
    }
    case 2:
    {
        if (length < 6)
            return;
        NetPlayerInfo player;
        // The details are read now, not when the record was queued. A player who has left in the
        // meantime fails here and is not announced, and the record of the departure then finds
        // nobody to remove.
        if (!readPlayer(getU32(pBytes + 2), &player))
            return;
        std::lock_guard lock(playerLock_);
        // Keeps a player already in the list from being announced twice by this path.
        if (std::find(players_.begin(), players_.end(), player) != players_.end())
            return;
        if (lobbiedGame_ && pLobby_)
            pLobby_->addPlayer(player.name());
        players_.push_back(player);
        // The handler runs with playerLock_ held, so whatever it calls back, such as sendMessage,
        // takes that lock again on the same thread.
        if (pHandler_)
            pHandler_->playerAdded(player);
        return;
    }
    case 3:
    {
        if (length < 10)
            return;
        const PlayerId id = getU32(pBytes + 2);
        const std::uint32_t reason = getU32(pBytes + 6);
        std::lock_guard lock(playerLock_);
        const auto it = std::find_if(players_.begin(), players_.end(), [id](const auto& p) { return p.id() == id; });
        if (it == players_.end())
            return;
        // Copied before the entry is erased, because the handler is told about the player
        // afterwards.
        const NetPlayerInfo gone = *it;
        players_.erase(it);
        unansweredPings_.erase(id);
        // Reasons 1 to 4 are passed on as 0 to 3, and others as 1: 3 becomes 2, 7 becomes 1.
        if (pHandler_)
            pHandler_->playerRemoved(gone, reason >= 1 && reason <= 4 ? reason - 1 : 1, gone.isHost());
        if (isHost_)
            pPeer_->destroyPeer(id, nullptr, 0, 0);
        return;
    }
    case 4:
    {
        if (length < 6)
            return;
        const auto result = static_cast<ps::Result>(getU32(pBytes + 2));
        // Other results, such as an ordinary end, are not reported. The session still counts as
        // open afterwards, until closeSession is called.
        if ((result == ps::result::connectionLost || result == ps::result::hostTerminatedSession) && pHandler_)
            pHandler_->sessionLost();
        return;
    }
    case 5:
        if (pHandler_)
            pHandler_->hostMigrated();
        return;
    default:
        return;
    }
}

// --- sending -------------------------------------------------------------------------------------

NetError NetNetworkImpl::sendMessage(PlayerId to, const std::uint8_t* pBytes, std::uint32_t length)
{
    if (!sessionOpened_)
        return lastError_ = NetError::NOT_IN_GAME;
    // 2,048 bytes still pass, which is also the capacity of a compound.
    if (length > 2048)
        return lastError_ = NetError::VERY_LARGE_MESSAGE;
    std::lock_guard lock(playerLock_);
    // The player must be in players_, so a newcomer can be sent to once processMessages has
    // handled the record of its creation.
    if (std::none_of(players_.begin(), players_.end(), [to](const auto& p) { return p.id() == to; }))
        return lastError_ = NetError::INVALID_PLAYER;
    ps::AsyncHandle handle = 0;
    const ps::Result result = pPeer_ ? pPeer_->sendTo(to, pBytes, length, 0, &handle, sendFlags()) : ps::result::generic;
    // A send that is still under way counts as sent; its later completion report is not evaluated.
    if (result != ps::result::ok && result != ps::result::successPending)
        return lastError_ = NetError::SEND_FAILED;
    sentBytes_ += length;
    ++sentPackets_;
    // Direct messages and pings move this time too, and so put off the next compound.
    lastSendTime_ = now();
    return lastError_ = NetError::OK;
}

// For mode 1 the result is that of the last send, or the earlier lastError_ when there is nobody
// to send to. A message put into a compound leaves lastError_ as it was, since it has not been
// sent yet.
NetError NetNetworkImpl::broadcastMessage(const std::uint8_t* pBytes, std::uint32_t length, int mode)
{
    if (!sessionOpened_)
        return lastError_ = NetError::NOT_IN_GAME;
    if (length >= 2049)
        return lastError_ = NetError::VERY_LARGE_MESSAGE;
    if (mode == 1)
    {
        // Held while sendMessage takes it again, so playerLock_ has to be a lock the same thread
        // can take more than once.
        std::lock_guard lock(playerLock_);
        const std::vector<NetPlayerInfo> list = players_;
        for (const NetPlayerInfo& p : list)
            if (p.id() != dpid_)
                sendMessage(p.id(), pBytes, length);
        return lastError_;
    }
    // A message of 2,040 bytes, for example, is within the limit of 2,048 but above 2,038.
    if (length > largestCompoundEntry)
    {
        // Fits no compound: it leaves at once, after everything gathered before it.
        flushMessages();
        return broadcastMessage(pBytes, length, 1);
    }
    // A refused append means the compound is full. With 1,500 bytes gathered, a message of 600
    // closes it: the old one joins the back of outstanding_, and the message starts a new one, so
    // the order is kept.
    if (!pCurrent_->append(pBytes, length))
    {
        outstanding_.push_back(std::move(pCurrent_));
        pCurrent_ = std::make_unique<NetICompoundMessage>(2048);
        pCurrent_->append(pBytes, length);
    }
    return lastError_;
}

// Offers the handler the space left in a compound just before it is sent: with 1,500 of 2,048
// bytes used, room is 548. Without a handler, or when it declines, the compound goes as it is.
void NetNetworkImpl::fillCompound(NetICompoundMessage& compound)
{
    if (!pHandler_)
        return;
    const std::uint32_t room = compound.capacity() - compound.totalLength();
    const std::uint8_t* pBytes = nullptr;
    std::uint32_t length = 0;
    if (!pHandler_->fillBandwidth(&pBytes, &length, room))
        return;
    if (length > room && hasErrorReporter())
        errorReporter().information("handler has used more bandwidth than was available!\n", 1);
    if (pBytes && length > 0)
        compound.append(pBytes, length);
}

// Mode 1 sends the compound straight to the players; any other mode would pack it into another
// compound.
NetError NetNetworkImpl::sendCompound(NetICompoundMessage& compound)
{
    return broadcastMessage(compound.bytes(), compound.totalLength(), 1);
}

// Sends at most one compound per call, and none until sendInterval_ has passed since the last
// send. With an interval of 0.05 seconds and calls each frame, that means up to about 20 compounds
// a second.
void NetNetworkImpl::flushCompounds()
{
    if (!(now() - lastSendTime_ > sendInterval_))
        return;
    if (outstanding_.empty())
    {
        // With nothing waiting, the current compound goes even if partly full, so small messages
        // are not held back until it fills. The count is tested afterwards because the handler may
        // have added to an empty one.
        fillCompound(*pCurrent_);
        if (pCurrent_->count() > 0)
        {
            sendCompound(*pCurrent_);
            pCurrent_->reset();
        }
        return;
    }
    // The oldest compound goes first, as its messages were gathered before those in pCurrent_. It
    // leaves the queue before the handler is asked to fill it.
    std::unique_ptr<NetICompoundMessage> pOldest = std::move(outstanding_.front());
    outstanding_.pop_front();
    fillCompound(*pOldest);
    sendCompound(*pOldest);
}

// Sends everything gathered, oldest first, regardless of the rate and without asking the handler
// to fill the space. Outside a session the waiting compounds are discarded, while the current one
// keeps its messages.
void NetNetworkImpl::flushMessages()
{
    while (!outstanding_.empty())
    {
        std::unique_ptr<NetICompoundMessage> pOldest = std::move(outstanding_.front());
        outstanding_.pop_front();
        if (sessionOpened_)
            sendCompound(*pOldest);
    }
    if (sessionOpened_ && pCurrent_ && pCurrent_->count() > 0)
    {
        sendCompound(*pCurrent_);
        pCurrent_->reset();
    }
}

NetError NetNetworkImpl::sendPing()
{
    if (!sessionOpened_)
        return lastError_ = NetError::NOT_IN_GAME;
    std::vector<std::uint8_t> ping(pingLength);
    ping[0] = 0xFF;
    ping[1] = 0;
    // Lets the receiver tell a ping it has to answer from its own coming back.
    putU32(ping, 2, dpid_);
    const double time = now();
    putF64(ping, 6, time);
    lastPingTime_ = time;
    {
        // Each stamp is noted before the ping leaves, so that its answer finds it.
        std::lock_guard lock(playerLock_);
        for (const NetPlayerInfo& p : players_)
            if (p.id() != dpid_)
            {
                std::deque<double>& pings = unansweredPings_[p.id()];
                pings.push_back(time);
                // Keeps the latest eight per player, about 16 seconds at one ping in 2 seconds, so
                // a player who does not answer cannot make the list grow.
                if (pings.size() > 8)
                    pings.pop_front();
            }
    }
    return broadcastMessage(ping.data(), pingLength, 1);
}

// --- sessions ------------------------------------------------------------------------------------

void NetNetworkImpl::cancelSearch()
{
    // Read once, because the service thread may set it to 0 between the test and the call.
    const ps::AsyncHandle handle = searchHandle_;
    if (searching_ && handle != 0 && pPeer_)
        pPeer_->cancelAsyncOperation(handle, 0);
    searching_ = false;
}

// Starts a search and returns at once; sessions come in later through onMessage, and sessionNames
// shows those found so far. It may be called repeatedly while a list is on display.
NetError NetNetworkImpl::enumerateSessions()
{
    if (!pPeer_)
        return lastError_ = NetError::ENUMERATE_SESSIONS_FAILED;
    ps::ApplicationDesc desc;
    desc.application = applicationGuid_;
    {
        std::lock_guard lock(sessionLock_);
        if (searching_)
        {
            // A call during a running search keeps the list, so that it does not empty at each
            // refresh. After 150 seconds it is cleared, which drops games that are gone.
            if (now() - sessionsClearedTime_ > 150.0)
            {
                cancelSearch();
                sessions_.clear();
                sessionsClearedTime_ = now();
            }
        }
        else
        {
            sessions_.clear();
            sessionsClearedTime_ = now();
        }
    }
    cancelSearch();
    // Set before the search starts, as reports may come on the service thread before enumHosts
    // returns.
    searching_ = true;
    std::shared_ptr<ps::Address> pHost;
    std::shared_ptr<ps::Address> pDevice;
    {
        // Holding shared pointers keeps these addresses alive even if a response replaces the
        // members during the call.
        std::lock_guard lock(sessionLock_);
        pHost = pHostAddress_;
        pDevice = pDeviceAddress_;
    }
    ps::AsyncHandle handle = 0;
    const ps::Result result =
        pPeer_->enumHosts(desc, pHost.get(), pDevice.get(), 0, 500, 0xFFFFFFFF, &handle, 0);
    searchHandle_ = handle;
    if (result < 0 && result != ps::result::pending)
    {
        searching_ = false;
        return lastError_ = NetError::ENUMERATE_SESSIONS_FAILED;
    }
    return lastError_ = NetError::OK;
}

// A position in this list is the index joinGame takes, as long as the list has not been cleared in
// between.
std::vector<string> NetNetworkImpl::sessionNames()
{
    std::vector<string> names;
    if (!connectionInitialised_)
    {
        lastError_ = NetError::NOT_INITIALISED;
        return names;
    }
    std::lock_guard lock(sessionLock_);
    for (const auto& s : sessions_)
        names.push_back(s->name());
    return names;
}

// Sets just the name, and waits until it is set, so that it is in place before hosting or
// connecting begins. pPeer_ must not be null.
NetError NetNetworkImpl::setPlayerName(const string& name)
{
    ps::PlayerInfo info;
    info.name = widen(name);
    return pPeer_->setPeerInfo(info, ps::infoName, ps::setPeerInfoSync) < 0 ? NetError::COULD_NOT_INSTANTIATE_GAME
                                                                            : NetError::OK;
}

// Writes the answer back as "yes" or "no", so the registry holds an explicit value after the first
// game is hosted. Anything but "no" counts as yes.
bool NetNetworkImpl::sessionFlags()
{
    SysRegistry& registry = SysRegistry::instance();
    const string value = registry.queryStringValue("network", "migratehost", SysRegistry::LOCAL_MACHINE);
    migrateHost_ = std::string_view(value) != "no";
    registry.setStringValue("network", "migratehost", migrateHost_ ? "yes" : "no", SysRegistry::LOCAL_MACHINE);
    return migrateHost_;
}

// Hosts a session and waits until the local player exists, so on success the game can send and
// list players at once. Each failed step is named in the diagnostics.
NetError NetNetworkImpl::createGame(const string& sessionName, const string& playerName)
{
    // Which step failed, with the layer's result where it gave one.
    const auto failed = [this](const char* pStep, std::optional<ps::Result> result = std::nullopt) {
        std::ostringstream text;
        text << "Create game failed: " << pStep;
        if (result)
            text << " (result 0x" << std::hex << std::setw(8) << std::setfill('0')
                 << static_cast<std::uint32_t>(*result) << ")";
        text << "\n";
        diagnostic(text.str().c_str());
    };
    if (!pPeer_ && createDirectPlay() != NetError::OK)
    {
        failed("the session layer did not start");
        return lastError_;
    }
    if (!connectionInitialised_ && initialiseConnection() != NetError::OK)
    {
        failed("the connection did not initialise");
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    }
    // Opened before hosting, because onMessage consults it as soon as others find the session.
    allowNewPlayers_ = true;
    cancelSearch();
    if (setPlayerName(playerName) != NetError::OK)
    {
        failed("the player name was not taken");
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    }
    ps::ApplicationDesc desc;
    desc.flags = sessionFlags() ? ps::sessionMigrateHost : 0;
    desc.application = applicationGuid_;
    desc.maxPlayers = 16;
    desc.sessionName = widen(sessionName);
    // Cleared before host(), which may bring the signal before it returns.
    playerCreatedEvent_.clear();
    // Set ahead of host(), so reports arriving during the call already find it; the failures up to
    // the player's creation take it back.
    isHost_ = true;
    std::shared_ptr<ps::Address> pDevice;
    {
        std::lock_guard lock(sessionLock_);
        pDevice = pDeviceAddress_;
    }
    if (!pDevice)
    {
        isHost_ = false;
        failed("no device address");
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    }
    const ps::Address* devices[] = {pDevice.get()};
    if (const ps::Result hosted = pPeer_->host(desc, devices, 1, 0); hosted < 0)
    {
        isHost_ = false;
        failed(("hosting on port " + std::to_string(pDevice->port())).c_str(), hosted);
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    }
    if (!playerCreatedEvent_.wait(waitLimit()))
    {
        isHost_ = false;
        // Hosting had been accepted, so the peer has to be restarted to end it.
        restartPeer();
        failed("the host's player was not created in time");
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    }
    // processMessages refuses to work without an open session. Calling it here puts the local
    // player into players_ before the game goes on.
    sessionOpened_ = true;
    processMessages();
    ps::ApplicationDesc hosted;
    // The session's instance is read back from the layer, since the description given to host()
    // did not contain one.
    if (const ps::Result sized = pPeer_->getApplicationDesc(nullptr, 0); sized != ps::result::bufferTooSmall)
    {
        failed("sizing the session's description", sized);
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    }
    if (const ps::Result got = pPeer_->getApplicationDesc(&hosted, 0); got != ps::result::ok)
    {
        failed("reading the session's description", got);
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    }
    {
        std::lock_guard lock(sessionLock_);
        sessions_.push_back(std::make_unique<NetISession>(sessionName, hosted.instance, hosted.application,
                                                          pHostAddress_, pDeviceAddress_));
    }
    const string text = string("Created game ") + sessionName + "\n";
    diagnostic(text.c_str());
    return lastError_ = NetError::OK;
}

// Joins the session at this position in sessionNames. It blocks the game thread, first for the
// connection's answer and then for the local player.
NetError NetNetworkImpl::joinGame(std::uint32_t index, const string& playerName)
{
    {
        std::lock_guard lock(sessionLock_);
        if (sessions_.empty())
            return lastError_ = NetError::NO_GAMES_TO_JOIN;
        if (sessionOpened_)
            return lastError_ = NetError::ALREADY_IN_GAME;
        if (index >= sessions_.size())
            return lastError_ = NetError::GAME_NOT_FOUND;
    }
    if (!connectionInitialised_)
        initialiseConnection();
    cancelSearch();
    if (!pPeer_ || setPlayerName(playerName) != NetError::OK)
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    ps::ApplicationDesc desc;
    string name;
    {
        // The shared addresses belong to whichever host answered the search last, so those of the
        // chosen session are put in their place before connecting.
        std::lock_guard lock(sessionLock_);
        const NetISession& chosen = *sessions_[index];
        desc.instance = chosen.instance();
        desc.application = chosen.application();
        pHostAddress_ = chosen.hostAddress();
        pDeviceAddress_ = chosen.deviceAddress();
        name = chosen.name();
    }
    // Both events are cleared before connect starts, since either may be set before the call
    // returns.
    connectComplete_.clear();
    playerCreatedEvent_.clear();
    ps::AsyncHandle handle = 0;
    const ps::Result result = pPeer_->connect(desc, pHostAddress_.get(), pDeviceAddress_.get(), &handle,
                                              ps::connectOkToQueryForAddressing);
    if (result < 0 && result != ps::result::pending)
        return lastError_ = result == ps::result::cantCreatePlayer ? static_cast<NetError>(18)
                                                                  : NetError::COULD_NOT_INSTANTIATE_GAME;
    if (!connectComplete_.wait(waitLimit()))
    {
        // Drops the unanswered attempt, so that it cannot complete later behind the caller's back.
        restartPeer();
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    }
    if (connectResult_ < 0)
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    sessionOpened_ = true;
    isHost_ = false;
    lastError_ = NetError::OK;
    {
        std::lock_guard lock(sessionLock_);
        // Copied before the list is cleared. Afterwards the joined session is the only entry,
        // which print relies on when it shows the first one as open.
        const NetGuid instance = sessions_[index]->instance();
        const NetGuid application = sessions_[index]->application();
        sessions_.clear();
        sessions_.push_back(std::make_unique<NetISession>(name, instance, application, pHostAddress_, pDeviceAddress_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!playerCreatedEvent_.wait(waitLimit()))
    {
        // The session already counts as open here, so a full close is needed, not just a restart
        // of the peer.
        closeSession();
        return lastError_ = NetError::COULD_NOT_INSTANTIATE_GAME;
    }
    // Reports of other players that come in during this half second are handled by the call below,
    // so those players are listed when the join returns.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    processMessages();
    return lastError_ = NetError::OK;
}

// Leaves the peer ready and the connection initialised, so another game can be hosted without
// choosing again. Does nothing when no session is open.
void NetNetworkImpl::closeSession()
{
    if (!sessionOpened_)
        return;
    // Needs the session still open and the peer still connected, so it comes before both are
    // reset.
    flushMessages();
    restartPeer();
    sessionOpened_ = false;
    playerCreated_ = false;
    isHost_ = false;
    {
        std::lock_guard lock(sessionLock_);
        sessions_.clear();
    }
    {
        std::lock_guard lock(playerLock_);
        // The handler gets no playerRemoved for these players; whoever closes the session has to
        // expect the list to be empty.
        players_.clear();
    }
    unansweredPings_.clear();
    lobbiedGame_ = false;
    allowNewPlayers_ = true;
}

// Tells the handler once everything is down. A later start needs the connection listed, chosen and
// initialised again.
NetError NetNetworkImpl::shutdown()
{
    cancelSearch();
    shutdownDirectPlay();
    if (pHandler_)
        pHandler_->networkClosed();
    return NetError::OK;
}

void NetNetworkImpl::shutdownDirectPlay()
{
    if (sessionOpened_)
    {
        closeSession();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pPeer_)
    {
        // Done before queueLock_ is taken, because a report under way on the service thread may
        // need that lock to finish.
        pPeer_->close(0);
        // Records still queued keep their buffers until the peer object goes.
        std::lock_guard lock(queueLock_);
        for (NetReceiveRecord& r : queue_)
            if (r.handle != NetReceiveRecord::ownRecord)
                pPeer_->returnBuffer(r.handle, 0);
        std::erase_if(queue_, [](const NetReceiveRecord& r) { return r.handle != NetReceiveRecord::ownRecord; });
        pPeer_.reset();
    }
    connectionsEnumerated_ = false;
    connectionInitialised_ = false;
    playerCreated_ = false;
    sessionOpened_ = false;
    isHost_ = false;
    {
        std::lock_guard lock(sessionLock_);
        sessions_.clear();
    }
    connectionRecords_.clear();
    connectionNames_.clear();
    connectionChosen_ = false;
    lastError_ = NetError::OK;
    // The traffic counters start again from zero; the send limits stay as last read.
    sentBytes_ = sentPackets_ = receivedBytes_ = receivedPackets_ = clientBytes_ = clientPackets_ = 0;
    diagnostic("DirectPlay has been shutdown\n");
}

// Rebuilds the list from the peer and calls playerAdded for each player read, including those
// announced before, so the handler has to accept repeats.
NetError NetNetworkImpl::enumeratePlayers()
{
    if (!sessionOpened_ || !pPeer_)
        return lastError_ = NetError::NOT_IN_GAME;
    std::lock_guard lock(playerLock_);
    players_.clear();
    std::uint32_t count = 0;
    if (pPeer_->enumPlayersAndGroups(nullptr, &count, ps::enumPlayers) != ps::result::bufferTooSmall)
        return lastError_ = NetError::ENUMERATE_PLAYERS_FAILED;
    std::vector<ps::PlayerId> ids(count);
    ps::Result last = pPeer_->enumPlayersAndGroups(ids.data(), &count, ps::enumPlayers);
    // The number can change between the two calls: the list is cut to what was filled in, and not
    // extended past what was allocated.
    ids.resize(std::min<std::size_t>(count, ids.size()));
    // When the second call failed, the loop runs over an empty list and the failure reaches the
    // result below.
    for (const ps::PlayerId id : last == ps::result::ok ? ids : std::vector<ps::PlayerId>{})
    {
        ps::PlayerInfo info;
        last = pPeer_->getPeerInfo(id, nullptr, 0);
        if (last != ps::result::bufferTooSmall)
            break;
        last = pPeer_->getPeerInfo(id, &info, 0);
        if (last != ps::result::ok)
            continue;
        // This path leaves the local and host flags false.
        players_.emplace_back(narrow(info.name), id, 0.0, false, false);
        if (pHandler_)
            pHandler_->playerAdded(players_.back());
    }
    return lastError_ = last == ps::result::ok ? NetError::OK : NetError::ENUMERATE_PLAYERS_FAILED;
}

// Returns a copy, so the caller can go through it without the lock while players come and go.
std::vector<NetPlayerInfo> NetNetworkImpl::players() const
{
    std::lock_guard lock(playerLock_);
    return players_;
}

// In seconds. It is 0 without players or before the first answer; pings of 0.08 and 0.12 give
// 0.12.
double NetNetworkImpl::maximumPing() const
{
    std::lock_guard lock(playerLock_);
    double largest = 0.0;
    for (const NetPlayerInfo& p : players_)
        largest = std::max(largest, p.ping());
    return largest;
}

// An id not in the list gives an empty string.
string NetNetworkImpl::playerName(PlayerId id) const
{
    std::lock_guard lock(playerLock_);
    for (const NetPlayerInfo& p : players_)
        if (p.id() == id)
            return p.name();
    return string();
}

// --- printing ------------------------------------------------------------------------------------

void NetNetworkImpl::print(std::ostream& out) const
{
    // Sizes are fetched in short scopes, so neither lock is held while the text is written.
    std::size_t sessionCount = 0;
    {
        std::lock_guard lock(sessionLock_);
        sessionCount = sessions_.size();
    }
    const void* pPeer = pPeer_.get();
    out << "LEC " << lastError_ << " DP " << pPeer << " lobbyAware " << lobbyAware_ << " lobbiedGame " << lobbiedGame_
        << " isHost " << isHost_.load() << " connectionInitialised_ " << connectionInitialised_ << " sessions_ "
        << sessionCount << " session opened " << sessionOpened_ << "\n";
    out << " migrateHost_ " << migrateHost_ << " allownewPlayers " << allowNewPlayers_.load() << "\n";
    out << "Time ";
    // A stream's width holds for the next value alone, so it is set right before each number that
    // needs it, here and in counts.
    out.width(5);
    out << now() << " mpps " << maxPacketsPerSecond_ << " mbps " << maxBytesPerSecond_ << " trans. time gap "
        << sendInterval_ << "\n";
    std::size_t playerCount = 0;
    {
        std::lock_guard lock(playerLock_);
        playerCount = players_.size();
    }
    out << "playerCreated " << playerCreated_ << " dpid_ " << dpid_.load() << " players " << playerCount
        << " max player ping " << maximumPing() << "\n";
    const auto counts = [&out](const char* first, std::uint32_t a, const char* second, std::uint32_t b) {
        out << first;
        out.width(9);
        out << a << second;
        out.width(6);
        out << b << "\n";
    };
    counts("sentBytes_\t", sentBytes_, " sentPackets_\t", sentPackets_);
    counts("receivedBytes_\t", receivedBytes_, " rec. Packets_\t", receivedPackets_);
    counts("rec. Client B\t", clientBytes_, " rec. Client P\t", clientPackets_);
    // Guarded because the destructor releases the compound while other members still exist.
    if (pCurrent_)
        out << "pCompound submessages  " << pCurrent_->count() << " outstandingCompoundMessages\t"
            << outstanding_.size() << "\n";
    if (sessionOpened_)
    {
        std::lock_guard lock(sessionLock_);
        if (!sessions_.empty())
        {
            out << "open session is " << sessions_[0]->name() << " ";
            netPrintGuid(out, sessions_[0]->instance()) << "\n";
        }
    }
}

// Hours, minutes, seconds and milliseconds: 3725.25 seconds become 01:02:05:250. The hours do not
// wrap at 24, so 90,000 seconds start with 25.
string NetNetworkImpl::clockText() const
{
    const double seconds = now();
    const double whole = std::floor(seconds);
    const auto total = static_cast<long long>(whole);
    // Cut off, not rounded, so that 0.9996 gives 999 and not a fourth digit.
    const auto milliseconds = static_cast<int>((seconds - whole) * 1000.0);
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", static_cast<int>(total / 3600),
                  static_cast<int>(total / 60 % 60), static_cast<int>(total % 60), milliseconds);
    return text;
}
