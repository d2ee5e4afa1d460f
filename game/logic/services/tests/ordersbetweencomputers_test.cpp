// A move order between two processes on 127.0.0.1, each with the demo level and the same goblin
// (world id 301, race 1, driven by the host): the test process hosts and gives the goblin a
// move-to; a child of this program (OrdersChild.Run) joins and reports what its copy did. The move
// runs on both computers under one command id; when it ends the host sends one order-ended
// message and the client's copy stops where the host's goblin did. The client's copy sends
// nothing, and the same order forged by the client is dropped and counted on the host. Both step
// their world at 20 frames a second of simulation time; the host's goblin takes its last step only
// once the copy has arrived, so that the order-ended message finds the copy standing however the
// two processes are scheduled. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/operation.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint32_t goblinId = 301;

// Notes the type and sender of every logic message it is handed.
class TypeBroker : public logictest::QuietBroker
{
public:
    ~TypeBroker() override { NetNetwork::instance().setMessageHandler(nullptr); }
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        VLLogMessageBroker::messageReceived(sender, pBytes, length);
        if (length >= 5 && pBytes[0] == 0)
            types.push_back(pBytes[1]);
    }
    std::size_t count(std::uint8_t type) const { return static_cast<std::size_t>(std::count(types.begin(), types.end(), type)); }
    std::vector<std::uint8_t> types;
};

class OrdersBetweenComputers : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(
            SysPathName((testsupport::demoDir() / "models/waypoints.enf").string()), true);
    }

    // The goblin, as both computers make it.
    VLLogMobileActor* makeGoblin()
    {
        return VLLogActorMaker::createMobileActorFromNetwork(goblinId, RACE_1, "goblin",
                                                             MexTransform3d(MexPoint3d(10.0f, 10.0f, 0.0f)), 10, 10,
                                                             VLLogActor::CREATURE);
    }

    // One frame: the world time on by 0.05 s, navigation, the goblin's due update, the network.
    void frame(VLLogMobileActor* pGoblin, std::chrono::milliseconds pause = 4ms)
    {
        now_ += 0.05;
        at(now_);
        VLLogScenario::instance().navigation().update();
        if (pGoblin->nextUpdateTime() <= now_)
            pGoblin->setNextUpdateTime(now_ + pGoblin->update(0.0, 0));
        NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(pause);
    }

    static std::uint32_t otherPlayer()
    {
        const NetNetwork& net = NetNetwork::instance();
        for (const NetPlayerInfo& player : net.players())
            if (player.id() != net.localPlayerId())
                return player.id();
        return 0;
    }

    static MexPoint2d where(const VLLogActor& actor)
    {
        MexPoint2d position;
        actor.position2d(&position);
        return position;
    }

    double now_ = 10.0;
};
} // namespace

using OrdersBetweenComputersChild = OrdersBetweenComputers;

TEST_F(OrdersBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_ORDERS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process orders test";
    ASSERT_TRUE(logictest::openConnection());
    TypeBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    broker.setRacesOfPlayer(otherPlayer(), VLLogMessageBroker::raceBit(1));
    VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC_REMOTE);
    VLLogMobileActor* pGoblin = makeGoblin();
    ASSERT_NE(pGoblin, nullptr);
    testsupport::signalMeeting("client ready");

    bool copySeen = false;
    bool arrived = false;
    const auto end = std::chrono::steady_clock::now() + 30s;
    // The meeting may come before the order-ended message: wait for both.
    while (!(testsupport::hasMeeting("host done") && broker.count(21) >= 1) && std::chrono::steady_clock::now() < end)
    {
        frame(pGoblin, 1ms);
        const VLLogIStrategyQueue& queue = pGoblin->strategyQueue();
        if (!copySeen && !queue.isEmpty())
        {
            const VLLogOperation& copy = *queue.front();
            std::printf("C copy %u %u %d %d\n", copy.commandId().actorId(), copy.commandId().sequence(),
                        copy.isNetworkCopy() ? 1 : 0, dynamic_cast<const VLLogMoveToOperation*>(&copy) ? 1 : 0);
            copySeen = true;
        }
        const MexPoint2d position = where(*pGoblin);
        if (copySeen && !arrived && !pGoblin->isMoving() && std::hypot(position.x() - 30.0f, position.y() - 10.0f) < 0.05f)
        {
            testsupport::signalMeeting("copy arrived");
            arrived = true;
        }
    }
    // The order-ended message's walk to the final point.
    for (int i = 0; i < 60; ++i)
        frame(pGoblin, 1ms);
    const MexPoint2d position = where(*pGoblin);
    std::printf("C final %.4f %.4f queue %zu ended %zu\n", position.x(), position.y(), pGoblin->strategyQueue().size(),
                broker.count(21));

    // The same order forged here for the host's goblin.
    broker.sendMoveTo(goblinId, MexPoint3d(5.0f, 5.0f, 0.0f), 0.5f, 0, false);
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    std::fflush(stdout);
    net.setMessageHandler(nullptr);
}

