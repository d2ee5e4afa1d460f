// The attack, counterattack and follow orders between two processes on 127.0.0.1, each with the
// demo level and the same three goblins (world ids 301 and 303 of race 1, 302 of race 2, both
// races driven by the host and enemies): the test process hosts and gives the orders, a child of
// this program (AttacksChild.Run) joins and reports every order message that reached it with the
// state of the copy it made. An attack goes out as type 18, a counterattack as 38 and the attack
// it runs as 18 with mode 3, a follow as 20 with its finish-on-reach bit, and each order's end as
// 21 with its command id. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/counterattackoperation.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/ordermessages.hpp"

#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t attackerId = 301;
constexpr std::uint16_t enemyId = 302;
constexpr std::uint16_t friendId = 303;

// The front order of the goblin of the id: its type, whether a copy, and its sub-operation's type
// (-1 for none).
std::string frontOf(std::uint16_t id)
{
    const VLLogIStrategyQueue& queue = VLLogScenarioImpl::instance().actor(id).strategyQueue();
    if (queue.isEmpty())
        return "empty";
    const VLLogOperation& front = *queue.front();
    std::ostringstream text;
    text << static_cast<int>(front.type()) << ' ' << (front.isNetworkCopy() ? 1 : 0) << ' '
         << (front.hasSubOperation() ? static_cast<int>(front.subOperation()->type()) : -1);
    return text.str();
}

// Prints each order message it is handed, with the copy's state after it.
class OrderLogBroker : public logictest::QuietBroker
{
public:
    ~OrderLogBroker() override { NetNetwork::instance().setMessageHandler(nullptr); }
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        VLLogMessageBroker::messageReceived(sender, pBytes, length);
        if (length < 5 || pBytes[0] != 0)
            return;
        const std::uint8_t type = pBytes[1];
        orders += type == 18 || type == 20 || type == 21 || type == 38;
        switch (pBytes[1])
        {
        case 18:
        {
            VLLogAttackMessage m;
            if (vlLogDecode(pBytes, length, m))
                std::printf("M18 %u %u %u %u | %s\n", m.actorId, m.targetId, m.commandId.sequence(), m.mode,
                            frontOf(m.actorId).c_str());
            break;
        }
        case 20:
        {
            VLLogFollowMessage m;
            if (vlLogDecode(pBytes, length, m))
                std::printf("M20 %u %u %u %u %d | %s\n", m.actorId, m.targetId, m.commandId.sequence(), m.mode,
                            m.flag ? 1 : 0, frontOf(m.actorId).c_str());
            break;
        }
        case 21:
        {
            VLLogOrderEndedMessage m;
            if (vlLogDecode(pBytes, length, m))
                std::printf("M21 %u %u | %s\n", m.commandId.actorId(), m.commandId.sequence(),
                            frontOf(m.commandId.actorId()).c_str());
            break;
        }
        case 38:
        {
            VLLogCounterattackMessage m;
            if (vlLogDecode(pBytes, length, m))
                std::printf("M38 %u %u %u %u %u | %s\n", m.actorId, m.attackerId, m.value, m.commandId.sequence(),
                            m.mode, frontOf(m.actorId).c_str());
            break;
        }
        default:
            break;
        }
    }
    int orders = 0;
};

class AttacksBetweenComputers : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(
            SysPathName((testsupport::demoDir() / "models/waypoints.enf").string()), true);
        VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    }

    // The goblins, as both computers make them.
    static void makeGoblins()
    {
        const struct
        {
            std::uint16_t id;
            VLPhysRace race;
            float x, y;
        } goblins[] = {{attackerId, RACE_1, 10.0f, 10.0f}, {enemyId, RACE_2, 14.0f, 10.0f}, {friendId, RACE_1, 10.0f, 14.0f}};
        for (const auto& g : goblins)
            ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(g.id, g.race, "goblin",
                                                                    MexTransform3d(MexPoint3d(g.x, g.y, 0.0f)), 30, 30,
                                                                    VLLogActor::CREATURE),
                      nullptr);
    }

    static VLLogMobileActor* goblin(std::uint16_t id)
    {
        return dynamic_cast<VLLogMobileActor*>(&VLLogScenarioImpl::instance().actor(id));
    }

    // One frame: the clocks on by 0.05 s, navigation, the network.
    void frame()
    {
        now_ += 0.05;
        at(now_);
        VLLogScenario::instance().navigation().update();
        NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(4ms);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    double now_ = 10.0;
};
} // namespace

