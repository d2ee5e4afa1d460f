/*
 * Feeds hand-built messages to a message broker and checks what it applies, keeps, ignores or
 * drops. The bytes go straight into messageReceived; TestBroker lists what was applied in seen,
 * with the world time right after it, and droppedCount tells what was refused. The session, the
 * registry, the logic network and the world clock are shared by the tests, so a test sets the
 * clock it relies on and closes the session it opens.
 */
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/receivedmessage.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/scenario/helpers.hpp"

#include "network/network.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using logictest::TestBroker;
using logictest::clockDrift;
using logictest::setWorldTime;
using logictest::worldTimeMessage;

namespace
{
void receive(VLLogMessageBroker& broker, std::uint32_t sender, const std::vector<std::uint8_t>& message)
{
    broker.messageReceived(sender, message.data(), static_cast<std::uint32_t>(message.size()));
}

// Hosts a session, so that the local player's id is the host's and world time messages under it
// are accepted, and starts the clock at 50.0.
class HostedBroker : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logictest::hostSession());
        host = NetNetwork::instance().localPlayerId();
        setWorldTime(50.0);
    }
    void TearDown() override { NetNetwork::instance().closeSession(); }

    std::uint32_t host = 0;
};
} // namespace

TEST_F(HostedBroker, BufferedMessagesWaitAndAreAppliedInArrivalOrderWhenBufferingStops)
{
    TestBroker broker;
    broker.setBuffering(true);
    // The steps of 100 s are far beyond the tolerance for setting the clock, so each applied
    // message shows up as its own time in seen.
    for (double t : {100.0, 200.0, 300.0})
        receive(broker, host, worldTimeMessage(t));
    EXPECT_NEAR(worldTimeNow(), 50.0, clockDrift) << "kept messages change nothing";
    EXPECT_EQ(broker.bufferedCount(), 3u);

    broker.setBuffering(false);
    ASSERT_EQ(broker.seen.size(), 3u) << "all three are applied before setBuffering returns";
    EXPECT_NEAR(broker.seen[0].worldTimeAfter, 100.0, clockDrift);
    EXPECT_NEAR(broker.seen[1].worldTimeAfter, 200.0, clockDrift);
    EXPECT_NEAR(broker.seen[2].worldTimeAfter, 300.0, clockDrift);
    EXPECT_EQ(broker.bufferedCount(), 0u);

    receive(broker, host, worldTimeMessage(400.0));
    ASSERT_EQ(broker.seen.size(), 4u);
    EXPECT_NEAR(broker.seen[3].worldTimeAfter, 400.0, clockDrift);
    EXPECT_EQ(broker.droppedCount(), 0u);
}

TEST_F(HostedBroker, TheWorldTimeIsSetOnlyBeyondTheToleranceAndOnlyFromTheHost)
{
    TestBroker broker;
    struct Case
    {
        double received;
        double expected;
    };
    // The tolerance is 0.5 s either way: 50.4 is 0.4 off and leaves the clock at 50.0, 50.6 is 0.6
    // off and sets it. The last case leaves the clock at 49.4, which the dropped messages below
    // must not change.
    for (const Case c : {Case{50.4, 50.0}, Case{50.6, 50.6}, Case{49.6, 50.0}, Case{49.4, 49.4}})
    {
        setWorldTime(50.0);
        receive(broker, host, worldTimeMessage(c.received));
        EXPECT_NEAR(worldTimeNow(), c.expected, clockDrift) << "at 50.0 receiving " << c.received;
    }
    EXPECT_EQ(broker.droppedCount(), 0u);

    // Not the host, not finite, too short: dropped and counted.
    receive(broker, host + 1, worldTimeMessage(10.0));
    // A comparison with NaN is false and an infinity is beyond any tolerance, so these are refused
    // for not being finite before the difference matters.
    receive(broker, host, worldTimeMessage(std::numeric_limits<double>::quiet_NaN()));
    receive(broker, host, worldTimeMessage(std::numeric_limits<double>::infinity()));
    std::vector<std::uint8_t> shortened = worldTimeMessage(10.0);
    shortened.pop_back();
    receive(broker, host, shortened);
    EXPECT_NEAR(worldTimeNow(), 49.4, clockDrift);
    EXPECT_EQ(broker.droppedCount(), 4u);
}

TEST(MessageBroker, UnknownTypesAreIgnoredAndTooShortMessagesCounted)
{
    TestBroker broker;
    setWorldTime(7.0);
    std::vector<std::uint8_t> message = worldTimeMessage(900.0);
    // Byte 1 of the envelope is the type. The payload stays a valid 900.0, so a type wrongly taken
    // for world time would move the clock from 7.0.
    for (std::uint8_t type : {35, 64, 200})
    {
        message[1] = type;
        receive(broker, 1, message);
    }
    EXPECT_EQ(broker.droppedCount(), 0u) << "types 35 and 64 are ignored, not dropped";
    receive(broker, 1, {0, 32, 0, 0});
    EXPECT_EQ(broker.droppedCount(), 1u) << "a 4-byte logic message has no whole envelope";
    // A first byte of 1 instead of 0 means this is no logic message, and an empty message has no
    // first byte at all; neither is counted.
    receive(broker, 1, {1, 32, 0, 0});
    receive(broker, 1, {});
    EXPECT_EQ(broker.droppedCount(), 1u) << "not logic messages";
    EXPECT_NEAR(worldTimeNow(), 7.0, clockDrift);
}

