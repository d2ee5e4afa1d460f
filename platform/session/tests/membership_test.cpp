// Who belongs to a session, between processes on 127.0.0.1, when a member misbehaves or links break:
// every honest peer ends with the same player list, and it changes only on the host's word. The test
// process plays the host (or a survivor) and the rogue member; honest members run in children.

#include "platform/session/impl/wire.hpp"
#include "platform/session/tests/children.hpp"
#include "platform/session/tests/rogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sessiontest;

namespace
{
class Membership : public testing::Test
{
protected:
    void SetUp() override { setLinkTimeout(2s); }
};

PlayerId idNamed(Recorder& r, const std::string& name)
{
    for (const Event& e : r.eventsOf(MessageId::createPlayer))
        if (text(e.info.name) == name)
            return e.player;
    return 0;
}

// The "destroy" lines of a child's output naming one id: their reasons.
std::vector<std::string> destroyReasons(const std::string& output, PlayerId id, const std::string& prefix = "E")
{
    std::vector<std::string> reasons;
    for (const auto& line : linesOf(output, prefix))
        if (line.size() >= 3 && line[0] == "destroy" && idOf(line[1]) == id)
            reasons.push_back(line[2]);
    return reasons;
}

bool created(const std::string& output, PlayerId id, const std::string& prefix = "E")
{
    for (const auto& line : linesOf(output, prefix))
        if (line.size() >= 2 && line[0] == "create" && idOf(line[1]) == id)
            return true;
    return false;
}
} // namespace

// A survivor that sees the old host go late still reports a joiner that the new host admitted before.
TEST_F(Membership, EverySurvivorReportsAJoinerTheNewHostAdmittedWhateverTheOrder)
{
    Child oldHost = startChild({"VL2_SESSION_ROLE=host", "VL2_SESSION_MIGRATE=1", "VL2_SESSION_NAME=old"});
    ASSERT_TRUE(waitForFile("port", 10s));
    const std::string portText = testsupport::readFile(meetingFile("port"));
    Recorder me;
    ASSERT_EQ(me.start(), result::ok);
    PlayerInfo info;
    info.name = u"first";
    me.peer.setPeerInfo(info, infoName, 0);
    ASSERT_EQ(me.join(static_cast<std::uint16_t>(std::stoul(portText))), result::pending);
    ASSERT_TRUE(me.waitForEvent(MessageId::connectComplete));
    ASSERT_EQ(me.eventsOf(MessageId::connectComplete)[0].result, result::ok);
    // The second survivor notices the old host's silence seconds after this one does.
    Child second = startChild({"VL2_SESSION_ROLE=joiner", "VL2_SESSION_PORT=" + portText, "VL2_SESSION_NAME=second",
                               "VL2_SESSION_PLAYERS=3", "VL2_SESSION_TIMEOUT_MS=6000"});
    ASSERT_TRUE(me.waitFor([&] { return countEvents(me, MessageId::createPlayer) >= 3; }, 15s));
    ASSERT_TRUE(waitForFile("ready-second", 15s));
    const PlayerId secondId = idNamed(me, "second");
    const PlayerId myId = me.localId();

    touch("die");
    oldHost.wait();
    ASSERT_TRUE(me.waitForEvent(MessageId::hostMigrate, 10s));
    ASSERT_EQ(me.eventsOf(MessageId::hostMigrate)[0].player, myId);
    // The later joiner comes at once: the second survivor still waits for the old host.
    Child later = startChild({"VL2_SESSION_ROLE=later", "VL2_SESSION_NAME=third", "VL2_SESSION_PLAYERS=3"});
    ASSERT_TRUE(me.waitFor([&] { return countEvents(me, MessageId::createPlayer) >= 4; }, 15s));
    const PlayerId laterId = idNamed(me, "third");
    ASSERT_NE(laterId, 0u);
    ASSERT_TRUE(waitForFile("ready-third", 20s));
    const bool agreed = agreeEverywhere(1, {myId, secondId, laterId}, {"second", "third"});
    EXPECT_EQ(me.players(), idsOf(idsText({myId, secondId, laterId})));
    touch("end");
    const std::string outSecond = second.wait();
    const std::string outLater = later.wait();
    SCOPED_TRACE(outSecond + "\n" + outLater);
    EXPECT_TRUE(agreed);
    EXPECT_TRUE(created(outSecond, laterId));
}

namespace
{
// A host here, two honest members in children and a rogue member here, everyone linked.
struct RoguedSession
{
    Recorder host;
    RogueMember rogue;
    Child ann;
    Child bob;
    PlayerId hostId = 0, annId = 0, bobId = 0;

