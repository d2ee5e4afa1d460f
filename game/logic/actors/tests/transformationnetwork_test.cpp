// A change of form between two processes on 127.0.0.1, each with the demo level and the same
// shifter (world id 401, race 1, driven by the host): the test process hosts, a child of this
// program (TransformationsBetweenComputers.ChildRun) joins. The host's shifter toggles into its
// flying form and sends type 54 (1); the joiner's copy switches. A second 54 (1) changes nothing
// there. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/objectdata.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t shifterId = 401;

class TransformationsBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    TransformationsBetweenComputers() : ChildFolder("VL2_TRANSFORMATIONS_ROLE") {}

    static VLLogMobileActor& shifter()
    {
        return dynamic_cast<VLLogMobileActor&>(VLLogScenarioImpl::instance().actor(shifterId));
    }

    static void makeShifter()
    {
        ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(shifterId, RACE_1, "shifter",
                                                                MexTransform3d(MexPoint3d(10.0f, 10.0f, 0.0f)), 30, 30,
                                                                VLLogActor::CREATURE),
                  nullptr);
    }

    void frame()
    {
        now_ += 0.05;
        at(now_);
        SimManager::instance().executeDueEvents();
        VLLogScenario::instance().navigation().update();
        NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(4ms);
    }

    double now_ = 10.0;
};
} // namespace

TEST_F(TransformationsBetweenComputers, ChildRun)
{
    if (!std::getenv("VL2_TRANSFORMATIONS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process transformation test";
    ASSERT_TRUE(logictest::openConnection());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    logictest::findSessions(5s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    pumpUntil([&] { return net.players().size() >= 2; }, 10s);
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(1));
    VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC_REMOTE);
    makeShifter();
    testsupport::signalMeeting("client ready");

    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!shifter().isTransformed() && std::chrono::steady_clock::now() < end)
        frame();
    testsupport::signalMeeting("client switched");
    // The second 54 (1) arrives meanwhile.
    pumpUntil([] { return testsupport::hasMeeting("second sent"); }, 20s);
    for (int i = 0; i < 40; ++i)
        frame();
    std::printf("C transformed %d %s dropped %u\n", shifter().isTransformed() ? 1 : 0,
                shifter().physicalData().name().c_str(), broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("client done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    net.setMessageHandler(nullptr);
}

TEST_F(TransformationsBetweenComputers, TheDriversToggleSwitchesTheCopyAndASecondOneChangesNothing)
{
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = std::async(std::launch::async, [] {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=TransformationsBetweenComputers.ChildRun"},
                                {"VL2_TRANSFORMATIONS_ROLE=joiner"}, &out);
        return out;
    });
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(3));
    VLLogScenarioImpl::instance().race(3).setType(VLLogRaceType::PC_REMOTE);
    makeShifter();

    ASSERT_TRUE(shifter().isNetworkDriver());
    shifter().toggleTransformation();
    EXPECT_TRUE(shifter().isTransformed());
    EXPECT_EQ(shifter().physicalData().name(), "shifter_bat");
    for (int i = 0; i < 5; ++i)
        frame();
    const bool switched = pumpUntil([] { return testsupport::hasMeeting("client switched"); }, 40s);
    broker.sendTransformation(shifterId, true);
    for (int i = 0; i < 5; ++i)
        frame();
    testsupport::signalMeeting("second sent");
    const bool done = pumpUntil([] { return testsupport::hasMeeting("client done"); }, 40s);
    testsupport::signalMeeting("end");
    const std::string out = child.wait_for(60s) == std::future_status::ready ? child.get() : "child hung";
    SCOPED_TRACE(out);
    ASSERT_TRUE(switched && done);
    EXPECT_NE(out.find("C transformed 1 shifter_bat dropped 0"), std::string::npos);
    EXPECT_TRUE(shifter().isTransformed()) << "nothing came back";
    net.setMessageHandler(nullptr);
    net.closeSession();
}
