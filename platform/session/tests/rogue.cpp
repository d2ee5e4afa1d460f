/*
 * Talks to a session peer from outside the session layer, at the level of ENet packets and plain
 * UDP datagrams, over loopback. Each of the two link classes hides a State with an ENet host, a
 * mutex and a condition variable; a service thread pumps the host under the mutex and notifies
 * after each round, while callers queue sends or wait on predicates under the same mutex. A join
 * runs as a chain of events: the connect event sends the request, the host's accept fills in the
 * ids and opens links to the other members, and the waiting caller sees the result in its
 * predicate.
 */
#include "platform/session/tests/rogue.hpp"

#include "platform/session/impl/wire.hpp"
#include "platform/session/tests/recorder.hpp"

#include <enet/enet.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sessiontest
{
namespace ps = platform::session;
namespace wire = platform::session::wire;

struct RogueMember::State
{
    // What is known of one ENet peer. Outgoing links get their entry when the connect is started,
    // with up still false; incoming ones get it at their connect event.
    struct Link
    {
        PlayerId id = 0; // 0: the link to the host before it answered
        bool up = false;
        bool toHost = false;
    };

    // Guards the fields below except stop and the thread. The service thread holds it while it
    // runs handle, so handle and receive must not lock it again.
    mutable std::mutex mutex;
    std::condition_variable_any changed;
    ENetHost* pHost = nullptr;
    std::map<ENetPeer*, Link> links;
    std::vector<wire::MemberRecord> members;
    PlayerId id = 0;
    PlayerId hostId = 0;
    std::u16string name;
    ps::Guid application;
    std::map<PlayerId, std::vector<std::vector<std::uint8_t>>> received;
    std::atomic<bool> stop{false};
    std::thread service;

    // Needs the mutex held. A link counts only while it is up, so a member whose connect is still
    // under way yields null. Between the connect event and the accept, id 0 finds the link to the
    // host.
    ENetPeer* linkTo(PlayerId member)
    {
        for (auto& [pPeer, link] : links)
            if (link.id == member && link.up)
                return pPeer;
        return nullptr;
    }

    void handle(const ENetEvent& e)
    {
        switch (e.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
        {
            // An outgoing link already has its entry, with toHost or id filled in. For a peer that
            // linked to us, this line creates a blank one, which the branches below tell apart by
            // toHost and id.
            Link& link = links[e.peer];
            link.up = true;
            if (link.toHost)
            {
                const auto request = wire::encode(wire::JoinRequest{{}, application, name});
                enet_peer_send(e.peer, 0, enet_packet_create(request.data(), request.size(), ENET_PACKET_FLAG_RELIABLE));
            }
            else if (link.id == 0)
                link.id = e.data; // a later joiner links to us with its id
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            // The span borrows the packet's memory, so receive has to copy what it keeps before
            // the packet is destroyed on the next line.
            receive(e.peer, std::span<const std::uint8_t>(e.packet->data, e.packet->dataLength));
            enet_packet_destroy(e.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // This event also ends a connect attempt that got no reply. ENet uses its peer slots
            // again, so an entry left behind would lend its id to the next connection in that
            // slot.
            links.erase(e.peer);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }

    void receive(ENetPeer* pPeer, std::span<const std::uint8_t> bytes)
    {
        // The emptiness test has to come before bytes[0] is read.
        const auto it = links.find(pPeer);
        if (it == links.end() || bytes.empty())
            return;
        Link& link = it->second;
        const auto kind = static_cast<wire::Kind>(bytes[0]);
        if (kind == wire::Kind::data)
        {
            // Stored without the kind byte: the packet {0, 'x'} is kept as {'x'}, and a packet of
            // the kind byte alone as an empty message.
            received[link.id].emplace_back(bytes.begin() + 1, bytes.end());
            return;
        }
        // From here on the messages change the member list, so they count only on the link that
        // join opened.
        if (!link.toHost)
            return;
        if (kind == wire::Kind::joinAccept)
        {
            const auto accept = wire::readJoinAccept(bytes);
            if (!accept)
                return;
            // Id, host and member list change under one hold of the mutex, so the predicate in
            // join never sees an id without its list.
            id = accept->yourId;
            hostId = accept->hostId;
            // Names the host's link, which had id 0 until now, so that linkTo finds it and its
            // later data is filed under the host.
            link.id = hostId;
            members = accept->members;
            for (const wire::MemberRecord& m : members)
                if (m.id != hostId)
                {
                    ENetAddress to{};
                    to.host = m.ip;
                    to.port = m.port;
                    // Our own id travels as the connect data and tells the member who is calling.
                    // The entry gets the member's id before the connect event can be handled, so
                    // that event leaves it alone. If no peer slot is free, the member stays
                    // unlinked.
                    if (ENetPeer* pMember = enet_host_connect(pHost, &to, 2, id))
                        links[pMember].id = m.id;
                }
        }
        else if (kind == wire::Kind::memberJoined)
        {
            // No connect here: the newcomer opens the link, and the connect event takes its id
            // from the connect data.
            if (const auto joined = wire::readMemberJoined(bytes))
                members.push_back(joined->member);
        }
        else if (kind == wire::Kind::memberLeft)
        {
            // Takes the member off the list but leaves its link, which goes with its own
            // disconnect event.
            if (const auto left = wire::readMemberLeft(bytes))
                std::erase_if(members, [&](const wire::MemberRecord& m) { return m.id == left->id; });
        }
    }
};

namespace
{
// The upper half of the session port range, from the top: the honest peers take the lowest free ports.
std::vector<std::uint16_t> roguePorts()
{
    std::vector<std::uint16_t> ports;
    // With a count of 10, top is base + 9 and the list runs from base + 9 down to base + 5.
    const auto top = static_cast<std::uint16_t>(ps::sessionPortBase() + ps::sessionPortCount - 1);
    for (std::uint16_t i = 0; i < ps::sessionPortCount / 2; ++i)
        ports.push_back(static_cast<std::uint16_t>(top - i));
    return ports;
}

// Creating a host fails on a port that is in use, so the loop moves down to the next one. Returns
// null when none of the ports can be bound; both constructors then start no thread.
ENetHost* openEnetHost(std::size_t peers)
{
    enet_initialize();
    ENetAddress bind{};
    enet_address_set_host_ip(&bind, "127.0.0.1");
    for (const std::uint16_t port : roguePorts())
    {
        bind.port = port;
        if (ENetHost* pHost = enet_host_create(&bind, peers, 2, 0, 0))
            return pHost;
    }
    return nullptr;
}

// Services an ENet host every 2 ms under a lock until stop, handing each event to handle.
template <typename Handle>
std::thread serviceThread(ENetHost* pHost, std::mutex& mutex, std::condition_variable_any& changed,
                          std::atomic<bool>& stop, Handle handle)
{
    // Copies the host pointer and the handler but refers to mutex, changed and stop, so their
    // owner has to join the thread before it goes away.
    return std::thread([=, &mutex, &changed, &stop] {
        while (!stop)
        {
            {
                // The inner scope frees the mutex before the notify and the sleep, which gives
                // callers their turn.
                std::lock_guard lock(mutex);
                ENetEvent e;
                // A time-out of 0 polls without blocking while the mutex is held; the loop drains
                // the events that are ready.
                while (enet_host_service(pHost, &e, 0) > 0)
                    handle(e);
                enet_host_flush(pHost);
            }
            // Notifies even after a round without events, so waiting predicates are checked again
            // about every 2 ms.
            changed.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}
} // namespace

RogueMember::RogueMember() : p_(std::make_unique<State>())
{
    p_->pHost = openEnetHost(32);
    if (p_->pHost)
        p_->service = serviceThread(p_->pHost, p_->mutex, p_->changed, p_->stop,
                                    [state = p_.get()](const ENetEvent& e) { state->handle(e); });
}

// The order matters: the thread uses the host until it is joined. Destroying the host sends no
// disconnect, so peers still linked notice by their own time-out.
RogueMember::~RogueMember()
{
    p_->stop = true;
    if (p_->service.joinable())
        p_->service.join();
    if (p_->pHost)
        enet_host_destroy(p_->pHost);
}

bool RogueMember::join(std::uint16_t port, const std::u16string& name, std::chrono::milliseconds limit,
                       const ps::Guid& application)
{
    {
        std::lock_guard lock(p_->mutex);
        if (!p_->pHost)
            return false;
        // Set before the connect starts, because the connect event builds the join request from
        // both.
        p_->name = name;
        p_->application = application;
        ENetAddress to{};
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = port;
        ENetPeer* pPeer = enet_host_connect(p_->pHost, &to, 2, 0);
        if (!pPeer)
            return false;
        // Marked before the mutex is released; otherwise the connect event could take this for an
        // incoming link and send no request.
        p_->links[pPeer].toHost = true;
    }
    // The block above has released the mutex, which waitFor takes itself.
    return waitFor(
        [this] {
            // Has to come first: before the accept the list is empty, and all_of over an empty
            // list is true.
            if (p_->id == 0)
                return false;
            return std::all_of(p_->members.begin(), p_->members.end(),
                               [this](const auto& m) { return p_->linkTo(m.id) != nullptr; });
        },
        limit);
}

PlayerId RogueMember::id() const
{
    std::lock_guard lock(p_->mutex);
    return p_->id;
}

PlayerId RogueMember::hostId() const
{
    std::lock_guard lock(p_->mutex);
    return p_->hostId;
}

std::vector<PlayerId> RogueMember::members() const
{
    std::lock_guard lock(p_->mutex);
    std::vector<PlayerId> ids;
    for (const wire::MemberRecord& m : p_->members)
        ids.push_back(m.id);
    return ids;
}

bool RogueMember::linked(PlayerId member) const
{
    std::lock_guard lock(p_->mutex);
    return p_->linkTo(member) != nullptr;
}

bool RogueMember::send(PlayerId member, const std::vector<std::uint8_t>& bytes, bool guaranteed)
{
    std::lock_guard lock(p_->mutex);
    ENetPeer* pPeer = p_->linkTo(member);
    if (!pPeer || bytes.empty())
        return false;
    // The unreliable flag lets a message larger than one datagram be split without turning
    // reliable, which is what ENet does by default.
    ENetPacket* pPacket = enet_packet_create(bytes.data(), bytes.size(),
                                             guaranteed ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    // ENet owns the packet once it is queued; after a failure it is still ours to free.
    if (enet_peer_send(pPeer, guaranteed ? 0 : 1, pPacket) < 0)
    {
        enet_packet_destroy(pPacket);
        return false;
    }
    // Sends at once instead of waiting for the service thread's next round.
    enet_host_flush(p_->pHost);
    return true;
}

bool RogueMember::sendData(PlayerId member, const std::vector<std::uint8_t>& message)
{
    // Even an empty message gives one byte here, so it passes the empty check in send. The mutex
    // is left to send, which locks it.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(wire::Kind::data)};
    bytes.insert(bytes.end(), message.begin(), message.end());
    return send(member, bytes);
}

void RogueMember::closeLink(PlayerId member, std::uint32_t leave)
{
    std::lock_guard lock(p_->mutex);
    if (ENetPeer* pPeer = p_->linkTo(member))
    {
        enet_peer_disconnect(pPeer, leave);
        // From here linked and send treat the link as gone, though its entry stays until the
        // disconnect event arrives.
        p_->links[pPeer].up = false;
        enet_host_flush(p_->pHost);
    }
}

void RogueMember::closeAll(std::uint32_t leave)
{
    std::lock_guard lock(p_->mutex);
    for (auto& [pPeer, link] : p_->links)
        if (link.up)
        {
            enet_peer_disconnect(pPeer, leave);
            link.up = false;
        }
    if (p_->pHost)
        enet_host_flush(p_->pHost);
}

std::vector<std::vector<std::uint8_t>> RogueMember::receivedFrom(PlayerId member) const
{
    std::lock_guard lock(p_->mutex);
    const auto it = p_->received.find(member);
    return it == p_->received.end() ? std::vector<std::vector<std::uint8_t>>{} : it->second;
}

bool RogueMember::waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit)
{
    // The mutex is held whenever pred runs, so pred must not call members that lock it, such as
    // linked or receivedFrom.
    std::unique_lock lock(p_->mutex);
    return p_->changed.wait_for(lock, limit, pred);
}

std::uint16_t RogueMember::port() const
{
    std::lock_guard lock(p_->mutex);
    return p_->pHost ? p_->pHost->address.port : 0;
}

struct RawLink::State
{
    mutable std::mutex mutex;
    std::condition_variable_any changed;
    ENetHost* pHost = nullptr;
    ENetPeer* pPeer = nullptr;
    bool up = false;
    std::atomic<bool> stop{false};
    std::thread service;
};

RawLink::RawLink() : p_(std::make_unique<State>())
{
    p_->pHost = openEnetHost(1);
    if (p_->pHost)
        p_->service = serviceThread(p_->pHost, p_->mutex, p_->changed, p_->stop, [state = p_.get()](const ENetEvent& e) {
            if (e.type == ENET_EVENT_TYPE_CONNECT)
                state->up = true;
            else if (e.type == ENET_EVENT_TYPE_DISCONNECT)
                state->up = false;
            else if (e.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(e.packet);
        });
}

RawLink::~RawLink()
{
    // Same order as for the rogue member: stop, join, then destroy the host the thread was using.
    p_->stop = true;
    if (p_->service.joinable())
        p_->service.join();
    if (p_->pHost)
        enet_host_destroy(p_->pHost);
}

bool RawLink::open(std::uint16_t port, std::uint32_t connectData, std::chrono::milliseconds limit)
{
    std::unique_lock lock(p_->mutex);
    // One link per object: the peer pointer is not reset when the link drops or the wait runs out,
    // so a second call returns false.
    if (!p_->pHost || p_->pPeer)
        return false;
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    p_->pPeer = enet_host_connect(p_->pHost, &to, 2, connectData);
    // Waiting releases the mutex, which the service thread needs to handle the connect event that
    // sets up.
    return p_->pPeer && p_->changed.wait_for(lock, limit, [this] { return p_->up; });
}

bool RawLink::send(const std::vector<std::uint8_t>& bytes, bool guaranteed)
{
    std::lock_guard lock(p_->mutex);
    if (!p_->up || bytes.empty())
        return false;
    ENetPacket* pPacket = enet_packet_create(bytes.data(), bytes.size(),
                                             guaranteed ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    if (enet_peer_send(p_->pPeer, guaranteed ? 0 : 1, pPacket) < 0)
    {
        enet_packet_destroy(pPacket);
        return false;
    }
    // Only queued here; the service thread sends it in its next round.
    return true;
}

bool RawLink::up() const
{
    std::lock_guard lock(p_->mutex);
    return p_->up;
}

std::size_t sendDatagrams(std::uint16_t port, const std::vector<std::vector<std::uint8_t>>& datagrams)
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool bound = false;
    for (const std::uint16_t from : roguePorts())
    {
        address.sin_port = htons(from);
        if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        {
            bound = true;
            break;
        }
    }
    std::size_t sent = 0;
    // The source address now serves as the destination: both are loopback, so only the port
    // changes.
    address.sin_port = htons(port);
    // Without a bound port nothing is sent and the result is 0. An empty datagram counts as sent,
    // since sendto then returns 0, which equals its size.
    for (const auto& datagram : datagrams)
        if (bound && ::sendto(socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                              sizeof address) == static_cast<ssize_t>(datagram.size()))
            ++sent;
    ::close(socket);
    return sent;
}

} // namespace sessiontest
