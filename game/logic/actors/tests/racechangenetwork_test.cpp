// A race change between two processes on 127.0.0.1, each with the demo level, the same goblin
// (world id 401, race 1, driven by the joiner) in a squad, and a wizard of race 2 of its own: the
// test process hosts, a child of this program (RaceChangesBetweenComputersChild.Run) joins. The
// joiner asks for the change (type 33) and changes nothing itself; the host answers with type 34
// and both move the goblin to race 2. A type 34 from the joiner is dropped, and so is a type 33
// for an actor of a race it does not drive. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/actor.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t goblinId = 401;

class RaceChangesBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    RaceChangesBetweenComputers() : ChildFolder("VL2_RACECHANGE_ROLE") {}

    static VLLogActor& goblin() { return VLLogScenarioImpl::instance().actor(goblinId); }

    // Race 2's wizard, made before the session so that neither computer announces it.
    void makeWizardOfRace2()
    {
        pChaos_ = makeWizard("wizard_chaos", 16.0f, 16.0f, RACE_2);
        VLLogScenarioImpl::instance().raceController(2).setWizard(pChaos_);
    }
    // The goblin in squad 1.
    void makeWorld()
    {
        ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(goblinId, RACE_1, "goblin",
                                                                MexTransform3d(MexPoint3d(10.0f, 10.0f, 0.0f)), 30, 30,
                                                                VLLogActor::CREATURE),
                  nullptr);
        pSquad_ = std::make_unique<VLLogSquad>(1);
        pSquad_->setMode(&goblin());
    }

    // "race <r> process <yes|no> body <r> navigation <r> squads <n> master <yes|no>"
    std::string state() const
    {
        VLLogActor& actor = goblin();
        const auto& mobile = dynamic_cast<VLLogMobileActor&>(actor);
        const VLLogScenario& scenario = VLLogScenario::instance();
        char text[160];
        std::snprintf(text, sizeof text, "race %d process %s body %d navigation %d squads %zu master %s",
                      static_cast<int>(actor.race()),
                      &actor.process() == &scenario.raceProcess(static_cast<std::int32_t>(actor.race())) ? "yes" : "no",
                      static_cast<int>(actor.physicalActor().race()), static_cast<int>(mobile.navActor().race()),
                      actor.squads().size(), actor.masterWizard() == pChaos_ ? "yes" : "no");
        return text;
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
    std::unique_ptr<VLLogSquad> pSquad_;
    VLLogWizard* pChaos_ = nullptr;
};
} // namespace

using RaceChangesBetweenComputersChild = RaceChangesBetweenComputers;

TEST_F(RaceChangesBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_RACECHANGE_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process race change test";
    makeWizardOfRace2();
    ASSERT_TRUE(logictest::openConnection());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    logictest::findSessions(5s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    pumpUntil([&] { return net.players().size() >= 2; }, 10s);
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(3));
    VLLogScenarioImpl::instance().race(3).setType(VLLogRaceType::PC_REMOTE);
    makeWorld();
    testsupport::signalMeeting("client ready");
    pumpUntil([] { return testsupport::hasMeeting("host ready"); }, 20s);

    goblin().changeRace(RACE_2, false);
    std::printf("C asked: %s\n", state().c_str());
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (goblin().race() != RACE_2 && std::chrono::steady_clock::now() < end)
        frame();
    std::printf("C changed: %s\n", state().c_str());
    std::fflush(stdout);
    // A change the joiner announces as the host's is not taken, nor a request for the host's wizard.
    broker.sendChangeRace(goblinId, 3);
    broker.sendRequestChangeRace(pChaos_->clientData(), 1);
    testsupport::signalMeeting("client done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    net.setMessageHandler(nullptr);
}

TEST_F(RaceChangesBetweenComputers, TheJoinersRequestIsMadeByTheHostOnEveryComputer)
{
    makeWizardOfRace2();
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = std::async(std::launch::async, [] {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=RaceChangesBetweenComputersChild.Run"},
                                {"VL2_RACECHANGE_ROLE=joiner"}, &out);
        return out;
    });
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(1));
    VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC_REMOTE);
    makeWorld();
    testsupport::signalMeeting("host ready");

    const auto end = std::chrono::steady_clock::now() + 30s;
    while (goblin().race() != RACE_2 && std::chrono::steady_clock::now() < end)
        frame();
    EXPECT_EQ(state(), "race 2 process yes body 2 navigation 2 squads 0 master yes");
    const bool done = pumpUntil([] { return testsupport::hasMeeting("client done"); }, 40s);
    pumpUntil([&] { return broker.droppedCount() >= 2; }, 10s);
    testsupport::signalMeeting("end");
    const std::string out = child.wait_for(60s) == std::future_status::ready ? child.get() : "child hung";
    SCOPED_TRACE(out);
    ASSERT_TRUE(done);
    EXPECT_NE(out.find("C asked: race 1 process yes body 1 navigation 1 squads 1 master no"), std::string::npos)
        << "the joiner waits for the host";
    EXPECT_NE(out.find("C changed: race 2 process yes body 2 navigation 2 squads 0 master yes"), std::string::npos);
    EXPECT_EQ(goblin().race(), RACE_2) << "the joiner's type 34 is dropped";
    EXPECT_EQ(pChaos_->race(), RACE_2) << "and its request for the host's wizard";
    EXPECT_EQ(broker.droppedCount(), 2u);
    net.setMessageHandler(nullptr);
    net.closeSession();
}
