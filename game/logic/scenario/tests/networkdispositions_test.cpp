// The dispositions a network game's host sends while it reads the scenario: only those of the
// races it drives. The test process hosts and reads a multiplayer scenario with its own race and a
// remote one; a child of this program (NetworkDispositionsChild.Run) joins and notes every
// disposition (type 37) that reaches it.

#include "game/logic/scenario/tests/scenariofixture.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagetypes.hpp"
#include "game/logic/services/network.hpp"

#include "network/network.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr const char* roleVariable = "VL2_DISPOSITIONS_ROLE";

// Notes the race of each disposition received, then handles it as any broker does.
class DispositionWatcher : public logictest::QuietBroker
{
public:
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        std::uint32_t type = 0, race = 0;
        if (pBytes && length >= 9 && pBytes[0] == 0)
        {
            std::memcpy(&type, pBytes + 1, sizeof type);
            std::memcpy(&race, pBytes + 5, sizeof race);
            if (type == static_cast<std::uint32_t>(VLLogMessageType::DISPOSITION))
                races += std::to_string(race) + ' ';
        }
        QuietBroker::messageReceived(sender, pBytes, length);
    }

    std::string races;
};

class NetworkDispositions : public scntest::ScenarioTest
{
};
} // namespace

TEST(NetworkDispositionsChild, Run)
{
    if (!std::getenv(roleVariable))
        GTEST_SKIP() << "runs as the joiner of the network dispositions test";
    ASSERT_TRUE(logictest::openConnection());
    DispositionWatcher broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    logictest::findSessions(10s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 20s));
    testsupport::signalMeeting("joined");
    // Until everything the host sent while reading has come.
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("read"); }, 60s));
    const std::uint32_t sent = std::stoul(testsupport::readFile(testsupport::meetingFile("read")));
    EXPECT_TRUE(pumpUntil([&] { return broker.receivedCount() >= sent; }, 30s))
        << broker.receivedCount() << " of " << sent;
    std::printf("dispositions of races: %s\n", broker.races.c_str());
    std::fflush(stdout);
    testsupport::writeFile(testsupport::meetingFile("races").string() + ".part", broker.races);
    std::filesystem::rename(testsupport::meetingFile("races").string() + ".part", testsupport::meetingFile("races"));
    net.setMessageHandler(nullptr);
}

TEST_F(NetworkDispositions, AHostReadingAMultiplayerScenarioSendsTheDispositionsOfItsOwnRaceAlone)
{
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = std::async(std::launch::async, [] {
        std::string out;
        const int code = testsupport::runProgram({"/proc/self/exe", "--gtest_filter=NetworkDispositionsChild.Run"},
                                                 {std::string(roleVariable) + "=joiner"}, &out);
        return std::make_pair(code, out);
    });
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joined"); }, 60s)) << child.get().second;
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 10s));
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(2));

    // The host's race first, then the joiner's: each race's own sends follow from its type.
    handInRaces({{VLLogRaceType::PC, "hero"}, {VLLogRaceType::PC_REMOTE, "foe"}});
    ASSERT_TRUE(loadText("race\n{\ncamera vl_zenith position 5 5\n}\n", VLLogGameType::MULTIPLAYER_GAME));
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    EXPECT_EQ(scenario.disposition(1, 2), Disposition::ENEMY);
    EXPECT_EQ(scenario.disposition(2, 1), Disposition::ENEMY);
    EXPECT_FALSE(VLLogNetwork::instance().isLocalRace(2));
    testsupport::writeFile(testsupport::meetingFile("read").string() + ".part", std::to_string(broker.sentCount()));
    std::filesystem::rename(testsupport::meetingFile("read").string() + ".part", testsupport::meetingFile("read"));

    // The host's messages go out while it pumps.
    pumpUntil([&] { return child.wait_for(0s) == std::future_status::ready; }, 60s);
    const auto [code, out] = child.get();
    EXPECT_EQ(code, 0) << out;
    const std::string races = testsupport::readFile(testsupport::meetingFile("races"));
    EXPECT_FALSE(races.empty()) << out;
    EXPECT_EQ(races.find_first_not_of("1 "), std::string::npos) << "dispositions of races " << races;
    net.setMessageHandler(nullptr);
    net.closeSession();
    VLLogNetwork::instance().setLocalRace(2, true);
}
