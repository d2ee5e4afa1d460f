/*
 * Runs one player's end of a peer-to-peer session over ENet: finding hosts, joining, hosting,
 * sending, and taking over when the host goes. One service thread pumps ENet under mutex_, queues
 * what happened as Reports, and delivers them to the handler with mutex_ released, so the handler
 * may call back in. Public calls take mutex_, change the state and wake that thread. Members link
 * directly to each other, but the host alone decides who is listed. links_ owns the links that
 * members_ points to, so both change together. initialize comes first and close last.
 */
#include "platform/session/session.hpp"

#include "platform/session/impl/wire.hpp"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace platform::session
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr std::size_t enetPeerSlots = 40;     // 16 players, joiners waiting and links closing
constexpr std::size_t heldLimit = 4096;       // messages kept for a player not yet reported
constexpr std::uint8_t guaranteedChannel = 0; // reliable: control messages and guaranteed sends
constexpr std::uint8_t unguaranteedChannel = 1;

// In ENet's own address form, so it can be compared directly with the address of a peer or a
// datagram.
std::uint32_t loopbackHost()
{
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    return a.host;
}

// enet_initialize works for the whole process, so it runs once however many peers are initialised
// and from whichever threads.
void startEnet()
{
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

// Takes only units from 1 to 0x7E, so a host name with other characters is refused instead of
// being altered into another name. On failure *pOut holds the part read so far.
bool narrow(const std::u16string& text, std::string* pOut)
{
    pOut->clear();
    for (const char16_t c : text)
    {
        if (c == 0 || c > 0x7E)
            return false;
        pOut->push_back(static_cast<char>(c));
    }
    return true;
}

std::shared_ptr<Address> addressOf(const ENetAddress& a)
{
    char text[64] = {};
    enet_address_get_host_ip(&a, text, sizeof text);
    std::u16string wide;
    for (const char* p = text; *p; ++p)
        wide.push_back(static_cast<char16_t>(*p));
    return tcpipAddress(wide, a.port);
}

// Sets the version and variant bits of a random GUID: 0xABCD in data3 becomes 0x4BCD, and 0xFF in
// data4[0] becomes 0xBF. The result is therefore never all zero, which a join request uses to mean
// any instance.
Guid randomGuid()
{
    std::random_device device;
    Guid g;
    g.data1 = device();
    g.data2 = static_cast<std::uint16_t>(device());
    g.data3 = static_cast<std::uint16_t>((device() & 0x0FFF) | 0x4000);
    for (std::uint8_t& b : g.data4)
        b = static_cast<std::uint8_t>(device());
    g.data4[0] = static_cast<std::uint8_t>((g.data4[0] & 0x3F) | 0x80);
    return g;
}

// Starts at 1 because id 0 means no player, and stays in the lower half of the range so that
// counting upwards has a long way to go before it wraps.
PlayerId randomBaseId()
{
    std::random_device device;
    return std::uniform_int_distribution<PlayerId>(1, 0x7FFFFFFF)(device);
}

// The peer whose ENet host is being serviced on this thread, for the socket intercept.
thread_local PeerImpl* tServicing = nullptr;
} // namespace

// mutex_ guards the session, and buffersMutex_ only the packets lent to the application, so
// returning a buffer never waits for a pump. A packet has one owner at a time: the held list of a
// Link or Member, then a Report, then buffers_. Whoever removes it from one place must hand it on
// or destroy it.
class PeerImpl
{
public:
    ~PeerImpl();

    Result initialize(void* pContext, MessageHandler handler);
    Result close();
    Result setPeerInfo(const PlayerInfo& info, std::uint32_t infoFlags);
    Result getPeerInfo(PlayerId id, PlayerInfo* pInfo);
    Result enumHosts(const ApplicationDesc& desc, const Address* pHost, std::uint32_t count, std::uint32_t retryMs,
                     std::uint32_t timeoutMs, AsyncHandle* pHandle);
    Result cancel(AsyncHandle handle);
    Result host(const ApplicationDesc& desc, const Address& device);
    Result getApplicationDesc(ApplicationDesc* pDesc);
    Result connect(const ApplicationDesc& desc, const Address& hostAddress, AsyncHandle* pHandle);
    Result sendTo(PlayerId to, const std::uint8_t* pData, std::uint32_t size, AsyncHandle* pHandle,
                  std::uint32_t flags);
    Result returnBuffer(BufferHandle buffer);
    Result destroyPeer(PlayerId id);
    Result enumPlayers(PlayerId* pIds, std::uint32_t* pCount);
    std::uint16_t localPort();
    bool initialised() const { return initialised_; }

    int intercept(ENetHost* pHost);

private:
    // Goes from idle to hosting through host(), or from idle to joining to member through
    // connect(). A member turns into hosting when it takes over from a lost host. endSession and
    // close lead back to idle.
    enum class State
    {
        idle,    // initialised, no session
        joining, // connect running
        member,  // in a session hosted by another peer
        hosting  // in a session as its host
    };
    // On the host a link goes from joinCandidate to indicating to member. On a joiner toHost
    // becomes member with the accept, and memberCandidate becomes member once the host has
    // announced that id. What a message may do depends on this role.
    enum class Role
    {
        joinCandidate,   // host side: a link that has not asked to join yet
        indicating,      // host side: the handler decides about its join
        toHost,          // joiner side: the link to the host being joined
        memberCandidate, // an incoming link from a joiner the host has not announced yet
        member,          // the link of a member (id)
        closing          // going; its events are ignored
    };
    struct Link
    {
        ENetPeer* pPeer = nullptr;
        Role role = Role::closing;
        PlayerId id = 0;
        bool up = false;
        // ENet reuses its peer slots, so the same ENetPeer pointer can later stand for another
        // connection. The serial tells the two apart when an answer comes back late.
        std::uint64_t serial = 0;
        Clock::time_point since;
        // Data that came before this link could be tied to a listed member; attach moves it over
        // to the member.
        std::vector<ENetPacket*> held;
        wire::JoinRequest request;
    };
    struct Member
    {
        PlayerId id = 0;
        std::u16string name;
        std::uint32_t joinOrder = 0;
        std::uint32_t ip = 0;
        std::uint16_t port = 0;
        // Not owned. It is cleared wherever the Link ends (dropLink, handleDisconnect,
        // destroySocket) and must never outlive it.
        Link* pLink = nullptr;
        // Set once createPlayer has been queued. Until then the member's data waits in held, and a
        // member removed before then causes no destroyPlayer.
        bool reported = false;
        bool neededForJoin = false; // the joiner links to it before its connect completes
        bool lost = false;          // its link closed without the host's word; the host was told
        Clock::time_point unlinkedSince; // the host's: listed without a link since (after a migration)
        std::vector<ENetPacket*> held;
    };
    // The host's: a member's word that its link to another member is gone, waiting for the other's.
    struct LostReport
    {
        PlayerId reporter = 0;
        PlayerId named = 0;
        Clock::time_point since;
    };
    // One callback waiting for the handler. Only the fields its id needs are filled. A report with
    // a packet owns it until deliver takes it over or close destroys it.
    struct Report
    {
        MessageId id = MessageId::asyncOpComplete;
        PlayerId player = 0;
        std::uint32_t reason = 0;
        Result result = 0;
        AsyncHandle handle = 0;
        ENetPacket* pPacket = nullptr;
        ApplicationDesc desc;
        std::shared_ptr<Address> pSender;
        std::shared_ptr<Address> pDevice;
        PlayerInfo info;
        std::uint32_t roundTripMs = 0;
        ENetPeer* pLinkPeer = nullptr;
        std::uint64_t linkSerial = 0;
        ENetAddress from{};
        std::uint32_t serial = 0;
    };
    struct Search
    {
        AsyncHandle handle = 0;
        Guid application;
        std::vector<ENetAddress> targets;
        std::uint32_t remaining = 0; // 0: no limit
        std::chrono::milliseconds retry{500};
        bool hasDeadline = false;
        Clock::time_point deadline;
        Clock::time_point next;
        // When the latest round of queries went out; the round-trip time of an answer is counted
        // from here.
        Clock::time_point lastSent;
    };

    void serviceLoop();
    void deliver(Report& report);
    void push(Report report);
    void wake();
    void pump();
    void runTimers();
    void handleConnect(const ENetEvent& e);
    void handleDisconnect(const ENetEvent& e);
    void handleReceive(const ENetEvent& e);
    void handleControl(Link& link, std::span<const std::uint8_t> bytes);
    void onAccept(Link& link, wire::JoinAccept accept);
    void onMemberJoined(const wire::MemberRecord& record);
    void onMemberList(const wire::MemberList& list);
    void finishIndicate(const Report& report, Result answer);
    void answerQuery(const Report& report);
    void checkJoinComplete();
    void failJoin(Result result);
    void hostGone(std::uint32_t leave);
    void maybeReport(Member& member);
    void removeMember(PlayerId id, std::uint32_t reason, bool disconnect, std::uint32_t leave);
    void hostRemove(PlayerId id, std::uint32_t reason);
    void reportLost(Member& member);
    void onLinkLost(PlayerId reporter, PlayerId named);
    void decideLostReports(Clock::time_point now);
    void endSession(std::uint32_t leave);
    void attach(Member& member, Link& link);
    void sendControl(Link& link, const std::vector<std::uint8_t>& bytes);
    void broadcastControl(const std::vector<std::uint8_t>& bytes, PlayerId except);
    void sendDatagram(const ENetAddress& to, const std::vector<std::uint8_t>& bytes);
    bool openSocket(std::uint32_t ip, std::uint16_t port);
    void destroySocket();
    Link& newLink(ENetPeer* pPeer, Role role);
    void dropLink(Link& link, std::uint32_t leave, bool now);
    std::vector<wire::MemberRecord> memberRecords(PlayerId except) const;
    wire::MemberRecord record(const Member& m) const;
    Member* findMember(PlayerId id);
    PlayerId successor() const; // the lowest id but the host's
    bool inSession() const { return state_ == State::member || state_ == State::hosting; }
    bool addressAllowed(std::uint32_t ip) const { return !loopbackOnly_ || ip == loopbackHost(); }
    std::uint32_t bindIp() const { return loopbackOnly_ ? loopbackHost() : ENET_HOST_ANY; }
    AsyncHandle newHandle();
    void freeHeld(std::vector<ENetPacket*>& held);

