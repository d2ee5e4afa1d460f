// The actor messages between two processes on 127.0.0.1: the test process hosts and drives race 2,
// a child of this program (ActorMessagesChild.Run) joins and drives race 1. Both build the same
// world: a goblin of race 1 and one of race 2, under the same ids. Every wait is bounded.

#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/worldfixture.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "network/network.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace std::chrono_literals;
using logictest::TestBroker;
using logictest::pumpUntil;

namespace
{
class ActorMessagesTwoProcesses : private logictest::ChildFolder, public scntest::WorldTest
{
protected:
    ActorMessagesTwoProcesses() : ChildFolder("VL2_ACTOR_MESSAGES_ROLE") {}

    // This computer drives the race; the other one is driven by the other player.
    void makeWorld(std::int32_t localRace)
    {
        const std::int32_t remoteRace = 3 - localRace;
        scenario.race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        pGoblin1 = makeActor("goblin", 1);
        pGoblin2 = makeActor("goblin", 2);
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
    }

    TestBroker broker;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    scntest::TestActor* pGoblin1 = nullptr;
    scntest::TestActor* pGoblin2 = nullptr;
};

using ActorMessagesChild = ActorMessagesTwoProcesses;
} // namespace

TEST_F(ActorMessagesChild, Run)
{
    if (!std::getenv("VL2_ACTOR_MESSAGES_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process tests";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(1);
    std::printf("C ids %u %u\n", pGoblin1->clientData(), pGoblin2->clientData());
    testsupport::signalMeeting("joined");
    ASSERT_TRUE(testsupport::waitForMeeting("world", 120s));

    // The child's goblin burns to death, set on fire by race 2: dealt here, finished by the host.
    pGoblin1->takeDamage(30, static_cast<VLPhysRace>(2), false);
    std::printf("C after damage %d dead %d\n", pGoblin1->hitPoints(), pGoblin1->isDead() ? 1 : 0);
    pumpUntil([&] { return pGoblin1->isDead(); }, 10s);
    std::printf("C dead %d\n", pGoblin1->isDead() ? 1 : 0);
    std::printf("C dropped %u\n", broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("child done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

TEST_F(ActorMessagesTwoProcesses, DamageDealtWhereTheVictimIsDrivenIsFinishedByTheHostsDeath)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("ActorMessagesChild.Run", {"VL2_ACTOR_MESSAGES_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joined"); }, 20s));
    makeWorld(2);
    testsupport::signalMeeting("world");

    const bool died = pumpUntil([&] { return pGoblin1->isDead(); }, 10s);
    pumpUntil([] { return testsupport::hasMeeting("child done"); }, 10s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    EXPECT_TRUE(died) << "the client's type 5 reached the host's copy, which died";
    EXPECT_EQ(broker.droppedCount(), 0u);

    std::ostringstream ids;
    ids << "C ids " << pGoblin1->clientData() << " " << pGoblin2->clientData();
    EXPECT_NE(out.find(ids.str()), std::string::npos) << "both worlds hold the goblins under the same ids";
    EXPECT_NE(out.find("C after damage 0 dead 0"), std::string::npos) << "a client waits for the host";
    EXPECT_NE(out.find("C dead 1"), std::string::npos) << "the host's type 60 killed the client's copy";
    EXPECT_NE(out.find("C dropped 0"), std::string::npos);
}
