// Mobile actors made across two processes on 127.0.0.1 on the demo level: the test process hosts
// and drives race 2, a child of this program (CreationChild.Run) joins and drives race 1. The
// child asks for a goblin of its race; the host makes it under an id of its choosing and
// announces it; the child makes its copy under that id, and a second announcement of the same id
// makes no second copy. Every wait is bounded.

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "base/usererror.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sstream>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
// One program plays both roles here, chosen by an environment variable that the test sets when it
// starts the child. Fixture setup and teardown open and close each side's session, and the two
// bodies then advance in lockstep through named meetings: joined, ready, resent, child done, end.
// The child checks little itself; it prints its counts, and the test searches that output once the
// child has ended. Changing a printed line therefore means changing the matching search string.
std::size_t goblinsOfRace1()
{
    return VLLogScenarioImpl::instance().raceMobileActors(1).size();
}

// Only the variable's presence counts, not its value; setup uses it to choose between joining and
// hosting.
bool isChild()
{
    return std::getenv("VL2_CREATION_ROLE") != nullptr;
}

// The world (demo data, level, navigation) is set up, then the session opened; the other player
// drives the race this computer does not.
class CreationTwoProcesses : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    CreationTwoProcesses() : ChildFolder("VL2_CREATION_ROLE") {}
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        NetNetwork& net = NetNetwork::instance();
        if (isChild())
        {
            ASSERT_TRUE(logictest::openConnection());
            // The handler goes in before joining, so messages that arrive during the join already
            // reach the broker.
            net.setMessageHandler(&broker);
            ASSERT_TRUE(logictest::joinFirstSession());
        }
        else
        {
            ASSERT_TRUE(logictest::hostSession());
            net.setMessageHandler(&broker);
        }
    }
    void TearDown() override
    {
        MobileWorldTest::TearDown();
        // The broker is a member of the fixture and dies with it, so the network singleton must
        // let go of it first.
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
    }
    void driveOnly(std::int32_t localRace)
    {
        // Swaps the two races: 1 gives 2 and 2 gives 1. Other values have no meaning here.
        const std::int32_t remoteRace = 3 - localRace;
        VLLogScenarioImpl::instance().race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
    }

    logictest::TestBroker broker;
};

using CreationChild = CreationTwoProcesses;
} // namespace

TEST_F(CreationChild, Run)
{
    // In an ordinary run setup has already hosted a session by this point; the skip only leaves
    // out the body.
    if (!isChild())
        GTEST_SKIP() << "runs as a child of the two-process test";
    driveOnly(1);
    testsupport::signalMeeting("joined");
    ASSERT_TRUE(testsupport::waitForMeeting("ready", 120s));

    // Taken as a baseline, so that the last printout counts only warnings raised from here on.
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    VLLogMobileActor* pMade = nullptr;
    const bool madeHere = VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(RACE_1), "goblin",
                                                             MexTransform3d(MexPoint3d(30.0f, 30.0f, 0.0f)), 30,
                                                             VLLogActor::CREATURE, &pMade);
    // Printed before any further pumping, so the goblin count can't yet include the host's
    // announcement.
    std::printf("C made here %d goblins %zu\n", madeHere ? 1 : 0, goblinsOfRace1());
    pumpUntil([] { return goblinsOfRace1() >= 1; }, 10s);
    // Guards front() against an empty list; with none or with two goblins the line is missing and
    // the test's search fails.
    if (goblinsOfRace1() == 1)
    {
        const VLLogActor& goblin = *VLLogScenarioImpl::instance().raceMobileActors(1).front();
        std::printf("C goblin %u race %d hit points %d\n", goblin.clientData(), static_cast<int>(goblin.race()),
                    goblin.hitPoints());
    }
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("resent"); }, 20s));
    // The meeting can be seen before the repeated message has been handled, hence this extra wait
    // for the drop.
    pumpUntil([&] { return broker.droppedCount() >= 1; }, 5s);
    std::printf("C after the second announcement goblins %zu dropped %u warnings %u\n", goblinsOfRace1(),
                broker.droppedCount(), BaseUserError::instance().warningCount() - warnings);
    std::fflush(stdout);
    testsupport::signalMeeting("child done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

TEST_F(CreationTwoProcesses, AClientsRequestMakesOneCreatureOnEveryComputerUnderTheHostsId)
{
    auto child = nettest::startChild("CreationChild.Run", {"VL2_CREATION_ROLE=joiner"});
    if (!pumpUntil([] { return testsupport::hasMeeting("joined"); }, 20s))
    {
        testsupport::signalMeeting("end");
        FAIL() << "the child did not join: " << (child.wait_for(60s) == std::future_status::ready ? child.get() : "");
    }
    // Races are assigned before "ready" because the child sends its request only after that
    // meeting.
    driveOnly(2);
    testsupport::signalMeeting("ready");

    const bool made = pumpUntil([] { return goblinsOfRace1() >= 1; }, 10s);
    std::uint32_t id = 0;
    if (made)
    {
        const VLLogActor& goblin = *VLLogScenarioImpl::instance().raceMobileActors(1).front();
        id = goblin.clientData();
        // The same announcement once more.
        broker.sendCreateMobileActor(id, 1, "goblin", goblin.pEntity()->globalTransform(), goblin.hitPoints(),
                                     goblin.maxHitPoints(), VLLogActor::CREATURE);
    }
    // Signalled even when nothing was made, so the child still goes on to print its counts.
    testsupport::signalMeeting("resent");
    pumpUntil([] { return testsupport::hasMeeting("child done"); }, 20s);
    // Must come before the wait for the child, which otherwise pumps until its own 20 s run out.
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    // Checked only now, so that a failure carries the child's output in its trace.
    ASSERT_TRUE(made) << "the host made the creature the client asked for; dropped " << broker.droppedCount()
                      << ", seen " << broker.seen.size();
    EXPECT_EQ(goblinsOfRace1(), 1u);
    EXPECT_TRUE(VLLogScenarioImpl::isInRaceBand(id, 1)) << id;
    EXPECT_EQ(broker.droppedCount(), 0u);

    EXPECT_NE(out.find("C made here 0 goblins 0"), std::string::npos) << "nothing on the client before the host's 3";
    std::ostringstream copy;
    // The 30 is the hit points the child passed in its request, returned through the host's copy.
    copy << "C goblin " << id << " race 1 hit points 30";
    EXPECT_NE(out.find(copy.str()), std::string::npos) << "the copy has the host's id";
    // The repeat accounts for one drop and one warning, while the goblin count stays at 1.
    EXPECT_NE(out.find("C after the second announcement goblins 1 dropped 1 warnings 1"), std::string::npos);
}
