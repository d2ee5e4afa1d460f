// A shrine used between two processes on 127.0.0.1, each with the demo level and the same actors:
// the shrine of world id 2951 and the goblin 301 of race 1, driven by the test process, which
// hosts, and the wizard 2902 of race 2, who knows heal, driven by a child of this program
// (ShrinesBetweenComputersChild.Run). The host's goblin uses the shrine: the host puts the used
// form in its place and tells the joiner of it (type 22) and of the use (type 63) in one compound
// packet, so the joiner's copy is used and replaced by the same receipt; the wizard's heal cast at
// the used form afterwards reaches the host's used form. A use of the used form that the joiner
// sends for the host's goblin is dropped there. A use by the joiner's wizard of the host's shrine:
// the host makes the used form the joiner asks for, also where the wizard is already gone. Every
// wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "simulation/metavariable.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t shrineId = 2951;
constexpr std::uint16_t goblinId = 301;
constexpr std::uint16_t wizardId = 2902;
// A wizard of race 2 under an id of its race's band, as a network game gives it.
constexpr std::uint16_t bandWizardId = 302;

class ShrinesBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    ShrinesBetweenComputers() : ChildFolder("VL2_SHRINE_ROLE") {}

    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()),
                                             true);
    }
    void TearDown() override
    {
        NetNetwork::instance().setMessageHandler(nullptr);
        MobileWorldTest::TearDown();
        NetNetwork::instance().closeSession();
        for (const int race : {1, 2})
            VLLogNetwork::instance().setLocalRace(race, true);
    }

    // The other player drives the race; the actors as both computers make them.
    void makeWorld(int remoteRace, std::uint16_t wizard = wizardId)
    {
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        VLLogScenarioImpl::instance().race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        VLLogNetwork::instance().setLocalRace(remoteRace, false);
        ASSERT_NE(VLLogActorMaker::createImmobileActorFromNetwork(shrineId, RACE_1, "shrine",
                                                                  MexTransform3d(MexPoint3d(16.0f, 6.0f, 0.0f)), 200,
                                                                  200, VLLogActor::ARTIFACT),
                  nullptr);
        ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(goblinId, RACE_1, "goblin",
                                                                MexTransform3d(MexPoint3d(13.0f, 6.0f, 0.0f)), 30, 30,
                                                                VLLogActor::CREATURE),
                  nullptr);
        pWizard = VLLogActorMaker::createWizardFromNetwork(wizard, RACE_2, "wizard_law",
                                                           MexTransform3d(MexPoint3d(10.0f, 10.0f, 0.0f)),
                                                           character("wizard_law"), 40, 40);
        ASSERT_NE(pWizard, nullptr);
        pWizard->addSpell("heal");
    }

    static VLLogImmobileActor& shrine()
    {
        return dynamic_cast<VLLogImmobileActor&>(VLLogScenarioImpl::instance().actor(shrineId));
    }
    // The used form standing in the world; null while there is none.
    static VLLogImmobileActor* usedForm()
    {
        for (VLLogActor* pActor : VLLogScenarioImpl::instance().raceActors(1))
            if (pActor->physicalData().name() == "shrine_used" && !pActor->isDead())
                return dynamic_cast<VLLogImmobileActor*>(pActor);
        return nullptr;
    }

    logictest::TestBroker broker;
    VLLogWizard* pWizard = nullptr;
};
} // namespace

using ShrinesBetweenComputersChild = ShrinesBetweenComputers;

