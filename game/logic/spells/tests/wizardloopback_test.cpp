// A wizard between two processes on 127.0.0.1: the test process hosts and drives race 1, a child
// of this program (WizardChild.Run) joins and drives race 2. The host's new wizard is announced
// (type 0) with its spells (type 36), and its mana follows (type 7). Every wait is bounded.

#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <sstream>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
class WizardTwoProcesses : private logictest::ChildFolder, public wiztest::WizardWorldTest
{
protected:
    WizardTwoProcesses() : ChildFolder("VL2_WIZARD_ROLE") {}

    // The other computer drives the other race; both know the character of race 1's wizard.
    void makeWorld(std::int32_t localRace)
    {
        const std::int32_t remoteRace = 3 - localRace;
        scenario().race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        pCast_ = std::make_unique<VLLogCastOfCharacters>();
        pCast_->add(new VLLogCharacterData(VLLogCharacterLabel(string(), string("wizard_law")), "start"));
        scenario().setCastOfCharacters(pCast_.get());
    }
    VLLogWizard* wizardOfRace1() const
    {
        for (VLLogActor* pActor : scenario().raceMobileActors(1))
            if (pActor->isWizard())
                return static_cast<VLLogWizard*>(pActor);
        return nullptr;
    }
    void TearDown() override
    {
        WizardWorldTest::TearDown();
        pCast_.reset();
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
    }

    logictest::TestBroker broker;
    // Not a member: the scenario reads the data when it is made, after the fixture has copied them.
    static VLLogScenarioImpl& scenario() { return VLLogScenarioImpl::instance(); }
    std::unique_ptr<VLLogCastOfCharacters> pCast_;
};

using WizardChild = WizardTwoProcesses;
} // namespace

TEST_F(WizardChild, Run)
{
    if (!std::getenv("VL2_WIZARD_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process tests";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    logictest::findSessions(5s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 10s));
    makeWorld(2);
    testsupport::signalMeeting("joined");
    pumpUntil([&] { return wizardOfRace1() && wizardOfRace1()->mana() == 34; }, 20s);
    const VLLogWizard* pCopy = wizardOfRace1();
    if (pCopy)
        std::printf("C wizard %u spells %zu mana %d driven %d\n", pCopy->clientData(), pCopy->spellBook().size(),
                    pCopy->mana(), pCopy->isNetworkDriver() ? 1 : 0);
    std::printf("C dropped %u\n", broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("child done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

TEST_F(WizardTwoProcesses, ANewWizardIsAnnouncedWithItsSpellsAndItsManaFollowsTruncated)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = std::async(std::launch::async, [] {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=WizardChild.Run"}, {"VL2_WIZARD_ROLE=joiner"},
                                &out);
        return out;
    });
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joined"); }, 20s));
    makeWorld(1);
    VLLogWizard* pWizard = nullptr;
    ASSERT_TRUE(VLLogActorMaker::createWizard(&scenario().raceProcess(1), "wizard_law",
                                              MexTransform3d(MexPoint3d(6.0f, 6.0f, 0.0f)),
                                              &pCast_->find(VLLogCharacterLabel(string(), string("wizard_law"))),
                                              &pWizard));
    ASSERT_NE(pWizard, nullptr);
    pWizard->setMana(33);
    pWizard->changeMana(1.6f);
    EXPECT_EQ(pWizard->mana(), 34);

    pumpUntil([] { return testsupport::hasMeeting("child done"); }, 30s);
    testsupport::signalMeeting("end");
    const std::string out = child.wait_for(60s) == std::future_status::ready ? child.get() : "child hung";
    SCOPED_TRACE(out);
    std::ostringstream copy;
    copy << "C wizard " << pWizard->clientData() << " spells 3 mana 34 driven 0";
    EXPECT_NE(out.find(copy.str()), std::string::npos) << "the copy under the host's id, its mana truncated";
    EXPECT_NE(out.find("C dropped 0"), std::string::npos);
}
