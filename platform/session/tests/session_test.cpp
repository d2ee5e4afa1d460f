// The session layer within one process: addresses, the two-call queries, the limits of a send, the
// loopback guard, the life of a peer and its buffers, the message readers, and a stranger's link.

#include "platform/session/impl/wire.hpp"
#include "platform/session/tests/recorder.hpp"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace sessiontest;

namespace
{
// Shortens the link time-out to 2 s before each test, so the tests that wait for a dead link to be
// dropped end within their own limits.
class Session : public testing::Test
{
protected:
    void SetUp() override { setLinkTimeout(2s); }
};
} // namespace

TEST_F(Session, AddressComponentsKeepTheirBytesAndSizes)
{
    Address a;
    a.setSP(providerTcpip);
    // Nine characters and the terminator make 10 units of 2 bytes, so sizeof host is 20. The
    // second call passes 18 and is refused.
    const char16_t host[] = u"127.0.0.1";
    ASSERT_EQ(a.addComponent("hostname", host, sizeof host, ComponentType::wideString), result::ok);
    EXPECT_EQ(a.addComponent("hostname", host, sizeof host - 2, ComponentType::wideString), result::invalidParam)
        << "the byte length counts the terminator";
    const std::uint32_t port = 2323;
    ASSERT_EQ(a.addComponent("port", &port, 4, ComponentType::dword), result::ok);
    // A dword has to come with a size of 4. The getters below show that the refused calls left the
    // first values in place.
    EXPECT_EQ(a.addComponent("port", &port, 2, ComponentType::dword), result::invalidParam);
    EXPECT_EQ(a.hostname(), u"127.0.0.1");
    EXPECT_EQ(a.port(), 2323u);

    std::uint32_t size = 0;
    ComponentType type{};
    // The first of two calls: with no buffer it reports the size and type. The name is given in
    // capitals, so this also checks that lookup ignores case. The second call passes the reported
    // size as the room in back.
    EXPECT_EQ(a.getComponent("HOSTNAME", nullptr, &size, &type), result::bufferTooSmall);
    EXPECT_EQ(size, sizeof host);
    EXPECT_EQ(type, ComponentType::wideString);
    char16_t back[16] = {};
    ASSERT_EQ(a.getComponent("hostname", back, &size, nullptr), result::ok);
    EXPECT_EQ(std::u16string(back), u"127.0.0.1");

    // The copy has to carry the provider as well as the components.
    const auto copy = a.duplicate();
    EXPECT_EQ(copy->port(), 2323u);
    EXPECT_EQ(copy->sp(), providerTcpip);
}

TEST_F(Session, ProvidersAreAskedForInTwoCallsAndCanBeReplaced)
{
    Recorder r;
    ASSERT_EQ(r.start(), result::ok);
    std::uint32_t count = 0;
    // The null buffer makes this a query for the count, reported together with bufferTooSmall; the
    // second call then fills a vector of that size.
    ASSERT_EQ(r.peer.enumServiceProviders(nullptr, &count, 0), result::bufferTooSmall);
    ASSERT_EQ(count, 1u);
    std::vector<ServiceProviderInfo> providers(count);
    ASSERT_EQ(r.peer.enumServiceProviders(providers.data(), &count, 0), result::ok);
    EXPECT_EQ(providers[0].guid, providerTcpip);

    // The list is set without naming a peer, yet the peer started above reports the two new
    // entries.
    setServiceProviders({{providerModem, u"Modem"}, {providerSerial, u"Serial"}});
    ASSERT_EQ(r.peer.enumServiceProviders(nullptr, &count, 0), result::bufferTooSmall);
    EXPECT_EQ(count, 2u);
    // Puts TCP/IP back, since the list outlives this test and later tests in the process rely on
    // it.
    setServiceProviders({{providerTcpip, u"TCP/IP"}});
}