    std::mutex mutex_; // everything below
    std::atomic<bool> initialised_{false};
    bool loopbackOnly_ = true;
    std::chrono::milliseconds timeout_{10000};
    void* pContext_ = nullptr;
    MessageHandler handler_ = nullptr;
    std::u16string localName_;
    State state_ = State::idle;
    ENetHost* pHost_ = nullptr;
    // Owns the links. The data pointer of the ENet peer points to the same Link, so an entry must
    // not be erased without clearing or giving up that pointer.
    std::map<ENetPeer*, std::unique_ptr<Link>> links_;
    // Sorted by id. The choice of a new host depends on this order, because it takes the first
    // entry that is left.
    std::map<PlayerId, Member> members_;
    PlayerId localId_ = 0;
    PlayerId hostId_ = 0;
    // Only the host gives out ids, but members follow this counter through the host's messages, so
    // a member that takes over does not hand out an id that is already used.
    PlayerId nextId_ = 0;
    std::uint32_t nextJoinOrder_ = 0;
    ApplicationDesc desc_;
    AsyncHandle joinHandle_ = 0;
    Clock::time_point joinDeadline_;
    Guid joinInstance_;
    Guid joinApplication_;
    std::vector<Search> searches_;
    // Announcements from the member next in line as host, kept until this peer sees the old host
    // go as well; hostGone replays them.
    std::vector<std::vector<std::uint8_t>> fromSuccessor_;
    std::vector<LostReport> lostReports_;
    std::deque<Report> reports_;
    AsyncHandle nextHandle_ = 1;
    std::uint64_t nextLinkSerial_ = 1;

    std::thread service_;
    std::atomic<bool> stop_{false};
    int wakeFd_ = -1;

    std::mutex buffersMutex_;
    // Packets the application still holds, by handle. They outlive close and go at returnBuffer or
    // in the destructor.
    std::unordered_map<BufferHandle, ENetPacket*> buffers_;
    BufferHandle nextBuffer_ = 1;
};

namespace
{
// ENet calls this from enet_host_service for a datagram it has received. The callback carries no
// context of ours, so the peer is found through tServicing; 0 lets ENet handle the datagram as
// usual.
int ENET_CALLBACK interceptDatagram(ENetHost* pHost, ENetEvent*)
{
    return tServicing ? tServicing->intercept(pHost) : 0;
}
} // namespace

// close comes first because it joins the service thread, which could otherwise still add to
// buffers_ while the packets left there are destroyed.
PeerImpl::~PeerImpl()
{
    if (initialised_)
        close();
    for (auto& [handle, pPacket] : buffers_)
        enet_packet_destroy(pPacket);
}

Result PeerImpl::initialize(void* pContext, MessageHandler handler)
{
    if (!handler)
        return result::invalidParam;
    std::lock_guard lock(mutex_);
    if (initialised_)
        return result::alreadyInitialized;
    startEnet();
    // Non-blocking, so the service loop can read it in every round, whether or not a wake is
    // pending.
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        return result::generic;
    pContext_ = pContext;
    handler_ = handler;
    loopbackOnly_ = loopbackOnly();
    timeout_ = linkTimeout();
    state_ = State::idle;
    stop_ = false;
    initialised_ = true;
    // Started last, when the fields it reads are set. The new thread first waits for mutex_, which
    // is held until this method returns.
    service_ = std::thread([this] { serviceLoop(); });
    return result::ok;
}