TEST_F(OrdersBetweenComputers, AMoveRunsOnBothUnderOneCommandIdAndTheCopyStopsWhereTheHostsGoblinDid)
{
    ASSERT_TRUE(logictest::hostSession());
    TypeBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("OrdersBetweenComputersChild.Run", {"VL2_ORDERS_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 20s));
    broker.setRacesOfPlayer(otherPlayer(), VLLogMessageBroker::raceBit(3));
    VLLogScenarioImpl::instance().race(3).setType(VLLogRaceType::PC_REMOTE);
    VLLogMobileActor* pGoblin = makeGoblin();
    ASSERT_NE(pGoblin, nullptr);

    auto* pMove = new VLLogMoveToOperation(pGoblin, MexPoint3d(30.0f, 10.0f, groundAt(30.0f, 10.0f)), false, -1.0f);
    pGoblin->giveOrder(pMove, 0);
    ASSERT_TRUE(pMove->hasCommandId()) << "given in a session, the move went out";
    const VLLogCommandId commandId = pMove->commandId();
    const auto distanceLeft = [&] {
        const MexPoint2d position = where(*pGoblin);
        return std::hypot(position.x() - 30.0f, position.y() - 10.0f);
    };
    for (int i = 0; i < 400 && distanceLeft() > 1.0f; ++i)
        frame(pGoblin);
    // The copy started later: it arrives before this goblin's order ends.
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("copy arrived"); }, 30s));
    for (int i = 0; i < 400 && !(pGoblin->strategyQueue().isEmpty() && !pGoblin->isMoving()); ++i)
        frame(pGoblin);
    for (int i = 0; i < 10; ++i)
        frame(pGoblin); // the order-ended message leaves with the next compound packet
    const MexPoint2d position = where(*pGoblin);
    EXPECT_LT(std::hypot(position.x() - 30.0f, position.y() - 10.0f), 0.01f) << "the host's goblin arrived";
    testsupport::signalMeeting("host done");

    const bool forged = pumpUntil([&] { return broker.droppedCount() >= 1; }, 30s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    EXPECT_TRUE(forged) << "the client's forged order reached the host";
    EXPECT_EQ(broker.droppedCount(), 1u);
    EXPECT_EQ(broker.types, std::vector<std::uint8_t>{19}) << "the client's copy sent nothing";
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty()) << "the forged order was not given";

    std::istringstream lines(out);
    unsigned actor = 0, sequence = 0;
    int networkCopy = 0, isMoveTo = 0;
    float x = 0.0f, y = 0.0f;
    std::size_t queued = 99, ended = 0;
    for (std::string line; std::getline(lines, line);)
    {
        std::sscanf(line.c_str(), "C copy %u %u %d %d", &actor, &sequence, &networkCopy, &isMoveTo);
        std::sscanf(line.c_str(), "C final %f %f queue %zu ended %zu", &x, &y, &queued, &ended);
    }
    EXPECT_EQ(actor, commandId.actorId());
    EXPECT_EQ(sequence, commandId.sequence()) << "one command id on both computers";
    EXPECT_EQ(networkCopy, 1);
    EXPECT_EQ(isMoveTo, 1);
    EXPECT_EQ(ended, 1u) << "one order-ended message";
    EXPECT_EQ(queued, 0u) << "it removed the copy";
    EXPECT_NEAR(x, position.x(), 0.02f) << "the copy stops where the host's goblin did";
    EXPECT_NEAR(y, position.y(), 0.02f);
}
