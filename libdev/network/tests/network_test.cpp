// NetNetwork between processes on 127.0.0.1: the test process and children of this program
// (NetChild.Run with a role in the environment), each with its own NetNetwork. Every test runs in a
// process of its own (the network is a singleton); every wait is bounded.

#include "base/progressreporter.hpp"
#include "network/icompoundmessage.hpp"
#include "network/impl/networkimpl.hpp"
#include "network/messagehandler.hpp"
#include "network/network.hpp"
#include "network/tests/pump.hpp"
#include "system/registry.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
// Meetings are named signals shared by the test and its children. Here "hosting" and "joined"
// report progress, "replay" starts the replayer's second step, and "end" or "die" lets a child
// finish.
void touch(const std::string& name) { testsupport::signalMeeting(name); }
// Only looks and does not wait, so it can serve as the condition of a pump loop.
bool exists(const std::string& name) { return testsupport::hasMeeting(name); }

// A clock the test moves by hand.
class ManualClock : public DevTime
{
public:
    double time() const override { return now_; }
    // Atomic so that another thread may read it while the test moves it. Tests write now_ = now_ +
    // x, which is a separate read and write, so only one thread may move the clock.
    std::atomic<double> now_{1000.0};
};

ManualClock& manualClock()
{
    // A function-local static lasts until the process ends, so the clock given to the network does
    // not vanish with the test body.
    static ManualClock clock;
    return clock;
}

// Keeps what the network reports so that a test can check it after pumping. Callbacks that matter
// to no test here are left empty.
struct Recorder : NetMessageHandler
{
    struct Message
    {
        std::uint32_t sender;
        std::vector<std::uint8_t> bytes;
        // Seconds on the steady clock, whose zero is arbitrary: only differences between two
        // messages of the same process are used.
        double at;
    };
    // A test that stops early must not leave the network a handler that is gone.
    ~Recorder() override { NetNetwork::instance().setMessageHandler(nullptr); }
    std::vector<NetPlayerInfo> added;
    std::vector<Message> messages;
    int migrated = 0;
    int lost = 0;
    int changed = 0;
    bool hostWhenMigrated = false;
    void playerAdded(const NetPlayerInfo& player) override { added.push_back(player); }
    void playerRemoved(const NetPlayerInfo&, std::uint32_t, bool) override {}
    void hostMigrated() override
    {
        ++migrated;
        // Asked inside the callback because the test is about this very moment; asking after the
        // pump could hide a late change of host.
        hostWhenMigrated = NetNetwork::instance().isHost();
    }
    void sessionLost() override { ++lost; }
    void sessionsChanged() override { ++changed; }
    void networkClosed() override {}
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        // The bytes are copied because the recorder does not own the buffer it is shown and the
        // tests read them much later.
        messages.push_back({sender, std::vector<std::uint8_t>(pBytes, pBytes + length),
                            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()});
    }
};

using nettest::env;
using nettest::network;
using nettest::pumpUntil;
using nettest::wait;

// Starts this program again with only NetChild.Run and the given environment. The future yields
// the child's output, which wait() collects.
std::future<std::string> startChild(const std::vector<std::string>& environment)
{
    return nettest::startChild("NetChild.Run", environment);
}

// Picks the report lines of one kind from a child's output and drops the "N" and the kind. "N
// player joey 7 1 0" gives {"joey", "7", "1", "0"} for "player". Words are split at blanks, so the
// names used by the tests must contain none. If no line matches, the result is empty, and callers
// using at(0) then fail with an exception.
std::vector<std::vector<std::string>> lines(const std::string& output, const std::string& kind)
{
    std::vector<std::vector<std::string>> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        // The leading "N" separates the reports from the test framework's own output in the same
        // stream.
        if (first != "N" || second != kind)
            continue;
        std::vector<std::string> parts;
        for (std::string w; words >> w;)
            parts.push_back(w);
        out.push_back(parts);
    }
    return out;
}

void printPlayers(NetNetwork& net)
{
    // The flags are printed as 1 or 0, local before host; the parent compares the words in this
    // order.
    for (const NetPlayerInfo& p : net.players())
        std::printf("N player %s %u %d %d\n", p.name().c_str(), p.id(), p.isLocal(), p.isHost());
}

class NetSessions : public testing::Test
{
protected:
    // Short enough that a member that vanishes without a word is noticed within the ten seconds
    // the migration test allows. The children set the same value for themselves.
    void SetUp() override { platform::session::setLinkTimeout(2s); }
};

