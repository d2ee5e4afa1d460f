// An upgrade between two processes on 127.0.0.1, each with the demo level and the same goblin
// (world id 401, race 1, driven by the host): the test process hosts, a child of this program
// (UpgradesBetweenComputersChild.Run) joins. The host's goblin gains experience and upgrades; the
// joiner's copy takes the same upgrade from the host's message. Made a lord, which trades its
// upgrade for its life, the host's goblin is dealt a fatal blow: it reverts to a chief and goes
// home, and the copy does the same from the host's type 50. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/objectdata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t goblinId = 401;

class UpgradesBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    UpgradesBetweenComputers() : ChildFolder("VL2_UPGRADES_ROLE") {}

    static VLLogActor& goblin() { return VLLogScenarioImpl::instance().actor(goblinId); }

    static void makeGoblin()
    {
        ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(goblinId, RACE_1, "goblin",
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

using UpgradesBetweenComputersChild = UpgradesBetweenComputers;

TEST_F(UpgradesBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_UPGRADES_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process upgrade test";
    ASSERT_TRUE(logictest::openConnection());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(1));
    VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC_REMOTE);
    makeGoblin();
    testsupport::signalMeeting("client ready");

    const auto end = std::chrono::steady_clock::now() + 30s;
    while (goblin().upgradeIndex() == 0 && std::chrono::steady_clock::now() < end)
        frame();
    std::printf("C upgrade %u %s hit points %d of %d experience %d dropped %u\n",
                static_cast<unsigned>(goblin().upgradeIndex()), goblin().physicalData().name().c_str(),
                goblin().hitPoints(), goblin().maxHitPoints(), goblin().experience(), broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("client done");

    const auto lord = std::chrono::steady_clock::now() + 30s;
    while (goblin().upgradeIndex() != 2 && std::chrono::steady_clock::now() < lord)
        frame();
    testsupport::signalMeeting("client lord");
    // The revert arrives with the way home; the teleport takes its time here too.
    const auto reverted = std::chrono::steady_clock::now() + 30s;
    while (goblin().upgradeIndex() != 1 && std::chrono::steady_clock::now() < reverted)
        frame();
    std::printf("R upgrade %u %s hit points %d of %d experience %d\n", static_cast<unsigned>(goblin().upgradeIndex()),
                goblin().physicalData().name().c_str(), goblin().hitPoints(), goblin().maxHitPoints(),
                goblin().experience());
    for (int i = 0; i < 60; ++i)
        frame();
    const MexPoint3d at = goblin().globalTransform().position();
    std::printf("H at %.1f %.1f dead %d\n", at.x(), at.y(), goblin().isDead() ? 1 : 0);
    std::fflush(stdout);
    testsupport::signalMeeting("client home");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    net.setMessageHandler(nullptr);
}

TEST_F(UpgradesBetweenComputers, TheDriversUpgradeReachesTheCopyAsItsMessage)
{
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("UpgradesBetweenComputersChild.Run", {"VL2_UPGRADES_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(3));
    VLLogScenarioImpl::instance().race(3).setType(VLLogRaceType::PC_REMOTE);
    makeGoblin();

    goblin().addExperiencePoints(100);
    goblin().addExperiencePoints(210);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(goblin().upgradeIndex(), 1u);
    EXPECT_EQ(goblin().physicalData().name(), "goblin_chief");
    const bool done = pumpUntil([] { return testsupport::hasMeeting("client done"); }, 40s);
    EXPECT_EQ(goblin().upgradeIndex(), 1u) << "nothing came back";

    goblin().applyUpgrade();
    ASSERT_EQ(goblin().physicalData().name(), "goblin_lord");
    const bool lord = pumpUntil([] { return testsupport::hasMeeting("client lord"); }, 40s);
    goblin().takeDamage(goblin().hitPoints(), RACE_3, false);
    EXPECT_FALSE(goblin().isDead()) << "the lord trades its upgrade for its life";
    EXPECT_EQ(goblin().physicalData().name(), "goblin_chief");
    const auto limit = std::chrono::steady_clock::now() + 40s;
    while (!testsupport::hasMeeting("client home") && std::chrono::steady_clock::now() < limit)
        frame();
    const MexPoint3d at = goblin().globalTransform().position();
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(done);
    ASSERT_TRUE(lord);
    // The copy's experience stays where it was: the message carries the upgrade alone.
    EXPECT_NE(out.find("C upgrade 1 goblin_chief hit points 40 of 40 experience 0 dropped 0"), std::string::npos);
    // The revert sets the experience to the chief's threshold, as on the host.
    EXPECT_NE(out.find("R upgrade 1 goblin_chief hit points 40 of 40 experience 120\n"), std::string::npos);
    float x = 0.0f, y = 0.0f;
    int dead = 1;
    const std::size_t homeAt = out.find("H at ");
    ASSERT_NE(homeAt, std::string::npos);
    ASSERT_EQ(std::sscanf(out.c_str() + homeAt, "H at %f %f dead %d", &x, &y, &dead), 3);
    EXPECT_EQ(dead, 0);
    EXPECT_LT(std::hypot(x - at.x(), y - at.y()), 0.5f)
        << "the copy went home with the host's goblin, at " << at.x() << " " << at.y();
    EXPECT_GT(std::hypot(at.x() - 10.0f, at.y() - 10.0f), 0.5f) << "home is elsewhere";
    net.setMessageHandler(nullptr);
    net.closeSession();
}
