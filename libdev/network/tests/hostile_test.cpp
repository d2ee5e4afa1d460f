// An honest host (this process) and an honest member (a child), each a NetNetwork on 127.0.0.1, under
// attack for a bounded time and count: a rogue member that speaks the session layer's wire format, raw
// ENet links that speak nothing of it, and stray UDP datagrams, all from the top of the program's own
// port range. The honest two keep exchanging guaranteed messages in order, nothing forged is
// attributed to an honest id or to 0, host-only messages from a member change nothing, and both
// lists agree at the end.

#include "network/impl/networkimpl.hpp"
#include "network/messagehandler.hpp"
#include "network/network.hpp"
#include "network/tests/pump.hpp"
#include "platform/session/impl/wire.hpp"
#include "platform/session/tests/rogue.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

using namespace nettest;
namespace ps = platform::session;
namespace wire = platform::session::wire;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// Each honest side sends this many messages to the other, with serials 0 to 299, and verdict
// accepts no other number.
constexpr std::uint32_t honestCount = 300;
// The application that join requests from strangers name: not the session's, so they are refused.
constexpr ps::Guid strangerApplication{0xBADBAD00, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// What the network tells a handler, kept for the checks.
struct Tally : NetMessageHandler
{
    // A failed ASSERT leaves a test early, so the handler is cleared here too; otherwise the
    // network would keep a pointer to a destroyed tally.
    ~Tally() override { NetNetwork::instance().setMessageHandler(nullptr); }
    std::vector<std::pair<std::uint32_t, Bytes>> messages;
    std::vector<std::uint32_t> added;
    std::vector<std::uint32_t> removed;
    int lost = 0;
    int migrated = 0;
    void playerAdded(const NetPlayerInfo& player) override { added.push_back(player.id()); }
    void playerRemoved(const NetPlayerInfo& player, std::uint32_t, bool) override { removed.push_back(player.id()); }
    void hostMigrated() override { ++migrated; }
    void sessionLost() override { ++lost; }
    void sessionsChanged() override {}
    void networkClosed() override {}
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        // The bytes are copied because the checks run long after this call has returned.
        messages.emplace_back(sender, Bytes(pBytes, pBytes + length));
    }
    // Counts by sender id alone, as a sign of when to stop pumping; whether the contents are right
    // is left to verdict.
    std::uint32_t honestFrom(std::uint32_t sender) const
    {
        return static_cast<std::uint32_t>(std::count_if(messages.begin(), messages.end(),
                                                        [&](const auto& m) { return m.first == sender; }));
    }
};

// Six bytes: 0, 'H' and the serial in the machine's own byte order, which is enough as both
// processes run on one machine. The senders pass the length 6 as a plain number, so it has to
// change together with this layout.
Bytes honestMessage(std::uint32_t serial)
{
    Bytes bytes{0, 'H', 0, 0, 0, 0};
    std::memcpy(bytes.data() + 2, &serial, 4);
    return bytes;
}

// "" when the messages of the honest peer are all its own, whole and in order, and no other sender
// but the rogue appears; else what is wrong.
std::string verdict(const Tally& t, std::uint32_t honest, std::uint32_t rogue)
{
    std::uint32_t next = 0;
    for (const auto& [sender, bytes] : t.messages)
    {
        // The rogue is a real member, so messages under its own id are allowed. A rogue id of 0
        // stands for unknown and excuses no sender, not even 0.
        if (sender == rogue && rogue != 0)
            continue;
        if (sender != honest)
            return "a message from " + std::to_string(sender);
        // The serial must equal the count so far, so a lost, repeated or forged message shows at
        // once: after 0 and 1, a second 1 is compared with serial 2 and fails.
        if (bytes != honestMessage(next))
            return "message " + std::to_string(next) + " forged or out of order";
        ++next;
    }
    if (next != honestCount)
        return std::to_string(next) + " honest messages";
    for (const std::uint32_t id : t.removed)
        if (id != rogue)
            return "removed " + std::to_string(id);
    if (t.lost || t.migrated)
        return "session lost or migrated";
    return "";
}

// Sorted, because two processes may list the same players in a different order; ids 7 and 3 give
// "3,7,".
std::string idsText(std::vector<NetPlayerInfo> players)
{
    std::vector<std::uint32_t> ids;
    for (const NetPlayerInfo& p : players)
        ids.push_back(p.id());
    std::sort(ids.begin(), ids.end());
    std::string text;
    for (const std::uint32_t id : ids)
        text += std::to_string(id) + ",";
    return text;
}