// A member on the session layer alone that echoes each ping of the host at once, keeps the first,
// and on "replay" sends that one again and one that was never sent. After each step it sends a
// message ("echoed", "replayed") on the same guaranteed channel, so the host knows the answers came.
void runReplayer()
{
    namespace ps = platform::session;
    // The layer calls handle() with this object as its context. "first" is shared between that
    // callback and the waiting code and so has a mutex, while "joined" is a single flag and only
    // needs to be atomic.
    struct Replayer
    {
        ps::Peer peer;
        std::mutex mutex;
        std::vector<std::uint8_t> first;
        std::atomic<bool> joined{false};
        static ps::Result handle(void* pContext, ps::MessageId id, void* pMessage)
        {
            auto& self = *static_cast<Replayer*>(pContext);
            // The message also arrives for a refused connection, so the result decides. After a
            // refusal the wait below runs to its 20 seconds.
            if (id == ps::MessageId::connectComplete)
                self.joined = static_cast<ps::ConnectCompleteMessage*>(pMessage)->result == ps::result::ok;
            if (id != ps::MessageId::receive)
                return ps::result::ok;
            const auto& m = *static_cast<ps::ReceiveMessage*>(pMessage);
            // A ping is 0xFF, kind 0, a player id of 4 bytes and a time of 8 bytes: 2 + 4 + 8 =
            // 14.
            if (m.size == 14 && m.pData[0] == 0xFF && m.pData[1] == 0)
            {
                self.peer.sendTo(m.sender, m.pData, m.size, 0, nullptr, ps::sendGuaranteed);
                const std::uint8_t echoed[] = {0, 'e'};
                self.peer.sendTo(m.sender, echoed, 2, 0, nullptr, ps::sendGuaranteed);
                // Locked only around the copy, after both sends, so the mutex is not held while
                // calling into the layer.
                std::lock_guard lock(self.mutex);
                if (self.first.empty())
                    self.first.assign(m.pData, m.pData + m.size);
            }
            return ps::result::ok;
        }
    } r;
    r.peer.initialize(&r, &Replayer::handle, 0);
    ps::ApplicationDesc desc;
    // The session is identified by the application's guid, which the test hands over in lower case
    // without braces.
    netReadGuid(env("VL2_NET_APPLICATION"), &desc.application);
    // The address is complete, so no search is needed. The port must be in the environment:
    // std::stoul throws on an empty text.
    const auto host = ps::tcpipAddress(u"127.0.0.1", static_cast<std::uint32_t>(std::stoul(env("VL2_NET_PORT"))));
    ps::AsyncHandle handle = 0;
    // Only starts the connection; the outcome arrives in handle(), which is why the loop below
    // waits for the flag.
    r.peer.connect(desc, host.get(), nullptr, &handle, 0);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!r.joined && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    testsupport::waitForMeeting("replay", 120s);
    std::vector<std::uint8_t> replayed;
    {
        // The bytes are copied out under the lock, and the packets are then built and sent from
        // the copy without it.
        std::lock_guard lock(r.mutex);
        replayed = r.first;
    }
    // Empty if no ping came. Then nothing is sent, and the host's wait for the "replayed" message
    // runs out.
    if (replayed.size() == 14)
    {
        std::uint32_t hostId = 0;
        // The id starts at byte 2 and the time at byte 6, neither suitably aligned, so both are
        // moved with memcpy instead of being read through a cast pointer.
        std::memcpy(&hostId, replayed.data() + 2, 4);
        // Unchanged, this is a second answer to a ping that was already answered in handle().
        r.peer.sendTo(hostId, replayed.data(), 14, 0, nullptr, ps::sendGuaranteed);
        double stamp = 0.0;
        std::memcpy(&stamp, replayed.data() + 6, 8);
        // Makes a time the host did not send: a ping stamped 1002.5 comes back as 902.5.
        stamp -= 100.0;
        std::memcpy(replayed.data() + 6, &stamp, 8);
        r.peer.sendTo(hostId, replayed.data(), 14, 0, nullptr, ps::sendGuaranteed);
        const std::uint8_t done[] = {0, 'r'};
        r.peer.sendTo(hostId, done, 2, 0, nullptr, ps::sendGuaranteed);
    }
    // Stays connected until the host has made its checks, so that the host does not lose the
    // player meanwhile.
    testsupport::waitForMeeting("end", 120s);
    r.peer.close(0);
}

std::string guidText(const NetGuid& g)
{
    // The text needs 32 digits, 4 hyphens and the terminator, 37 characters in all.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}
} // namespace

