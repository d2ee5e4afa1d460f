// The race score (type 59) and scoring system (type 62) messages: checks of a received type 62 in
// one process, and the per-frame score step between two processes on 127.0.0.1 (the test process
// hosts, a child of this program joins and reports what reached it).

#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "network/network.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>

using namespace std::chrono_literals;
using logictest::TestBroker;
using logictest::pumpFor;
using logictest::pumpUntil;

namespace
{
// Builds scoring system messages by hand for the one-process checks, and lets two processes
// exchange real ones. There the host sends changed scores and its option, the child prints the
// length of each message it saw and the option it ended with, and the host parses that output.
// Named meetings keep the two in step: joined, sent, end. Both sides must keep pumping the network
// while they wait.
std::vector<std::uint8_t> scoringSystemMessage(std::uint32_t option)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::SCORING_SYSTEM);
    out.u32(option);
    return std::vector<std::uint8_t>(out.data(), out.data() + out.length());
}

void receive(VLLogMessageBroker& broker, std::uint32_t sender, const std::vector<std::uint8_t>& message)
{
    broker.messageReceived(sender, message.data(), static_cast<std::uint32_t>(message.size()));
}

// Writes the user's setting and then reloads the option, since the tests read it through
// scoringSystemOption.
void setSetting(std::uint32_t value)
{
    SysRegistry::instance().setIntegerValue("options", "scoring system", value, SysRegistry::CURRENT_USER);
    reloadScoringSystemOption();
}
} // namespace

TEST(ScoringSystemMessage, TheHostsChoiceIsTakenAndAClientsIsDroppedAndCounted)
{
    ASSERT_TRUE(logictest::hostSession());
    const std::uint32_t host = NetNetwork::instance().localPlayerId();
    // Starting from 0 makes the later change to 1 visible, and shows that the two refused messages
    // changed nothing.
    setSetting(0);
    TestBroker broker;
    const std::vector<std::uint8_t> on = scoringSystemMessage(1);
    // Five bytes come before the body, and the option takes four.
    EXPECT_EQ(on.size(), 9u);

    receive(broker, host + 1, on);
    EXPECT_EQ(scoringSystemOption(), 0) << "from a client";
    EXPECT_EQ(broker.droppedCount(), 1u);
    // The sender is right this time, so the value alone is the reason for the drop.
    receive(broker, host, scoringSystemMessage(2));
    EXPECT_EQ(scoringSystemOption(), 0) << "not an option";
    EXPECT_EQ(broker.droppedCount(), 2u);
    receive(broker, host, on);
    EXPECT_EQ(scoringSystemOption(), 1);
    EXPECT_EQ(broker.droppedCount(), 2u);
    NetNetwork::instance().closeSession();
}

TEST(ScoreChild, Run)
{
    if (!std::getenv("VL2_SCORE_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process score test";
    // The child starts with the option off, so a 1 in its report can only have come from the host.
    setSetting(0);
    ASSERT_TRUE(logictest::openConnection());
    TestBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    testsupport::signalMeeting("score-joined");

    pumpUntil([] { return testsupport::hasMeeting("score-sent"); }, 20s);
    // The meeting may be seen before the messages arrive, so the child waits for the two it
    // expects.
    pumpUntil([&] { return broker.seen.size() >= 2; }, 5s);
    pumpFor(300ms); // anything more that was sent
    for (const TestBroker::Seen& seen : broker.seen)
        std::printf("S seen %u\n", seen.length);
    std::printf("S option %d\n", scoringSystemOption());
    // A client's choice goes back to the host, which refuses it.
    broker.sendScoringSystem(0);
    // The child stays connected until the host has counted the refused message.
    pumpUntil([] { return testsupport::hasMeeting("score-end"); }, 20s);
    std::fflush(stdout);
    // The broker is a local of this test, so the network must let go of it before it is destroyed.
    net.setMessageHandler(nullptr);
}

TEST(ScoreTwoProcesses, OnlyChangedScoresOfLocalRacesGoOutAndTheHostSetsTheScoringSystem)
{
    ASSERT_TRUE(logictest::hostSession());
    setSetting(1);
    TestBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("ScoreChild.Run", {"VL2_SCORE_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("score-joined"); }, 20s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);

    VLLogNetwork& network = VLLogNetwork::instance();
    network.setLocalRace(1, true);
    // Race 2 counts as driven elsewhere, so its changed score must not be sent from here.
    network.setLocalRace(2, false);
    VLLogScore local(1);
    VLLogScore remote(2);
    // It is never changed, so its call below sends nothing although its race is local.
    VLLogScore unchanged(1);
    local.countChiefUpgrade();
    remote.countChiefUpgrade();
    for (VLLogScore* pScore : {&local, &remote, &unchanged})
        pScore->sendIfChanged();
    EXPECT_FALSE(local.changed());
    EXPECT_FALSE(remote.changed()) << "cleared, though not sent";
    local.sendIfChanged(); // cleared already: nothing more
    broker.sendScoringSystem(scoringSystemOption());
    pumpFor(300ms);
    // Signalled only after the pumping, when the messages have had time to leave.
    testsupport::signalMeeting("score-sent");

    const bool refused = pumpUntil([&] { return broker.droppedCount() >= 1; }, 10s);
    testsupport::signalMeeting("score-end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    std::vector<std::string> seen;
    std::istringstream lines(out);
    // Keeps what follows the seven characters of the prefix, the message length as text, and skips
    // the other lines of the child's output.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("S seen ", 0) == 0)
            seen.push_back(line.substr(7));
    EXPECT_EQ(seen, (std::vector<std::string>{"121", "9"})) << "one score of 121 bytes, then the option";
    EXPECT_NE(out.find("S option 1"), std::string::npos) << "the client takes the host's scoring system";
    EXPECT_TRUE(refused) << "the client's scoring system is dropped by the host";
    EXPECT_EQ(scoringSystemOption(), 1);
    // The network object outlives this test, so race 2 is made local again for those that follow.
    network.setLocalRace(2, true);
    net.setMessageHandler(nullptr);
    net.closeSession();
}
