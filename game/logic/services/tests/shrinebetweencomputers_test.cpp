// A shrine used between two processes on 127.0.0.1, each with the demo level and the same actors:
// the shrine of world id 2951 and the goblin 301 of race 1, driven by the test process, which
// hosts, and the wizard 2902 of race 2, who knows heal, driven by a child of this program
// (ShrinesBetweenComputersChild.Run). The host's goblin uses the shrine: the host puts the used
// form in its place and tells the joiner of it (type 22) and of the use (type 63) in one compound
// packet, so the joiner's copy is used and replaced by the same receipt; the wizard's heal cast at
// the used form afterwards reaches the host's used form. A use of the used form that the joiner
// sends for the host's goblin is dropped there. Every wait is bounded.
//
// Each way (ShrinesBetweenComputersChild.Uses): the joiner's wizard uses the host's shrine, whose
// replacement only the host makes, at the request that names it; the host's goblin uses the
// joiner's shrine 2952. Both computers end with each used form under one world id and no drop.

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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t shrineId = 2951;
constexpr std::uint16_t goblinId = 301;
constexpr std::uint16_t wizardId = 2902;
constexpr std::uint16_t joinersShrineId = 2952;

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
    void makeWorld(int remoteRace, const MexPoint3d& wizardAt = MexPoint3d(10.0f, 10.0f, 0.0f))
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
        pWizard = VLLogActorMaker::createWizardFromNetwork(wizardId, RACE_2, "wizard_law",
                                                           MexTransform3d(wizardAt), character("wizard_law"), 40, 40);
        ASSERT_NE(pWizard, nullptr);
        pWizard->addSpell("heal");
    }

    // The world with the joiner's own shrine too, and its wizard beside the host's shrine.
    void makeShrineOfEach(int remoteRace)
    {
        makeWorld(remoteRace, MexPoint3d(16.0f, 9.0f, 0.0f));
        ASSERT_NE(VLLogActorMaker::createImmobileActorFromNetwork(joinersShrineId, RACE_2, "shrine",
                                                                  MexTransform3d(MexPoint3d(30.0f, 6.0f, 0.0f)), 200,
                                                                  200, VLLogActor::ARTIFACT),
                  nullptr);
    }
    // "used form <id> of race <r>" for each used form standing, by world id.
    static std::string usedForms()
    {
        std::string text;
        std::vector<const VLLogActor*> forms;
        for (const int race : {1, 2})
            for (const VLLogActor* pActor : VLLogScenarioImpl::instance().raceActors(race))
                if (pActor->physicalData().name() == "shrine_used" && !pActor->isDead())
                    forms.push_back(pActor);
        std::sort(forms.begin(), forms.end(),
                  [](const VLLogActor* a, const VLLogActor* b) { return a->clientData() < b->clientData(); });
        for (const VLLogActor* pActor : forms)
            text += "used form " + std::to_string(pActor->clientData()) + " of race " +
                    std::to_string(static_cast<int>(pActor->race())) + "\n";
        return text;
    }
    static bool isUsed(std::uint16_t id)
    {
        return !VLLogScenarioImpl::instance().hasActor(id) || VLLogScenarioImpl::instance().actor(id).isDead();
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
    if (!std::getenv("VL2_SHRINE_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process shrine test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(1);
    testsupport::signalMeeting("joiner ready");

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

TEST_F(ShrinesBetweenComputersChild, Uses)
{
    if (!std::getenv("VL2_SHRINE_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process shrine test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeShrineOfEach(1);
    testsupport::signalMeeting("joiner ready");
    pumpUntil([] { return testsupport::hasMeeting("host ready"); }, 30s);
    // Here the host's shrine goes at once, its replacement asked of the host.
    shrine().use(pWizard);
    std::printf("J used the host's shrine: dead %d, used forms here %zu\n", shrine().isDead() ? 1 : 0,
                usedForms().length());
    // Both used forms come from the host: its replacement of that one, and its own use of this
    // computer's shrine.
    const bool both = pumpUntil(
        [] {
            const std::string forms = usedForms();
            return isUsed(joinersShrineId) && std::count(forms.begin(), forms.end(), '\n') == 2;
        },
        60s);
    std::printf("J both %d\n%sJ dropped %u\n", both ? 1 : 0, usedForms().c_str(), broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("joiner done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 30s);
}

TEST_F(ShrinesBetweenComputers, AShrineOfEitherRaceUsedOnEitherComputerLeavesTheSameUsedFormsAndNoDrop)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("ShrinesBetweenComputersChild.Uses", {"VL2_SHRINE_ROLE=user"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joiner ready"); }, 30s));
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 20s));
    makeShrineOfEach(2);
    const MexPoint3d place = shrine().globalTransform().position();
    testsupport::signalMeeting("host ready");

    // The joiner's use arrives: its request, then the use itself.
    const bool replaced = pumpUntil([] { return shrine().isDead() && usedForm(); }, 60s);
    // The host's goblin uses the joiner's shrine.
    dynamic_cast<VLLogImmobileActor&>(VLLogScenarioImpl::instance().actor(joinersShrineId))
        .use(&VLLogScenarioImpl::instance().actor(goblinId));
    const bool done = pumpUntil([] { return testsupport::hasMeeting("joiner done"); }, 60s);
    const std::string here = usedForms();
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(replaced) << "the joiner's use of the host's shrine";
    ASSERT_TRUE(done);
    const VLLogImmobileActor* pUsed = usedForm();
    ASSERT_NE(pUsed, nullptr);
    EXPECT_LT(pUsed->globalTransform().position().euclideanDistance(place), 0.01f) << "in the used shrine's place";
    ASSERT_NE(pUsed->variable(), nullptr);
    EXPECT_TRUE(pUsed->isVariableInherited()) << "the host's used form carries the shrine's variable";
    EXPECT_EQ(pUsed->variable()->value(), 1);
    EXPECT_TRUE(isUsed(joinersShrineId));
    EXPECT_EQ(std::count(here.begin(), here.end(), '\n'), 2) << here;
    EXPECT_NE(out.find("J used the host's shrine: dead 1, used forms here 0"), std::string::npos);
    EXPECT_NE(out.find("J both 1\n" + here + "J dropped 0\n"), std::string::npos) << here;
    EXPECT_EQ(broker.droppedCount(), 0u);
}
