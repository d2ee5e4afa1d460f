// The spells' messages: who may send a burial (type 58) to a host, and, between two processes on
// 127.0.0.1, the hit points a heal sends (type 6) and the burial the other computer plays. The test
// process hosts and drives race 2; a child of this program (SpellMessagesChild.Run) joins and
// drives race 1. Both build the same world: a goblin of each race under the same ids. Every wait is
// bounded.

#include "game/logic/spells/tests/spellfixture.hpp"

#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "maths/transform3d.hpp"

#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/actorstatemessages.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "network/network.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace std::chrono_literals;

namespace spelltest
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

// The bytes of a burial message: the actor's id, then the race that buries it. They are copied out
// because the buffer ends with this function.
Bytes buried(std::uint32_t id, std::int32_t race)
{
    VLLogMessageBuffer buffer;
    const VLLogMessageWriter out = vlLogWriteActorValue(buffer, VLLogMessageType::BURIED, {id, race});
    EXPECT_TRUE(out.ok());
    return Bytes(out.data(), out.data() + out.length());
}

// Both the host's tests and the child's run on this fixture. ChildFolder is the first base, so it
// is constructed before the spell world.
class SpellMessagesTest : private logictest::ChildFolder, public SpellWorldTest
{
protected:
    SpellMessagesTest() : ChildFolder("VL2_SPELL_MESSAGES_ROLE") {}

    // This computer drives the race; the other player the other one of races 1 and 2.
    void makeWorld(std::int32_t localRace, std::uint32_t otherPlayer)
    {
        // Races 1 and 2 add up to 3, so this gives the other one: 3 - 1 = 2 and 3 - 2 = 1.
        const std::int32_t remoteRace = 3 - localRace;
        // The remote race is set in three places that must agree: the race's type, the network's
        // record of local races, and the broker's table of which player drives which race. The
        // broker judges a sender by the last of these.
        VLLogScenarioImpl::instance().race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        VLLogNetwork::instance().setLocalRace(remoteRace, false);
        broker.setRacesOfPlayer(otherPlayer, VLLogMessageBroker::raceBit(remoteRace));
        // Both processes must create the goblins in this order, since a message names its victim
        // by id and the ids have to match.
        for (const VLPhysRace race : {RACE_1, RACE_2})
        {
            acttest::TestActor* pGoblin = make("goblin", race);
            VLLogScenario::instance().addActor(pGoblin);
            // Without a body type the goblin counts as undead and can be buried. At 10 of its 30
            // hit points it can also be healed.
            pGoblin->clearBodyType();
            pGoblin->setHitPoints(10, true);
            goblins.push_back(pGoblin);
        }
        // Race 1's wizard, under one id on both computers, knows mend: its heal of race 2's goblin
        // is taken.
        VLLogWizard* pHealer = VLLogActorMaker::createWizardFromNetwork(
            2950, RACE_1, "wizard_law", MexTransform3d(MexPoint3d(30.0f, 30.0f, 0.0f)), character("wizard_law"), 40, 40);
        ASSERT_NE(pHealer, nullptr);
        pHealer->addSpell("mend");
    }
    // The broker is a member of the fixture, so the network must let go of it before the fixture
    // is destroyed. The local races are put back because VLLogNetwork is shared by the whole
    // process and would carry them into the next test.
    void TearDown() override
    {
        SpellWorldTest::TearDown();
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
        for (const std::int32_t race : {1, 2})
            VLLogNetwork::instance().setLocalRace(race, true);
    }
    // Hands a message straight to the broker without the network, so a test can choose the
    // sender's id freely.
    void receive(std::uint32_t sender, const Bytes& message)
    {
        broker.messageReceived(sender, message.data(), static_cast<std::uint32_t>(message.size()));
    }

    logictest::TestBroker broker;
    // Race 1's goblin is at index 0 and race 2's at index 1.
    std::vector<acttest::TestActor*> goblins;
};

using SpellMessagesChild = SpellMessagesTest;

