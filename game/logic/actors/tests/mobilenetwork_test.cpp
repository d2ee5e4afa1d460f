// Mobile actors in a network session on 127.0.0.1: the host places a new creature at a free point
// near the wanted one, a creature of a race driven elsewhere gets a body driven remotely that a
// navigation record moves, and a client (a child of this program, MobileClientChild.Run) makes
// nothing itself. Every wait is bounded.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/motionsync.hpp"
#include "network/network.hpp"
#include "world/entity.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;
using acttest::MobileWorldTest;

namespace
{
bool drivenRemotely(const VLLogMobileActor& actor)
{
    const NavMotionSync* pSync = actor.navActor().impl().motionSync();
    return pSync && pSync->remote();
}
} // namespace

using MobileClientChild = MobileWorldTest;

TEST_F(MobileClientChild, Run)
{
    if (!std::getenv("VL2_ACTOR_ROLE"))
        GTEST_SKIP() << "runs as a child of the host's test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    ASSERT_TRUE(logictest::joinFirstSession());
    const std::size_t before = VLLogScenario::instance().allActors().size();
    VLLogMobileActor* pActor = reinterpret_cast<VLLogMobileActor*>(1);
    const bool made = VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(RACE_1), "goblin",
                                                         MexTransform3d(MexPoint3d(4.0f, 4.0f, 0.0f)), 30,
                                                         VLLogActor::CREATURE, &pActor);
    std::printf("C host %d made %d actor %d new %zu\n", net.isHost() ? 1 : 0, made ? 1 : 0, pActor ? 1 : 0,
                VLLogScenario::instance().allActors().size() - before);
    std::fflush(stdout);
    testsupport::signalMeeting("asked");
    logictest::pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    net.closeSession();
}

TEST_F(MobileWorldTest, InASessionTheHostPlacesCreaturesFreelyAndAClientOnlyAsks)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    // The space of a network game keeps network copies.
    ASSERT_TRUE(VLLogScenarioImpl::instance().setUpNavigation());

    // The host: the second goblin goes to a free point near the first (the slope is clear).
    VLLogMobileActor* pFirst = makeMobile("goblin", 15.0f, 5.0f);
    VLLogMobileActor* pSecond = makeMobile("goblin", 15.0f, 5.0f);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    const MexPoint3d first = pFirst->pEntity()->globalTransform().position();
    const MexPoint3d second = pSecond->pEntity()->globalTransform().position();
    EXPECT_EQ(first, MexPoint3d(15.0f, 5.0f, groundAt(15.0f, 5.0f))) << "nothing stood there";
    EXPECT_GT(std::hypot(second.x() - 15.0f, second.y() - 5.0f), 0.5f) << second;
    EXPECT_FLOAT_EQ(second.z(), groundAt(second.x(), second.y()));
    EXPECT_FALSE(drivenRemotely(*pFirst));

    // A race driven on another computer: its creature follows that computer's packets.
    VLLogNetwork::instance().setLocalRace(2, false);
    VLLogMobileActor* pCopy = VLLogActorMaker::createMobileActorFromNetwork(
        700, RACE_2, "goblin", MexTransform3d(MexPoint3d(12.0f, 3.0f, 0.0f)), 30, 30, VLLogActor::CREATURE);
    VLLogNetwork::instance().setLocalRace(2, true);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_TRUE(drivenRemotely(*pCopy));

    auto child = nettest::startChild("MobileClientChild.Run", {"VL2_ACTOR_ROLE=client"});
    const bool asked = logictest::pumpUntil([] { return testsupport::hasMeeting("asked"); }, 30s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(asked);
    EXPECT_NE(out.find("C host 0 made 0 actor 0 new 0"), std::string::npos)
        << "the client's call answers false and makes nothing";
    net.closeSession();
}

TEST_F(MobileWorldTest, ANavigationRecordOfACreatureDrivenHereMovesACopyDrivenElsewhere)
{
    ASSERT_TRUE(logictest::hostSession());
    ASSERT_TRUE(VLLogScenarioImpl::instance().setUpNavigation());
    logictest::QuietBroker broker;
    constexpr std::uint32_t sender = 44;
    broker.setRacesOfPlayer(sender, VLLogMessageBroker::raceBit(2));

    // The creature driven here, moved; and a copy of race 2, which another computer drives.
    VLLogMobileActor* pDriven = makeMobile("goblin", 15.0f, 5.0f);
    VLLogNetwork::instance().setLocalRace(2, false);
    VLLogMobileActor* pCopy = VLLogActorMaker::createMobileActorFromNetwork(
        800, RACE_2, "goblin", MexTransform3d(MexPoint3d(3.0f, 8.0f, 0.0f)), 30, 30, VLLogActor::CREATURE);
    VLLogNetwork::instance().setLocalRace(2, true);
    ASSERT_NE(pCopy, nullptr);
    at(20.0);
    pDriven->navActor().impl().placeAt(MexPoint3d(16.0f, 5.0f, groundAt(16.0f, 5.0f)), MexVec2(1.0f, 0.0f));

    // Its record, as the other computer would send it for its own actor 800.
    const std::uint8_t* pBytes = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(broker.fillBandwidth(&pBytes, &length, 2048));
    ASSERT_EQ(length, 35u) << "one record";
    std::vector<std::uint8_t> packet(pBytes, pBytes + length);
    std::uint16_t id = 0;
    std::memcpy(&id, packet.data() + 29, 2);
    ASSERT_EQ(id, pDriven->clientData());
    id = 800;
    std::memcpy(packet.data() + 29, &id, 2);
    const std::uint32_t dropped = broker.droppedCount();
    broker.messageReceived(sender, packet.data(), static_cast<std::uint32_t>(packet.size()));
    EXPECT_EQ(broker.droppedCount(), dropped);

    const MexPoint3d start = pCopy->navActor().position();
    for (double t = 20.1; t < 22.0; t += 0.1)
    {
        at(t);
        VLLogScenario::instance().update();
    }
    const MexPoint3d end = pCopy->navActor().position();
    const auto distanceTo = [](const MexPoint3d& p) { return std::hypot(p.x() - 16.0f, p.y() - 5.0f); };
    EXPECT_LT(distanceTo(end), distanceTo(start) - 1.0f) << start << " to " << end;
    broker.setRacesOfPlayer(sender, 0);
    NetNetwork::instance().closeSession();
}