TEST_F(ShrinesBetweenComputersChild, Run)
{
    const char* pRole = std::getenv("VL2_SHRINE_ROLE");
    if (!pRole)
        GTEST_SKIP() << "runs as a child of the two-process shrine test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    const bool user = std::string(pRole) == "user";
    makeWorld(1, user ? bandWizardId : wizardId);
    testsupport::signalMeeting("joiner ready");
    if (user)
    {
        // This wizard uses the host's shrine once the host has let its copy of the wizard go; the
        // used form is the host's.
        ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("use"); }, 30s));
        shrine().use(pWizard);
        EXPECT_EQ(usedForm(), nullptr) << "asked of the host, not made here";
        pumpUntil([] { return usedForm() != nullptr; }, 30s);
        std::printf("J used form %u\n", usedForm() ? usedForm()->clientData() : 0u);
        std::fflush(stdout);
        testsupport::signalMeeting("joiner used");
        pumpUntil([] { return testsupport::hasMeeting("end"); }, 30s);
        return;
    }

    // The network's messages one receipt at a time, until both the use and the used form are here.
    int usedAt = 0;
    int replacedAt = 0;
    const auto end = std::chrono::steady_clock::now() + 30s;
    for (int receipt = 1; (usedAt == 0 || replacedAt == 0) && std::chrono::steady_clock::now() < end; ++receipt)
    {
        net.processMessages();
        if (usedAt == 0 && shrine().isDead())
            usedAt = receipt;
        if (replacedAt == 0 && usedForm())
            replacedAt = receipt;
        std::this_thread::sleep_for(2ms);
    }
    std::printf("J used at receipt %d, replaced at receipt %d\n", usedAt, replacedAt);
    const VLLogImmobileActor* pUsed = usedForm();
    if (pUsed)
    {
        const MexPoint3d at = pUsed->globalTransform().position();
        std::printf("J used form %u at %.2f %.2f, variable %s inherited %d value %d\n", pUsed->clientData(), at.x(),
                    at.y(), pUsed->variable() ? pUsed->variable()->name().c_str() : "none",
                    pUsed->isVariableInherited() ? 1 : 0, pUsed->variable() ? pUsed->variable()->value() : -1);
        // The wizard's heal cast at the used form, as the copy here knows it.
        pWizard->spell(VLPhysSpellDataStore::instance().spellData("heal")->index())
            ->cast(&VLLogScenarioImpl::instance().actor(pUsed->clientData()));
        // A use of the used form by the host's goblin, which this computer does not drive.
        broker.sendImmobileUsed(goblinId, static_cast<std::uint16_t>(pUsed->clientData()), 0);
    }
    std::fflush(stdout);
    testsupport::signalMeeting("joiner cast");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 30s);
}

TEST_F(ShrinesBetweenComputers, AShrineUsedOnTheHostIsReplacedOnTheJoinerByOneReceiptAndItsCastsSeeTheUsedForm)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("ShrinesBetweenComputersChild.Run", {"VL2_SHRINE_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joiner ready"); }, 30s));
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 20s));
    makeWorld(2);
    const MexPoint3d place = shrine().globalTransform().position();

    shrine().use(&VLLogScenarioImpl::instance().actor(goblinId));
    const VLLogImmobileActor* pUsed = usedForm();
    ASSERT_NE(pUsed, nullptr) << "made here, the host";
    EXPECT_TRUE(shrine().isDead());
    EXPECT_LT(pUsed->globalTransform().position().euclideanDistance(place), 0.01f) << "in the used shrine's place";
    const std::uint32_t usedId = pUsed->clientData();

    const bool cast = pumpUntil([&] { return testsupport::hasMeeting("joiner cast") && !broker.casts.empty(); }, 30s);
    pumpUntil([&] { return broker.droppedCount() >= 1; }, 5s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(cast) << "the joiner's heal at the used form";
    EXPECT_EQ(broker.casts.front().cast.pTarget, pUsed) << "the cast names the used form here";
    EXPECT_EQ(broker.droppedCount(), 1u) << "the joiner's use for the host's goblin";
    int usedAt = 0;
    int replacedAt = 0;
    const std::size_t line = out.find("J used at receipt ");
    ASSERT_NE(line, std::string::npos);
    ASSERT_EQ(std::sscanf(out.c_str() + line, "J used at receipt %d, replaced at receipt %d", &usedAt, &replacedAt), 2);
    EXPECT_GT(usedAt, 0);
    EXPECT_EQ(usedAt, replacedAt) << "the use and the used form in one compound packet";
    char expected[160];
    std::snprintf(expected, sizeof expected, "J used form %u at %.2f %.2f, variable shrine_1 inherited 1 value 1",
                  usedId, place.x(), place.y());
    EXPECT_NE(out.find(expected), std::string::npos) << expected;
}

TEST_F(ShrinesBetweenComputers, TheHostsShrineUsedByTheJoinersWizardGoneOnTheHostIsReplacedOnBothWithNothingDropped)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("ShrinesBetweenComputersChild.Run", {"VL2_SHRINE_ROLE=user"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joiner ready"); }, 30s));
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 20s));
    makeWorld(2, bandWizardId);
    const MexPoint3d place = shrine().globalTransform().position();
    // The wizard died here before its use arrives.
    delete pWizard;
    pWizard = nullptr;
    testsupport::signalMeeting("use");

    const bool replaced = pumpUntil([] { return shrine().isDead() && usedForm() != nullptr; }, 30s);
    const bool heard = pumpUntil([] { return testsupport::hasMeeting("joiner used"); }, 30s);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(replaced) << "the shrine used and its used form made here";
    ASSERT_TRUE(heard);
    EXPECT_EQ(broker.droppedCount(), 0u) << "neither the request for the used form nor the use";
    const VLLogImmobileActor* pUsed = usedForm();
    EXPECT_LT(pUsed->globalTransform().position().euclideanDistance(place), 0.01f) << "in the used shrine's place";
    const std::string expected = "J used form " + std::to_string(pUsed->clientData());
    EXPECT_NE(out.find(expected), std::string::npos) << expected;
}