TEST_F(Session, AHostSeesItselfAndItsOwnMessagesWithinLimits)
{
    Recorder r;
    ASSERT_EQ(r.start(), result::ok);
    // A second start without a close between them is refused and leaves the peer usable, as the
    // hosting below shows.
    EXPECT_EQ(r.start(), result::alreadyInitialized);
    ASSERT_EQ(r.hostSession(u"Solo", 0), result::ok);
    ASSERT_TRUE(r.waitForEvent(MessageId::createPlayer));
    const Event self = r.eventsOf(MessageId::createPlayer)[0];
    EXPECT_NE(self.player, 0u);
    EXPECT_EQ(self.info.flags, playerLocal | playerHost);
    EXPECT_EQ(self.info.name, u"host Solo");
    EXPECT_GE(r.peer.localPort(), sessionPortBase());
    EXPECT_LT(r.peer.localPort(), sessionPortBase() + sessionPortCount);

    // Exactly the largest size allowed; the push_back further down makes it one byte too long.
    std::vector<std::uint8_t> message(maximumMessageSize, 7);
    EXPECT_EQ(r.peer.sendTo(self.player, message.data(), maximumMessageSize, 0, nullptr, sendGuaranteed),
              result::successPending);
    message.push_back(8);
    EXPECT_EQ(r.peer.sendTo(self.player, message.data(), maximumMessageSize + 1, 0, nullptr, sendGuaranteed),
              result::messageTooLarge);
    // A send with sendSync reports ok, where the one without it above reports successPending.
    EXPECT_EQ(r.peer.sendTo(self.player, message.data(), 1, 0, nullptr, sendSync), result::ok);
    // The host is alone in its session, so the next id belongs to nobody.
    EXPECT_EQ(r.peer.sendTo(self.player + 1, message.data(), 1, 0, nullptr, 0), result::invalidPlayer);
    // Four sends were tried and two accepted: the one of maximum size and the one of a single
    // byte. They arrive in that order, so index 0 below is the large one.
    ASSERT_TRUE(r.waitFor([&] { return r.receivedCount(self.player) == 2; }));
    EXPECT_EQ(r.received()[self.player][0].size(), maximumMessageSize);

    std::uint32_t count = 0;
    ASSERT_EQ(r.peer.enumPlayersAndGroups(nullptr, &count, enumPlayers), result::bufferTooSmall);
    ASSERT_EQ(count, 1u);
    PlayerId ids[1] = {};
    ASSERT_EQ(r.peer.enumPlayersAndGroups(ids, &count, enumPlayers), result::ok);
    EXPECT_EQ(ids[0], self.player);
    // Neither an unknown id nor the host's own can be removed this way.
    EXPECT_EQ(r.peer.destroyPeer(self.player + 1, nullptr, 0, 0), result::invalidPlayer);
    EXPECT_EQ(r.peer.destroyPeer(self.player, nullptr, 0, 0), result::invalidPlayer);
}

TEST_F(Session, InitializeWorksAgainAfterCloseAndKeptBuffersOutliveIt)
{
    Recorder r;
    // The recorder holds on to received buffers instead of giving them back, so one is still out
    // when the peer closes.
    r.keepBuffers = true;
    ASSERT_EQ(r.start(), result::ok);
    ASSERT_EQ(r.hostSession(u"Once", 0), result::ok);
    ASSERT_TRUE(r.waitForEvent(MessageId::createPlayer));
    const PlayerId first = r.localId();
    const std::uint8_t hello[] = {'h', 'i'};
    // Any code that is not negative counts as success here, pending or done.
    ASSERT_GE(r.peer.sendTo(first, hello, 2, 0, nullptr, sendGuaranteed), 0);
    ASSERT_TRUE(r.waitFor([&] { return r.receivedCount(first) == 1; }));
    ASSERT_EQ(r.keptBuffers().size(), 1u);
    ASSERT_EQ(r.peer.close(0), result::ok);
    EXPECT_EQ(r.peer.close(0), result::uninitialized);
    // Counted once the peer is closed, so an event that came in during the two returns below would
    // show.
    const std::size_t before = r.events().size();

    // A buffer can be returned after the close, but only once: the second return finds its handle
    // gone.
    EXPECT_EQ(r.peer.returnBuffer(r.keptBuffers()[0], 0), result::ok);
    EXPECT_EQ(r.peer.returnBuffer(r.keptBuffers()[0], 0), result::invalidHandle);
    EXPECT_EQ(r.events().size(), before) << "a local close reports nothing";

    ASSERT_EQ(r.start(), result::ok);
    ASSERT_EQ(r.hostSession(u"Twice", 0), result::ok);
    // The recorder keeps the events of the first session, so the second createPlayer is at index
    // 1.
    ASSERT_TRUE(r.waitFor([&] { return r.eventsOf(MessageId::createPlayer).size() == 2; }));
    EXPECT_EQ(r.eventsOf(MessageId::createPlayer)[1].info.flags, playerLocal | playerHost);
}

