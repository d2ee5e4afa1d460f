// The world time between two processes on 127.0.0.1: the test process hosts, a child of this
// program (LogicChild.Run) joins. The host sends its world time after a reset and 10.0 s of world
// time later; the child sets its clock from each; the child's own world time reaching the host is
// dropped and counted there. Every wait is bounded.

#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/scenario/helpers.hpp"

#include "network/network.hpp"


#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>

using namespace std::chrono_literals;
using logictest::TestBroker;
using logictest::clockDrift;
using logictest::pumpFor;
using logictest::pumpUntil;

namespace
{
std::size_t worldTimesSeen(const TestBroker& broker)
{
    std::size_t count = 0;
    for (const TestBroker::Seen& seen : broker.seen)
        count += seen.length == 13 ? 1 : 0;
    return count;
}
} // namespace

TEST(LogicChild, Run)
{
    if (!std::getenv("VL2_LOGIC_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process test";
    ASSERT_TRUE(logictest::openConnection());
    TestBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    testsupport::signalMeeting("joined");

    pumpUntil([&] { return worldTimesSeen(broker) >= 2; }, 20s);
    // Not the host: the update neither samples nor sends.
    VLLogNetwork::instance().reset();
    VLLogNetwork::instance().update();
    std::printf("L latency %.3f\n", VLLogNetwork::instance().estimatedLatency());
    for (const TestBroker::Seen& seen : broker.seen)
        std::printf("L seen %u %.3f\n", seen.length, seen.worldTimeAfter);
    std::printf("L dropped %u\n", broker.droppedCount());

    logictest::setWorldTime(555.0);
    broker.sendWorldTime();
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    std::fflush(stdout);
    net.setMessageHandler(nullptr);
}

TEST(LogicTwoProcesses, TheHostsWorldTimeGoesOutEveryTenSecondsAndOnlyTheHostsIsTaken)
{
    ASSERT_TRUE(logictest::hostSession());
    TestBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("LogicChild.Run", {"VL2_LOGIC_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joined"); }, 20s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);

    VLLogNetwork& network = VLLogNetwork::instance();
    network.reset();
    for (double t : {100.0, 105.0, 109.999, 110.0, 115.0})
    {
        logictest::setWorldTime(t);
        network.update();
        pumpFor(150ms); // the compound with the message leaves within the send interval
    }
    const bool answered = pumpUntil([&] { return broker.droppedCount() >= 1; }, 10s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    EXPECT_TRUE(answered) << "the child's world time reached the host";
    EXPECT_EQ(broker.droppedCount(), 1u);
    EXPECT_NEAR(worldTimeNow(), 115.0, clockDrift) << "a client's world time does not set the host's clock";

    std::vector<std::string> seen;
    std::string latency;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("L seen ", 0) == 0)
            seen.push_back(line.substr(7));
        if (line.rfind("L latency ", 0) == 0)
            latency = line.substr(10);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"13 100.000", "13 110.000"}))
        << "sent after the reset and exactly 10.0 s of world time later, and applied by the client";
    EXPECT_EQ(latency, "0.300");
    EXPECT_NE(out.find("L dropped 0"), std::string::npos);
    net.setMessageHandler(nullptr);
}