// The text is written under another name and then renamed, so a process waiting for the file finds
// it complete and not half written.
void publish(const std::string& name, const std::string& text)
{
    const auto path = testsupport::meetingFile(name);
    testsupport::writeFile(path.string() + ".part", text);
    std::filesystem::rename(path.string() + ".part", path);
}

// Puts the value straight after the head and fills the tail with zeros: a head of 2 bytes and a
// tail of 8 give 14 bytes, with the value at offsets 2 to 5.
Bytes u32Bytes(std::initializer_list<std::uint8_t> head, std::uint32_t value, std::size_t tail = 0)
{
    Bytes bytes(head);
    bytes.resize(bytes.size() + 4 + tail);
    std::memcpy(bytes.data() + head.size(), &value, 4);
    return bytes;
}

// The originator lies at offset 2 and the stamp at offset 6, 14 bytes in all.
Bytes ping(std::uint32_t originator, double stamp)
{
    Bytes bytes = u32Bytes({0xFF, 0}, originator, 8);
    std::memcpy(bytes.data() + 6, &stamp, 8);
    return bytes;
}

// Messages of the network layer's own kinds that no member may send, and ones that do not add up.
std::vector<Bytes> forgedData(std::uint32_t host, std::uint32_t member)
{
    std::vector<Bytes> out;
    // Each kind is forged in the name of the host, of the member and of 0, as the checks must hold
    // for all three.
    for (const std::uint32_t id : {host, member, 0u})
    {
        out.push_back(u32Bytes({0xFF, 2}, id, 8));
        Bytes destroyed = u32Bytes({0xFF, 3}, id, 12);
        destroyed[6] = 4;
        out.push_back(destroyed);
        out.push_back(u32Bytes({0xFF, 4}, 0x80158160u, 8));
        out.push_back(u32Bytes({0xFF, 5}, id, 8));
        // If such a stamp reached the ping figures, the result could be huge or NaN. The tests
        // require maximumPing to be below 1.0, and NaN fails that comparison as well.
        for (const double stamp : {0.0, -5.0, 1e300, std::numeric_limits<double>::quiet_NaN()})
            out.push_back(ping(id, stamp));
    }
    // A whole ping has 14 bytes. Lengths 0 to 13 cut it short, 14 is a complete ping in the host's
    // name, and 15 to 20 pad it with 0x5A.
    for (std::size_t n = 0; n <= 20; ++n)
    {
        Bytes cut = ping(host, 1.0);
        cut.resize(n, 0x5A);
        out.push_back(cut);
    }
    // Compounds: counts and totals that lie, a compound inside a compound, an honest-looking entry.
    out.push_back({0xFF, 1, 2, 0, 20, 0, 0, 0, 3, 0, 'a', 'b', 'c', 9, 0, 'd'});
    // After the two head bytes come a two-byte count, a four-byte total and the entries, each with
    // a two-byte length in front. This one claims a total of 200 but has 13 bytes.
    out.push_back({0xFF, 1, 1, 0, 200, 0, 0, 0, 3, 0, 'x', 'y', 'z'});
    // Here the total of 10 is true and the count lies: 255 entries are claimed and one, of length
    // 0, is present.
    out.push_back({0xFF, 1, 255, 0, 10, 0, 0, 0, 0, 0});
    // All sizes in this one are true, 18 bytes for inner, 28 for nested and 38 for outer, so only
    // the nesting and the forged kind inside can be grounds for refusal. Each total is filled in
    // last, once the size is known.
    const Bytes inner = u32Bytes({0xFF, 3}, member, 12);
    Bytes nested{0xFF, 1, 1, 0, 0, 0, 0, 0};
    nested.push_back(static_cast<std::uint8_t>(inner.size()));
    nested.push_back(0);
    nested.insert(nested.end(), inner.begin(), inner.end());
    nested[4] = static_cast<std::uint8_t>(nested.size());
    Bytes outer{0xFF, 1, 1, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(nested.size()), 0};
    outer.insert(outer.end(), nested.begin(), nested.end());
    outer[4] = static_cast<std::uint8_t>(outer.size());
    out.push_back(outer);
    // A well-formed compound of 16 bytes around honest message 0. Credited to an honest sender, it
    // would upset the serial order that verdict checks.
    const Bytes fake = honestMessage(0);
    Bytes entry{0xFF, 1, 1, 0, static_cast<std::uint8_t>(10 + fake.size()), 0, 0, 0, static_cast<std::uint8_t>(fake.size()), 0};
    entry.insert(entry.end(), fake.begin(), fake.end());
    out.push_back(entry);
    out.push_back(fake);
    out.push_back({0, 'R', 'o', 'g', 'u', 'e'});
    out.push_back(Bytes(2049, 0));
    out.push_back(Bytes(2048, 0xFF));
    return out;
}

