// A pick-up between two processes on 127.0.0.1, each with the demo level, the same goblin of race 1 (world
// id 402) and the same apple (world id 650) lying 4 away: the test process drives race 1 and orders the
// goblin to fetch the apple; a child of this program (PickUpBetweenComputersChild.Run) joins, drives race 2
// and only handles messages. The child rebuilds the order at the apple and has its goblin take the apple
// when the picked-up message comes, sending nothing back. Then the host gives the bread that lies on both
// computers (world id 651) to the joiner's goblin of race 2 (a wolf, world id 403): the gift's type 14
// reaches the joiner, whose wolf takes the bread. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/actors/tests/testobject.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/pickupobjectoperation.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagetypes.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using acttest::TestObject;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t goblinId = 402;
constexpr std::uint32_t appleId = 650;
constexpr std::uint16_t guestId = 403;
constexpr std::uint32_t breadId = 651;

// Counts the picked-up messages that arrive.
class CountingBroker : public logictest::QuietBroker
{
public:
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        std::uint32_t type = 0;
        if (length >= 5)
            std::memcpy(&type, pBytes + 1, sizeof type);
        if (type == static_cast<std::uint32_t>(VLLogMessageType::PICKED_UP))
            ++pickedUp;
        QuietBroker::messageReceived(sender, pBytes, length);
    }
    int pickedUp = 0;
};

class PickUpBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    PickUpBetweenComputers() : ChildFolder("VL2_PICKUP_ROLE") {}

    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
    }

    void TearDown() override
    {
        pBread_.reset();
        pApple_.reset();
        MobileWorldTest::TearDown();
    }

    // The goblin on the demo level's clear slope, the apple 4 ahead of it.
    void makeWorld()
    {
        pGoblin_ = dynamic_cast<VLLogMobileActor*>(VLLogActorMaker::createMobileActorFromNetwork(
            goblinId, RACE_1, "goblin", MexTransform3d(MexPoint3d(15.0f, 9.0f, groundAt(15.0f, 9.0f))), 30, 30,
            VLLogActor::CREATURE));
        ASSERT_NE(pGoblin_, nullptr);
        pApple_ = std::make_unique<TestObject>(appleId, FOOD);
        pApple_->placeInWorld(MexTransform3d(MexPoint3d(15.0f, 5.0f, groundAt(15.0f, 5.0f))));
        // A wolf, which collects nothing, and the bread out of the goblin's reach: nobody fetches it.
        pGuest_ = dynamic_cast<VLLogMobileActor*>(VLLogActorMaker::createMobileActorFromNetwork(
            guestId, RACE_2, "wolf", MexTransform3d(MexPoint3d(25.0f, 20.0f, groundAt(25.0f, 20.0f))), 24, 24,
            VLLogActor::CREATURE));
        ASSERT_NE(pGuest_, nullptr);
        pBread_.reset(VLLogActorMaker::createFoodWithId(breadId, "bread",
                                                         MexTransform3d(MexPoint3d(32.0f, 28.0f, groundAt(32.0f, 28.0f)))));
        ASSERT_NE(pBread_, nullptr);
        ASSERT_TRUE(pBread_->isInWorld());
    }

    // A frame of 0.05 s: navigation, the goblin's update when due (when asked), the messages.
    void frame(bool update)
    {
        now_ += 0.05;
        at(now_);
        VLLogScenario::instance().navigation().update();
        if (update && pGoblin_->nextUpdateTime() <= now_)
            pGoblin_->setNextUpdateTime(now_ + pGoblin_->update(0.0, 0));
        NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(4ms);
    }

    template <class Condition>
    bool framesUntil(bool update, Condition condition)
    {
        for (int i = 0; i < 400 && !condition(); ++i)
            frame(update);
        return condition();
    }

    VLLogMobileActor* pGoblin_ = nullptr;
    VLLogMobileActor* pGuest_ = nullptr;
    std::unique_ptr<TestObject> pApple_;
    std::unique_ptr<VLLogFoodObject> pBread_;
    double now_ = 10.0;
};
} // namespace

using PickUpBetweenComputersChild = PickUpBetweenComputers;

