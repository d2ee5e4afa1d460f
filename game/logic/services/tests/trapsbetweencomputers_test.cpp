// A trap between two processes on 127.0.0.1, each with the demo level, the same hurt goblin of
// race 1 (world id 301, its race driven by the host) standing in the same healing trap: the test
// process hosts, and only its trap casts; a child of this program (TrapsBetweenComputersChild.Run)
// joins, runs its own copy of the trap, and reports how often that copy cast and the hit points its
// goblin reached through the host's messages. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/trap.hpp"
#include "game/logic/scenario/traptrigger.hpp"

#include "maths/circle2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t goblinId = 301;
constexpr std::int32_t hurt = 20;

// The real heal, its casts counted.
class CountingEffector : public VLLogTrapEffector
{
public:
    CountingEffector() : VLLogTrapEffector("heal") {}
    void castAt(VLLogActor* pActor) override
    {
        ++casts;
        VLLogTrapEffector::castAt(pActor);
    }
    int casts = 0;
};

class TrapsBetweenComputers : public acttest::MobileWorldTest
{
protected:
    // The goblin, hurt, and the trap round it, as both computers make them; the other player
    // drives the race.
    void makeWorld(std::int32_t remoteRace)
    {
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        VLLogScenarioImpl::instance().race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        pGoblin = VLLogActorMaker::createMobileActorFromNetwork(
            goblinId, RACE_1, "goblin", MexTransform3d(MexPoint3d(6, 4, 0)), 10, 10, VLLogActor::CREATURE);
        full = pGoblin->maxHitPoints();
        pGoblin->setHitPoints(full - hurt, true);
        pEffector = new CountingEffector;
        pTrap = new VLLogTrap(MexCircle2d(MexPoint2d(6.0f, 4.0f), 3.0f), pEffector, VLLogTrap::FIRE_ON_FIRST_TRIGGER,
                              VLLogTrap::TARGET_ALL_ACTORS);
        pTrap->addTrigger(new VLLogTrapTriggerAny);
    }
    // The trap watched and updated for two seconds from t, the messages handled between.
    void runTrap(double t)
    {
        for (double end = t + 2.0; t < end; t += 0.25)
        {
            at(t);
            VLLogScenarioImpl::instance().navigation().update();
            pTrap->update(0.01, 0);
            logictest::pumpFor(5ms);
        }
    }
    void TearDown() override
    {
        MobileWorldTest::TearDown();
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
    }

    logictest::TestBroker broker;
    VLLogMobileActor* pGoblin = nullptr;
    CountingEffector* pEffector = nullptr;
    VLLogTrap* pTrap = nullptr;
    std::int32_t full = 0;
};
} // namespace

using TrapsBetweenComputersChild = TrapsBetweenComputers;

TEST_F(TrapsBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_TRAPS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process trap test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(1);
    testsupport::signalMeeting("client ready");
    runTrap(10.0);
    pumpUntil([&] { return pGoblin->hitPoints() > full - hurt; }, 10s);
    std::printf("T casts %d tracking %zu hit points %d of %d\n", pEffector->casts, pTrap->triggerers().size(),
                pGoblin->hitPoints(), full);
    std::fflush(stdout);
    testsupport::signalMeeting("child done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

TEST_F(TrapsBetweenComputers, OnlyTheHostsTrapCastsAndTheJoinerSeesTheHealThroughTheMessages)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("TrapsBetweenComputersChild.Run", {"VL2_TRAPS_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    makeWorld(2);
    runTrap(10.0);
    EXPECT_EQ(pEffector->casts, 1) << "the host's trap cast at its one triggerer";
    const std::int32_t healed = pGoblin->hitPoints();
    EXPECT_GT(healed, full - hurt);
    pumpUntil([] { return testsupport::hasMeeting("child done"); }, 20s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);

    std::ostringstream expected;
    expected << "T casts 0 tracking 1 hit points " << healed << " of " << full << "\n";
    EXPECT_NE(out.find(expected.str()), std::string::npos)
        << "the joiner's trap tracked the goblin and never cast; the heal reached it as a message";
}