// The body of the child processes. The role chooses the part to play, and results go to standard
// output as "N" lines for the parent to judge. In an ordinary run of the tests there is no role
// and it is skipped.
TEST(NetChild, Run)
{
    const std::string role = env("VL2_NET_ROLE");
    if (role.empty())
        GTEST_SKIP() << "runs as a child of the network tests";
    platform::session::setLinkTimeout(2s);
    if (role == "replayer")
    {
        runReplayer();
        return;
    }
    Recorder handler;
    NetNetwork& net = network();
    // Set before the connection so that nothing the network reports from the start is missed.
    net.setMessageHandler(&handler);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);

    if (role == "host")
    {
        ASSERT_EQ(net.createGame(string("Far"), string("far host")), NetError::OK);
        touch("hosting");
        // Bounded, so a child whose parent died or gave up still ends by itself.
        pumpUntil([] { return exists("end") || exists("die"); }, 40s);
        // _Exit runs no destructors, so the session is not closed and the other members have to
        // find out through the link timeout. That is what the migration test needs.
        if (exists("die"))
            std::_Exit(0); // gone without a word
        net.setMessageHandler(nullptr);
        return;
    }
    // Joined before any search on purpose: with no sessions known the call must answer an error,
    // which the parent compares as the number 9.
    std::printf("N nogames %d\n", static_cast<int>(net.joinGame(0, string("joey"))));
    net.enumerateSessions();
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Sleeping is enough here: found sessions appear in the list without processMessages being
    // called.
    while (net.sessionNames().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    // The search finds one session, so index 5 is outside the list. The next line joins properly,
    // and the one after tries again while already in a session.
    std::printf("N outofrange %d\n", static_cast<int>(net.joinGame(5, string("joey"))));
    std::printf("N join %d\n", static_cast<int>(net.joinGame(0, string("joey"))));
    std::printf("N again %d\n", static_cast<int>(net.joinGame(0, string("joey"))));
    std::printf("N sessions %zu\n", net.sessionNames().size());
    pumpUntil([&] { return net.players().size() >= 2; });
    printPlayers(net);

    if (role == "liar")
    {
        // Packets of the layer's own kinds, and compounds that do not add up.
        const NetNetwork::PlayerId self = net.localPlayerId();
        // The first byte 0xFF marks a packet of the network layer and the second gives its kind.
        // This one names the liar itself, so if the host believed it, its player count would drop
        // to 1.
        std::uint8_t destroyed[18] = {0xFF, 3};
        std::memcpy(destroyed + 2, &self, 4);
        // The last argument 1 sends the bytes as a packet of their own. With 0 they would become
        // an entry of the current compound and would not arrive as a bare packet.
        net.broadcastMessage(destroyed, sizeof destroyed, 1);
        std::uint8_t terminated[14] = {0xFF, 4};
        const std::uint32_t lostCode = 0x80158160;
        std::memcpy(terminated + 2, &lostCode, 4);
        net.broadcastMessage(terminated, sizeof terminated, 1);
        std::uint8_t migrated[14] = {0xFF, 5};
        net.broadcastMessage(migrated, sizeof migrated, 1);
        // Count 2, total 20, but the entries claim 3 and 9 bytes of the 12 that follow.
        std::uint8_t lying[20] = {0xFF, 1, 2, 0, 20, 0, 0, 0, 3, 0, 'a', 'b', 'c', 9, 0, 'd'};
        // After the first entry, 2 + 3 of the 12 bytes are used and 7 remain, but the second needs
        // 2 + 9. The whole compound is refused, so not even "abc" may reach the handler.
        net.broadcastMessage(lying, sizeof lying, 1);
        // Total claims more than was sent.
        std::uint8_t longer[13] = {0xFF, 1, 1, 0, 200, 0, 0, 0, 3, 0, 'x', 'y', 'z'};
        // The packet has 8 + 2 + 3 = 13 bytes, and its single entry would fit; only the total of
        // 200 is wrong.
        net.broadcastMessage(longer, sizeof longer, 1);
        // A sound one with an empty entry: only "ok" arrives.
        std::uint8_t sound[15] = {0xFF, 1, 2, 0, 15, 0, 0, 0, 0, 0, 3, 0, 'o', 'k', '!'};
        // This one adds up: 8 for the header, 2 for the empty entry and 2 + 3 for the second make
        // 15.
        net.broadcastMessage(sound, sizeof sound, 1);
        // A ping that is not 14 bytes is not echoed.
        std::uint8_t shortPing[10] = {0xFF, 0, 1, 2, 3, 4};
        net.broadcastMessage(shortPing, sizeof shortPing, 1);
    }
    // Pings go out every 2 s and come back measured.
    if (role == "pinger")
        pumpUntil([&] { return net.maximumPing() > 0.0; }, 6s);
    std::printf("N ping %g\n", net.maximumPing());
    // Signalled only after the role's own packets were sent and the results printed, so the parent
    // may rely on both once it sees it.
    touch("joined");
    pumpUntil([] { return exists("end"); }, 40s);
    // Printed at the end because messages may arrive right up to the signal. The time has six
    // decimals, fine enough for comparing gaps of a tenth of a second.
    for (const Recorder::Message& m : handler.messages)
        std::printf("N message %u %zu %.6f\n", m.sender, m.bytes.size(), m.at);
    std::fflush(stdout);
    net.setMessageHandler(nullptr);
}

