// A tower's damaged form between two processes on 127.0.0.1, each with the demo level and the same
// tower (world id 2950, race 1, driven by the host): the test process hosts, a child of this
// program (DamagedFormsBetweenComputersChild.Run) joins. The host's tower takes lethal damage and
// becomes the gate; the joiner's copy, left at no hit points by the damage, becomes the gate from
// the host's message. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/data/objectdata.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t towerId = 2950;

// ChildFolder is the first base, so it is constructed before MobileWorldTest and destroyed after
// it; the order of the two bases matters.
class DamagedFormsBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    DamagedFormsBetweenComputers() : ChildFolder("VL2_DAMAGED_ROLE") {}

    // Looked up by id on each call, so no caller keeps a reference across the change from tower to
    // gate.
    static VLLogActor& tower() { return VLLogScenarioImpl::instance().actor(towerId); }
    static std::string className() { return tower().physicalData().name().c_str(); }

    // Both processes must pass the same id, race and place, or the host's message would not fit
    // the joiner's copy. The host's later blow of 200 equals the 200 given here.
    static void makeTower()
    {
        ASSERT_NE(VLLogActorMaker::createImmobileActorFromNetwork(towerId, RACE_1, "tower",
                                                                  MexTransform3d(MexPoint3d(30.0f, 30.0f, 0.0f)), 200,
                                                                  200, VLLogActor::ARTIFACT),
                  nullptr);
    }
};
} // namespace

using DamagedFormsBetweenComputersChild = DamagedFormsBetweenComputers;

TEST_F(DamagedFormsBetweenComputersChild, Run)
{
    // The child test is registered like any other, so an ordinary run reaches it too; without the
    // variable set by the parent it steps aside.
    if (!std::getenv("VL2_DAMAGED_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process damaged-form test";
    ASSERT_TRUE(logictest::openConnection());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    // Set before joining, so that messages arriving during the join already have a handler.
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    // Each side assigns the other player's race: here the host gets race 1, the tower's, while the
    // host gives race 3 to the joiner.
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(1));
    VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC_REMOTE);
    makeTower();
    // Sent after makeTower(), so the host cannot damage its tower before the copy exists here.
    testsupport::signalMeeting("client ready");
    // The result is not checked: after a timeout the line below still prints the state reached,
    // and the parent's comparison fails with that text in its trace.
    pumpUntil([] { return className() == "gate"; }, 30s);
    std::printf("C %s hit points %d of %d dead %d dropped %u\n", className().c_str(), tower().hitPoints(),
                tower().maxHitPoints(), tower().isDead() ? 1 : 0, broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("client done");
    // The joiner stays in the session until the host has finished waiting.
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    // The broker is a local object, so the network must let go of its address before the scope
    // ends.
    net.setMessageHandler(nullptr);
}

TEST_F(DamagedFormsBetweenComputers, TheHostsDamagedFormReachesTheCopyAsItsMessage)
{
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("DamagedFormsBetweenComputersChild.Run", {"VL2_DAMAGED_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(3));
    VLLogScenarioImpl::instance().race(3).setType(VLLogRaceType::PC_REMOTE);
    makeTower();

    tower().takeDamage(200, RACE_2, false);
    EXPECT_EQ(className(), "gate");
    // Longer than the child's own 30 s wait for the gate, so a child that times out can still
    // report.
    const bool done = pumpUntil([] { return testsupport::hasMeeting("client done"); }, 40s);
    // Signalled before the assertions, so a failure here does not leave the child waiting out its
    // 20 s.
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(done);
    // The copy must have the gate's own full 150 points, not the tower's 200 or the zero left by
    // the damage, and the joiner's broker must have dropped no message.
    EXPECT_NE(out.find("C gate hit points 150 of 150 dead 0 dropped 0"), std::string::npos);
    net.setMessageHandler(nullptr);
    net.closeSession();
}
