/*
 * Drives one session peer for a test and keeps a log of what it reports. Reports enter through a
 * static callback that forwards to the object, which turns them into Event records or stored
 * payloads under one mutex and wakes waiting threads. Test code starts the peer first, then hosts
 * or joins, waits on a condition, and reads copies of the logs. Printing writes the log as
 * prefixed text lines, and the parser at the end splits such lines back into words for a parent
 * process.
 */
#include "platform/session/tests/recorder.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sstream>

namespace sessiontest
{
// Works per UTF-16 code unit, so a character stored as a surrogate pair becomes two question
// marks.
std::string text(const std::u16string& wide)
{
    std::string out;
    for (const char16_t c : wide)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

std::u16string wide(const std::string& text)
{
    std::u16string out;
    // Without the unsigned char step, a negative char would be sign-extended: byte 0xE9 must give
    // 0x00E9, not 0xFFE9.
    for (const char c : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

Recorder::Recorder() = default;

Recorder::~Recorder()
{
    // The mutex and lists are declared after peer and so are destroyed before it. Closing here
    // happens while everything the handler uses still exists.
    peer.close(0);
}

Result Recorder::start() { return peer.initialize(this, &Recorder::handle, 0); }

Result Recorder::hostSession(const std::u16string& name, std::uint32_t flags, std::uint16_t port)
{
    PlayerInfo info;
    info.name = u"host " + name;
    peer.setPeerInfo(info, infoName, setPeerInfoSync);
    ApplicationDesc desc;
    desc.flags = flags;
    desc.application = testApplication;
    desc.maxPlayers = 16;
    desc.sessionName = name;
    // The array only borrows the pointer, so device must stay in scope until host() returns.
    const auto device = tcpipAddress(u"", port);
    const Address* devices[] = {device.get()};
    return peer.host(desc, devices, 1, 0);
}

Result Recorder::join(std::uint16_t port, Guid instance)
{
    ApplicationDesc desc;
    desc.application = testApplication;
    desc.instance = instance;
    const auto hostAddress = tcpipAddress(u"127.0.0.1", port);
    const auto device = tcpipAddress(u"", 0);
    // The handle is dropped when join returns. The outcome of the attempt is read from the
    // connectComplete event, which records its own result and handle.
    AsyncHandle handle = 0;
    return peer.connect(desc, hostAddress.get(), device.get(), &handle, connectOkToQueryForAddressing);
}

Result Recorder::handle(void* pContext, MessageId id, void* pMessage)
{
    // pContext is the this pointer that start() gave to initialize().
    return static_cast<Recorder*>(pContext)->onMessage(id, pMessage);
}

// The mutex is taken only around the stores, so getPeerInfo runs without this call holding it.
// Payloads and sendComplete return early and never become events, so waitForEvent can't see them.
Result Recorder::onMessage(MessageId id, void* pMessage)
{
    Event e;
    e.id = id;
    Result answer = result::ok;
    switch (id)
    {
    case MessageId::receive:
    {
        const auto& m = *static_cast<ReceiveMessage*>(pMessage);
        std::lock_guard lock(mutex_);
        // Copies the bytes, so the stored payload doesn't depend on what happens to the buffer
        // afterwards.
        received_[m.sender].emplace_back(m.pData, m.pData + m.size);
        if (keepBuffers)
            kept_.push_back(m.buffer);
        changed_.notify_all();
        return keepBuffers ? result::successPending : result::ok;
    }
    case MessageId::createPlayer:
        e.player = static_cast<CreatePlayerMessage*>(pMessage)->id;
        e.infoResult = peer.getPeerInfo(e.player, &e.info, 0);
        break;
    case MessageId::destroyPlayer:
        e.player = static_cast<DestroyPlayerMessage*>(pMessage)->id;
        e.reason = static_cast<DestroyPlayerMessage*>(pMessage)->reason;
        break;
    case MessageId::connectComplete:
        e.result = static_cast<ConnectCompleteMessage*>(pMessage)->result;
        e.handle = static_cast<ConnectCompleteMessage*>(pMessage)->handle;
        break;
    case MessageId::asyncOpComplete:
        e.result = static_cast<AsyncOpCompleteMessage*>(pMessage)->result;
        e.handle = static_cast<AsyncOpCompleteMessage*>(pMessage)->handle;
        break;
    case MessageId::hostMigrate:
        e.player = static_cast<HostMigrateMessage*>(pMessage)->newHost;
        break;
    case MessageId::terminateSession:
        e.result = static_cast<TerminateSessionMessage*>(pMessage)->result;
        break;
    case MessageId::indicateConnect:
        e.info = *static_cast<IndicateConnectMessage*>(pMessage)->pPlayer;
        answer = connectAnswer;
        break;
    case MessageId::enumHostsQuery:
        answer = queryAnswer;
        break;
    case MessageId::enumHostsResponse:
    {
        const auto& m = *static_cast<EnumHostsResponseMessage*>(pMessage);
        e.desc = *m.pDesc;
        e.sender = text(m.pSender->hostname()) + ":" + std::to_string(m.pSender->port());
        break;
    }
    case MessageId::sendComplete:
        return result::ok; // too many to keep
    }
    std::lock_guard lock(mutex_);
    // Set before the notify and under the same lock as the event, so a waiter that sees the local
    // player's createPlayer also sees its id.
    if (id == MessageId::createPlayer && (e.info.flags & playerLocal))
        localId_ = e.player;
    events_.push_back(std::move(e));
    changed_.notify_all();
    return answer;
}

// The predicate is tested before sleeping, so a condition that already holds returns at once.
// Don't call this with mutex_ already held: the wait releases one level of the recursive lock, and
// the handler would stay blocked.
bool Recorder::waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, pred);
}

// Searches the whole log, so an earlier event counts and a second wait for the same id returns
// immediately. To wait for another occurrence, use waitFor with a count.
bool Recorder::waitForEvent(MessageId id, std::chrono::milliseconds limit)
{
    return waitFor(
        [&] {
            for (const Event& e : events_)
                if (e.id == id)
                    return true;
            return false;
        },
        limit);
}

std::vector<Event> Recorder::events()
{
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<Event> Recorder::eventsOf(MessageId id)
{
    std::vector<Event> out;
    // Moving is fine here because events() returns a copy, which lives until the loop ends; the
    // log itself is untouched.
    for (Event& e : events())
        if (e.id == id)
            out.push_back(std::move(e));
    return out;
}

std::map<PlayerId, std::vector<std::vector<std::uint8_t>>> Recorder::received()
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t Recorder::receivedCount(PlayerId sender)
{
    // Uses find rather than operator[], so asking about an unknown sender adds no empty entry.
    const auto it = received_.find(sender); // called under the lock from waitFor
    return it == received_.end() ? 0 : it->second.size();
}

std::vector<BufferHandle> Recorder::keptBuffers()
{
    std::lock_guard lock(mutex_);
    return kept_;
}

PlayerId Recorder::localId()
{
    std::lock_guard lock(mutex_);
    return localId_;
}

std::vector<PlayerId> Recorder::players()
{
    // Passed in as the capacity and read back as the number of ids: with three players, the vector
    // shrinks from maximumPlayers to 3.
    std::uint32_t count = maximumPlayers;
    std::vector<PlayerId> ids(count);
    if (peer.enumPlayersAndGroups(ids.data(), &count, enumPlayers) != result::ok)
        return {};
    ids.resize(count);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Event kinds without a case, such as indicateConnect, print nothing. Totals per sender, the local
// id and the player list follow the events.
void Recorder::print(const char* prefix)
{
    std::lock_guard lock(mutex_);
    for (const Event& e : events_)
    {
        switch (e.id)
        {
        case MessageId::createPlayer:
            std::printf("%s create %u %u %d %s\n", prefix, e.player, e.info.flags, e.infoResult,
                        text(e.info.name).c_str());
            break;
        case MessageId::destroyPlayer:
            std::printf("%s destroy %u %u\n", prefix, e.player, e.reason);
            break;
        case MessageId::connectComplete:
            std::printf("%s complete %d\n", prefix, e.result);
            break;
        case MessageId::hostMigrate:
            std::printf("%s migrate %u\n", prefix, e.player);
            break;
        case MessageId::terminateSession:
            std::printf("%s terminate %d\n", prefix, e.result);
            break;
        case MessageId::enumHostsResponse:
            std::printf("%s found %s\n", prefix, e.sender.c_str());
            break;
        default:
            break;
        }
    }
    for (const auto& [sender, messages] : received_)
        std::printf("%s received %u %zu\n", prefix, sender, messages.size());
    std::printf("%s local %u\n", prefix, localId_);
    // The temporary string lives until printf returns, so its c_str() stays valid. Ids 2 and 5
    // print two spaces after "list", which word splitting in linesOf absorbs.
    std::printf("%s list %s\n", prefix, [this] {
        std::string ids;
        for (const PlayerId id : players())
            ids += " " + std::to_string(id);
        return ids;
    }().c_str());
    // Piped output is normally block-buffered, so without the flush a parent might not see the
    // lines until much later.
    std::fflush(stdout);
}

// The first word must equal the prefix exactly. "E destroy 3 1" gives {"destroy", "3", "1"}, while
// a name containing spaces is spread over several words.
std::vector<std::vector<std::string>> linesOf(const std::string& output, const std::string& prefix)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first != prefix)
            continue;
        std::vector<std::string> parts;
        for (std::string w; words >> w;)
            parts.push_back(w);
        lines.push_back(std::move(parts));
    }
    return lines;
}

} // namespace sessiontest