TEST_F(PickUpBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_PICKUP_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process pick-up test";
    ASSERT_TRUE(logictest::openConnection());
    CountingBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(1));
    VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC_REMOTE);
    makeWorld();
    std::printf("C may go %d\n", pApple_->canBePickedUpBy(*pGoblin_) ? 1 : 0);
    std::fflush(stdout);
    testsupport::signalMeeting("joiner ready");

    const bool ordered = framesUntil(
        false, [&] { return pGoblin_->strategyQueue().currentOperationIs(VLLogOperationType::PICK_UP_OBJECT); });
    const auto* pOrder =
        ordered ? dynamic_cast<const VLLogPickUpObjectOperation*>(pGoblin_->strategyQueue().front()) : nullptr;
    std::printf("C order %d at the apple %d\n", ordered ? 1 : 0, pOrder && pOrder->object() == pApple_.get() ? 1 : 0);
    std::fflush(stdout);
    framesUntil(false, [&] { return !pApple_->isInWorld(); });
    framesUntil(false,
                [&] { return !pGoblin_->strategyQueue().currentOperationIs(VLLogOperationType::PICK_UP_OBJECT); });
    std::printf("C picked %d by the goblin %d order ended %d\n", static_cast<int>(pApple_->holders.size()),
                !pApple_->holders.empty() && pApple_->holders[0] == pGoblin_ ? 1 : 0,
                pGoblin_->strategyQueue().currentOperationIs(VLLogOperationType::PICK_UP_OBJECT) ? 0 : 1);
    std::fflush(stdout);
    testsupport::signalMeeting("joiner done");

    framesUntil(false, [&] { return !pBread_->isInWorld(); });
    std::printf("G bread in the world %d held by the guest %d in its inventory %d\n", pBread_->isInWorld() ? 1 : 0,
                pBread_->owner() == pGuest_ ? 1 : 0, pGuest_->inventory().containsUseable(pBread_.get()) ? 1 : 0);
    std::fflush(stdout);
    testsupport::signalMeeting("gift done");
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!testsupport::hasMeeting("end") && std::chrono::steady_clock::now() < end)
        frame(false);
    net.setMessageHandler(nullptr);
}

TEST_F(PickUpBetweenComputers, TheOrderIsRebuiltAtTheObjectAndThePickUpRunsOnceOnTheOther)
{
    ASSERT_TRUE(logictest::hostSession());
    CountingBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("PickUpBetweenComputersChild.Run", {"VL2_PICKUP_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joiner ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(2));
    VLLogScenarioImpl::instance().race(2).setType(VLLogRaceType::PC_REMOTE);
    makeWorld();
    ASSERT_TRUE(pApple_->canBePickedUpBy(*pGoblin_)) << "driven here, idle, a collector";

    pGoblin_->giveOrder(new VLLogPickUpObjectOperation(pGoblin_, pApple_.get()), 0);
    const bool picked = framesUntil(true, [&] { return !pApple_->isInWorld(); });
    const bool done = pumpUntil([] { return testsupport::hasMeeting("joiner done"); }, 30s);
    for (int i = 0; i < 10; ++i)
        frame(true);
    // The host gives the bread to the joiner's wolf.
    pBread_->pickUp(*pGuest_, false);
    EXPECT_EQ(pBread_->owner(), pGuest_);
    const bool given = pumpUntil([] { return testsupport::hasMeeting("gift done"); }, 30s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(picked);
    ASSERT_TRUE(done);
    EXPECT_EQ(pApple_->holders, std::vector<VLLogActor*>{pGoblin_});
    EXPECT_NE(out.find("C may go 0"), std::string::npos) << "a race driven by the other computer never goes";
    EXPECT_NE(out.find("C order 1 at the apple 1"), std::string::npos) << "the order rebuilt at the apple";
    EXPECT_NE(out.find("C picked 1 by the goblin 1 order ended 1"), std::string::npos);
    EXPECT_EQ(broker.pickedUp, 0) << "the other computer sent no pick-up back";
    ASSERT_TRUE(given);
    EXPECT_NE(out.find("G bread in the world 0 held by the guest 1 in its inventory 1"), std::string::npos)
        << "the host's gift of a bread that lies there";
    net.setMessageHandler(nullptr);
    net.closeSession();
}