    bool start()
    {
        if (host.start() != result::ok || host.hostSession(u"Arena", sessionMigrateHost) != result::ok)
            return false;
        const std::string port = "VL2_SESSION_PORT=" + std::to_string(host.peer.localPort());
        ann = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=ann", "VL2_SESSION_PLAYERS=4"});
        if (!host.waitFor([&] { return countEvents(host, MessageId::createPlayer) >= 2; }, 15s))
            return false;
        bob = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=bob", "VL2_SESSION_PLAYERS=4"});
        if (!host.waitFor([&] { return countEvents(host, MessageId::createPlayer) >= 3; }, 15s))
            return fail("bob");
        if (!rogue.join(host.peer.localPort(), u"rogue", 15s))
            return fail("rogue");
        if (!host.waitFor([&] { return countEvents(host, MessageId::createPlayer) >= 4; }, 15s) ||
            !waitForFile("ready-ann", 15s) || !waitForFile("ready-bob", 15s))
            return fail("ready");
        hostId = host.localId();
        annId = idNamed(host, "ann");
        bobId = idNamed(host, "bob");
        return annId && bobId && agreeEverywhere(1, {hostId, annId, bobId, rogue.id()}, {"ann", "bob"});
    }

    bool fail(const char* what)
    {
        ADD_FAILURE() << "not linked: " << what;
        return false;
    }

    bool removedAtHost(PlayerId id, std::chrono::milliseconds limit)
    {
        return host.waitFor(
            [&] {
                for (const Event& e : host.eventsOf(MessageId::destroyPlayer))
                    if (e.player == id)
                        return true;
                return false;
            },
            limit);
    }

    std::vector<std::pair<PlayerId, std::uint32_t>> destroyedAtHost()
    {
        std::vector<std::pair<PlayerId, std::uint32_t>> out;
        for (const Event& e : host.eventsOf(MessageId::destroyPlayer))
            out.emplace_back(e.player, e.reason);
        return out;
    }
};
} // namespace

// A member's word that its link to another is gone removes no one who still answers the host.
TEST_F(Membership, AForgedLinkLostRemovesOnlyTheForger)
{
    RoguedSession s;
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.rogue.send(s.hostId, wire::encodeLinkLost(s.annId)));
    ASSERT_TRUE(s.rogue.send(s.hostId, wire::encodeLinkLost(s.bobId)));
    EXPECT_TRUE(s.removedAtHost(s.rogue.id(), 15s));
    EXPECT_TRUE(agreeEverywhere(2, {s.hostId, s.annId, s.bobId}, {"ann", "bob"}));
    EXPECT_EQ(s.destroyedAtHost(), (std::vector<std::pair<PlayerId, std::uint32_t>>{{s.rogue.id(), reasonConnectionLost}}));
    EXPECT_EQ(s.host.players(), idsOf(idsText({s.hostId, s.annId, s.bobId})));
    touch("end");
    const std::string outAnn = s.ann.wait();
    const std::string outBob = s.bob.wait();
    SCOPED_TRACE(outAnn + "\n" + outBob);
    for (const std::string& out : {outAnn, outBob})
    {
        EXPECT_EQ(destroyReasons(out, s.rogue.id()), std::vector<std::string>{"2"});
        // Only closing at the end (normal) may remove one of the two.
        for (const PlayerId id : {s.annId, s.bobId})
            for (const std::string& reason : destroyReasons(out, id))
                EXPECT_EQ(reason, "1");
        EXPECT_TRUE(linesOfKind(out, "terminate").empty());
    }
}

// A link that one member closes while it keeps the others changes every list only on the host's word:
// the one who reports it alone goes; when both ends report, the later joiner of the two goes.
TEST_F(Membership, AClosedLinkIsSettledByTheHostAndEveryListAgrees)
{
    RoguedSession s;
    ASSERT_TRUE(s.start());
    s.rogue.closeLink(s.annId, wire::leaveClose);
    EXPECT_TRUE(s.removedAtHost(s.annId, 15s));
    EXPECT_TRUE(agreeEverywhere(2, {s.hostId, s.bobId, s.rogue.id()}, {"bob"}));
    EXPECT_EQ(s.host.players(), idsOf(idsText({s.hostId, s.bobId, s.rogue.id()})));

    s.rogue.closeLink(s.bobId, wire::leaveClose);
    ASSERT_TRUE(s.rogue.send(s.hostId, wire::encodeLinkLost(s.bobId)));
    EXPECT_TRUE(s.removedAtHost(s.rogue.id(), 15s));
    EXPECT_TRUE(agreeEverywhere(3, {s.hostId, s.bobId}, {"bob"}));
    EXPECT_EQ(s.host.players(), idsOf(idsText({s.hostId, s.bobId})));
    EXPECT_EQ(s.destroyedAtHost(), (std::vector<std::pair<PlayerId, std::uint32_t>>{
                                       {s.annId, reasonConnectionLost}, {s.rogue.id(), reasonConnectionLost}}));
    touch("end");
    const std::string outAnn = s.ann.wait();
    const std::string outBob = s.bob.wait();
    SCOPED_TRACE(outAnn + "\n" + outBob);
    ASSERT_EQ(linesOfKind(outAnn, "terminate").size(), 1u);
    EXPECT_EQ(std::stoi(linesOfKind(outAnn, "terminate")[0][1]), result::hostTerminatedSession);
    EXPECT_TRUE(destroyReasons(outAnn, s.rogue.id()).empty()) << "ann did not remove the rogue on her own";
    EXPECT_EQ(destroyReasons(outBob, s.annId), std::vector<std::string>{"2"});
    EXPECT_EQ(destroyReasons(outBob, s.rogue.id()), std::vector<std::string>{"2"});
}

