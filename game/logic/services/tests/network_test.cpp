/*
 * Checks the logic network's race flags, time tolerance and latency estimate, which live in one
 * instance shared by the tests, so changed settings are put back and an opened session is closed
 * before a test ends.
 */
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "network/network.hpp"

#include <gtest/gtest.h>

#include <sstream>

TEST(LogicNetwork, RacesStartLocalAndKeepWhatTheyAreGiven)
{
    VLLogNetwork& network = VLLogNetwork::instance();
    for (int race = 0; race <= 8; ++race)
        EXPECT_TRUE(network.isLocalRace(race)) << race;
    network.setLocalRace(2, false);
    EXPECT_FALSE(network.isLocalRace(2));
    EXPECT_TRUE(network.isLocalRace(3));
    network.setLocalRace(2, true);
    EXPECT_TRUE(network.isLocalRace(2));
    EXPECT_DOUBLE_EQ(network.timeSyncTolerance(), 0.5);
    network.setTimeSyncTolerance(0.75);
    EXPECT_DOUBLE_EQ(network.timeSyncTolerance(), 0.75);
    network.setTimeSyncTolerance(0.5);

    std::ostringstream dump;
    dump << network;
    EXPECT_EQ(dump.str().rfind("VLLogNetwork ", 0), 0u);
    EXPECT_NE(dump.str().find(" start\npImpl_ "), std::string::npos);
    EXPECT_NE(dump.str().find("VLLogNetworkImpl "), std::string::npos);
}

TEST(LogicNetwork, WithoutASessionNothingIsSampledOrSent)
{
    VLLogNetwork& network = VLLogNetwork::instance();
    logictest::TestBroker broker;
    // A broker is present, so it is the missing session that keeps update from sampling, and the
    // estimate stays at 0.3.
    network.reset();
    network.update();
    EXPECT_DOUBLE_EQ(network.estimatedLatency(), 0.3);
}

TEST(LogicNetwork, TheHostSamplesAtOnceAfterAReset)
{
    ASSERT_TRUE(logictest::hostSession());
    VLLogNetwork& network = VLLogNetwork::instance();
    logictest::setWorldTime(20.0);
    network.update(); // the last sample at 0.0 is more than 10 s ago
    // The session's largest ping and 10 packets a second.
    const double sampled = NetNetwork::instance().maximumPing() + 0.1;
    EXPECT_DOUBLE_EQ(network.estimatedLatency(), sampled);
    // Makes sure the sample differs from the 0.3 that stands without one, or the check above could
    // pass with nothing sampled.
    EXPECT_NE(network.estimatedLatency(), 0.3);
    // The clock is still near 20, far less than 10 s after the last sample, so without the reset
    // the next update would not be due to sample.
    network.reset();
    network.update(); // no broker: only the sample
    EXPECT_DOUBLE_EQ(network.estimatedLatency(), sampled);
    NetNetwork::instance().closeSession();
}