TEST_F(SpellMessagesTest, ABurialIsTakenOnlyFromTheDriverOfTheRaceItActsFor)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    const std::uint32_t host = net.localPlayerId();
    // No one has joined; any id other than the host's will do for a player who drives race 1.
    const std::uint32_t client = host + 1;
    makeWorld(2, client);
    at(10.0);

    receive(client, buried(goblins[1]->clientData(), 2));
    EXPECT_EQ(broker.droppedCount(), 1u) << "the client does not drive race 2";
    receive(client, buried(goblins[1]->clientData(), 0));
    EXPECT_EQ(broker.droppedCount(), 2u) << "race 0 acts only through the host";
    EXPECT_EQ(goblins[1]->hitPoints(), 10);

    // The message differs from the two dropped ones only in its race, so the race decides. The
    // dropped count grows over the whole test, and staying at 2 to the end shows that both later
    // messages were taken.
    receive(client, buried(goblins[1]->clientData(), 1));
    EXPECT_EQ(goblins[1]->hitPoints(), 0) << "buried by race 1's driver";
    receive(host, buried(goblins[0]->clientData(), 0));
    EXPECT_EQ(goblins[0]->hitPoints(), 0) << "the host acts for race 0";
    EXPECT_EQ(broker.droppedCount(), 2u);
}

TEST_F(SpellMessagesChild, Run)
{
    if (!std::getenv("VL2_SPELL_MESSAGES_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(1, logictest::otherPlayer());
    testsupport::signalMeeting("joined");
    // The host's goblins must exist before a message about them arrives, so nothing is cast until
    // the host reports its world built.
    ASSERT_TRUE(testsupport::waitForMeeting("world", 120s));

    at(10.0);
    spell("mend", RACE_1)->cast(goblins[1]);
    std::printf("C healed %d\n", goblins[1]->hitPoints());
    // The burial waits until the host has seen the heal. Sent straight after it, the burial could
    // bring the host's goblin to 0 before the 30 was ever observed.
    logictest::pumpUntil([] { return testsupport::hasMeeting("heal seen"); }, 10s);
    spell("bury", RACE_1)->cast(goblins[1]);
    std::printf("C buried %d\n", goblins[1]->hitPoints());
    // Flushed by hand so that both lines reach the parent, which searches this output.
    std::fflush(stdout);
    // Keeps the network running a little longer so that the burial can go out before the child
    // reports itself done. The child then stays in the session until the host ends the test.
    logictest::pumpFor(500ms);
    testsupport::signalMeeting("child done");
    logictest::pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

TEST_F(SpellMessagesTest, AHealSendsTheHitPointsAndABurialPlaysOnTheOtherComputer)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    // The session is already open here, so the child finds one to join. The variable is what keeps
    // Run from skipping itself.
    auto child = nettest::startChild("SpellMessagesChild.Run", {"VL2_SPELL_MESSAGES_ROLE=joiner"});
    ASSERT_TRUE(logictest::pumpUntil([] { return testsupport::hasMeeting("joined"); }, 30s));
    // makeWorld needs the other player's id, so it can run only after the child has joined.
    makeWorld(2, logictest::otherPlayer());
    testsupport::signalMeeting("world");

    const bool healed = logictest::pumpUntil([&] { return goblins[1]->hitPoints() == 30; }, 10s);
    testsupport::signalMeeting("heal seen");
    // Both outcomes are kept and judged further down, so the child still gets its signals and its
    // output is there to explain a failure. The name hides the function buried() for the rest of
    // this test.
    const bool buried = logictest::pumpUntil([&] { return goblins[1]->hitPoints() == 0; }, 10s);
    logictest::pumpUntil([] { return testsupport::hasMeeting("child done"); }, 10s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    EXPECT_TRUE(healed) << "type 6 carried the healed hit points";
    EXPECT_TRUE(buried) << "type 58 played the burial here";
    EXPECT_NE(out.find("C healed 30"), std::string::npos);
    EXPECT_NE(out.find("C buried 0"), std::string::npos) << "the caster's computer buried its copy too";
    EXPECT_EQ(broker.droppedCount(), 0u);
    EXPECT_TRUE(goblins[1]->isDead()) << "the host finishes the death";
    // Race 1's goblin was no one's target, so it still has its starting 10.
    EXPECT_EQ(goblins[0]->hitPoints(), 10);
}
} // namespace
} // namespace spelltest
