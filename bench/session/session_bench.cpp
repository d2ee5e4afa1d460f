/*
 * Times guaranteed 100-byte messages between two session peers in one process, first as a flood of
 * 100,000 and then as single round trips, and repeats both over bare ENet for comparison. Handlers
 * and service threads raise atomic counters, and the benchmark thread sends and then polls those
 * counters until the expected count is reached or the time limit passes. Each run reports its own
 * measured time, so building and tearing down a connection stays out of the results. A pair must
 * be connected before the first send, and it closes its ends before its counters go away.
 */
#include "platform/session/session.hpp"

#include <enet/enet.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform::session;
using Clock = std::chrono::steady_clock;

namespace
{
constexpr std::uint32_t messageCount = 100000;
constexpr std::uint32_t roundTrips = 1000;
// Bounds connecting as well as each wait for messages; the error texts that say 10 s repeat this
// value.
constexpr auto limit = std::chrono::seconds(10);

// The context of one peer's handler. The handler writes these fields while the benchmark thread
// polls them, hence the atomics; a player id of 0 means that none has been announced yet.
struct Counter
{
    Peer peer;
    std::atomic<std::uint32_t> received{0};
    std::atomic<PlayerId> local{0};
    std::atomic<PlayerId> other{0};
    std::atomic<bool> connected{false};
    bool echo = false;
};

Result onMessage(void* pContext, MessageId id, void* pMessage)
{
    auto& c = *static_cast<Counter*>(pContext);
    // A peer hears of its own player and of the remote one through the same message, so the
    // playerLocal flag decides which id is stored.
    if (id == MessageId::createPlayer)
    {
        const PlayerId player = static_cast<CreatePlayerMessage*>(pMessage)->id;
        PlayerInfo info;
        if (c.peer.getPeerInfo(player, &info, 0) == result::ok)
            (info.flags & playerLocal ? c.local : c.other) = player;
    }
    else if (id == MessageId::connectComplete)
        c.connected = static_cast<ConnectCompleteMessage*>(pMessage)->result == result::ok;
    else if (id == MessageId::receive)
    {
        const auto& m = *static_cast<ReceiveMessage*>(pMessage);
        // The answer goes out before the count is raised, to whoever sent the message and with the
        // same flags as the request.
        if (c.echo)
            c.peer.sendTo(m.sender, m.pData, m.size, 0, nullptr, sendGuaranteed | sendNoComplete);
        ++c.received;
    }
    return result::ok;
}

// Polls done every 50 microseconds or so. The condition is tested before the clock, so one that
// already holds returns true without a sleep; a measured time can include up to about one sleep of
// delay.
bool waitUntil(const std::function<bool()>& done)
{
    const auto end = Clock::now() + limit;
    while (!done())
    {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

// A host and a joiner in this process.
struct Pair
{
    Counter host;
    Counter joiner;
    bool ok = false;
    Pair()
    {
        // Set before either peer is initialised, so that it is in place for all they do.
        setenv("VELMORA2_NET_LOOPBACK", "1", 1);
        host.peer.initialize(&host, onMessage, 0);
        joiner.peer.initialize(&joiner, onMessage, 0);
        ApplicationDesc desc;
        desc.maxPlayers = 2;
        desc.sessionName = u"bench";
        // The host asks for port 0 and the joiner then uses the port that localPort reports, so no
        // fixed number has to be free.
        const auto device = tcpipAddress(u"", 0);
        const Address* devices[] = {device.get()};
        if (host.peer.host(desc, devices, 1, 0) != result::ok)
            return;
        const auto to = tcpipAddress(u"127.0.0.1", host.peer.localPort());
        AsyncHandle handle = 0;
        joiner.peer.connect(desc, to.get(), nullptr, &handle, 0);
        // The connection completes through the handlers, so both ends are awaited: the joiner's
        // successful connectComplete and the host's sight of a remote player.
        ok = waitUntil([&] { return joiner.connected && host.other != 0; });
    }
    // Also runs after the early return in the constructor. The peers hold pointers to the
    // counters, so they are closed while both counters still exist.
    ~Pair()
    {
        joiner.peer.close(0);
        host.peer.close(0);
    }
};

void BM_SessionGuaranteedMessages(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A fresh pair for each iteration starts the host's count at 0, which lets the wait below
        // compare with messageCount exactly.
        Pair pair;
        if (!pair.ok)
        {
            state.SkipWithError("no session");
            return;
        }
        std::vector<std::uint8_t> message(100, 0x42);
        const auto start = Clock::now();
        for (std::uint32_t i = 0; i < messageCount; ++i)
            pair.joiner.peer.sendTo(pair.joiner.other, message.data(), 100, 0, nullptr, sendGuaranteed | sendNoComplete);
        // The clock stops when the host has counted the last message, not when the last send
        // returns, so the time covers delivery.
        if (!waitUntil([&] { return pair.host.received == messageCount; }))
            state.SkipWithError("messages missing after 10 s");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
}
BENCHMARK(BM_SessionGuaranteedMessages)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SessionRoundTrip(benchmark::State& state)
{
    Pair pair;
    if (!pair.ok)
    {
        state.SkipWithError("no session");
        return;
    }
    pair.host.echo = true;
    std::vector<double> times;
    std::vector<std::uint8_t> message(100, 0x42);
    for (auto _ : state)
    {
        // Read before the send, so that an answer arriving at once still counts as new.
        const std::uint32_t before = pair.joiner.received;
        const auto start = Clock::now();
        pair.joiner.peer.sendTo(pair.joiner.other, message.data(), 100, 0, nullptr, sendGuaranteed | sendNoComplete);
        if (!waitUntil([&] { return pair.joiner.received > before; }))
        {
            state.SkipWithError("no answer");
            return;
        }
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // Manual time is in seconds: 250 microseconds become 0.00025.
        state.SetIterationTime(times.back() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 1,000 sorted times this is index 500, the upper of the two middle ones; a few slow
    // trips hardly move it.
    state.counters["median_us"] = times[times.size() / 2];
}
BENCHMARK(BM_SessionRoundTrip)->Iterations(roundTrips)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The anchor: two bare ENet hosts, each serviced by its own thread, the sender flushing every send.
struct EnetPair
{
    ENetHost* pServer = nullptr;
    ENetHost* pClient = nullptr;
    ENetPeer* pToServer = nullptr;
    ENetPeer* pToClient = nullptr;
    // An ENet host must not be used by two threads at once. The client host is shared by send and
    // the client thread, so both take this lock; once running, the server host belongs to its
    // thread alone.
    std::mutex clientMutex;
    std::atomic<std::uint32_t> serverReceived{0};
    std::atomic<std::uint32_t> clientReceived{0};
    std::atomic<bool> stop{false};
    bool echo = false;
    std::thread serverThread;
    std::thread clientThread;

    EnetPair()
    {
        enet_initialize();
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = 29190;
        pServer = enet_host_create(&a, 4, 2, 0, 0);
        ENetAddress any{};
        enet_address_set_host_ip(&any, "127.0.0.1");
        pClient = enet_host_create(&any, 4, 2, 0, 0);
        pToServer = enet_host_connect(pClient, &a, 2, 0);
        ENetEvent e;
        const auto end = Clock::now() + limit;
        // The handshake needs both hosts serviced in turn, here on one thread with waits of up to
        // 1 ms each. The service threads start only afterwards, so nothing else touches the hosts
        // meanwhile.
        while ((!pToClient || pToServer->state != ENET_PEER_STATE_CONNECTED) && Clock::now() < end)
        {
            if (enet_host_service(pServer, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_CONNECT)
                pToClient = e.peer;
            enet_host_service(pClient, &e, 1);
        }
        // The 1 ms wait lets an idle thread notice stop soon without spinning.
        serverThread = std::thread([this] {
            ENetEvent ev;
            while (!stop)
                while (enet_host_service(pServer, &ev, 1) > 0)
                    if (ev.type == ENET_EVENT_TYPE_RECEIVE)
                    {
                        // The answer is a new packet holding a copy of the data, since the
                        // received one is destroyed just below. It is queued here and leaves with
                        // the next service call.
                        if (echo)
                            enet_peer_send(ev.peer, 0, enet_packet_create(ev.packet->data, ev.packet->dataLength,
                                                                          ENET_PACKET_FLAG_RELIABLE));
                        enet_packet_destroy(ev.packet);
                        ++serverReceived;
                    }
        });
        clientThread = std::thread([this] {
            ENetEvent ev;
            while (!stop)
            {
                {
                    std::lock_guard lock(clientMutex);
                    // A timeout of 0 keeps the lock short, and the sleep below lies outside it, so
                    // that send can get in between.
                    while (enet_host_service(pClient, &ev, 0) > 0)
                        if (ev.type == ENET_EVENT_TYPE_RECEIVE)
                        {
                            enet_packet_destroy(ev.packet);
                            ++clientReceived;
                        }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }
    void send(const std::vector<std::uint8_t>& message)
    {
        std::lock_guard lock(clientMutex);
        enet_peer_send(pToServer, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
        // Without the flush the packet would wait for the client thread's next service call.
        enet_host_flush(pClient);
    }
    ~EnetPair()
    {
        // Both threads must have ended before the hosts they service are destroyed.
        stop = true;
        serverThread.join();
        clientThread.join();
        enet_host_destroy(pClient);
        enet_host_destroy(pServer);
    }
};

void BM_EnetGuaranteedMessages(benchmark::State& state)
{
    for (auto _ : state)
    {
        EnetPair pair;
        std::vector<std::uint8_t> message(100, 0x42);
        const auto start = Clock::now();
        for (std::uint32_t i = 0; i < messageCount; ++i)
            pair.send(message);
        if (!waitUntil([&] { return pair.serverReceived == messageCount; }))
            state.SkipWithError("messages missing after 10 s");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
}
BENCHMARK(BM_EnetGuaranteedMessages)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EnetRoundTrip(benchmark::State& state)
{
    EnetPair pair;
    pair.echo = true;
    std::vector<double> times;
    std::vector<std::uint8_t> message(100, 0x42);
    for (auto _ : state)
    {
        // Measured as in the session's round trip, with the same polling, so that the two medians
        // compare.
        const std::uint32_t before = pair.clientReceived;
        const auto start = Clock::now();
        pair.send(message);
        if (!waitUntil([&] { return pair.clientReceived > before; }))
        {
            state.SkipWithError("no answer");
            return;
        }
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        state.SetIterationTime(times.back() / 1e6);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
}
BENCHMARK(BM_EnetRoundTrip)->Iterations(roundTrips)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
