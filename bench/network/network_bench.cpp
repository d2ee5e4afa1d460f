/*
 * Measures how long 50,000 messages of 30 bytes take to get across, first through NetNetwork
 * between two processes and then as single ENet packets between two hosts in one process. For the
 * first, the program hosts a session and starts itself again with a role in the environment; main
 * sees the role and runs the receiver instead of the benchmarks. The receiver joins, counts the
 * messages and sends one answer, and that answer stops the sender's clock. The session must exist
 * before the second process starts, and must be closed before the sender waits for that process to
 * end.
 */
#include "network/messagehandler.hpp"
#include "network/network.hpp"
#include "system/registry.hpp"

#include <enet/enet.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// The environment of this process, copied below for the child with the role added.
extern char** environ;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace
{
constexpr std::uint32_t messageCount = 50000;
constexpr std::uint32_t messageSize = 30;
constexpr std::uint32_t packetsPerSecond = 1000;

// Serves both sides: the receiver counts the messages up to the full number, while the sender
// waits for the count to leave zero. The contents are not looked at.
struct Counter : NetMessageHandler
{
    std::atomic<std::uint32_t> received{0};
    std::uint32_t from = 0;
    bool lost = false;
    void playerAdded(const NetPlayerInfo&) override {}
    void playerRemoved(const NetPlayerInfo&, std::uint32_t, bool) override {}
    void hostMigrated() override {}
    void sessionLost() override { lost = true; }
    void sessionsChanged() override {}
    void networkClosed() override {}
    void messageReceived(std::uint32_t sender, const std::uint8_t*, std::uint32_t) override
    {
        from = sender;
        ++received;
    }
};

NetNetwork& network()
{
    // Both processes come through here, so they run under the same packet limit. It is stored
    // before the network is fetched and its connection set up.
    SysRegistry::instance().setIntegerValue("network", "max packets per seconds TCPIP", packetsPerSecond,
                                            SysRegistry::LOCAL_MACHINE);
    NetNetwork& net = NetNetwork::instance();
    net.connections();
    net.setConnectionOptions({string("127.0.0.1"), string()});
    net.chooseConnection(0);
    net.initialiseConnection();
    return net;
}

// Whether another player than this process's own is in the session.
bool hasRemotePlayer(NetNetwork& net)
{
    for (const NetPlayerInfo& p : net.players())
        if (!p.isLocal())
            return true;
    return false;
}

// The receiving process: joins, counts, and answers once with one message when all have come;
// it leaves once the sender has gone (the session would stay open with this process as its host).
int runReceiver()
{
    Counter counter;
    NetNetwork& net = network();
    net.setMessageHandler(&counter);
    net.enumerateSessions();
    // One deadline for the whole run: time spent looking for a session is taken from the time left
    // for receiving.
    const auto end = Clock::now() + 60s;
    while (net.sessionNames().empty() && Clock::now() < end)
        std::this_thread::sleep_for(10ms);
    if (net.joinGame(0, string("receiver")) != NetError::OK)
        return 1;
    bool answered = false;
    // A missing sender ends the loop only after the answer has gone out. Before that, the loop
    // ends on a lost or closed session or at the deadline.
    while (Clock::now() < end && !counter.lost && net.isSessionOpen() && !(answered && !hasRemotePlayer(net)))
    {
        net.processMessages();
        if (!answered && counter.received >= messageCount)
        {
            const std::uint8_t done[] = {0, 'd'};
            for (const NetPlayerInfo& p : net.players())
                if (!p.isLocal())
                    net.sendMessage(p.id(), done, 2);
            answered = true;
        }
        std::this_thread::sleep_for(200us);
    }
    net.closeSession();
    // The handler is a local of this function, so the network must let go of it before it is
    // destroyed.
    net.setMessageHandler(nullptr);
    return 0;
}

void BM_NetworkCompounds(benchmark::State& state)
{
    Counter counter;
    NetNetwork& net = network();
    net.setMessageHandler(&counter);
    if (net.createGame(string("bench"), string("sender")) != NetError::OK)
    {
        state.SkipWithError("no session");
        return;
    }
    std::string role = "VL2_BENCH_ROLE=receiver";
    std::vector<char*> envp;
    for (char** p = environ; *p; ++p)
        envp.push_back(*p);
    // The list holds bare pointers, so role has to live until the spawn call is done, and the null
    // entry marks the end of the list.
    envp.push_back(role.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    // Only the program's name is passed on, so the child gets none of the benchmark options. It
    // learns its part from the environment alone.
    char* argv[] = {self, nullptr};
    pid_t child = 0;
    posix_spawn(&child, self, nullptr, nullptr, argv, envp.data());
    const auto joined = Clock::now() + 30s;
    while (net.players().size() < 2 && Clock::now() < joined)
    {
        net.processMessages();
        std::this_thread::sleep_for(1ms);
    }
    std::vector<std::uint8_t> message(messageSize, 0x42);
    message[0] = 0;
    for (auto _ : state)
    {
        // The time runs from the first broadcast until the answer is back, so it includes the
        // answer's own way. The count is not set back between iterations and the receiver answers
        // once, so this loop is good for one iteration only, as registered below.
        const auto start = Clock::now();
        for (std::uint32_t i = 0; i < messageCount; ++i)
            net.broadcastMessage(message.data(), messageSize, 0);
        const auto end = start + 60s;
        while (counter.received == 0 && Clock::now() < end)
        {
            net.processMessages();
            std::this_thread::sleep_for(100us);
        }
        if (counter.received == 0)
            state.SkipWithError("not all received");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
    state.SetBytesProcessed(state.iterations() * messageCount * messageSize);
    state.counters["packets_per_s"] = packetsPerSecond;
    // The receiver stays until it sees the sender gone, so closing comes before waitpid; the other
    // way round, the wait would last until the receiver's own deadline.
    net.closeSession();
    int status = 0;
    waitpid(child, &status, 0);
    net.setMessageHandler(nullptr);
}
BENCHMARK(BM_NetworkCompounds)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The anchor: the same messages, each its own reliable ENet packet, between two hosts of this process.
void BM_EnetSingleMessages(benchmark::State& state)
{
    enet_initialize();
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = 29191;
    ENetHost* pServer = enet_host_create(&a, 4, 2, 0, 0);
    ENetAddress any{};
    enet_address_set_host_ip(&any, "127.0.0.1");
    ENetHost* pClient = enet_host_create(&any, 4, 2, 0, 0);
    ENetPeer* pPeer = enet_host_connect(pClient, &a, 2, 0);
    ENetEvent e;
    const auto connectEnd = Clock::now() + 10s;
    // Connecting takes packets in both directions, so the two hosts are serviced in turn until the
    // client's peer is connected or 10 seconds have passed.
    while (pPeer->state != ENET_PEER_STATE_CONNECTED && Clock::now() < connectEnd)
    {
        enet_host_service(pServer, &e, 1);
        enet_host_service(pClient, &e, 1);
    }
    std::atomic<std::uint32_t> received{0};
    std::atomic<bool> stop{false};
    // From here on the server host belongs to this thread and the client host to the main one.
    // ENet hosts are not made for use from two threads at once, so the threads share only the two
    // atomics.
    std::thread server([&] {
        ENetEvent ev;
        while (!stop)
            while (enet_host_service(pServer, &ev, 1) > 0)
                if (ev.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    enet_packet_destroy(ev.packet);
                    ++received;
                }
    });
    std::vector<std::uint8_t> message(messageSize, 0x42);
    for (auto _ : state)
    {
        const auto start = Clock::now();
        for (std::uint32_t i = 0; i < messageCount; ++i)
        {
            enet_peer_send(pPeer, 0, enet_packet_create(message.data(), messageSize, ENET_PACKET_FLAG_RELIABLE));
            // Sending only queues a packet. Servicing after each 64th, at i = 63, 127 and so on,
            // puts the queue on the wire as it grows, and the timeout of 0 keeps it from waiting.
            if (i % 64 == 63)
                enet_host_service(pClient, &e, 0);
        }
        const auto end = start + 60s;
        while (received < messageCount && Clock::now() < end)
            enet_host_service(pClient, &e, 1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
    state.SetBytesProcessed(state.iterations() * messageCount * messageSize);
    // The thread must have ended before the hosts are destroyed, since it is still servicing the
    // server host. It sees the flag after a service call that brings no event, within about a
    // millisecond.
    stop = true;
    server.join();
    enet_host_destroy(pClient);
    enet_host_destroy(pServer);
}
BENCHMARK(BM_EnetSingleMessages)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The settings go into the environment before anything else runs, so the child inherits them
    // and uses the same configuration folder. A folder given from outside is kept; otherwise
    // mkdtemp fills in the name in place, which is why it is a writable array.
    setenv("VELMORA2_NET_LOOPBACK", "1", 1);
    char folder[] = "/tmp/vl2bench.XXXXXX";
    if (!std::getenv("VELMORA2_CONFIG_DIR") && mkdtemp(folder))
        setenv("VELMORA2_CONFIG_DIR", folder, 1);
    const char* role = std::getenv("VL2_BENCH_ROLE");
    if (role && std::string(role) == "receiver")
        return runReceiver();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