// Works in two stages: stop and join the service thread without holding mutex_, then take the
// session down alone. After it initialize may be called again.
Result PeerImpl::close()
{
    {
        std::lock_guard lock(mutex_);
        if (!initialised_)
            return result::uninitialized;
        // A handler runs on the service thread, which cannot join itself, so closing from inside a
        // callback is refused with notReady.
        if (std::this_thread::get_id() == service_.get_id())
            return result::notReady;
    }
    // mutex_ must be free during the join, since the service thread needs it to finish its round;
    // holding it here would deadlock.
    stop_ = true;
    wake();
    service_.join();

    std::lock_guard lock(mutex_);
    if (pHost_)
    {
        // Leave every link gracefully (what was sent still arrives), bounded in time.
        for (auto& [pPeer, pLink] : links_)
            if (pLink->role != Role::closing)
                dropLink(*pLink, wire::leaveClose, false);
        enet_host_flush(pHost_);
        // Goes on servicing for up to a second so that queued data and the disconnects can be
        // acknowledged, and ends sooner once no peer is connected. Data that still arrives is
        // destroyed, and new connections are turned away.
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(1000);
        ENetEvent e;
        tServicing = this;
        while (Clock::now() < end && pHost_->connectedPeers > 0)
        {
            while (enet_host_service(pHost_, &e, 10) > 0)
            {
                if (e.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(e.packet);
                else if (e.type == ENET_EVENT_TYPE_CONNECT)
                    enet_peer_disconnect_now(e.peer, wire::leaveClose);
            }
        }
        tServicing = nullptr;
        destroySocket();
    }
    // Reports that were never delivered still own their packets, so these have to go before the
    // queue is cleared.
    for (Report& r : reports_)
        if (r.pPacket)
            enet_packet_destroy(r.pPacket);
    reports_.clear();
    for (auto& [id, m] : members_)
        freeHeld(m.held);
    members_.clear();
    searches_.clear();
    fromSuccessor_.clear();
    lostReports_.clear();
    state_ = State::idle;
    localId_ = hostId_ = nextId_ = 0;
    desc_ = {};
    joinHandle_ = 0;
    ::close(wakeFd_);
    wakeFd_ = -1;
    initialised_ = false;
    return result::ok;
}

void PeerImpl::freeHeld(std::vector<ENetPacket*>& held)
{
    for (ENetPacket* p : held)
        enet_packet_destroy(p);
    held.clear();
}

// Ends all links without a word to the other side; pHost_ must be set. enet_host_destroy frees the
// ENet peers, so the links and the members' pointers to them are cleared first.
void PeerImpl::destroySocket()
{
    for (auto& [pPeer, pLink] : links_)
    {
        freeHeld(pLink->held);
        pPeer->data = nullptr;
    }
    links_.clear();
    for (auto& [id, m] : members_)
        m.pLink = nullptr;
    enet_host_destroy(pHost_);
    pHost_ = nullptr;
}

// Binds to the given port, or picks one when port is 0. pHost_ is assigned only on success, so a
// failure leaves the old value alone.
bool PeerImpl::openSocket(std::uint32_t ip, std::uint16_t port)
{
    ENetAddress a{};
    a.host = ip;
    ENetHost* pHost = nullptr;
    if (port != 0)
    {
        a.port = port;
        pHost = enet_host_create(&a, enetPeerSlots, 2, 0, 0);
    }
    else
    {
        // Tries the session ports in turn and then lets the system choose. A search without a port
        // asks this same range, so a host that got one of these ports is found without its port
        // being known.
        for (std::uint16_t i = 0; i < sessionPortCount && !pHost; ++i)
        {
            a.port = static_cast<std::uint16_t>(sessionPortBase() + i);
            pHost = enet_host_create(&a, enetPeerSlots, 2, 0, 0);
        }
        if (!pHost)
        {
            a.port = 0;
            pHost = enet_host_create(&a, enetPeerSlots, 2, 0, 0);
        }
    }
    if (!pHost)
        return false;
    // Lets search queries and answers share the session's socket: the intercept picks them out
    // before ENet treats them as its own protocol.
    pHost->intercept = interceptDatagram;
    pHost->maximumPacketSize = wire::maximumControlSize;
    // A search without a host name goes to the broadcast address when not limited to loopback, and
    // a socket may send there only with this option set.
    enet_socket_set_option(pHost->socket, ENET_SOCKOPT_BROADCAST, loopbackOnly_ ? 0 : 1);
    pHost_ = pHost;
    return true;
}

std::uint16_t PeerImpl::localPort()
{
    std::lock_guard lock(mutex_);
    return pHost_ ? pHost_->address.port : 0;
}

// Skips 0 when the counter wraps, since 0 stands for no operation in joinHandle_. Needs mutex_
// held.
AsyncHandle PeerImpl::newHandle()
{
    const AsyncHandle h = nextHandle_++;
    if (nextHandle_ == 0)
        nextHandle_ = 1;
    return h;
}

// Call with mutex_ held. The queue order is the order in which the handler sees things, so callers
// push createPlayer before a player's data, for example.
void PeerImpl::push(Report report)
{
    reports_.push_back(std::move(report));
    wake();
}

// May be called from any thread. Several wakes before the service thread looks add up in the
// eventfd and are cleared by one read.
void PeerImpl::wake()
{
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0)
        [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

// Each round pumps the network under mutex_, then delivers the queued reports without it, then
// sleeps until the socket, a wake or the time limit ends the wait.
void PeerImpl::serviceLoop()
{
    while (!stop_)
    {
        int socket = -1;
        {
            std::lock_guard lock(mutex_);
            pump();
            if (pHost_)
                socket = pHost_->socket;
        }
        for (;;)
        {
            Report report;
            {
                std::lock_guard lock(mutex_);
                // The lock is taken anew for each report, so reports that a callback causes are
                // delivered in the same round. Once stop_ is set the rest stays queued, and close
                // frees it.
                if (reports_.empty() || stop_)
                    break;
                report = std::move(reports_.front());
                reports_.pop_front();
            }
            deliver(report);
        }
        if (stop_)
            break;
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {socket, POLLIN, 0}};
        // Wakes at least every 5 ms because ENet's resends and the timers here must run without
        // any traffic. With no socket open only the first entry is waited on.
        poll(fds, socket >= 0 ? 2 : 1, 5);
        std::uint64_t count = 0;
        // Resets the counter; otherwise the next poll would return at once, again and again.
        [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
    }
}

void PeerImpl::deliver(Report& r)
{
    switch (r.id)
    {
    case MessageId::receive:
    {
        BufferHandle handle = 0;
        {
            std::lock_guard lock(buffersMutex_);
            // The packet is entered before the handler runs, so the handler may already return the
            // buffer from inside the callback.
            handle = nextBuffer_++;
            buffers_[handle] = r.pPacket;
        }
        // The first byte is the wire kind, which the application does not see: a packet of 11
        // bytes is a message of 10.
        ReceiveMessage m{r.player, r.pPacket->data + 1, static_cast<std::uint32_t>(r.pPacket->dataLength - 1),
                         handle};
        // With successPending the application keeps the buffer and owes a returnBuffer; any other
        // result gives it back right here.
        if (handler_(pContext_, r.id, &m) != result::successPending)
            returnBuffer(handle);
        return;
    }
    case MessageId::indicateConnect:
    {
        IndicateConnectMessage m{r.pSender.get(), &r.info};
        // The decision is made without the lock, so the joiner's link or the whole session may be
        // gone afterwards. finishIndicate checks for that.
        const Result answer = handler_(pContext_, r.id, &m);
        std::lock_guard lock(mutex_);
        finishIndicate(r, answer);
        return;
    }
    case MessageId::enumHostsQuery:
    {
        EnumHostsQueryMessage m{r.pSender.get()};
        // A negative result leaves the query unanswered, which keeps this host out of that search.
        if (handler_(pContext_, r.id, &m) >= 0)
        {
            std::lock_guard lock(mutex_);
            answerQuery(r);
        }
        return;
    }
    case MessageId::enumHostsResponse:
    {
        EnumHostsResponseMessage m{&r.desc, r.pSender.get(), r.pDevice.get(), r.roundTripMs};
        handler_(pContext_, r.id, &m);
        return;
    }
    case MessageId::asyncOpComplete:
    {
        AsyncOpCompleteMessage m{r.handle, r.result};
        handler_(pContext_, r.id, &m);
        return;
    }
    case MessageId::connectComplete:
    {
        ConnectCompleteMessage m{r.handle, r.result};
        handler_(pContext_, r.id, &m);
        return;
    }
    case MessageId::createPlayer:
    {
        CreatePlayerMessage m{r.player};
        handler_(pContext_, r.id, &m);
        return;
    }
    case MessageId::destroyPlayer:
    {
        DestroyPlayerMessage m{r.player, r.reason};
        handler_(pContext_, r.id, &m);
        return;
    }
    case MessageId::hostMigrate:
    {
        HostMigrateMessage m{r.player};
        handler_(pContext_, r.id, &m);
        return;
    }
    case MessageId::sendComplete:
    {
        SendCompleteMessage m{r.handle, r.result};
        handler_(pContext_, r.id, &m);
        return;
    }
    case MessageId::terminateSession:
    {
        TerminateSessionMessage m{r.result};
        handler_(pContext_, r.id, &m);
        return;
    }
    }
}

// One network round, run with mutex_ held. The handlers it calls only change state and push
// reports; the application is not called from here.
void PeerImpl::pump()
{
    if (pHost_)
    {
        tServicing = this;
        ENetEvent e;
        // Limits one round to 99999 events, so that steady traffic cannot keep mutex_ and the
        // queued reports waiting for ever.
        int guard = 0;
        while (pHost_ && ++guard < 100000 && enet_host_service(pHost_, &e, 0) > 0)
        {
            switch (e.type)
            {
            case ENET_EVENT_TYPE_CONNECT:
                handleConnect(e);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                handleDisconnect(e);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                handleReceive(e);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
            }
        }
        tServicing = nullptr;
    }
    // Timers run even without a socket. The flush comes last and sends what both the events and
    // the timers have queued.
    runTimers();
    if (pHost_)
        enet_host_flush(pHost_);
}

void PeerImpl::runTimers()
{
    const Clock::time_point now = Clock::now();
    for (auto it = searches_.begin(); it != searches_.end();)
    {
        Search& s = *it;
        // Looked at before sending, so a search whose time is up sends no further query in this
        // round.
        bool ended = s.hasDeadline && now >= s.deadline;
        if (!ended && now >= s.next && pHost_)
        {
            const std::vector<std::uint8_t> query = wire::encode(wire::Query{s.handle, s.application});
            for (const ENetAddress& target : s.targets)
                sendDatagram(target, query);
            s.lastSent = now;
            s.next = now + s.retry;
            // With a count of 3 and a retry of 500 ms, queries go out at 0, 500 and 1000 ms, and
            // the search completes at 1500 ms or at its own earlier deadline. A count of 0 never
            // enters here and runs until the deadline or cancel.
            if (s.remaining > 0 && --s.remaining == 0)
            {
                // The last query still gets its answers for one retry interval.
                s.deadline = s.hasDeadline ? std::min(s.deadline, now + s.retry) : now + s.retry;
                s.hasDeadline = true;
            }
        }
        if (ended)
        {
            Report r;
            r.id = MessageId::asyncOpComplete;
            r.handle = s.handle;
            r.result = result::ok;
            push(std::move(r));
            it = searches_.erase(it);
        }
        else
            ++it;
    }
    if (state_ == State::joining && now >= joinDeadline_)
        failJoin(result::timedOut);
    if (state_ == State::hosting)
    {
        decideLostReports(now);
        // A member the old host announced that never linked to this new host.
        std::vector<PlayerId> unlinked;
        // The wait is twice the link time-out, counted from the moment this peer became host. The
        // ids are collected first because hostRemove erases from members_.
        for (const auto& [id, m] : members_)
            if (id != localId_ && !m.pLink && now - m.unlinkedSince > 2 * timeout_)
                unlinked.push_back(id);
        for (const PlayerId id : unlinked)
            hostRemove(id, reasonConnectionLost);
    }
    for (auto it = links_.begin(); it != links_.end();)
    {
        Link& l = *it->second;
        // Moved on before the link is judged, because dropLink with true erases this very entry.
        ++it;
        // Closes links that never got anywhere: a caller that did not ask to join within the
        // time-out, and a joiner the host did not announce within twice that time. The second
        // waits on two other peers, so it gets longer.
        if ((l.role == Role::joinCandidate && now - l.since > timeout_) ||
            (l.role == Role::memberCandidate && now - l.since > 2 * timeout_))
            dropLink(l, wire::leaveLost, true);
    }
}

// Ties a Link to an ENet peer in both directions. The reference returned stays valid when the map
// grows, since the map holds only the pointer to it.
PeerImpl::Link& PeerImpl::newLink(ENetPeer* pPeer, Role role)
{
    auto pLink = std::make_unique<Link>();
    pLink->pPeer = pPeer;
    pLink->role = role;
    pLink->serial = nextLinkSerial_++;
    pLink->since = Clock::now();
    pPeer->data = pLink.get();
    const auto ms = static_cast<enet_uint32>(timeout_.count());
    // With equal lower and upper bounds the time-out no longer depends on ENet's round-trip
    // estimate: a peer that acknowledges nothing for this long is dropped.
    enet_peer_timeout(pPeer, ENET_PEER_TIMEOUT_LIMIT, ms, ms);
    Link& link = *pLink;
    links_[pPeer] = std::move(pLink);
    return link;
}

// With now true the link ends at once: ENet raises no event for that, so the Link is erased here
// and the caller must not use it again. With now false the queued packets go out first, and the
// Link stays as closing until handleDisconnect removes it, which lets callers loop over links_.
void PeerImpl::dropLink(Link& link, std::uint32_t leave, bool now)
{
    freeHeld(link.held);
    for (auto& [id, m] : members_)
        if (m.pLink == &link)
            m.pLink = nullptr;
    if (now)
    {
        ENetPeer* pPeer = link.pPeer;
        pPeer->data = nullptr;
        enet_peer_disconnect_now(pPeer, leave);
        links_.erase(pPeer);
        return;
    }
    link.role = Role::closing;
    enet_peer_disconnect_later(link.pPeer, leave);
}

// The pointer holds until that member is erased; adding or removing others does not move it.
PeerImpl::Member* PeerImpl::findMember(PlayerId id)
{
    const auto it = members_.find(id);
    return it == members_.end() ? nullptr : &it->second;
}

// Sorts a new connection by who opened it. A link this peer opened already has a Link in data. For
// an incoming one the connect value tells the purpose: 0 asks to join, anything else is the
// caller's player id.
void PeerImpl::handleConnect(const ENetEvent& e)
{
    ENetPeer* pPeer = e.peer;
    auto* pLink = static_cast<Link*>(pPeer->data);
    // Comes before everything else, so when only loopback is allowed, a connection from elsewhere
    // gets no role and cannot send anything that counts.
    if (!addressAllowed(pPeer->address.host))
    {
        if (pLink)
            dropLink(*pLink, wire::leaveLost, true);
        else
            enet_peer_disconnect_now(pPeer, wire::leaveLost);
        return;
    }
    if (pLink)
    {
        // A link this peer asked for.
        pLink->up = true;
        // The join request can go only now that the link is up; connect() kept the instance and
        // application for this moment.
        if (pLink->role == Role::toHost)
            sendControl(*pLink, wire::encode(wire::JoinRequest{joinInstance_, joinApplication_, localName_}));
        else if (pLink->role == Role::member)
        {
            if (Member* pMember = findMember(pLink->id))
                maybeReport(*pMember);
            checkJoinComplete();
        }
        return;
    }
    if (state_ == State::hosting && e.data == 0)
    {
        newLink(pPeer, Role::joinCandidate).up = true;
        return;
    }
    // A later joiner calling the members it was told about. It has its id from the host, but the
    // host's announcement may reach this peer after the call does.
    if ((inSession() || state_ == State::joining) && e.data != 0 && e.data != localId_)
    {
        Link& link = newLink(pPeer, Role::memberCandidate);
        link.id = e.data;
        link.up = true;
        if (Member* pMember = findMember(e.data))
        {
            // The claimed id counts only if the call comes from the address the host gave for that
            // member and the member has no link yet. For an unknown id the link waits as
            // memberCandidate.
            if (pMember->pLink || pMember->ip != pPeer->address.host || pMember->port != pPeer->address.port)
                dropLink(link, wire::leaveLost, true);
            else
                attach(*pMember, link);
        }
        return;
    }
    enet_peer_disconnect_now(pPeer, wire::leaveLost);
}

// Moves the held packets over before reporting, so that maybeReport passes them on right after
// createPlayer, in the order they came. link.held is emptied without freeing, because the member
// now owns them.
void PeerImpl::attach(Member& member, Link& link)
{
    link.role = Role::member;
    link.id = member.id;
    member.pLink = &link;
    member.held.insert(member.held.end(), link.held.begin(), link.held.end());
    link.held.clear();
    maybeReport(member);
}

void PeerImpl::handleDisconnect(const ENetEvent& e)
{
    ENetPeer* pPeer = e.peer;
    auto* pLink = static_cast<Link*>(pPeer->data);
    pPeer->data = nullptr;
    if (!pLink)
        return;
    // Keeps the Link alive until this method returns, although it leaves the map at once; pLink is
    // still read below.
    std::unique_ptr<Link> owner = std::move(links_[pPeer]);
    links_.erase(pPeer);
    freeHeld(pLink->held);
    Member* pMember = pLink->role == Role::member ? findMember(pLink->id) : nullptr;
    // A member that already has another link is not affected by the end of this one.
    if (pMember && pMember->pLink == pLink)
        pMember->pLink = nullptr;
    else
        pMember = nullptr;

    if (pLink->role == Role::toHost)
    {
        if (state_ == State::joining)
            failJoin(result::noConnection);
        return;
    }
    if (!pMember)
        return;
    const PlayerId id = pMember->id;
    if (state_ == State::joining)
    {
        // A member the host removes meanwhile is left out on the host's word; else the join times out.
        if (id == hostId_)
            failJoin(result::noConnection);
        return;
    }
    // Losing the host decides the future of the whole session, so it is handled apart from losing
    // an ordinary member.
    if (id == hostId_)
    {
        hostGone(e.data);
        return;
    }
    // A member leaves the session through the host: the host announces it, and a member keeps it
    // listed until the host's word comes, whatever its link said on leaving.
    if (state_ == State::hosting)
        hostRemove(id, e.data == wire::leaveClose ? reasonNormal : reasonConnectionLost);
    else
        reportLost(*pMember);
}

// Tells the host and keeps the member listed. The mark stays, so that if the host goes before
// settling the matter, hostGone can repeat the report to the next host or act on it itself.
void PeerImpl::reportLost(Member& member)
{
    member.lost = true;
    if (Member* pHost = findMember(hostId_); pHost && pHost->pLink && pHost->pLink->up)
        sendControl(*pHost->pLink, wire::encodeLinkLost(member.id));
}

// The first byte of a packet is its kind. Data is queued or held, and control messages are handled
// at once. Every way out either passes the packet on or destroys it.
void PeerImpl::handleReceive(const ENetEvent& e)
{
    ENetPacket* pPacket = e.packet;
    auto* pLink = static_cast<Link*>(e.peer->data);
    if (!pLink || pPacket->dataLength == 0)
    {
        enet_packet_destroy(pPacket);
        return;
    }
    if (pPacket->data[0] == static_cast<std::uint8_t>(wire::Kind::data))
    {
        const std::size_t size = pPacket->dataLength - 1;
        std::vector<ENetPacket*>* pHeld = nullptr;
        Member* pMember = pLink->role == Role::member ? findMember(pLink->id) : nullptr;
        const bool fits = size > 0 && size <= maximumMessageSize;
        // A player's data goes out only after its createPlayer. Data that comes earlier is held by
        // the member, or by the link if the member is not listed yet.
        if (fits && pMember && pMember->reported)
        {
            Report r;
            r.id = MessageId::receive;
            r.player = pMember->id;
            r.pPacket = pPacket;
            push(std::move(r));
            return;
        }
        else if (fits && pMember)
            pHeld = &pMember->held;
        else if (fits && pLink->role == Role::memberCandidate)
            pHeld = &pLink->held;
        // Packets above the limit, of a wrong size, or from a link without a member role fall
        // through and are destroyed.
        if (pHeld && pHeld->size() < heldLimit)
        {
            pHeld->push_back(pPacket);
            return;
        }
        enet_packet_destroy(pPacket);
        return;
    }
    // The span points into the packet, which is destroyed right after, so handleControl has to
    // copy what it wants to keep.
    handleControl(*pLink, std::span<const std::uint8_t>(pPacket->data, pPacket->dataLength));
    enet_packet_destroy(pPacket);
}

void PeerImpl::handleControl(Link& link, std::span<const std::uint8_t> bytes)
{
    // Changes to the member list count only from the link of the current host, also while the join
    // is still running; anyone else's are ignored further down.
    const bool fromHost = link.role == Role::member && link.id == hostId_ && hostId_ != localId_ &&
                          (state_ == State::member || state_ == State::joining);
    // The host's successor may have seen the host go before this peer does: its word waits until then.
    const auto kind = static_cast<wire::Kind>(bytes[0]);
    if (!fromHost && state_ == State::member && link.role == Role::member && link.id == successor() &&
        (desc_.flags & sessionMigrateHost) &&
        (kind == wire::Kind::memberJoined || kind == wire::Kind::memberLeft || kind == wire::Kind::memberList))
    {
        // Kept as a copy and capped at 64 messages; more than that are dropped.
        if (fromSuccessor_.size() < 64)
            fromSuccessor_.emplace_back(bytes.begin(), bytes.end());
        return;
    }
    switch (static_cast<wire::Kind>(bytes[0]))
    {
    case wire::Kind::joinRequest:
    {
        // Answers one request per link: the role changes to indicating below, so a second request
        // is ignored.
        if (state_ != State::hosting || link.role != Role::joinCandidate)
            return;
        auto request = wire::readJoinRequest(bytes);
        if (!request)
            return;
        Result refusal = result::ok;
        // The application must match, while a zero instance accepts whichever session this host
        // runs.
        if (request->application != desc_.application ||
            (!request->instance.isZero() && request->instance != desc_.instance))
            refusal = result::hostRejected;
        else if (members_.size() >= desc_.maxPlayers)
            refusal = result::sessionFull;
        // dropLink with false lets the refusal go out before the link closes, so the joiner learns
        // the reason and not just that the link ended.
        if (refusal != result::ok)
        {
            sendControl(link, wire::encodeJoinRefuse(refusal));
            dropLink(link, wire::leaveClose, false);
            return;
        }
        // The request is kept on the link because the handler's answer comes later; finishIndicate
        // takes the name from it.
        link.role = Role::indicating;
        link.request = *request;
        Report r;
        r.id = MessageId::indicateConnect;
        r.pSender = addressOf(link.pPeer->address);
        r.info.name = request->name;
        r.pLinkPeer = link.pPeer;
        r.linkSerial = link.serial;
        push(std::move(r));
        return;
    }
    case wire::Kind::joinAccept:
        if (state_ == State::joining && link.role == Role::toHost)
            if (auto accept = wire::readJoinAccept(bytes))
                onAccept(link, std::move(*accept));
        return;
    case wire::Kind::joinRefuse:
        if (state_ == State::joining && link.role == Role::toHost)
            if (auto refusal = wire::readJoinRefuse(bytes))
            {
                failJoin(*refusal);
            }
        return;
    case wire::Kind::memberJoined:
        if (fromHost)
            if (auto joined = wire::readMemberJoined(bytes))
            {
                // Taken as a maximum so the counter never goes back, whatever order the
                // announcements come in.
                nextId_ = std::max(nextId_, joined->nextId);
                onMemberJoined(joined->member);
            }
        return;
    case wire::Kind::memberLeft:
        if (fromHost)
            if (auto left = wire::readMemberLeft(bytes))
                if (left->id != localId_ && left->id != hostId_ && findMember(left->id))
                {
                    removeMember(left->id, left->reason, true, wire::leaveRemoved);
                    // The join may have been waiting for just this member's link, so its removal
                    // can complete it.
                    checkJoinComplete();
                }
        return;
    case wire::Kind::memberList:
        if (fromHost && state_ == State::member)
            if (auto list = wire::readMemberList(bytes))
                onMemberList(*list);
        return;
    case wire::Kind::linkLost:
        // Only the host judges such reports, and only about two listed members other than itself.
        if (state_ == State::hosting && link.role == Role::member)
            if (auto id = wire::readLinkLost(bytes))
                if (*id != localId_ && *id != link.id && findMember(*id))
                    onLinkLost(link.id, *id);
        return;
    case wire::Kind::data:
        return;
    }
}

void PeerImpl::finishIndicate(const Report& r, Result answer)
{
    // Both pointer and serial must match: the slot may have been given to a new connection while
    // the handler was deciding.
    const auto it = links_.find(r.pLinkPeer);
    if (it == links_.end() || it->second->serial != r.linkSerial || it->second->role != Role::indicating ||
        state_ != State::hosting)
        return;
    Link& link = *it->second;
    // Checked a second time, because several joiners can be waiting for an answer while one place
    // is left.
    if (answer >= 0 && members_.size() >= desc_.maxPlayers)
        answer = result::sessionFull;
    if (answer < 0)
    {
        sendControl(link, wire::encodeJoinRefuse(answer));
        dropLink(link, wire::leaveClose, false);
        enet_host_flush(pHost_);
        return;
    }
    // Skips 0 and ids still in use, which matters once the counter has wrapped.
    PlayerId id = nextId_++;
    while (id == 0 || members_.count(id))
        id = nextId_++;
    Member member;
    member.id = id;
    member.name = link.request.name;
    member.joinOrder = nextJoinOrder_++;
    // The address as the host sees it. It is passed to later joiners, who connect to it, and to
    // members, who compare it with the joiner's call.
    member.ip = link.pPeer->address.host;
    member.port = link.pPeer->address.port;
    // Both messages are made before the joiner enters members_: the accept then lists only the
    // others, and the announcement does not go back to the joiner itself.
    wire::JoinAccept accept{id, localId_, nextId_, desc_, memberRecords(0)};
    sendControl(link, wire::encode(accept));
    broadcastControl(wire::encode(wire::MemberJoined{record(member), nextId_}), 0);
    link.role = Role::member;
    link.id = id;
    member.pLink = &link;
    Member& added = members_[id] = std::move(member);
    maybeReport(added);
    enet_host_flush(pHost_);
}

// Checks the state again, since the handler ran without the lock. The player count is taken now
// and not when the query came.
void PeerImpl::answerQuery(const Report& r)
{
    if (state_ != State::hosting || !pHost_ || !addressAllowed(r.from.host))
        return;
    wire::Answer answer{r.serial, desc_};
    answer.desc.currentPlayers = static_cast<std::uint32_t>(members_.size());
    sendDatagram(r.from, wire::encode(answer));
}

// Takes over the host's list and opens a link to each member in it. The join is complete only when
// all those links are up.
void PeerImpl::onAccept(Link& link, wire::JoinAccept accept)
{
    // Done before any state changes. The host's own entry is exempt because its listed address is
    // not used; the existing link is.
    for (const wire::MemberRecord& m : accept.members)
        if (m.id != accept.hostId && !addressAllowed(m.ip))
        {
            failJoin(result::notAllowed);
            return;
        }
    localId_ = accept.yourId;
    hostId_ = accept.hostId;
    nextId_ = accept.nextId;
    desc_ = accept.desc;
    members_.clear();
    // The local player is placed after everyone listed: with orders 0, 1 and 4 in the accept it
    // gets 5.
    std::uint32_t lastOrder = 0;
    for (const wire::MemberRecord& m : accept.members)
        lastOrder = std::max(lastOrder, m.joinOrder);
    Member self;
    self.id = localId_;
    self.name = localName_;
    self.joinOrder = lastOrder + 1;
    members_[localId_] = self;
    for (const wire::MemberRecord& r : accept.members)
    {
        Member m;
        m.id = r.id;
        m.name = r.name;
        m.joinOrder = r.joinOrder;
        // The link that carried the join request becomes the host's member link, and its address
        // is taken from the connection itself.
        if (r.id == hostId_)
        {
            m.ip = link.pPeer->address.host;
            m.port = link.pPeer->address.port;
            link.role = Role::member;
            link.id = r.id;
            m.pLink = &link;
            members_[r.id] = std::move(m);
            continue;
        }
        m.ip = r.ip;
        m.port = r.port;
        // The newcomer calls the members already there, and those wait for the call, so two
        // members end up with one link between them.
        m.neededForJoin = true;
        ENetAddress to{};
        to.host = r.ip;
        to.port = r.port;
        // The connect value carries the new id, by which handleConnect on the other side knows who
        // is calling.
        ENetPeer* pPeer = enet_host_connect(pHost_, &to, 2, localId_);
        if (!pPeer)
        {
            failJoin(result::noConnection);
            return;
        }
        Link& memberLink = newLink(pPeer, Role::member);
        memberLink.id = r.id;
        m.pLink = &memberLink;
        members_[r.id] = std::move(m);
    }
    // Linking to the members gets a fresh time limit of its own, apart from the time spent waiting
    // for the host's answer.
    joinDeadline_ = Clock::now() + timeout_;
    checkJoinComplete();
}

// Only lists the newcomer, who will open the link itself. Repeated announcements and the local id
// are ignored, so a full list can be fed through here too.
void PeerImpl::onMemberJoined(const wire::MemberRecord& r)
{
    if (r.id == localId_ || findMember(r.id) || members_.size() >= maximumPlayers || !addressAllowed(r.ip))
        return;
    Member m;
    m.id = r.id;
    m.name = r.name;
    m.joinOrder = r.joinOrder;
    m.ip = r.ip;
    m.port = r.port;
    Member& added = members_[r.id] = std::move(m);
    // Its link may have come before the host's word.
    for (auto& [pPeer, pLink] : links_)
        if (pLink->role == Role::memberCandidate && pLink->id == r.id)
        {
            if (pPeer->address.host == r.ip && pPeer->address.port == r.port)
                attach(added, *pLink);
            else
                dropLink(*pLink, wire::leaveLost, true);
            // dropLink may just have erased the entry the loop stands on, so the loop has to end
            // here.
            break;
        }
}

// Brings the list in line with a new host's: members it does not name are removed, then unknown
// ones are added. The ids to remove are collected first because removeMember erases from members_.
void PeerImpl::onMemberList(const wire::MemberList& list)
{
    nextId_ = std::max(nextId_, list.nextId);
    std::vector<PlayerId> gone;
    for (const auto& entry : members_)
    {
        const PlayerId id = entry.first;
        if (id != localId_ && id != hostId_ &&
            std::none_of(list.members.begin(), list.members.end(), [id](const auto& r) { return r.id == id; }))
            gone.push_back(id);
    }
    for (const PlayerId id : gone)
        removeMember(id, reasonConnectionLost, true, wire::leaveClose);
    for (const wire::MemberRecord& r : list.members)
        onMemberJoined(r);
}

// Called after anything that could have been the last missing piece, and does nothing while one is
// missing. A localId_ of 0 means the host has not accepted yet.
void PeerImpl::checkJoinComplete()
{
    if (state_ != State::joining || localId_ == 0)
        return;
    // Waits for the host and the members listed in the accept. Someone who joined after that has
    // neededForJoin false and does not hold up this join.
    for (const auto& [id, m] : members_)
        if (id != localId_ && (id == hostId_ || m.neededForJoin) && !(m.pLink && m.pLink->up))
            return;
    // Must change before the members are reported, since maybeReport does nothing outside a
    // session. The handler then gets its own player first, the others by join order, and
    // connectComplete last.
    state_ = State::member;
    Report self;
    self.id = MessageId::createPlayer;
    self.player = localId_;
    push(std::move(self));
    members_[localId_].reported = true;
    std::vector<Member*> order;
    for (auto& [id, m] : members_)
        order.push_back(&m);
    std::sort(order.begin(), order.end(), [](const Member* a, const Member* b) { return a->joinOrder < b->joinOrder; });
    for (Member* pMember : order)
        maybeReport(*pMember);
    Report done;
    done.id = MessageId::connectComplete;
    done.handle = joinHandle_;
    done.result = result::ok;
    push(std::move(done));
}

// The report is made before endSession, which resets joinHandle_.
void PeerImpl::failJoin(Result result)
{
    Report r;
    r.id = MessageId::connectComplete;
    r.handle = joinHandle_;
    r.result = result;
    push(std::move(r));
    endSession(wire::leaveClose);
}

// Ends the session or moves the host role, depending on how the host left and whether the session
// allows migration.
void PeerImpl::hostGone(std::uint32_t leave)
{
    // The host put this player out, so the session ends here even if it can migrate: it goes on
    // without this peer.
    if (leave == wire::leaveRemoved)
    {
        Report r;
        r.id = MessageId::terminateSession;
        r.result = result::hostTerminatedSession;
        push(std::move(r));
        endSession(wire::leaveRemoved);
        return;
    }
    const bool closed = leave == wire::leaveClose;
    if (!(desc_.flags & sessionMigrateHost))
    {
        Report r;
        r.id = MessageId::terminateSession;
        r.result = closed ? result::hostTerminatedSession : result::connectionLost;
        push(std::move(r));
        endSession(wire::leaveClose);
        return;
    }
    // The link has already closed, hence no disconnect.
    removeMember(hostId_, closed ? reasonNormal : reasonConnectionLost, false, 0);
    // Peers with the same list reach the same choice without exchanging a message: if host 7 goes
    // and 8 and 9 remain, both take 8.
    hostId_ = members_.begin()->first; // the lowest remaining id; the local player is always listed
    Report r;
    r.id = MessageId::hostMigrate;
    r.player = hostId_;
    push(std::move(r));
    if (hostId_ != localId_)
    {
        // Swapped into a local first, as handling these messages may change fromSuccessor_. They
        // now come from the host's link and so are accepted.
        std::vector<std::vector<std::uint8_t>> waiting;
        waiting.swap(fromSuccessor_);
        Member* pHost = findMember(hostId_);
        for (const auto& bytes : waiting)
            if (pHost && pHost->pLink)
                handleControl(*pHost->pLink, bytes);
        // What the old host was told and did not settle, the new one is told again.
        for (auto& [id, m] : members_)
            if (m.lost && inSession() && id != hostId_)
                reportLost(m);
        return;
    }
    fromSuccessor_.clear();
    state_ = State::hosting;
    std::vector<PlayerId> lost;
    for (auto& [id, m] : members_)
    {
        // Continues the old host's numbering above everything known here: with ids 8 and 9 listed,
        // the next is at least 10.
        nextId_ = std::max(nextId_, id + 1);
        nextJoinOrder_ = std::max(nextJoinOrder_, m.joinOrder + 1);
        // Starts the waiting time in runTimers, so members whose link to this peer is not there
        // yet get a chance to connect.
        m.unlinkedSince = Clock::now();
        if (m.lost)
            lost.push_back(id);
    }
    for (const PlayerId id : lost)
        hostRemove(id, reasonConnectionLost);
    // Sent after the lost members are gone, so the others adopt the list as it now stands.
    broadcastControl(wire::encode(wire::MemberList{nextId_, memberRecords(0)}), 0);
}

// The one place where another player becomes known to the application. It is called whenever the
// state, the member or its link changes, and acts once, when all three are ready.
void PeerImpl::maybeReport(Member& m)
{
    if (!inSession() || m.id == localId_ || m.reported || !m.pLink || !m.pLink->up)
        return;
    Report r;
    r.id = MessageId::createPlayer;
    r.player = m.id;
    push(std::move(r));
    m.reported = true;
    // The packets now belong to the reports, so the list is cleared without destroying them.
    for (ENetPacket* pPacket : m.held)
    {
        Report data;
        data.id = MessageId::receive;
        data.player = m.id;
        data.pPacket = pPacket;
        push(std::move(data));
    }
    m.held.clear();
}

// Takes a member off the list on this peer only; telling the others is up to hostRemove.
// destroyPlayer is sent just for players the application was told about.
void PeerImpl::removeMember(PlayerId id, std::uint32_t reason, bool disconnect, std::uint32_t leave)
{
    Member* pMember = findMember(id);
    if (!pMember)
        return;
    if (pMember->reported)
    {
        Report r;
        r.id = MessageId::destroyPlayer;
        r.player = id;
        r.reason = reason;
        push(std::move(r));
    }
    freeHeld(pMember->held);
    if (pMember->pLink)
    {
        Link* pLink = pMember->pLink;
        pMember->pLink = nullptr;
        // Without a disconnect the link is only marked as closing, so whatever still arrives on it
        // is ignored.
        if (disconnect)
            dropLink(*pLink, leave, false);
        else
            pLink->role = Role::closing;
    }
    members_.erase(id);
}

// The member is removed before the broadcast, so it does not get the message about itself. It
// learns of it from the leaveRemoved value on its closing link, which hostGone takes as the end of
// the session.
void PeerImpl::hostRemove(PlayerId id, std::uint32_t reason)
{
    removeMember(id, reason, true, wire::leaveRemoved);
    broadcastControl(wire::encode(wire::MemberLeft{id, reason}), 0);
}

// One member's word alone removes no one who still answers the host: the named member goes when the
// host's own link to it is gone too, the later joiner of the two when both report each other, and
// the reporter when the other still answers and says nothing for the link time-out.
void PeerImpl::onLinkLost(PlayerId reporter, PlayerId named)
{
    // The caller has checked that both ids are listed. With the host's own link gone as well, two
    // sides agree, and the named member goes at once.
    const Member* pNamed = findMember(named);
    if (!pNamed->pLink || !pNamed->pLink->up)
    {
        hostRemove(named, reasonConnectionLost);
        return;
    }
    // Looks for the same report the other way round, that is, the named member having already
    // complained about this reporter.
    const auto confirmed = std::find_if(lostReports_.begin(), lostReports_.end(), [&](const LostReport& r) {
        return r.reporter == named && r.named == reporter;
    });
    if (confirmed != lostReports_.end())
    {
        lostReports_.erase(confirmed);
        const Member* pReporter = findMember(reporter);
        // With join orders 3 and 5, the member with 5 goes, whichever of the two reported last.
        hostRemove(pReporter->joinOrder > pNamed->joinOrder ? reporter : named, reasonConnectionLost);
        return;
    }
    // A repeated report is not added again, so it does not restart the waiting time of the first.
    if (std::none_of(lostReports_.begin(), lostReports_.end(),
                     [&](const LostReport& r) { return r.reporter == reporter && r.named == named; }))
        lostReports_.push_back(LostReport{reporter, named, Clock::now()});
}

void PeerImpl::decideLostReports(Clock::time_point now)
{
    for (std::size_t i = 0; i < lostReports_.size();)
    {
        const LostReport r = lostReports_[i];
        const Member* pNamed = findMember(r.named);
        const Member* pReporter = findMember(r.reporter);
        // One of the two has left the session meanwhile, which settles the matter.
        if (!pNamed || !pReporter)
        {
            lostReports_.erase(lostReports_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (now - r.since <= timeout_)
        {
            ++i;
            continue;
        }
        // Heard from lately (ENet acknowledges its pings at least every half second), the named member
        // still answers; one that fell silent is left to the host's own link time-out.
        const bool answers = pNamed->pLink && pNamed->pLink->up &&
                             ENET_TIME_DIFFERENCE(pHost_->serviceTime, pNamed->pLink->pPeer->lastReceiveTime) <
                                 static_cast<enet_uint32>(timeout_.count() / 2);
        // With a time-out of 10 s, a report rests for the first 10 s. After that the reporter goes
        // as soon as the named member was heard from within the last 5 s, and after 40 s in any
        // case.
        if (!answers && now - r.since <= 4 * timeout_)
        {
            ++i;
            continue;
        }
        lostReports_.erase(lostReports_.begin() + static_cast<std::ptrdiff_t>(i));
        hostRemove(r.reporter, reasonConnectionLost); // may erase more reports: start again
        i = 0;
    }
}

void PeerImpl::endSession(std::uint32_t leave)
{
    // Closes the links but not the socket: queued packets can still go out, running searches
    // continue, and a later connect uses the same socket. Reports already queued are still
    // delivered.
    for (auto& [pPeer, pLink] : links_)
        if (pLink->role != Role::closing)
            dropLink(*pLink, leave, false);
    for (auto& [id, m] : members_)
        freeHeld(m.held);
    members_.clear();
    fromSuccessor_.clear();
    lostReports_.clear();
    state_ = State::idle;
    localId_ = hostId_ = nextId_ = 0;
    desc_ = {};
    joinHandle_ = 0;
}

// The first id in sorted order that is not the host's, the same choice hostGone will make; 0 when
// the host is the only one listed.
PlayerId PeerImpl::successor() const
{
    for (const auto& [id, m] : members_)
        if (id != hostId_)
            return id;
    return 0;
}

void PeerImpl::sendControl(Link& link, const std::vector<std::uint8_t>& bytes)
{
    // ENet copies the bytes into the packet and owns it once it is queued. If queueing fails the
    // packet is still ours and has to be destroyed.
    ENetPacket* pPacket = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (pPacket && enet_peer_send(link.pPeer, guaranteedChannel, pPacket) < 0)
        enet_packet_destroy(pPacket);
}

// No player has id 0, so passing 0 for except leaves nobody out. Members without a working link
// are passed over.
void PeerImpl::broadcastControl(const std::vector<std::uint8_t>& bytes, PlayerId except)
{
    for (auto& [id, m] : members_)
        if (id != localId_ && id != except && m.pLink && m.pLink->up)
            sendControl(*m.pLink, bytes);
}

// Sends past ENet's protocol but from its socket, so the answers come back to the same port, where
// intercept sees them. The cast is needed because ENetBuffer has no const form; sending only reads
// the bytes.
void PeerImpl::sendDatagram(const ENetAddress& to, const std::vector<std::uint8_t>& bytes)
{
    if (!pHost_ || !addressAllowed(to.host))
        return;
    ENetBuffer buffer;
    buffer.data = const_cast<std::uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(pHost_->socket, &to, &buffer, 1);
}

wire::MemberRecord PeerImpl::record(const Member& m) const
{
    wire::MemberRecord r;
    r.id = m.id;
    r.flags = m.id == hostId_ ? playerHost : 0;
    r.joinOrder = m.joinOrder;
    r.ip = m.ip;
    r.port = m.port;
    r.name = m.name;
    // The local entry has no address of its own from the network, so the socket's is used, and the
    // port is always the one really bound.
    if (m.id == localId_ && pHost_)
    {
        r.ip = m.ip ? m.ip : pHost_->address.host;
        r.port = pHost_->address.port;
    }
    return r;
}

std::vector<wire::MemberRecord> PeerImpl::memberRecords(PlayerId except) const
{
    std::vector<wire::MemberRecord> list;
    for (const auto& [id, m] : members_)
        if (id != except)
            list.push_back(record(m));
    return list;
}

// Runs inside enet_host_service with mutex_ already held, so it must not lock it again. Returns 1
// for a search datagram, even one it ignores, so that ENet does not try to read it.
int PeerImpl::intercept(ENetHost* pHost)
{
    const std::span<const std::uint8_t> bytes(pHost->receivedData, pHost->receivedDataLength);
    if (!wire::isSearchDatagram(bytes))
        return 0;
    const ENetAddress from = pHost->receivedAddress;
    if (!addressAllowed(from.host) || stop_)
        return 1;
    if (auto query = wire::readQuery(bytes))
    {
        // Does not answer directly: the application is asked first, and answerQuery sends the
        // reply with the serial copied here.
        if (state_ == State::hosting && query->application == desc_.application)
        {
            Report r;
            r.id = MessageId::enumHostsQuery;
            r.pSender = addressOf(from);
            r.from = from;
            r.serial = query->serial;
            push(std::move(r));
        }
    }
    else if (auto answer = wire::readAnswer(bytes))
    {
        // The serial a host sends back is the handle of the search that asked. An answer that
        // comes after its search has ended finds no match and is dropped.
        for (const Search& s : searches_)
            if (s.handle == answer->serial && answer->desc.application == s.application)
            {
                Report r;
                r.id = MessageId::enumHostsResponse;
                r.desc = std::move(answer->desc);
                r.pSender = addressOf(from);
                r.pDevice = tcpipAddress(u"", pHost->address.port);
                r.roundTripMs = static_cast<std::uint32_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s.lastSent).count());
                push(std::move(r));
                break;
            }
    }
    return 1;
}

// The name travels in the join request and in the host's member records, so it has to be set
// before connect or host for the others to see it. Without infoName the call changes nothing.
Result PeerImpl::setPeerInfo(const PlayerInfo& info, std::uint32_t infoFlags)
{
    if (!(infoFlags & infoName))
        return result::ok;
    if (info.name.size() > maximumNameLength || info.name.find(u'\0') != std::u16string::npos)
        return result::invalidParam;
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return result::uninitialized;
    localName_ = info.name;
    if (Member* pSelf = findMember(localId_))
        pSelf->name = info.name;
    return result::ok;
}

Result PeerImpl::getPeerInfo(PlayerId id, PlayerInfo* pInfo)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return result::uninitialized;
    // Also works while joining, when the host's list is already here but the session is not yet
    // reported.
    const Member* pMember = (inSession() || state_ == State::joining) ? findMember(id) : nullptr;
    if (!pMember || id == 0)
        return result::invalidPlayer;
    if (!pInfo)
        return result::bufferTooSmall;
    pInfo->name = pMember->name;
    pInfo->flags = (id == localId_ ? playerLocal : 0) | (id == hostId_ ? playerHost : 0);
    return result::ok;
}

// Only registers the search; the service thread sends the queries. Answers come as
// enumHostsResponse, and the end of the search as asyncOpComplete with this handle.
Result PeerImpl::enumHosts(const ApplicationDesc& desc, const Address* pHost, std::uint32_t count,
                           std::uint32_t retryMs, std::uint32_t timeoutMs, AsyncHandle* pHandle)
{
    if (pHost && pHost->sp() != providerTcpip)
        return result::unsupported;
    std::string name;
    if (pHost && !narrow(pHost->hostname(), &name))
        return result::invalidAddress;
    const std::uint32_t port = pHost ? pHost->port() : 0;
    if (port > 0xFFFF)
        return result::invalidAddress;
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return result::uninitialized;
    ENetAddress target{};
    // Without a host name the query goes to everyone it may reach: this machine alone, or the
    // local network by broadcast.
    if (name.empty())
        target.host = loopbackOnly_ ? loopbackHost() : ENET_HOST_BROADCAST;
    else if (enet_address_set_host(&target, name.c_str()) != 0)
        return result::invalidAddress;
    if (!addressAllowed(target.host))
        return result::notAllowed;
    // An open socket is shared, so a search can run beside a session; otherwise one is opened on a
    // port of its own.
    if (!pHost_ && !openSocket(bindIp(), 0))
        return result::generic;
    Search s;
    s.handle = newHandle();
    s.application = desc.application;
    // A given port makes one target. Without one, each port of the session range is asked,
    // matching the ports openSocket tries.
    for (std::uint16_t i = 0; i < (port ? 1 : sessionPortCount); ++i)
    {
        target.port = port ? static_cast<std::uint16_t>(port) : static_cast<std::uint16_t>(sessionPortBase() + i);
        s.targets.push_back(target);
    }
    s.remaining = count;
    s.retry = std::chrono::milliseconds(retryMs ? retryMs : 500);
    s.next = Clock::now();
    // Both 0 and 0xFFFFFFFF mean no time limit.
    if (timeoutMs != 0 && timeoutMs != 0xFFFFFFFF)
    {
        s.hasDeadline = true;
        s.deadline = s.next + std::chrono::milliseconds(timeoutMs);
    }
    // Written while mutex_ is held, so the caller's variable is set before any report about this
    // search can be queued.
    if (pHandle)
        *pHandle = s.handle;
    searches_.push_back(std::move(s));
    wake();
    return result::pending;
}

// Ends a search or a running join by its handle. The operation still reports its completion, with
// userCancel as the result.
Result PeerImpl::cancel(AsyncHandle handle)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return result::uninitialized;
    const auto it = std::find_if(searches_.begin(), searches_.end(), [handle](const Search& s) { return s.handle == handle; });
    if (it != searches_.end())
    {
        searches_.erase(it);
        Report r;
        r.id = MessageId::asyncOpComplete;
        r.handle = handle;
        r.result = result::userCancel;
        push(std::move(r));
        return result::ok;
    }
    if (state_ == State::joining && handle == joinHandle_)
    {
        failJoin(result::userCancel);
        return result::ok;
    }
    return result::invalidHandle;
}