// Control messages that only the host may send, others of the joining steps, and their cut forms.
std::vector<Bytes> forgedControl(std::uint32_t host, std::uint32_t member, std::uint32_t rogue)
{
    const std::uint32_t loopback = 0x0100007F;
    // Believed, these would remove an honest player, make the rogue host or add a ghost, and the
    // id lists or the tally would show it.
    std::vector<Bytes> whole{
        wire::encode(wire::MemberLeft{member, ps::reasonDestroyedByHost}),
        wire::encode(wire::MemberLeft{host, ps::reasonNormal}),
        wire::encode(wire::MemberList{rogue + 100, {wire::MemberRecord{rogue, ps::playerHost, 1, loopback, 1, u"rogue"}}}),
        wire::encode(wire::MemberJoined{wire::MemberRecord{rogue + 50, 0, 77, loopback, 1, u"ghost"}, rogue + 51}),
        wire::encode(wire::JoinAccept{member, rogue, rogue + 1, {}, {wire::MemberRecord{rogue, 0, 1, loopback, 1, u"r"}}}),
        wire::encodeJoinRefuse(ps::result::cantCreatePlayer),
        wire::encode(wire::JoinRequest{{}, strangerApplication, u"again"}),
    };
    std::vector<Bytes> out;
    // Takes prefixes in steps of 1 + size / 6: a message of 20 bytes gives lengths 1, 5, 9, 13 and
    // 17. The whole message is among them only when a step lands on its full size.
    for (const Bytes& bytes : whole)
        for (std::size_t n = 1; n <= bytes.size(); n += 1 + bytes.size() / 6)
            out.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::uint8_t kind = 0x17; kind < 0x20; ++kind)
        out.push_back({kind, 1, 2, 3});
    out.push_back(Bytes(20000, 0x15));
    return out;
}

// The generator comes in by reference, so each round gets new junk, while the caller's fixed seed
// repeats the same sequence in every run.
std::vector<Bytes> strayDatagrams(std::mt19937& random)
{
    std::vector<Bytes> out;
    for (int i = 0; i < 100; ++i)
    {
        Bytes junk(1 + random() % 1400);
        for (std::uint8_t& b : junk)
            b = static_cast<std::uint8_t>(random());
        // Every fourth datagram starts with the same four letters as the short ones below. Junk
        // can be a single byte, hence the limit on the copy.
        if (i % 4 == 0)
            std::memcpy(junk.data(), "VLSD", std::min<std::size_t>(4, junk.size()));
        out.push_back(junk);
    }
    out.push_back({});
    out.push_back({'V', 'L', 'S', 'D'});
    out.push_back({'V', 'L', 'S', 'D', 'Q'});
    out.push_back({'V', 'L', 'S', 'D', 'A', 1});
    return out;
}
} // namespace