using AttacksBetweenComputersChild = AttacksBetweenComputers;

TEST_F(AttacksBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_ATTACKS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process attacks test";
    ASSERT_TRUE(logictest::openConnection());
    OrderLogBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(1) | VLLogMessageBroker::raceBit(2));
    VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC_REMOTE);
    VLLogScenarioImpl::instance().race(2).setType(VLLogRaceType::PC_REMOTE);
    makeGoblins();
    std::fflush(stdout);
    testsupport::signalMeeting("client ready");
    const auto end = std::chrono::steady_clock::now() + 40s;
    // The meeting may come before the last order-ended message: wait for all eight.
    while (!(testsupport::hasMeeting("host done") && broker.orders >= 8) && std::chrono::steady_clock::now() < end)
        frame();
    frames(20);
    std::printf("C dropped %u\n", broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("client done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    net.setMessageHandler(nullptr);
}

TEST_F(AttacksBetweenComputers, EachOrderGoesOutWithItsTypeAndModeAndEndsWithItsCommandId)
{
    ASSERT_TRUE(logictest::hostSession());
    OrderLogBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("AttacksBetweenComputersChild.Run", {"VL2_ATTACKS_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 20s));
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(3));
    VLLogScenarioImpl::instance().race(3).setType(VLLogRaceType::PC_REMOTE);
    makeGoblins();
    VLLogMobileActor* pAttacker = goblin(attackerId);
    VLLogMobileActor* pFriend = goblin(friendId);
    VLLogActor* pEnemy = &VLLogScenarioImpl::instance().actor(enemyId);

    auto* pAttack = new VLLogAttackOperation(pAttacker, pEnemy);
    EXPECT_TRUE(pAttack->needsBroadcast());
    pAttacker->giveOrder(pAttack, 0);
    ASSERT_TRUE(pAttack->hasCommandId());
    const std::uint16_t attackSequence = pAttack->commandId().sequence();
    frames(10);
    pAttacker->strategyQueue().clear();
    frames(10);

    auto* pCounter = new VLLogCounterattackOperation(pFriend, pEnemy, VLLogCounterattackOperation::SOS_RESPONSE);
    pFriend->giveOrder(pCounter, 2);
    ASSERT_TRUE(pCounter->hasCommandId());
    ASSERT_TRUE(pCounter->hasSubOperation());
    ASSERT_TRUE(pCounter->subOperation()->hasCommandId()) << "its attack went out too";
    const std::uint16_t counterSequence = pCounter->commandId().sequence();
    const std::uint16_t subSequence = pCounter->subOperation()->commandId().sequence();
    frames(10);
    pFriend->strategyQueue().clear();
    frames(10);

    auto* pFollow = new VLLogFollowOperation(pAttacker, pFriend, false);
    pFollow->setFlag(true);
    pAttacker->giveOrder(pFollow, 1);
    ASSERT_TRUE(pFollow->hasCommandId());
    const std::uint16_t followSequence = pFollow->commandId().sequence();
    frames(10);
    pAttacker->strategyQueue().clear();
    frames(10);
    testsupport::signalMeeting("host done");
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client done"); }, 30s));
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);

    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind("M", 0) == 0)
            lines.push_back(line);
    auto seq = [](std::uint16_t s) { return std::to_string(s); };
    const std::vector<std::string> expected = {
        // The attack and its copy, which ends with the host's.
        "M18 301 302 " + seq(attackSequence) + " 0 | 4 1 -1",
        "M21 301 " + seq(attackSequence) + " | empty",
        // The counterattack's copy has no attack until the attack arrives as its sub-operation.
        "M38 303 302 1 " + seq(counterSequence) + " 2 | 6 1 -1",
        "M18 303 302 " + seq(subSequence) + " 3 | 6 1 4",
        "M21 303 " + seq(subSequence) + " | 6 1 -1",
        "M21 303 " + seq(counterSequence) + " | empty",
        // The follow with its finish-on-reach bit.
        "M20 301 303 " + seq(followSequence) + " 1 1 | 7 1 -1",
        "M21 301 " + seq(followSequence) + " | empty",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_NE(out.find("C dropped 0"), std::string::npos) << "no message was dropped on the client";
    EXPECT_EQ(broker.orders, 0) << "the copies sent nothing";
}
