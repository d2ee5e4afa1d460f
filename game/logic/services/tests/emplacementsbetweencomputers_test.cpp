// Arrow towers between two processes on 127.0.0.1, each with the demo level and the same actors: the
// tower of world id 3000 of race 1, driven by the child (EmplacementsBetweenComputersChild.Run), the
// tower 3001 of race 3 and the goblin 302 of race 2, both driven by the test process, which hosts.
// Races 1 and 2 are enemies, race 3 is at peace with race 2. The host's copy of the child's tower
// never looks for a target: it takes the goblin by the child's type 28, fires at it when ready and
// drops it by type 29; a 28 the child sends for the host's tower is dropped. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/orders/emplacementbehaviour.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <tuple>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t towerId = 3000;
constexpr std::uint16_t hostTowerId = 3001;
constexpr std::uint16_t goblinId = 302;

class EmplacementsBetweenComputers : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()),
                                             true);
        VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
        VLLogScenario::instance().setMutualDisposition(3, 2, Disposition::NEUTRAL);
    }

    void TearDown() override
    {
        NetNetwork::instance().setMessageHandler(nullptr);
        MobileWorldTest::TearDown();
    }

    // The other player drives the races; then the actors, as both computers make them: the goblin
    // 6 from the first tower, well inside both towers' circles.
    void makeWorld(std::uint32_t remoteRaces)
    {
        broker_.setRacesOfPlayer(logictest::otherPlayer(), remoteRaces);
        for (int race = 1; race <= 3; ++race)
            VLLogScenarioImpl::instance().race(race).setType(
                remoteRaces & VLLogMessageBroker::raceBit(race) ? VLLogRaceType::PC_REMOTE : VLLogRaceType::PC);
        for (const auto& [id, race, x] : {std::tuple{towerId, RACE_1, 10.0f}, std::tuple{hostTowerId, RACE_3, 16.0f}})
            ASSERT_NE(VLLogActorMaker::createImmobileActorFromNetwork(id, race, "tower",
                                                                      MexTransform3d(MexPoint3d(x, 8.0f, 0.0f)), 200,
                                                                      200, VLLogActor::ARTIFACT),
                      nullptr);
        ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(goblinId, RACE_2, "goblin",
                                                                MexTransform3d(MexPoint3d(10.0f, 14.0f, 0.0f)), 30, 30,
                                                                VLLogActor::CREATURE),
                  nullptr);
    }

    static VLLogIEmplacementBehaviour& towerOf(std::uint16_t id)
    {
        auto& tower = dynamic_cast<VLLogImmobileActor&>(VLLogScenarioImpl::instance().actor(id));
        return dynamic_cast<VLLogIEmplacementBehaviour&>(tower.behaviour());
    }

    // A frame of 0.05 s: the clocks, navigation, the messages, then the towers' due updates when
    // they run.
    void frame(bool updateTowers = true)
    {
        now_ += 0.05;
        at(now_);
        VLLogScenario::instance().navigation().update();
        NetNetwork::instance().processMessages();
        hostTowerTargeted_ = hostTowerTargeted_ || towerOf(hostTowerId).target() != nullptr;
        for (std::uint16_t id : {towerId, hostTowerId})
        {
            VLLogActor& tower = VLLogScenarioImpl::instance().actor(id);
            if (updateTowers && tower.nextUpdateTime() <= now_)
                tower.setNextUpdateTime(now_ + tower.update(0.0, 0));
        }
        std::this_thread::sleep_for(4ms);
    }

    // Frames until the condition holds, 400 (20 s of world time) at the most.
    template <class Condition>
    bool framesUntil(Condition condition, bool updateTowers = true)
    {
        for (int i = 0; i < 400; ++i)
        {
            if (condition())
                return true;
            frame(updateTowers);
        }
        return condition();
    }

    // Frames until the other process signals the meeting, 30 s at the most.
    void framesUntilMeeting(const char* name, bool updateTowers)
    {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!testsupport::hasMeeting(name) && std::chrono::steady_clock::now() < end)
            frame(updateTowers);
    }

    logictest::QuietBroker broker_;
    bool hostTowerTargeted_ = false;
    double now_ = 10.0;
};
} // namespace

using EmplacementsBetweenComputersChild = EmplacementsBetweenComputers;

TEST_F(EmplacementsBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_EMPLACEMENTS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process emplacement test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker_);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(VLLogMessageBroker::raceBit(2) | VLLogMessageBroker::raceBit(3));
    testsupport::signalMeeting("client ready");
    // Its tower waits while the host watches its own copy.
    framesUntilMeeting("host watched", false);

    VLLogIEmplacementBehaviour& tower = towerOf(towerId);
    const bool took = framesUntil([&] { return tower.target() != nullptr; });
    std::printf("C took %d\n", took && tower.target()->clientData() == goblinId ? 1 : 0);
    std::fflush(stdout);
    framesUntilMeeting("host saw the shot", true);

    // A 28 for a tower whose race the host drives, then the drop of the own target; the own tower
    // stops looking for another.
    broker_.sendBehaviourTargetSet(hostTowerId, goblinId);
    tower.clearTarget();
    framesUntilMeeting("end", false);
}

TEST_F(EmplacementsBetweenComputers, TheClientsTowerTakesAndDropsItsTargetOnTheHostByItsMessagesAndFires)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker_);
    auto child = nettest::startChild("EmplacementsBetweenComputersChild.Run", {"VL2_EMPLACEMENTS_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    makeWorld(VLLogMessageBroker::raceBit(1));
    VLLogIEmplacementBehaviour& tower = towerOf(towerId);

    // Three updates of its copy here with the enemy inside its circle: it never looks.
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_TRUE(tower.tracked().contains(&VLLogScenarioImpl::instance().actor(goblinId)));
    EXPECT_EQ(tower.target(), nullptr) << "it never searches here";
    EXPECT_EQ(tower.state(), VLLogIEmplacementBehaviour::NO_TARGET);
    testsupport::signalMeeting("host watched");

    // The child's tower takes the goblin; the copy here fires when its weapon is ready.
    ASSERT_TRUE(framesUntil([&] { return tower.target() != nullptr; })) << "by the child's 28";
    EXPECT_EQ(tower.target()->clientData(), goblinId);
    const double taken = now_;
    EXPECT_TRUE(framesUntil([&] { return tower.state() == VLLogIEmplacementBehaviour::RELOADING; }));
    EXPECT_LE(now_ - taken, 0.75 + 0.1) << "by its next update";
    EXPECT_GT(tower.readyTime(), now_);
    testsupport::signalMeeting("host saw the shot");

    // The child drops it: the copy here follows, and looks for no other.
    EXPECT_TRUE(framesUntil([&] { return tower.target() == nullptr; })) << "by the child's 29";
    EXPECT_EQ(tower.state(), VLLogIEmplacementBehaviour::NO_TARGET);
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(tower.target(), nullptr);
    EXPECT_FALSE(hostTowerTargeted_) << "the 28 for the host's tower came from a player not driving it";
    EXPECT_EQ(towerOf(hostTowerId).state(), VLLogIEmplacementBehaviour::NO_TARGET) << "at peace with the goblin";
    EXPECT_EQ(broker_.droppedCount(), 1u);

    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    EXPECT_NE(out.find("C took 1"), std::string::npos) << "the child's own tower looked and took the goblin";
}