// The honest member: joins, sends its messages to the host and takes the host's, until "end".
TEST(NetHostileChild, Run)
{
    // In an ordinary run the variable is not set and this body is skipped; the parent test sets it
    // when it starts the child.
    if (env("VL2_NET_ROLE") != "steady")
        GTEST_SKIP() << "runs as a child of the hostile-peer test";
    ps::setLinkTimeout(2s);
    Tally tally;
    NetNetwork& net = network();
    net.setMessageHandler(&tally);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    net.enumerateSessions();
    pumpUntil([&] { return !net.sessionNames().empty(); }, 10s);
    ASSERT_EQ(net.joinGame(0, string("steady")), NetError::OK);
    // Published only after the join: the parent waits for this file and then opens a raw link to
    // the port.
    publish("steady-port", std::to_string(net.impl().pPeer_->localPort()));
    std::uint32_t host = 0;
    for (const NetPlayerInfo& p : net.players())
        if (p.isHost())
            host = p.id();
    std::uint32_t sent = 0;
    pumpUntil(
        [&] {
            // Four at most per call spread the 300 messages over at least 75 calls, so that they
            // overlap with the attack. A failed send leaves the count alone, so the same serial is
            // tried again and the order holds.
            for (int i = 0; i < 4 && sent < honestCount; ++i)
                if (net.sendMessage(host, honestMessage(sent).data(), 6) == NetError::OK)
                    ++sent;
            // Having all the host's messages is not enough: the member must stay in the session
            // until the parent has finished its last step.
            return testsupport::hasMeeting("end") && tally.honestFrom(host) >= honestCount;
        },
        60s);
    // An empty text gives rogue id 0, with which verdict excuses nobody.
    const std::string rogue = testsupport::readFile(testsupport::meetingFile("rogue-id"));
    // The parent searches the output for these lines word for word, so their wording must match on
    // both sides.
    std::printf("N verdict %s\n", verdict(tally, host, rogue.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(rogue))).c_str());
    std::printf("N sent %u\n", sent);
    std::printf("N list %s\n", idsText(net.players()).c_str());
    std::printf("N ping %g\n", net.maximumPing());
    std::fflush(stdout);
    net.setMessageHandler(nullptr);
}