TEST_F(Session, LoopbackOnlyRefusesEveryOtherAddress)
{
    // The refusals below depend on this guard, so the test stops here if it is off.
    ASSERT_TRUE(loopbackOnly());
    Recorder r;
    ASSERT_EQ(r.start(), result::ok);
    ApplicationDesc desc;
    desc.application = testApplication;
    AsyncHandle handle = 0;
    const auto elsewhere = tcpipAddress(u"10.1.2.3", firstSessionPort);
    EXPECT_EQ(r.peer.connect(desc, elsewhere.get(), nullptr, &handle, 0), result::notAllowed);
    EXPECT_EQ(r.peer.enumHosts(desc, elsewhere.get(), nullptr, 0, 500, 0, &handle, 0), result::notAllowed);
    const auto broadcast = tcpipAddress(u"255.255.255.255", 0);
    // The broadcast address is refused too, although it names no single machine.
    EXPECT_EQ(r.peer.enumHosts(desc, broadcast.get(), nullptr, 0, 500, 0, &handle, 0), result::notAllowed);
    // Port 0 shows that the address was checked before a socket was opened.
    EXPECT_EQ(r.peer.localPort(), 0) << "nothing was opened for a refused call";
}

TEST_F(Session, ASearchOfThisProcessEndsByCountAndByCancel)
{
    Recorder r;
    ASSERT_EQ(r.start(), result::ok);
    ApplicationDesc desc;
    desc.application = testApplication;
    AsyncHandle counted = 0;
    // A search limited to a count of 2, at intervals of 100, ends by itself with ok, well within
    // the 3 s wait.
    ASSERT_EQ(r.peer.enumHosts(desc, nullptr, nullptr, 2, 100, 0, &counted, 0), result::pending);
    ASSERT_TRUE(r.waitForEvent(MessageId::asyncOpComplete, 3s));
    EXPECT_EQ(r.eventsOf(MessageId::asyncOpComplete)[0].handle, counted);
    EXPECT_EQ(r.eventsOf(MessageId::asyncOpComplete)[0].result, result::ok);

    AsyncHandle endless = 0;
    // With a count of 0 this one would go on, so the cancel has to end it.
    ASSERT_EQ(r.peer.enumHosts(desc, nullptr, nullptr, 0, 500, 0xFFFFFFFF, &endless, 0), result::pending);
    EXPECT_NE(endless, counted);
    EXPECT_EQ(r.peer.cancelAsyncOperation(endless, 0), result::ok);
    // The first cancel used up the handle. The search still reports its completion, as the second
    // such event, under the same handle.
    EXPECT_EQ(r.peer.cancelAsyncOperation(endless, 0), result::invalidHandle);
    ASSERT_TRUE(r.waitFor([&] { return r.eventsOf(MessageId::asyncOpComplete).size() == 2; }));
    EXPECT_EQ(r.eventsOf(MessageId::asyncOpComplete)[1].handle, endless);
}

// The device address of a search's answer names the search's own port; hosting on it afterwards
// takes that port over instead of failing on it.
TEST_F(Session, HostingOnTheDeviceOfASearchsAnswerTakesItsPort)
{
    // A host in the same process, there to answer the search.
    Recorder other;
    ASSERT_EQ(other.start(), result::ok);
    ASSERT_EQ(other.hostSession(u"Other", 0), result::ok);
    Recorder r;
    ASSERT_EQ(r.start(), result::ok);
    ApplicationDesc desc;
    desc.application = testApplication;
    AsyncHandle search = 0;
    ASSERT_EQ(r.peer.enumHosts(desc, nullptr, nullptr, 0, 200, 0xFFFFFFFF, &search, 0), result::pending);
    ASSERT_TRUE(r.waitForEvent(MessageId::enumHostsResponse, 5s));
    // Read while the search is still running, because its socket is the one whose port is to be
    // taken over.
    const std::uint16_t searchPort = r.peer.localPort();
    ASSERT_NE(searchPort, 0);
    ASSERT_EQ(r.peer.cancelAsyncOperation(search, 0), result::ok);
    // The search is cancelled but its port may still belong to this peer; hosting has to succeed
    // on that very port, and the check on localPort shows that it did not move to another.
    ASSERT_EQ(r.hostSession(u"Mine", 0, searchPort), result::ok);
    EXPECT_TRUE(r.waitForEvent(MessageId::createPlayer));
    EXPECT_EQ(r.peer.localPort(), searchPort);
}