TEST_F(NetSessions, HostAndJoinerSeeTheLocalAndHostFlagsInBothLists)
{
    Recorder handler;
    NetNetwork& net = network();
    net.setMessageHandler(&handler);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    // A second call is refused and leaves the connection usable: the game is created on it next.
    EXPECT_EQ(net.initialiseConnection(), NetError::ALREADY_CONNECTED);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    EXPECT_TRUE(net.isHost());
    EXPECT_TRUE(net.isSessionOpen());
    ASSERT_EQ(handler.added.size(), 1u) << "the local player is added before createGame returns";
    EXPECT_TRUE(handler.added[0].isLocal() && handler.added[0].isHost());

    auto child = startChild({"VL2_NET_ROLE=joiner"});
    // An expectation and not an assertion, so that "end" is still signalled and the child's output
    // collected when something went wrong.
    EXPECT_TRUE(pumpUntil([&] { return exists("joined"); }, 20s));
    touch("end");
    const std::string out = wait(child);
    SCOPED_TRACE(out);
    // The child prints error values as numbers: 9 with no session known, 11 for an index outside
    // the list, 0 for success and 10 when already in a session.
    EXPECT_EQ(lines(out, "nogames").at(0).at(0), "9");
    EXPECT_EQ(lines(out, "outofrange").at(0).at(0), "11");
    EXPECT_EQ(lines(out, "join").at(0).at(0), "0");
    EXPECT_EQ(lines(out, "again").at(0).at(0), "10");
    EXPECT_EQ(lines(out, "sessions").at(0).at(0), "1");

    const auto players = net.players();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].name(), "hosty");
    EXPECT_TRUE(players[0].isLocal() && players[0].isHost());
    EXPECT_EQ(players[1].name(), "joey");
    EXPECT_FALSE(players[1].isLocal() || players[1].isHost());
    EXPECT_EQ(net.localPlayerId(), players[0].id());
    // The joiner's view: itself local, the host as host, with the same ids.
    const auto seen = lines(out, "player");
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& p : seen)
    {
        // Ids must agree between the two processes, while the local flag is seen from each side:
        // here joey is local and the host is not.
        if (p[0] == "joey")
            EXPECT_EQ(p, (std::vector<std::string>{"joey", std::to_string(players[1].id()), "1", "0"}));
        else
            EXPECT_EQ(p, (std::vector<std::string>{"hosty", std::to_string(players[0].id()), "0", "1"}));
    }
    net.setMessageHandler(nullptr);
}

