// Death in a network session: on a computer that is not the host, lethal damage leaves the actor
// at 0 hit points and alive, waiting for the host. The test process joins a session that a child
// of this program (ActorSessionHostChild.Run) hosts on 127.0.0.1; every wait is bounded.

#include "game/logic/actors/tests/actorfixture.hpp"

#include "network/tests/pump.hpp"


#include <cstdlib>

using acttest::ActorWorldTest;
using acttest::TestActor;
using namespace std::chrono_literals;

TEST(ActorSessionHostChild, Run)
{
    if (!std::getenv("VL2_ACTOR_ROLE"))
        GTEST_SKIP() << "runs as a child of the session test";
    NetNetwork& net = nettest::network();
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    ASSERT_EQ(net.createGame(string("Arena"), string("hosty")), NetError::OK);
    testsupport::signalMeeting("hosting");
    nettest::pumpUntil([] { return testsupport::hasMeeting("end"); }, 30s);
    net.closeSession();
}

TEST_F(ActorWorldTest, OnAComputerThatIsNotTheHostLethalDamageLeavesTheActorAtZeroAndAlive)
{
    auto host = nettest::startChild("ActorSessionHostChild.Run", {"VL2_ACTOR_ROLE=host"});
    ASSERT_TRUE(testsupport::waitForMeeting("hosting", 120s));
    NetNetwork& net = nettest::network();
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    net.enumerateSessions();
    nettest::pumpUntil([&] { return !net.sessionNames().empty(); }, 10s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    ASSERT_TRUE(net.isSessionOpen());
    ASSERT_FALSE(net.isHost());

    TestActor* pGoblin = make("goblin", RACE_2);
    pGoblin->takeDamage(40, RACE_1, false);
    EXPECT_EQ(pGoblin->hitPoints(), 0);
    EXPECT_FALSE(pGoblin->isDead()) << "the host decides the death";
    pGoblin->takeDamage(5, RACE_1, false);
    EXPECT_EQ(pGoblin->damageTaken(), 30) << "no more damage while it waits";

    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(host);
    SCOPED_TRACE(out);
    net.closeSession();
}