TEST(NetHostile, AnHonestSessionOutlastsARogueMemberRawLinksAndStrayDatagrams)
{
    ps::setLinkTimeout(2s);
    Tally tally;
    NetNetwork& net = network();
    net.setMessageHandler(&tally);
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    const std::uint16_t hostPort = net.impl().pPeer_->localPort();
    const std::uint32_t host = net.localPlayerId();
    auto child = startChild("NetHostileChild.Run", {"VL2_NET_ROLE=steady"});
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() == 2 && testsupport::hasMeeting("steady-port"); }, 20s));
    const auto steadyPort = static_cast<std::uint16_t>(std::stoul(testsupport::readFile(testsupport::meetingFile("steady-port"))));
    // Relies on the host standing first in the list while there are two players.
    const std::uint32_t member = net.players()[1].id();

    sessiontest::RogueMember rogue;
    // The join waits for the host's answer, which needs this thread to pump, so it runs on another
    // one. Its own limit of 15 s ends before the 20 s of the pump below.
    auto joining = std::async(std::launch::async, [&] { return rogue.join(hostPort, u"rogue", 15s, net.impl().applicationGuid_); });
    ASSERT_TRUE(pumpUntil([&] { return joining.wait_for(0s) == std::future_status::ready; }, 20s));
    ASSERT_TRUE(joining.get());
    // The strangers' join requests are meant to fail because they name another application; with
    // equal ids they would test something else.
    ASSERT_NE(net.impl().applicationGuid_, strangerApplication);
    const std::uint32_t rogueId = rogue.id();
    // Published before the forged traffic starts, so the child can tell the rogue's own messages
    // from wrong ones in its verdict.
    publish("rogue-id", std::to_string(rogueId));
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() == 3; }, 10s));

    // The attack, bounded in count and in time, while the honest two talk.
    std::atomic<bool> attacked{false};
    // This thread owns the raw links, and the main thread leaves rogue alone until the join below,
    // so the atomic flag is what the two use to signal each other.
    std::thread attack([&] {
        const auto end = std::chrono::steady_clock::now() + 5s;
        std::mt19937 random(55);
        const std::vector<Bytes> data = forgedData(host, member);
        const std::vector<Bytes> control = forgedControl(host, member, rogueId);
        // One link names id 0 to the host, one the member's id to the host, and one the host's id
        // to the member.
        sessiontest::RawLink stranger, impostor, claimant;
        stranger.open(hostPort, 0, 1s);
        impostor.open(hostPort, member, 1s);
        claimant.open(steadyPort, host, 1s);
        // No round starts after the 5 s are over, but one already begun is finished.
        for (int round = 0; round < 3 && std::chrono::steady_clock::now() < end; ++round)
        {
            for (const std::uint32_t to : {host, member})
            {
                for (const Bytes& bytes : data)
                    rogue.sendData(to, bytes);
                // A guaranteed packet above the receiver's limit is never taken, so it would block
                // the rogue's own channel until its link timed out: that one goes unguaranteed.
                for (const Bytes& bytes : control)
                    rogue.send(to, bytes, round % 2 == 0 && bytes.size() <= wire::maximumControlSize);
            }
            for (sessiontest::RawLink* pLink : {&stranger, &impostor, &claimant})
            {
                pLink->send(wire::encode(wire::JoinRequest{{}, strangerApplication, u"stranger"}), true);
                for (const Bytes& bytes : data)
                {
                    Bytes packet{0};
                    packet.insert(packet.end(), bytes.begin(), bytes.end());
                    // Rounds 0 and 2 send the data guaranteed and round 1 does not, so the
                    // receivers meet it both ways.
                    pLink->send(packet, round % 2 == 0);
                }
                for (const Bytes& bytes : control)
                    pLink->send(bytes, true);
            }
            const std::vector<Bytes> stray = strayDatagrams(random);
            sessiontest::sendDatagrams(hostPort, stray);
            sessiontest::sendDatagrams(steadyPort, stray);
            std::this_thread::sleep_for(200ms);
        }
        std::this_thread::sleep_for(500ms); // the links' last packets leave
        // Set last, so that the main thread goes on pumping the host while the forged packets are
        // still arriving.
        attacked = true;
    });
    std::uint32_t sent = 0;
    const bool talked = pumpUntil(
        [&] {
            for (int i = 0; i < 4 && sent < honestCount; ++i)
                if (net.sendMessage(member, honestMessage(sent).data(), 6) == NetError::OK)
                    ++sent;
            // The attack must be over as well: with the messages alone, pumping could stop before
            // the last forged packets were handled.
            return attacked && sent == honestCount && tally.honestFrom(member) >= honestCount;
        },
        30s);
    // Joined before the first check that can leave the test, as destroying a std::thread that is
    // still joinable ends the process.
    attack.join();
    EXPECT_TRUE(talked);
    EXPECT_EQ(sent, honestCount);
    // Only the ids are compared, so the names and flags of these records do not matter. The rogue
    // is still expected here: nothing it sent so far may have changed the list.
    EXPECT_EQ(idsText(net.players()), idsText({NetPlayerInfo(string(), host, 0, true, true),
                                               NetPlayerInfo(string(), member, 0, false, false),
                                               NetPlayerInfo(string(), rogueId, 0, false, false)}));

    // Last, a forged report that the honest member's link is gone: the forger alone goes.
    ASSERT_TRUE(rogue.send(host, wire::encodeLinkLost(member)));
    // The size does not tell who left; the removed ids and the lists compared below do.
    EXPECT_TRUE(pumpUntil([&] { return net.players().size() == 2; }, 15s));
    // The condition is never true, so this pumps for the full 300 ms and gives the member time to
    // hear of the removal. Without it the child's list could still hold three ids.
    pumpUntil([] { return false; }, 300ms);
    // Must come before the wait, since the child keeps running until it sees this signal or its 60
    // s are over.
    testsupport::signalMeeting("end");
    const std::string out = wait(child);
    SCOPED_TRACE(out);
    EXPECT_EQ(verdict(tally, member, rogueId), "");
    // Exactly once: a removal reported twice would be an error too, and verdict does not look for
    // that.
    EXPECT_EQ(std::count(tally.removed.begin(), tally.removed.end(), rogueId), 1);
    std::vector<std::uint32_t> added = tally.added;
    std::sort(added.begin(), added.end());
    // The host's own id belongs here, as the network reports the local player as added too.
    std::vector<std::uint32_t> expected{host, member, rogueId};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(added, expected) << "only the three were ever added";
    EXPECT_LT(net.maximumPing(), 1.0);
    const std::string ownList = idsText(net.players());
    // The line break right after the space means an empty verdict; a complaint would stand between
    // them.
    EXPECT_NE(out.find("N verdict \n"), std::string::npos) << "the member's messages";
    EXPECT_NE(out.find("N sent " + std::to_string(honestCount) + "\n"), std::string::npos);
    EXPECT_NE(out.find("N list " + ownList + "\n"), std::string::npos) << "the lists agree";
    const auto at = out.find("N ping ");
    ASSERT_NE(at, std::string::npos);
    // The 7 skips the characters of "N ping ", and stod stops at the line break after the number.
    EXPECT_LT(std::stod(out.substr(at + 7)), 1.0);
    net.setMessageHandler(nullptr);
}