TEST_F(NetSessions, CompoundsOfThirtyByteMessagesLeaveInOrderOnePerInterval)
{
    NetNetwork::useClock(manualClock());
    NetNetwork& net = network();
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    // Ten packets a second make an interval of 0.1 s, which the clock steps of 0.11 s below rely
    // on.
    ASSERT_EQ(net.maximumPacketsPerSecond(), 10u);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    auto child = startChild({"VL2_NET_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([&] { return exists("joined"); }, 20s));

    // Longer than the 2 s between pings, so the ping leaves now. The later steps add up to only
    // 0.22 s, so no further ping disturbs the packet counts.
    manualClock().now_ = manualClock().now_ + 5.0;
    net.processMessages(); // the ping: it moves the last send time
    std::vector<std::uint8_t> message(30);
    for (std::uint8_t i = 0; i < 100; ++i)
    {
        message[0] = 0; // a logic message
        message[1] = i;
        ASSERT_EQ(net.broadcastMessage(message.data(), 30, 0), NetError::OK);
    }
    NetNetworkImpl& impl = net.impl();
    ASSERT_EQ(impl.outstanding_.size(), 1u);
    EXPECT_EQ(impl.outstanding_[0]->count(), 63u);
    // Each entry takes 2 + 30 bytes after a header of 8. 63 entries give 8 + 63 * 32 = 2024; a
    // 64th would need 2056, more than 2048. The remaining 37 messages wait in the current
    // compound.
    EXPECT_EQ(impl.outstanding_[0]->totalLength(), 2024u);
    EXPECT_EQ(impl.pCurrent_->count(), 37u);
    std::ostringstream dump;
    net.print(dump);
    EXPECT_NE(dump.str().find("pCompound submessages  37 outstandingCompoundMessages\t1\n"), std::string::npos)
        << dump.str();

    // Within the interval nothing leaves; then one compound per interval, the full one first.
    const std::uint32_t before = impl.sentPackets_;
    // The network's clock has not moved since the last send, so no interval has passed and nothing
    // may leave.
    net.processMessages();
    EXPECT_EQ(impl.sentPackets_, before);
    // Slightly more than the interval, so that rounding of the doubles cannot leave it just short.
    manualClock().now_ = manualClock().now_ + 0.11;
    net.processMessages();
    EXPECT_EQ(impl.sentPackets_, before + 1);
    EXPECT_TRUE(impl.outstanding_.empty());
    std::this_thread::sleep_for(150ms); // the second leaves more than 0.1 s of real time later too
    // Real time has passed but the manual clock has stood still, so the second compound stays: the
    // interval is measured on the network's clock.
    net.processMessages();
    EXPECT_EQ(impl.sentPackets_, before + 1);
    manualClock().now_ = manualClock().now_ + 0.11;
    net.processMessages();
    EXPECT_EQ(impl.sentPackets_, before + 2);
    EXPECT_EQ(impl.pCurrent_->count(), 0u);

    // 2,048 bytes are taken, 2,049 answer 14.
    std::vector<std::uint8_t> largest(2049, 0);
    // Sent as a packet of its own. Inside a compound the header and the entry length would leave
    // room for only 2,038 bytes.
    EXPECT_EQ(net.broadcastMessage(largest.data(), 2048, 1), NetError::OK);
    EXPECT_EQ(net.broadcastMessage(largest.data(), 2049, 1), NetError::VERY_LARGE_MESSAGE);
    EXPECT_EQ(net.sendMessage(net.players()[1].id(), largest.data(), 2049), NetError::VERY_LARGE_MESSAGE);
    // Gives the large message time to reach the child before "end" stops it from pumping.
    std::this_thread::sleep_for(300ms);
    touch("end");
    const std::string out = wait(child);
    const auto received = lines(out, "message");
    ASSERT_EQ(received.size(), 101u) << out;
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_EQ(received[i][1], "30") << i;
    // Messages 0 to 62 came in the first compound and 63 onwards in the second, so the gap between
    // these two is the gap between the compounds. The 150 ms of sleep put more than 0.1 s of real
    // time between them.
    EXPECT_GE(std::stod(received[63][2]) - std::stod(received[62][2]), 0.1);
    EXPECT_EQ(received[100][1], "2048");
}

TEST_F(NetSessions, PingsComeBackAndAPeersOwnKindsAndLyingCompoundsDoNothing)
{
    Recorder handler;
    NetNetwork& net = network();
    net.setMessageHandler(&handler);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    auto liar = startChild({"VL2_NET_ROLE=liar"});
    EXPECT_TRUE(pumpUntil([&] { return exists("joined"); }, 20s));
    // The condition does not become true, so this simply keeps pumping for half a second and lets
    // the host handle whatever the liar sent.
    pumpUntil([] { return false; }, 500ms);
    touch("end");
    const std::string out = wait(liar);
    SCOPED_TRACE(out);
    EXPECT_EQ(net.players().size(), 2u) << "a peer's player-destroyed packet removed no one";
    EXPECT_EQ(handler.lost, 0);
    EXPECT_EQ(handler.migrated, 0);
    // Of everything the liar sent, only the non-empty entry of the sound compound may come
    // through.
    ASSERT_EQ(handler.messages.size(), 1u);
    EXPECT_EQ(std::string(handler.messages[0].bytes.begin(), handler.messages[0].bytes.end()), "ok!");
    net.setMessageHandler(nullptr);
}

TEST_F(NetSessions, TheHandlerFillsTheRoomOfALeavingCompound)
{
    struct Filler : Recorder
    {
        std::vector<std::uint32_t> rooms;
        // A member and not a local array, because fillBandwidth hands out a pointer to it that
        // must stay valid after the call returns.
        const std::uint8_t extra[3] = {0, 'f', 'x'};
        bool fillBandwidth(const std::uint8_t** ppBytes, std::uint32_t* pLength, std::uint32_t free) override
        {
            // Notes the room offered at each call, so the test can tell an empty compound from the
            // one holding its message.
            rooms.push_back(free);
            *ppBytes = extra;
            *pLength = sizeof extra;
            return true;
        }
    } handler;
    NetNetwork& net = network();
    net.setMessageHandler(&handler);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    auto child = startChild({"VL2_NET_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([&] { return exists("joined"); }, 20s));
    const std::uint8_t message[] = {0, 'm', 'm', 'm'};
    ASSERT_EQ(net.broadcastMessage(message, sizeof message, 0), NetError::OK);
    // Each interval the handler may fill the current compound, empty or not; with the message in it
    // the room is 2,048 - 8 - 6.
    const auto filledAfterMessage = [&] {
        return std::find(handler.rooms.begin(), handler.rooms.end(), 2048u - 8u - 6u) != handler.rooms.end();
    };
    // An empty compound is offered first, so the test pumps until the room shows that the 4-byte
    // message, 2 + 4 bytes as an entry, is already in it.
    EXPECT_TRUE(pumpUntil(filledAfterMessage, 2s));
    EXPECT_EQ(handler.rooms.front(), 2048u - 8u) << "an empty compound offers all its room";
    pumpUntil([] { return false; }, 300ms);
    touch("end");
    const std::string out = wait(child);
    const auto received = lines(out, "message");
    // The words of a message line are sender, size and time, so m[1] is the size: 4 for the test's
    // message and 3 for the handler's.
    const auto it = std::find_if(received.begin(), received.end(), [](const auto& m) { return m[1] == "4"; });
    ASSERT_NE(it, received.end()) << out;
    // Checked before the next element is read, since the 4-byte message could be the last one
    // received.
    ASSERT_NE(it + 1, received.end()) << out;
    EXPECT_EQ((*(it + 1))[1], "3") << "the handler's bytes follow in the same compound";
    for (const auto& m : received)
        EXPECT_TRUE(m[1] == "3" || m[1] == "4") << out;
}

TEST_F(NetSessions, AJoinersPingIsAnsweredAndMeasured)
{
    NetNetwork& net = network();
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    auto pinger = startChild({"VL2_NET_ROLE=pinger"});
    EXPECT_TRUE(pumpUntil([&] { return exists("joined"); }, 20s));
    touch("end");
    const std::string out = wait(pinger);
    ASSERT_EQ(lines(out, "ping").size(), 1u) << out;
    // The ping is 0 until an answer has been measured, so a value above 0 shows that the round
    // trip was completed.
    EXPECT_GT(std::stod(lines(out, "ping")[0][0]), 0.0) << out;
    EXPECT_LT(std::stod(lines(out, "ping")[0][0]), 1.0) << out;
}

// An answer to a ping counts once, and as the time since that ping left: replayed 7 s later, or
// with a time that was never sent, it is dropped and counted, and maximumPing stays the round trip.
TEST_F(NetSessions, APingAnswerCountsOnceFromThePlayerItWasSentTo)
{
    NetNetwork::useClock(manualClock());
    Recorder handler;
    NetNetwork& net = network();
    net.setMessageHandler(&handler);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    // The replayer does not search, so it needs the port the host actually uses, which is asked
    // for after the game is created.
    auto replayer = startChild({"VL2_NET_ROLE=replayer", "VL2_NET_PORT=" + std::to_string(net.impl().pPeer_->localPort()),
                                "VL2_NET_APPLICATION=" + guidText(net.impl().applicationGuid_)});
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() == 2; }, 20s));
    // The replayer's markers are two bytes with the letter second. They follow its answers on the
    // same guaranteed channel, so seeing one means the answers before it have arrived.
    const auto got = [&](char what) {
        return std::any_of(handler.messages.begin(), handler.messages.end(),
                           [&](const auto& m) { return m.bytes.size() == 2 && m.bytes[1] == what; });
    };

    // One ping, answered within 4 ms of the network clock (or at once, within the same frame).
    manualClock().now_ = manualClock().now_ + 2.5;
    net.processMessages();
    // The step of 2.5 s has made this one ping due. Without switching pings off, the later step of
    // 7 s would send another, whose answer could change the measured value.
    net.setPingsEnabled(false);
    manualClock().now_ = manualClock().now_ + 0.004;
    ASSERT_TRUE(pumpUntil([&] { return got('e'); }, 10s));
    const double measured = net.maximumPing();
    // The small allowance covers rounding when 0.004 is added to a clock value above 1000. Zero is
    // accepted too, for an answer taken before the clock moved.
    EXPECT_LE(measured, 0.004 + 1e-9);
    EXPECT_EQ(net.impl().droppedPingAnswers_, 0u);

    manualClock().now_ = manualClock().now_ + 7.0;
    touch("replay");
    ASSERT_TRUE(pumpUntil([&] { return got('r'); }, 10s));
    // Had the old answer counted, the ping would have risen to about 7 s.
    EXPECT_EQ(net.maximumPing(), measured) << "the replayed answer moved the ping";
    // One for the answer repeated unchanged and one for the altered time.
    EXPECT_EQ(net.impl().droppedPingAnswers_, 2u);
    touch("end");
    wait(replayer);
    net.setMessageHandler(nullptr);
}

TEST_F(NetSessions, TheRecordsOfOneFrameAreAllKeptBeyond200)
{
    Recorder handler;
    NetNetwork& net = network();
    net.setMessageHandler(&handler);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    const std::uint8_t message[] = {0, 'm'};
    // Sent to the local player without pumping in between, so the records pile up in the queue as
    // if they all came in one frame.
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(net.sendMessage(net.localPlayerId(), message, 2), NetError::OK);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until)
    {
        // The queue is filled while this loop runs, so its size is read under the lock. The lock
        // is released at the end of each round, which gives the other side its turn.
        std::lock_guard lock(net.impl().queueLock_);
        if (net.impl().queue_.size() >= 250)
            break;
    }
    EXPECT_EQ(net.impl().queue_.size(), 250u);
    net.processMessages();
    // A single processMessages call must deliver all 250, with nothing left for a later frame.
    EXPECT_EQ(handler.messages.size(), 250u);
    net.setMessageHandler(nullptr);
}