// A stranger that links without the host's word, or sends the host's own messages, changes nothing.
TEST_F(Session, AStrangersLinkAndForgedControlMessagesAreIgnored)
{
    Recorder r;
    ASSERT_EQ(r.start(), result::ok);
    ASSERT_EQ(r.hostSession(u"Guarded", sessionMigrateHost), result::ok);
    ASSERT_TRUE(r.waitForEvent(MessageId::createPlayer));
    const PlayerId hostId = r.localId();

    enet_initialize();
    ENetAddress bind{};
    enet_address_set_host_ip(&bind, "127.0.0.1");
    // The bind port is 0, so the system picks one. The host has two peer slots, one for each link
    // below.
    ENetHost* pClient = enet_host_create(&bind, 2, 2, 0, 0);
    ASSERT_NE(pClient, nullptr);
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = r.peer.localPort();
    // One link claims to be an announced member, one asks nothing and talks as if it were the host.
    ENetPeer* pClaim = enet_host_connect(pClient, &to, 2, hostId + 7);
    ENetPeer* pForger = enet_host_connect(pClient, &to, 2, 0);
    int connected = 0;
    ENetEvent e;
    // Each service call waits up to 10 ms, so 200 quiet rounds give up after about 2 s. The
    // comparison adds 1 for a connect event and 0 for others.
    for (int i = 0; i < 200 && connected < 2; ++i)
        while (enet_host_service(pClient, &e, 10) > 0)
            connected += e.type == ENET_EVENT_TYPE_CONNECT;
    ASSERT_EQ(connected, 2);
    // Kind byte 0 marks data, so this is the one-character message x.
    const std::uint8_t data[] = {0, 'x'};
    enet_peer_send(pClaim, 0, enet_packet_create(data, sizeof data, ENET_PACKET_FLAG_RELIABLE));
    enet_peer_send(pForger, 0, enet_packet_create(data, sizeof data, ENET_PACKET_FLAG_RELIABLE));
    // Claims that the host itself was removed; if it were believed, a destroyPlayer event would
    // show up below.
    const auto left = wire::encode(wire::MemberLeft{hostId, reasonDestroyedByHost});
    enet_peer_send(pForger, 0, enet_packet_create(left.data(), left.size(), ENET_PACKET_FLAG_RELIABLE));
    // A member list naming a player the host never admitted, sent on the link that claims to be a
    // member.
    const auto list = wire::encode(wire::MemberList{hostId + 100, {wire::MemberRecord{hostId + 50, 0, 1, to.host, 1, u"x"}}});
    enet_peer_send(pClaim, 0, enet_packet_create(list.data(), list.size(), ENET_PACKET_FLAG_RELIABLE));
    // Both links go within the link time-out.
    int disconnected = 0;
    // 400 rounds of up to 10 ms are about 4 s, twice the link time-out set by the fixture.
    for (int i = 0; i < 400 && disconnected < 2; ++i)
        while (enet_host_service(pClient, &e, 10) > 0)
        {
            disconnected += e.type == ENET_EVENT_TYPE_DISCONNECT;
            if (e.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(e.packet);
        }
    enet_host_destroy(pClient);
    EXPECT_EQ(disconnected, 2);
    // The checks come after both links have gone, so effects that came late would show too: no
    // data delivered, and no player event beyond the host's own createPlayer.
    EXPECT_TRUE(r.received().empty());
    EXPECT_EQ(r.eventsOf(MessageId::createPlayer).size(), 1u);
    EXPECT_TRUE(r.eventsOf(MessageId::destroyPlayer).empty());
    EXPECT_TRUE(r.eventsOf(MessageId::indicateConnect).empty());
    // Room for one id: a stranger that had got in would make the list too long for the buffer.
    std::uint32_t count = 1;
    PlayerId ids[1];
    EXPECT_EQ(r.peer.enumPlayersAndGroups(ids, &count, 0), result::ok);
    EXPECT_EQ(count, 1u);
}

TEST(SessionWire, ControlMessagesReadBackAndBrokenOnesAreRefused)
{
    wire::JoinAccept accept;
    accept.yourId = 12;
    accept.hostId = 10;
    accept.nextId = 13;
    accept.desc.flags = sessionMigrateHost;
    accept.desc.maxPlayers = 16;
    accept.desc.instance = testApplication;
    accept.desc.sessionName = u"Arena";
    // Ids 10 and 11 are in the session and the joiner, 12, is not on the list. The second name has
    // 259 characters, the longest allowed, so the round trip covers that limit as well.
    accept.members = {wire::MemberRecord{10, playerHost, 0, 0x0100007F, 29100, u"host"},
                      wire::MemberRecord{11, 0, 1, 0x0100007F, 29101, std::u16string(259, u'n')}};
    const auto bytes = wire::encode(accept);
    const auto back = wire::readJoinAccept(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->yourId, 12u);
    EXPECT_EQ(back->members.size(), 2u);
    EXPECT_EQ(back->members[1].name.size(), 259u);
    EXPECT_EQ(back->members[1].port, 29101);
    EXPECT_EQ(back->desc.instance, testApplication);

    // Any cut, any extra byte, a wrong version, and every single flipped count is refused or read sanely.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(wire::readJoinAccept(std::span(bytes.data(), n))) << n;
    // The reader has to use up the message exactly, so even a single zero byte at the end is
    // refused.
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(wire::readJoinAccept(longer));
    auto versioned = bytes;
    // The version is at index 1, right after the kind byte.
    versioned[1] = 2;
    EXPECT_FALSE(wire::readJoinAccept(versioned));

    // Each case changes one field of the valid accept: an id of 0, a joiner already listed (member
    // 1 becomes 12), and a host id, 99, that no member has. The writer encodes them as they are,
    // so the refusal is the reader's.
    const auto cases = std::vector<std::pair<std::string, wire::JoinAccept>>{
        {"joiner id 0", [&] { auto a = accept; a.yourId = 0; return a; }()},
        {"joiner listed", [&] { auto a = accept; a.members[1].id = 12; return a; }()},
        {"host not listed", [&] { auto a = accept; a.hostId = 99; return a; }()},
    };
    for (const auto& [what, broken] : cases)
    {
        EXPECT_FALSE(wire::readJoinAccept(wire::encode(broken))) << what;
    }
    // Names hold 259 characters at most (the writer cuts them; a peer may not), with one terminator last.
    const auto request = [](std::uint16_t count, std::size_t characters, char16_t last) {
        // An empty name ends the request with 4 bytes: a 2-byte count and the 2-byte terminator.
        // They are cut off and replaced by a count, characters and last unit of the caller's
        // choice, which need not agree.
        std::vector<std::uint8_t> b = wire::encode(wire::JoinRequest{});
        b.erase(b.end() - 4, b.end());
        // Low byte first: 260 is written as 4, 1.
        b.push_back(static_cast<std::uint8_t>(count));
        b.push_back(static_cast<std::uint8_t>(count >> 8));
        for (std::size_t i = 0; i < characters; ++i)
            b.insert(b.end(), {'n', 0});
        b.push_back(static_cast<std::uint8_t>(last));
        b.push_back(0);
        return b;
    };
    // The count includes the terminator, so 259 characters give 260, the largest accepted. Refused
    // in turn are one character more, a last unit that is not zero, a count of 4 with 3 units
    // present, and a count of 0, which leaves no place for the terminator.
    EXPECT_TRUE(wire::readJoinRequest(request(260, 259, 0)));
    EXPECT_FALSE(wire::readJoinRequest(request(261, 260, 0)));
    EXPECT_FALSE(wire::readJoinRequest(request(3, 2, u'n')));
    EXPECT_FALSE(wire::readJoinRequest(request(4, 2, 0)));
    EXPECT_FALSE(wire::readJoinRequest(request(0, 0, 0)));

    // 17 members are more than a session holds.
    wire::MemberList crowd{20, {}};
    for (PlayerId id = 1; id <= 17; ++id)
        crowd.members.push_back(wire::MemberRecord{id, 0, id, 0x0100007F, 29100, u"p"});
    EXPECT_FALSE(wire::readMemberList(wire::encode(crowd)));
    // Down to 16 members the same list is accepted, so the refusal above was due to the number
    // alone.
    crowd.members.pop_back();
    EXPECT_TRUE(wire::readMemberList(wire::encode(crowd)));

    // The reason code is checked against a range: 0 and 5 fall outside it, 4 is inside.
    EXPECT_FALSE(wire::readMemberLeft(wire::encode(wire::MemberLeft{5, 0})));
    EXPECT_FALSE(wire::readMemberLeft(wire::encode(wire::MemberLeft{5, 5})));
    EXPECT_TRUE(wire::readMemberLeft(wire::encode(wire::MemberLeft{5, 4})));
    // A refusal has to carry an error, so a code of 0 is not read as one; a real error code comes
    // back unchanged.
    EXPECT_FALSE(wire::readJoinRefuse(wire::encodeJoinRefuse(0)));
    EXPECT_EQ(wire::readJoinRefuse(wire::encodeJoinRefuse(result::cantCreatePlayer)), result::cantCreatePlayer);
    EXPECT_FALSE(wire::readLinkLost(wire::encodeLinkLost(0)));
}

TEST(SessionWire, SearchDatagramsCarryTheDescriptionAndGuidsByteForByte)
{
    wire::Answer answer;
    answer.serial = 77;
    answer.desc.maxPlayers = 16;
    answer.desc.currentPlayers = 3;
    answer.desc.application = testApplication;
    answer.desc.sessionName = u"Arena";
    const auto bytes = wire::encode(answer);
    ASSERT_TRUE(wire::isSearchDatagram(bytes));
    // The GUID's fields go little-endian, its last eight bytes in order.
    const std::size_t guidAt = 4 + 2 + 4 + 12 + 16 + 16;
    const std::uint8_t expected[16] = {0x3C, 0x2D, 0x1E, 0x0F, 0x5A, 0x4B, 0x78, 0x69,
                                       0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0};
    // guidAt is the offset just past the GUID: 4 + 2 + 4 + 12 + 16 + 16 = 54, so the comparison
    // covers bytes 38 to 53. The assertion keeps it inside the datagram.
    ASSERT_GE(bytes.size(), guidAt);
    EXPECT_EQ(std::memcmp(bytes.data() + guidAt - 16, expected, 16), 0);
    const auto back = wire::readAnswer(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->desc.currentPlayers, 3u);
    EXPECT_EQ(back->desc.sessionName, u"Arena");
    auto crowded = answer;
    // One player more than the 16 set as the maximum.
    crowded.desc.currentPlayers = 17;
    EXPECT_FALSE(wire::readAnswer(wire::encode(crowded)));
    // Queries and answers are told apart: each reader refuses the other's datagram, here and at
    // the end of the test.
    EXPECT_FALSE(wire::readQuery(bytes));
    const auto query = wire::encode(wire::Query{5, testApplication});
    EXPECT_EQ(wire::readQuery(query)->serial, 5u);
    EXPECT_FALSE(wire::readAnswer(query));
}

TEST_F(Session, AConnectThatFindsNoHostEndsNegativeAfterTheTimeOut)
{
    Recorder r;
    ASSERT_EQ(r.start(), result::ok);
    const auto start = std::chrono::steady_clock::now();
    // The last port of the session range, where this test starts no host, so the connect gets no
    // answer.
    ASSERT_EQ(r.join(static_cast<std::uint16_t>(sessionPortBase() + sessionPortCount - 1)), result::pending);
    ASSERT_TRUE(r.waitForEvent(MessageId::connectComplete, 6s));
    // Errors are negative. The bounds on time fit the fixture's time-out of 2 s: at least 1.5 s
    // shows that the peer kept trying, and the wait above allows up to 6 s.
    EXPECT_LT(r.eventsOf(MessageId::connectComplete)[0].result, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_TRUE(r.eventsOf(MessageId::createPlayer).empty());
    // The peer is ready for another try.
    ASSERT_EQ(r.hostSession(u"After", 0), result::ok);
}