// A member whose links close with the removed code, and one removed by the host, leave every list
// within the link time-out, and the next joiner of a full session takes the free slot.
TEST_F(Membership, ARemovedMemberLeavesEveryListAndItsSlotIsTaken)
{
    Recorder host;
    ASSERT_EQ(host.start(), result::ok);
    ASSERT_EQ(host.hostSession(u"Full", sessionMigrateHost), result::ok);
    const std::string port = "VL2_SESSION_PORT=" + std::to_string(host.peer.localPort());
    Child crowd = startChild({"VL2_SESSION_ROLE=crowd", port, "VL2_SESSION_CROWD=14"});
    ASSERT_TRUE(waitForFile("ready-crowd", 60s));
    ASSERT_TRUE(host.waitFor([&] { return countEvents(host, MessageId::createPlayer) >= 15; }, 15s));
    RogueMember rogue;
    ASSERT_TRUE(rogue.join(host.peer.localPort(), u"rogue", 15s));
    ASSERT_TRUE(host.waitFor([&] { return host.players().size() == maximumPlayers; }, 15s));
    std::vector<PlayerId> honest = host.players();
    std::erase(honest, rogue.id());
    EXPECT_TRUE(agreeEverywhere(1, host.players(), {"crowd"}));

    // The rogue claims to have been removed on every link, and stays silent.
    rogue.closeAll(wire::leaveRemoved);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(agreeEverywhere(2, honest, {"crowd"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, linkTimeout() + 3s);
    Child first = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=first", "VL2_SESSION_PLAYERS=16"});
    ASSERT_TRUE(waitForFile("ready-first", 20s));
    const PlayerId firstId = idNamed(host, "first");
    ASSERT_NE(firstId, 0u) << "the rogue's slot was free";
    honest.push_back(firstId);
    EXPECT_TRUE(agreeEverywhere(3, honest, {"crowd", "first"}));

    // The host removes the crowd's last member; a second joiner takes its slot.
    const PlayerId removed = idNamed(host, "c13");
    ASSERT_EQ(host.peer.destroyPeer(removed, nullptr, 0, 0), result::ok);
    std::erase(honest, removed);
    EXPECT_TRUE(agreeEverywhere(4, honest, {"crowd", "first"}));
    Child second = startChild({"VL2_SESSION_ROLE=joiner", port, "VL2_SESSION_NAME=second", "VL2_SESSION_PLAYERS=16"});
    ASSERT_TRUE(waitForFile("ready-second", 20s));
    const PlayerId secondId = idNamed(host, "second");
    ASSERT_NE(secondId, 0u);
    honest.push_back(secondId);
    EXPECT_TRUE(agreeEverywhere(5, honest, {"crowd", "first", "second"}));
    EXPECT_EQ(host.players().size(), maximumPlayers);
    touch("end");
    const std::string outCrowd = crowd.wait();
    const std::string outFirst = first.wait();
    const std::string outSecond = second.wait();
    SCOPED_TRACE(outFirst + "\n" + outSecond);
    // Every crowd member but the removed one: the rogue gone as lost, the removed one as removed.
    std::vector<std::string> ended;
    for (const auto& line : linesOf(outCrowd, "C13"))
        if (line[0] == "terminate")
            ended.push_back(line[1]);
    EXPECT_EQ(ended, std::vector<std::string>{std::to_string(result::hostTerminatedSession)}) << outCrowd;
    for (int i = 0; i < 13; ++i)
    {
        const std::string prefix = "C" + std::to_string(i);
        EXPECT_EQ(destroyReasons(outCrowd, rogue.id(), prefix), std::vector<std::string>{"2"}) << prefix;
        EXPECT_EQ(destroyReasons(outCrowd, removed, prefix), std::vector<std::string>{"4"}) << prefix;
    }
    EXPECT_EQ(destroyReasons(outFirst, removed), std::vector<std::string>{"4"});
}