TEST_F(NetSessions, OnTheNewHostIsHostHoldsWhenHostMigratedRuns)
{
    auto host = startChild({"VL2_NET_ROLE=host"});
    ASSERT_TRUE(testsupport::waitForMeeting("hosting", 120s));
    Recorder handler;
    NetNetwork& net = network();
    net.setMessageHandler(&handler);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.enumerateSessions(), NetError::OK);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (net.sessionNames().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(net.joinGame(0, string("first")), NetError::OK);
    EXPECT_FALSE(net.isHost());
    // Started once this process is in the session, so this one is the earlier of the two remaining
    // members when the host goes.
    auto second = startChild({"VL2_NET_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([&] { return exists("joined") && net.players().size() == 3; }, 20s));
    // Only the host's role looks for "die"; the other child waits for "end" and stays in the
    // session.
    touch("die");
    wait(host);
    EXPECT_TRUE(pumpUntil([&] { return handler.migrated > 0; }, 10s));
    EXPECT_TRUE(handler.hostWhenMigrated);
    EXPECT_TRUE(net.isHost());
    // Three members less the host that vanished.
    EXPECT_EQ(net.players().size(), 2u);
    touch("end");
    wait(second);
    net.setMessageHandler(nullptr);
}

TEST_F(NetSessions, ASearchKeepsWhatItFoundFor150Seconds)
{
    NetNetwork::useClock(manualClock());
    auto host = startChild({"VL2_NET_ROLE=host"});
    testsupport::waitForMeeting("hosting", 120s);
    Recorder handler;
    NetNetwork& net = network();
    net.setMessageHandler(&handler);
    // Before the connection is initialised the answer is an empty list, and only lastError() tells
    // this from a search that found nothing.
    EXPECT_TRUE(net.sessionNames().empty());
    EXPECT_EQ(net.lastError(), NetError::NOT_INITIALISED);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.enumerateSessions(), NetError::OK);
    const auto found = [&] { return net.sessionNames().size() == 1; };
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!found() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(found());
    EXPECT_EQ(net.sessionNames()[0], "Far");

    // The host goes, so nothing found again can refill the list.
    touch("end");
    wait(host);
    manualClock().now_ = manualClock().now_ + 149.0;
    // The manual clock puts the first search at 1000, this one at 1149 and the next at 1151. The
    // list is empty at the third, so this search, although it kept the list, did not restart the
    // 150 s.
    ASSERT_EQ(net.enumerateSessions(), NetError::OK);
    EXPECT_EQ(net.sessionNames().size(), 1u) << "within 150 s the list stays";
    manualClock().now_ = manualClock().now_ + 2.0;
    ASSERT_EQ(net.enumerateSessions(), NetError::OK);
    EXPECT_TRUE(net.sessionNames().empty()) << "after 150 s it starts empty";
    // The device address of the answer names the search's own socket: hosting takes it over.
    EXPECT_EQ(net.createGame(string("Mine"), string("hosty")), NetError::OK);
    net.shutdown();
    net.setMessageHandler(nullptr);
}

// A game port another program holds: the create fails and the diagnostics name the step, the port
// and the layer's result.
TEST_F(NetSessions, ACreateOnATakenPortSaysWhichStepFailed)
{
    struct Texts : BaseProgressReporter
    {
        std::string all;
        // Gathers the diagnostics in one text, since the expected line may stand among others.
        void information(const char* pText, int) override { all += pText; }
        float doReport(float) override { return 1.0f; }
        void doRefresh() override {}
    } texts;
    // A plain socket plays the other program. SOCK_CLOEXEC keeps it from being inherited by any
    // program this one starts.
    const int holder = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one; getsockname() then tells which.
    ASSERT_EQ(bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    // The reporter is a local object, so it has to be cleared again before the test ends.
    setCurrentProgressReporter(&texts);
    NetNetwork& net = network(port);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    EXPECT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::COULD_NOT_INSTANTIATE_GAME);
    EXPECT_FALSE(net.isHost());
    EXPECT_NE(texts.all.find("Create game failed: hosting on port " + port + " (result 0x8015900e)\n"),
              std::string::npos)
        << texts.all;
    close(holder);
    // The same network succeeds once the port is given up, so the failed attempt left nothing
    // behind that blocks a new one.
    EXPECT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK) << "the port is free again";
    clearCurrentProgressReporter();
    net.shutdown();
}