// Starts a session with the local player as its only member and host. What can fail comes first;
// the session fields are set only once the socket stands.
Result PeerImpl::host(const ApplicationDesc& desc, const Address& device)
{
    if (device.sp() != providerTcpip)
        return result::unsupported;
    std::string name;
    if (!narrow(device.hostname(), &name) || device.port() > 0xFFFF)
        return result::invalidAddress;
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return result::uninitialized;
    if (state_ != State::idle)
        return result::notReady;
    ENetAddress bind{};
    bind.host = bindIp();
    if (!loopbackOnly_ && !name.empty() && enet_address_set_host(&bind, name.c_str()) != 0)
        return result::invalidAddress;
    // The socket of a search or of a failed join gives way to the listening one. A device address
    // taken from a search's answer names that search's own port: that socket, without links, goes
    // on as the listening one (opened anew, it would still be bound while the old one closes).
    const auto port = static_cast<std::uint16_t>(device.port());
    const bool keepSocket = pHost_ && port != 0 && pHost_->address.port == port &&
                            pHost_->address.host == bind.host && links_.empty();
    if (!keepSocket)
    {
        // The old socket is set aside and not closed yet, so that it can be put back if the new
        // one cannot be opened.
        ENetHost* pOld = pHost_;
        pHost_ = nullptr;
        if (!openSocket(bind.host, port))
        {
            pHost_ = pOld;
            return result::invalidAddress;
        }
        if (pOld)
        {
            // destroySocket works on pHost_, so the old socket is swapped in for the call. The
            // links it clears all belong to the old one, as the new socket has none yet.
            ENetHost* pNew = pHost_;
            pHost_ = pOld;
            destroySocket();
            pHost_ = pNew;
        }
    }
    // Only the migration flag is taken from the caller, and the instance is always new. A player
    // limit of 0 or above the maximum becomes the maximum.
    desc_ = desc;
    desc_.flags &= sessionMigrateHost;
    desc_.instance = randomGuid();
    if (desc_.maxPlayers == 0 || desc_.maxPlayers > maximumPlayers)
        desc_.maxPlayers = maximumPlayers;
    if (desc_.sessionName.size() > maximumNameLength)
        desc_.sessionName.resize(maximumNameLength);
    // The host's id is the base from which joiners are counted: a base of 100 gives the first
    // joiner 101. Join order 0 stays with the host, so the next is 1.
    localId_ = hostId_ = randomBaseId();
    nextId_ = localId_ + 1;
    nextJoinOrder_ = 1;
    Member self;
    self.id = localId_;
    self.name = localName_;
    // Set by hand, with the report pushed below, because maybeReport leaves out the local player.
    self.reported = true;
    members_[localId_] = self;
    state_ = State::hosting;
    Report r;
    r.id = MessageId::createPlayer;
    r.player = localId_;
    push(std::move(r));
    return result::ok;
}