TEST(MessageBroker, BufferingKeepsAtMost65536MessagesAnd16MiB)
{
    TestBroker broker;
    broker.setBuffering(true);
    const std::vector<std::uint8_t> small = worldTimeMessage(1.0);
    // 65,538 messages of 13 bytes are under 1 MiB, so the limit on their number is what stops the
    // last two.
    for (std::uint32_t i = 0; i < VLLogMessageBroker::maximumBufferedMessages + 2; ++i)
        receive(broker, 1, small);
    EXPECT_EQ(broker.bufferedCount(), VLLogMessageBroker::maximumBufferedMessages);
    EXPECT_EQ(broker.droppedCount(), 2u);

    TestBroker large;
    large.setBuffering(true);
    std::vector<std::uint8_t> big(2048, 0);
    big[1] = 64;
    // 8,192 times 2,048 is exactly 16,777,216 bytes, which still fits; the next message is dropped
    // with the number kept far below 65,536.
    for (int i = 0; i < 8192 + 1; ++i)
        receive(large, 1, big);
    EXPECT_EQ(large.bufferedCount(), 8192u) << "16 MiB of 2,048-byte messages";
    EXPECT_EQ(large.droppedCount(), 1u);
    large.setBuffering(false);
    EXPECT_EQ(large.seen.size(), 8192u);
    EXPECT_EQ(large.bufferedCount(), 0u);
}

TEST(MessageBroker, TheNavigationPacketIntervalComesFromTheRegistry)
{
    SysRegistry& registry = SysRegistry::instance();
    const std::string key = "network\\max navigation space packets per second";
    struct Case
    {
        const char* value;
        double interval;
    };
    {
        // Has to run before the loop below writes the key.
        TestBroker unset;
        EXPECT_DOUBLE_EQ(unset.navigationPacketInterval(), 0.25);
    }
    // The interval is one divided by the value, 1 / 10 = 0.1 and 1 / 20 = 0.05, a leading space
    // being allowed. Zero, a negative number and text that is no number fall back to 0.25.
    for (const Case c : {Case{"10", 0.1}, Case{"0", 0.25}, Case{"abc", 0.25}, Case{"-4", 0.25},
                         Case{" 20", 0.05}})
    {
        registry.setStringValue(key, "", c.value, SysRegistry::LOCAL_MACHINE);
        TestBroker broker;
        EXPECT_DOUBLE_EQ(broker.navigationPacketInterval(), c.interval) << c.value;
    }
}

TEST(MessageBroker, SendersActForTheRacesTheyWereGivenAndTheHostForTheWorld)
{
    ASSERT_TRUE(logictest::hostSession());
    const std::uint32_t host = NetNetwork::instance().localPlayerId();
    TestBroker broker;
    broker.setRacesOfPlayer(7, VLLogMessageBroker::raceBit(1) | VLLogMessageBroker::raceBit(3));
    const std::vector<std::uint8_t> bytes = worldTimeMessage(1.0);
    const auto message = [&](std::uint32_t sender) {
        return VLLogReceivedMessage(broker, sender, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    };
    EXPECT_TRUE(message(7).senderDrivesRace(1));
    EXPECT_TRUE(message(7).senderDrivesRace(3));
    EXPECT_FALSE(message(7).senderDrivesRace(2));
    EXPECT_FALSE(message(7).senderDrivesRace(0));
    EXPECT_FALSE(message(7).senderDrivesRace(9));
    EXPECT_FALSE(message(8).senderDrivesRace(1)) << "a player the broker was not told of drives none";
    EXPECT_TRUE(message(host).senderDrivesRace(0)) << "the world's own race is the host's";
    EXPECT_FALSE(message(host).senderDrivesRace(1));
    EXPECT_TRUE(message(host).senderIsHost());
    EXPECT_FALSE(message(7).senderIsHost());

    broker.setRacesOfPlayer(7, VLLogMessageBroker::raceBit(2));
    EXPECT_FALSE(message(7).senderDrivesRace(1)) << "a new set replaces the old";
    EXPECT_TRUE(message(7).senderDrivesRace(2));

    // A named message, because the single count is kept per message object and message(7) makes a
    // new one at each call.
    VLLogReceivedMessage dropped = message(7);
    EXPECT_EQ(dropped.type(), VLLogMessageType::WORLD_TIME);
    dropped.drop();
    dropped.drop();
    EXPECT_EQ(broker.droppedCount(), 1u) << "a message is counted once";
    NetNetwork::instance().closeSession();
}

TEST(MessageBroker, ItRegistersWithTheLogicNetworkForItsLifetime)
{
    VLLogNetwork& network = VLLogNetwork::instance();
    EXPECT_FALSE(network.hasMessageBroker());
    EXPECT_EQ(network.messageBroker(), nullptr);
    {
        TestBroker broker;
        EXPECT_TRUE(network.hasMessageBroker());
        EXPECT_EQ(network.messageBroker(), &broker);
        std::ostringstream dump;
        dump << broker;
        EXPECT_EQ(dump.str().rfind("VLLogMessageBroker ", 0), 0u);
        EXPECT_NE(dump.str().find("VLLogMessageBrokerImpl "), std::string::npos);
        network.clearMessageBroker(nullptr);
        EXPECT_FALSE(network.hasMessageBroker()) << "the argument is not compared";
        // Registered again so that the last check shows the destructor's work and not that of the
        // call above.
        network.setMessageBroker(&broker);
    }
    EXPECT_FALSE(network.hasMessageBroker());
}