TEST_F(NetSessions, RegistryLimitsAndHostMigrationSetting)
{
    SysRegistry& registry = SysRegistry::instance();
    // Zero is not taken as a limit: the network falls back to 10 packets a second.
    registry.setIntegerValue("network", "max packets per seconds TCPIP", 0, SysRegistry::LOCAL_MACHINE);
    registry.setStringValue("network", "migratehost", "NO", SysRegistry::LOCAL_MACHINE);
    NetNetwork& net = network();
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    EXPECT_EQ(net.maximumPacketsPerSecond(), 10u);
    EXPECT_EQ(net.maximumBytesPerSecond(), 1024u);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    EXPECT_TRUE(net.impl().migrateHost_);
    // The "NO" is overruled and the registry is corrected as well, unlike the value for lobbied
    // games.
    EXPECT_EQ(std::string_view(registry.queryStringValue("network", "migratehost", SysRegistry::LOCAL_MACHINE)), "yes");
    std::ostringstream dump;
    net.print(dump);
    EXPECT_NE(dump.str().find(" migrateHost_ 1 allownewPlayers 1\n"), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find("LEC OK DP "), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find("open session is Arena {"), std::string::npos) << dump.str();
}

TEST(NetSendFlags, FollowTheRegistryValues)
{
    SysRegistry& registry = SysRegistry::instance();
    // Sets the three values together and reads the flags anew, so no case depends on the one
    // before.
    const auto flags = [&](const char* async, const char* guaranteed, const char* complete) {
        registry.setStringValue("network", "send async", async, SysRegistry::LOCAL_MACHINE);
        registry.setStringValue("network", "send guaranteed", guaranteed, SysRegistry::LOCAL_MACHINE);
        registry.setStringValue("network", "send complete", complete, SysRegistry::LOCAL_MACHINE);
        return netReadSendFlags();
    };
    namespace ps = platform::session;
    EXPECT_EQ(netReadSendFlags(), ps::sendGuaranteed) << "no values: guaranteed alone";
    EXPECT_EQ(flags("", "no", "no"), ps::sendNoComplete);
    // "send complete" has no effect while sending is guaranteed; the line above shows it only once
    // "send guaranteed" is off as well.
    EXPECT_EQ(flags("", "", "no"), ps::sendGuaranteed);
    EXPECT_EQ(flags("no", "", ""), ps::sendGuaranteed | ps::sendSync);
    EXPECT_EQ(flags("No", "NO", "nO"), ps::sendGuaranteed) << "only exactly \"no\" turns one off";
}