// Gives a copy with the player count of this moment; the count in desc_ itself is not kept up to
// date.
Result PeerImpl::getApplicationDesc(ApplicationDesc* pDesc)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return result::uninitialized;
    if (!inSession())
        return result::notReady;
    if (!pDesc)
        return result::bufferTooSmall;
    *pDesc = desc_;
    pDesc->currentPlayers = static_cast<std::uint32_t>(members_.size());
    return result::ok;
}

// Begins a join and returns pending. The outcome comes as connectComplete with this handle,
// whether by success, refusal, time-out or cancel. Unlike a search it needs both a host name and a
// port.
Result PeerImpl::connect(const ApplicationDesc& desc, const Address& hostAddress, AsyncHandle* pHandle)
{
    if (hostAddress.sp() != providerTcpip)
        return result::unsupported;
    std::string name;
    if (!narrow(hostAddress.hostname(), &name) || name.empty() || hostAddress.port() == 0 ||
        hostAddress.port() > 0xFFFF)
        return result::invalidAddress;
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return result::uninitialized;
    if (state_ != State::idle)
        return result::notReady;
    ENetAddress to{};
    if (enet_address_set_host(&to, name.c_str()) != 0)
        return result::invalidAddress;
    to.port = static_cast<std::uint16_t>(hostAddress.port());
    if (!addressAllowed(to.host))
        return result::notAllowed;
    if (!pHost_ && !openSocket(bindIp(), 0))
        return result::generic;
    // The connect value 0 tells the host that this is a request to join and not a member calling.
    ENetPeer* pPeer = enet_host_connect(pHost_, &to, 2, 0);
    if (!pPeer)
        return result::generic;
    newLink(pPeer, Role::toHost);
    joinInstance_ = desc.instance;
    joinApplication_ = desc.application;
    joinHandle_ = newHandle();
    joinDeadline_ = Clock::now() + timeout_;
    state_ = State::joining;
    if (pHandle)
        *pHandle = joinHandle_;
    enet_host_flush(pHost_);
    wake();
    return result::pending;
}

