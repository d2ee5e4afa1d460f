// An arrow between two processes on 127.0.0.1, each with the demo level and the same archer (world id
// 401, race 1) and goblin (402, race 2), both races driven by the host: the test process hosts, a
// child of this program (ProjectilesBetweenComputersChild.Run) joins. Each side's archer shoots;
// only the host's arrow deals damage, the joiner's shows the blood and leaves the hit points alone
// until the host's message sets them. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"

#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
// Both processes create their actors with these ids, so a message about an id means the same actor
// on either computer.
constexpr std::uint16_t archerId = 401;
constexpr std::uint16_t goblinId = 402;

// Shared by the host's test and, through an alias, by the child's Run, so both processes build the
// same world and shoot in the same way. Only the race set-up and the handling of messages differ.
class ProjectilesBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    ProjectilesBetweenComputers() : ChildFolder("VL2_PROJECTILES_ROLE") {}

    // The projectile and effect entities are loaded once the base fixture has built the world, and
    // before any arrow or blood spurt is needed.
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        for (const char* file : {"models/projectiles.enf", "models/effects.enf"})
            W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / file).string()), true);
    }

    // The archer, and the goblin 10 units ahead of it, as both computers make them.
    static void makeActors()
    {
        VLLogActor* pArcher = VLLogActorMaker::createMobileActorFromNetwork(
            archerId, RACE_1, "archer", MexTransform3d(MexPoint3d(4.0f, 10.0f, 0.0f)), 30, 30, VLLogActor::CREATURE);
        ASSERT_NE(pArcher, nullptr);
        // The goblin is placed along the archer's x axis, which keeps it ahead whichever way the
        // archer was made to face. With an axis of (1, 0) it would stand at (14, 10).
        MexVec3 ahead;
        pArcher->pEntity()->globalTransform().xBasis(ahead);
        ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(
                      goblinId, RACE_2, "goblin",
                      MexTransform3d(MexPoint3d(4.0f + 10.0f * ahead.x(), 10.0f + 10.0f * ahead.y(), 0.0f)), 30, 30,
                      VLLogActor::CREATURE),
                  nullptr);
    }

    static VLLogActor& actor(std::uint16_t id) { return VLLogScenarioImpl::instance().actor(id); }

    // Blood appears as a child entity of the goblin, so the direct children with the spurt's name
    // are counted. This shows a hit even where no hit points are lost.
    static int spurts()
    {
        int count = 0;
        for (W4dEntity* pChild = actor(goblinId).pEntity()->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            count += pChild->name().text() == "bloodspurt" ? 1 : 0;
        return count;
    }

    // The archer's bow shoots the goblin; frames of 0.05 s (the network's messages handled when
    // asked) until the goblin shows a spurt, 3 s at the most.
    void shoot(bool withMessages)
    {
        auto& bow = dynamic_cast<VLLogArcedProjectileWeapon&>(actor(archerId).weapon(0));
        VLLogWeapon::FireTests tests;
        bow.setTarget(&actor(goblinId), tests);
        // setTarget fills the list of fire tests. Exactly one is required, because its first entry
        // is what the attack is made with.
        ASSERT_EQ(tests.size(), 1u);
        bow.attack(tests[0]);
        for (int i = 0; i < 60 && spurts() == 0; ++i)
            frame(withMessages);
        bow.clearTarget();
    }

    // One step of the game by hand. The clock moves first, so that drawing, due events and
    // navigation all see the new time; messages come last and can be left out. The short real
    // sleep gives the other process time to run.
    void frame(bool withMessages = true)
    {
        now_ += 0.05;
        at(now_);
        W4dManager::instance().render();
        SimManager::instance().executeDueEvents();
        VLLogScenario::instance().navigation().update();
        if (withMessages)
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

using ProjectilesBetweenComputersChild = ProjectilesBetweenComputers;

TEST_F(ProjectilesBetweenComputersChild, Run)
{
    // In an ordinary run of the whole program the variable is not set, and without this skip the
    // test would look for a session that nobody hosts.
    if (!std::getenv("VL2_PROJECTILES_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process projectile test";
    ASSERT_TRUE(logictest::openConnection());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    // The host drives both races here, so both are assigned to the other player and marked remote
    // before the actors are made. That is why the joiner's own arrow must leave the hit points
    // alone.
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(1) | VLLogMessageBroker::raceBit(2));
    VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC_REMOTE);
    VLLogScenarioImpl::instance().race(2).setType(VLLogRaceType::PC_REMOTE);
    makeActors();

    // Its own arrow lands with no message handled: blood, no damage.
    shoot(false);
    // The host searches the child's output for this exact text, so the wording has to change on
    // both sides together.
    std::printf("C own spurts %d hit points %d\n", spurts(), actor(goblinId).hitPoints());
    std::fflush(stdout);
    testsupport::signalMeeting("client shot");
    const auto end = std::chrono::steady_clock::now() + 30s;
    // Frames keep running during the wait, so the host's damage message is handled as it arrives;
    // the deadline ends the wait if the host never signals.
    while (!testsupport::hasMeeting("host shot") && std::chrono::steady_clock::now() < end)
        frame();
    frames(20);
    std::printf("C message hit points %d dropped %u\n", actor(goblinId).hitPoints(), broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("client done");
    // The child stays in the session until the host has finished its checks on the exchange, or 20
    // s have passed.
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    // The broker is a local object, so the network must let go of it before it is destroyed.
    net.setMessageHandler(nullptr);
}

TEST_F(ProjectilesBetweenComputers, OnlyTheDriverOfTheShootersRaceDealsTheArrowsDamageAndBothShowTheBlood)
{
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("ProjectilesBetweenComputersChild.Run", {"VL2_PROJECTILES_ROLE=joiner"});
    // The host shoots only after the joiner has reported its own shot. Otherwise the host's damage
    // could be mistaken for damage by the joiner's arrow.
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client shot"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    // The joiner gets race 3, which has no actor in this test, so races 1 and 2 stay with the
    // host.
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(3));
    VLLogScenarioImpl::instance().race(3).setType(VLLogRaceType::PC_REMOTE);
    makeActors();

    shoot(true);
    EXPECT_EQ(spurts(), 1);
    // The arrow takes 6 of the goblin's 30 hit points.
    EXPECT_EQ(actor(goblinId).hitPoints(), 24) << "the host drives the archer's race";
    frames(10);
    testsupport::signalMeeting("host shot");
    const bool done = pumpUntil([] { return testsupport::hasMeeting("client done"); }, 30s);
    // Signalled before the result is asserted, so that the child can finish and be waited for even
    // when its report did not come in time.
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(done);
    EXPECT_NE(out.find("C own spurts 1 hit points 30"), std::string::npos) << "the joiner's arrow deals nothing";
    EXPECT_NE(out.find("C message hit points 24 dropped 0"), std::string::npos) << "the host's message sets them";
    // Checked again after the child has ended: damage sent back by the joiner would have brought
    // the goblin below 24.
    EXPECT_EQ(actor(goblinId).hitPoints(), 24) << "the joiner sent no damage back";
    net.setMessageHandler(nullptr);
    net.closeSession();
}