TEST(NetCompound, CountsTotalsAndTheReadersChecks)
{
    NetICompoundMessage compound(2048);
    std::vector<std::uint8_t> small(5, 1);
    std::uint32_t appended = 0;
    // append() refuses by returning false and leaves the compound as it was, so the totals below
    // count only accepted entries.
    while (compound.append(small.data(), 5))
        ++appended;
    EXPECT_EQ(appended, 255u) << "the count is one byte";
    // 8 + 255 * 7 is 1793, well under 2048, so it was the count and not the room that ended the
    // loop.
    EXPECT_EQ(compound.totalLength(), 8u + 255u * 7u);
    const std::uint8_t* pBytes = compound.bytes();
    NetICompoundMessage back(pBytes, compound.totalLength());
    ASSERT_TRUE(back.isValid());
    EXPECT_EQ(back.count(), 255u);
    EXPECT_EQ(back.entryLength(254), 5u);
    // Cut by one byte, or told of one more entry, it does not add up.
    EXPECT_FALSE(NetICompoundMessage(pBytes, compound.totalLength() - 1).isValid());
    std::vector<std::uint8_t> copy(pBytes, pBytes + compound.totalLength());
    // Byte 2 is the count. One more than 255 wraps to 0, and a count of 0 does not account for the
    // entry bytes that follow.
    copy[2] = 0;
    EXPECT_FALSE(NetICompoundMessage(copy.data(), static_cast<std::uint32_t>(copy.size())).isValid());

    NetICompoundMessage big(2048);
    std::vector<std::uint8_t> largest(2038, 2);
    // 2038 + 2 for its length + 8 for the header fill the 2048 bytes exactly. After the reset one
    // byte more is refused even though the compound is empty.
    EXPECT_TRUE(big.append(largest.data(), 2038));
    EXPECT_EQ(big.totalLength(), 2048u);
    big.reset();
    EXPECT_FALSE(big.append(largest.data(), 2039));
}

TEST(NetClock, ClockTextAndPlayerPrint)
{
    NetNetwork::useClock(manualClock());
    // Set before the network is made, because the clock text counts from that moment and not from
    // zero.
    manualClock().now_ = 1000.0;
    NetNetwork& net = NetNetwork::instance();
    manualClock().now_ = 1000.0 + 3723.25;
    // 3723.25 s are 3600 + 120 + 3.25, that is one hour, two minutes, three seconds and 250
    // milliseconds.
    EXPECT_EQ(std::string_view(net.clockText()), "01:02:03:250");
    std::ostringstream out;
    out << NetPlayerInfo(string("ann"), 7, 0.5, true, false);
    EXPECT_EQ(out.str(), "NetPlayerInfo 7 ann ping 0.5 local 1 host 0");
}

TEST(NetConnections, OnlyModemAndSerialOfferNothing)
{
    namespace ps = platform::session;
    ps::setServiceProviders({{ps::providerModem, u"Modem"}, {ps::providerSerial, u"Serial"}});
    NetNetwork& net = NetNetwork::instance();
    EXPECT_TRUE(net.connections().empty());
    EXPECT_EQ(net.lastError(), NetError::ENUMERATE_CONNECTIONS_FAILED);
    EXPECT_FALSE(net.isConnectionChosen());
    ps::setServiceProviders({{ps::providerIpx, u"IPX"}, {ps::providerTcpip, u"TCP/IP"}});
    // Ends the state left by the failed attempt, so the next call lists the new providers.
    net.shutdown();
    const auto names = net.connections();
    ASSERT_EQ(names.size(), 2u);
    // The position in the returned names is the index chooseConnection() takes.
    EXPECT_EQ(names[1], "TCP/IP");
    net.chooseConnection(1);
    EXPECT_EQ(net.protocol(), NetProtocol::TCPIP);
    EXPECT_TRUE(net.isConnectionChosen());
    net.shutdown();
    EXPECT_FALSE(net.isConnectionChosen());
}

TEST(NetConnections, AddressesNameOnlyWhatTheOptionsGive)
{
    NetNetwork& net = NetNetwork::instance();
    net.connections();
    net.chooseConnection(0);
    // The second option is the port. "23x" begins with digits, so the test can tell a partly read
    // 23 from the expected 0.
    net.setConnectionOptions({string(), string("23x")});
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    const auto& pDevice = net.impl().pDeviceAddress_;
    ASSERT_TRUE(pDevice);
    EXPECT_EQ(pDevice->sp(), platform::session::providerTcpip);
    EXPECT_TRUE(pDevice->hostname().empty());
    std::uint32_t size = 0;
    // Asked without a buffer, bufferTooSmall means the component exists and invalidParam that it
    // does not. The last check of this test uses the same distinction.
    EXPECT_EQ(pDevice->getComponent("port", nullptr, &size, nullptr), platform::session::result::bufferTooSmall)
        << "a port text that is not a number still gives a port";
    EXPECT_EQ(pDevice->port(), 0u);
    net.shutdown();
    // After a shutdown no connection is chosen any more, so the list is fetched and the choice
    // made again.
    net.connections();
    net.chooseConnection(0);
    net.setConnectionOptions({string(), string()});
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    EXPECT_EQ(net.impl().pHostAddress_->getComponent("port", nullptr, &size, nullptr),
              platform::session::result::invalidParam)
        << "no port text: no port";
}