// Copies the message into a packet, so the caller's memory is free again when this returns. The
// local player may send to itself; that message takes the same queue as received ones.
Result PeerImpl::sendTo(PlayerId to, const std::uint8_t* pData, std::uint32_t size, AsyncHandle* pHandle,
                        std::uint32_t flags)
{
    if (size == 0 || !pData)
        return result::invalidParam;
    if (size > maximumMessageSize)
        return result::messageTooLarge;
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return result::uninitialized;
    if (!inSession())
        return result::notReady;
    Member* pMember = findMember(to);
    if (!pMember)
        return result::invalidPlayer;
    const bool guaranteed = (flags & sendGuaranteed) != 0;
    if (to != localId_ && !(pMember->pLink && pMember->pLink->up))
        return result::noConnection;
    if (to != localId_ && !addressAllowed(pMember->pLink->pPeer->address.host))
        return result::notAllowed;
    // One byte more than the message, for the kind in front. The unreliable flag makes ENet send
    // the pieces of a large message unreliably too, where it would otherwise make them reliable.
    ENetPacket* pPacket = enet_packet_create(nullptr, size + 1,
                                             guaranteed ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    if (!pPacket)
        return result::generic;
    pPacket->data[0] = static_cast<std::uint8_t>(wire::Kind::data);
    std::memcpy(pPacket->data + 1, pData, size);
    if (to == localId_)
    {
        Report r;
        r.id = MessageId::receive;
        r.player = localId_;
        r.pPacket = pPacket;
        push(std::move(r));
    }
    else
    {
        // The two kinds use separate channels, so an unreliable message is not held up by a
        // reliable one being resent. Their order relative to each other is not kept.
        if (enet_peer_send(pMember->pLink->pPeer, guaranteed ? guaranteedChannel : unguaranteedChannel, pPacket) < 0)
        {
            enet_packet_destroy(pPacket);
            return result::generic;
        }
        enet_host_flush(pHost_);
    }
    // With sendSync the result is ok and no report follows; with sendNoComplete it is
    // successPending, also without a report. Otherwise sendComplete follows, which means the
    // message was handed to ENet and not that it arrived.
    const AsyncHandle handle = newHandle();
    if (pHandle)
        *pHandle = handle;
    if (flags & sendSync)
        return result::ok;
    if (!(flags & sendNoComplete))
    {
        Report r;
        r.id = MessageId::sendComplete;
        r.handle = handle;
        r.result = result::ok;
        push(std::move(r));
    }
    return result::successPending;
}

// Takes the packet out of the table under the lock and destroys it afterwards. Returning the same
// handle twice gives invalidHandle, as the entry is gone.
Result PeerImpl::returnBuffer(BufferHandle buffer)
{
    ENetPacket* pPacket = nullptr;
    {
        std::lock_guard lock(buffersMutex_);
        const auto it = buffers_.find(buffer);
        if (it == buffers_.end())
            return result::invalidHandle;
        pPacket = it->second;
        buffers_.erase(it);
    }
    enet_packet_destroy(pPacket);
    return result::ok;
}

// For the host only, and not for itself. The player is removed here at once, and the flush sends
// the news without waiting for the next service round.
Result PeerImpl::destroyPeer(PlayerId id)
{
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return result::uninitialized;
    if (state_ != State::hosting)
        return result::notHost;
    if (id == localId_ || !findMember(id))
        return result::invalidPlayer;
    hostRemove(id, reasonDestroyedByHost);
    enet_host_flush(pHost_);
    return result::ok;
}

Result PeerImpl::enumPlayers(PlayerId* pIds, std::uint32_t* pCount)
{
    if (!pCount)
        return result::invalidParam;
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return result::uninitialized;
    if (!inSession())
        return result::notReady;
    // Lists only players the application has been told about, in join order, so a member whose
    // link is not up yet does not appear.
    std::vector<const Member*> listed;
    for (const auto& [id, m] : members_)
        if (m.reported)
            listed.push_back(&m);
    std::sort(listed.begin(), listed.end(), [](const Member* a, const Member* b) { return a->joinOrder < b->joinOrder; });
    const auto n = static_cast<std::uint32_t>(listed.size());
    // Sets *pCount to the number needed in either case: with room for 2 and 3 players listed,
    // nothing is copied and *pCount becomes 3.
    if (!pIds || *pCount < n)
    {
        *pCount = n;
        return result::bufferTooSmall;
    }
    for (std::uint32_t i = 0; i < n; ++i)
        pIds[i] = listed[i]->id;
    *pCount = n;
    return result::ok;
}

// The methods from here on check a few arguments and pass the call on; parameters without a name
// are ignored.
Peer::Peer() : pImpl_(std::make_unique<PeerImpl>()) {}
// Defined here because destroying pImpl_ needs the complete PeerImpl.
Peer::~Peer() = default;

Result Peer::initialize(void* pContext, MessageHandler handler, std::uint32_t)
{
    return pImpl_->initialize(pContext, handler);
}

Result Peer::close(std::uint32_t) { return pImpl_->close(); }

Result Peer::getCaps(Caps* pCaps, std::uint32_t) const
{
    if (!pCaps)
        return result::invalidParam;
    if (!pImpl_->initialised())
        return result::uninitialized;
    const auto ms = static_cast<std::uint32_t>(linkTimeout().count());
    *pCaps = Caps{0, ms, 0, ms};
    return result::ok;
}

// A two-call read: a null pInfo or too small a count gives bufferTooSmall with the number needed,
// and nothing is copied.
Result Peer::enumServiceProviders(ServiceProviderInfo* pInfo, std::uint32_t* pCount, std::uint32_t) const
{
    if (!pCount)
        return result::invalidParam;
    if (!pImpl_->initialised())
        return result::uninitialized;
    const std::vector<ServiceProviderInfo> providers = serviceProviders();
    const auto n = static_cast<std::uint32_t>(providers.size());
    if (!pInfo || *pCount < n)
    {
        *pCount = n;
        return result::bufferTooSmall;
    }
    std::copy(providers.begin(), providers.end(), pInfo);
    *pCount = n;
    return result::ok;
}

Result Peer::setPeerInfo(const PlayerInfo& info, std::uint32_t infoFlags, std::uint32_t)
{
    return pImpl_->setPeerInfo(info, infoFlags);
}

Result Peer::getPeerInfo(PlayerId id, PlayerInfo* pInfo, std::uint32_t) const { return pImpl_->getPeerInfo(id, pInfo); }

Result Peer::enumHosts(const ApplicationDesc& desc, const Address* pHost, const Address*, std::uint32_t count,
                       std::uint32_t retryMs, std::uint32_t timeoutMs, AsyncHandle* pHandle, std::uint32_t)
{
    return pImpl_->enumHosts(desc, pHost, count, retryMs, timeoutMs, pHandle);
}

Result Peer::cancelAsyncOperation(AsyncHandle handle, std::uint32_t) { return pImpl_->cancel(handle); }

Result Peer::host(const ApplicationDesc& desc, const Address* const* ppDevices, std::uint32_t deviceCount,
                  std::uint32_t)
{
    // Takes exactly one device address, since a session listens on a single socket.
    if (!ppDevices || deviceCount != 1 || !ppDevices[0])
        return result::invalidParam;
    return pImpl_->host(desc, *ppDevices[0]);
}

Result Peer::getApplicationDesc(ApplicationDesc* pDesc, std::uint32_t) const
{
    return pImpl_->getApplicationDesc(pDesc);
}

Result Peer::connect(const ApplicationDesc& desc, const Address* pHost, const Address*, AsyncHandle* pHandle,
                     std::uint32_t)
{
    if (!pHost)
        return result::invalidParam;
    return pImpl_->connect(desc, *pHost, pHandle);
}

Result Peer::sendTo(PlayerId to, const std::uint8_t* pData, std::uint32_t size, std::uint32_t, AsyncHandle* pHandle,
                    std::uint32_t flags)
{
    return pImpl_->sendTo(to, pData, size, pHandle, flags);
}

Result Peer::returnBuffer(BufferHandle buffer, std::uint32_t) { return pImpl_->returnBuffer(buffer); }

Result Peer::destroyPeer(PlayerId id, const void*, std::uint32_t, std::uint32_t) { return pImpl_->destroyPeer(id); }

Result Peer::enumPlayersAndGroups(PlayerId* pIds, std::uint32_t* pCount, std::uint32_t) const
{
    return pImpl_->enumPlayers(pIds, pCount);
}

std::uint16_t Peer::localPort() const { return pImpl_->localPort(); }

} // namespace platform::session
