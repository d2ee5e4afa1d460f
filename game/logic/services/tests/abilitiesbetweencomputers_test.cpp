// A creature's special-ability cast between two processes on 127.0.0.1, each with the demo level
// and the same actors: the archer of world id 401 of race 1, driven by the child
// (AbilitiesBetweenComputersChild.Run), and the goblin 402 of race 2 ten ahead of it, driven by
// the test process, which hosts. The archer's ability (firebolt_enemy, its spell firebolt of index
// 1) plays "shoot" here. The child sends two casts of its archer at the goblin (type 24): heal,
// which none of the archer's targeters holds, then firebolt (the archer's own cast of firebolt, a
// spell aimed at a place, announces nothing, so the child's broker sends them). The host's copy
// of the archer plays the ability's animation, is held for it and launches one firebolt, which
// harms nobody here; the heal casts nothing. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/orders/spelltactictargeter.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/spell.hpp"

#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "navigation/manager.hpp"
#include "navigation/terrain.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t archerId = 401;
constexpr std::uint16_t goblinId = 402;
constexpr std::uint16_t fireboltIndex = 1;
constexpr std::uint16_t healIndex = 2;

// Counts the casts (type 24) it is handed.
class CastCountingBroker : public logictest::TestBroker
{
public:
    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override
    {
        TestBroker::messageReceived(sender, pBytes, length);
        if (length > 1 && pBytes[0] == 0 && pBytes[1] == static_cast<std::uint8_t>(VLLogMessageType::CAST_AT_ACTOR))
            ++castMessages;
    }
    int castMessages = 0;
};

class AbilitiesBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    AbilitiesBetweenComputers() : ChildFolder("VL2_ABILITIES_ROLE") {}

    // The archer's ability plays its "shoot".
    void editData() override
    {
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string tactic = "        spell_tactic firebolt_enemy\n";
        const std::size_t at = text.find(tactic, text.find("class archer\n"));
        ASSERT_NE(at, std::string::npos);
        text.insert(at + tactic.size(), "        animation shoot\n");
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
    }

    void SetUp() override
    {
        MobileWorldTest::SetUp();
        for (const char* file : {"models/projectiles.enf", "models/effects.enf"})
            W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / file).string()), true);
        VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    }

    void TearDown() override
    {
        NetNetwork::instance().setMessageHandler(nullptr);
        MobileWorldTest::TearDown();
        NetNetwork::instance().closeSession();
    }

    // The other player drives the race; then the actors, as both computers make them.
    void makeWorld(std::int32_t remoteRace)
    {
        broker_.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        VLLogScenarioImpl::instance().race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        VLLogActor* pArcher = VLLogActorMaker::createMobileActorFromNetwork(
            archerId, RACE_1, "archer", MexTransform3d(MexPoint3d(4.0f, 10.0f, 0.0f)), 20, 20, VLLogActor::CREATURE);
        ASSERT_NE(pArcher, nullptr);
        MexVec3 ahead;
        pArcher->pEntity()->globalTransform().xBasis(ahead);
        ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(
                      goblinId, RACE_2, "goblin",
                      MexTransform3d(MexPoint3d(4.0f + 10.0f * ahead.x(), 10.0f + 10.0f * ahead.y(), 0.0f)), 30, 30,
                      VLLogActor::CREATURE),
                  nullptr);
    }

    static VLLogActor& actor(std::uint16_t id) { return VLLogScenarioImpl::instance().actor(id); }

    // The firebolts in flight in the archer's domain.
    static int firebolts()
    {
        const MexPoint3d at = actor(archerId).pEntity()->globalTransform().position();
        W4dEntity* pDomain = VLLogScenario::instance().navigation().terrain().domainAt(at);
        int count = 0;
        for (W4dEntity* pChild = pDomain ? pDomain->pFirstChild() : nullptr; pChild; pChild = pChild->pNextSibling())
            count += pChild->name().text() == "firebolt_projectile" ? 1 : 0;
        return count;
    }

    // A frame of 0.05 s: the clocks, the drawing, the due events, navigation, then the messages.
    void frame()
    {
        now_ += 0.05;
        at(now_);
        W4dManager::instance().render();
        SimManager::instance().executeDueEvents();
        VLLogScenario::instance().navigation().update();
        NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(4ms);
    }

    // Frames until the condition holds, 20 s of real time at the most; whether it held.
    template <class Condition>
    bool framesUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!condition() && std::chrono::steady_clock::now() < end)
            frame();
        return condition();
    }

    CastCountingBroker broker_;
    double now_ = 10.0;
};
} // namespace

using AbilitiesBetweenComputersChild = AbilitiesBetweenComputers;

TEST_F(AbilitiesBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_ABILITIES_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process abilities test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork::instance().setMessageHandler(&broker_);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(2);
    std::printf("C targeters %zu\n", actor(archerId).spellTacticCount());
    std::fflush(stdout);
    testsupport::signalMeeting("client ready");
    framesUntil([] { return testsupport::hasMeeting("host ready"); });
    broker_.sendCastAtActor(archerId, goblinId, healIndex);
    broker_.sendCastAtActor(archerId, goblinId, fireboltIndex);
    framesUntil([] { return testsupport::hasMeeting("end"); });
}

TEST_F(AbilitiesBetweenComputers, AnArchersCastArrivesAsAType24AndReplaysItsAbilitysAnimationAndFirebolt)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker_);
    auto child = nettest::startChild("AbilitiesBetweenComputersChild.Run", {"VL2_ABILITIES_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 20s));
    makeWorld(1);
    VLLogActor& archer = actor(archerId);
    ASSERT_EQ(archer.spellTacticCount(), 1u);
    SpellTacticTargeter& targeter = archer.spellTactic(0);
    ASSERT_EQ(targeter.spell().index(), fireboltIndex);
    EXPECT_FALSE(archer.isHeld());
    EXPECT_EQ(firebolts(), 0);
    testsupport::signalMeeting("host ready");

    const bool arrived = framesUntil([&] { return broker_.castMessages >= 2; });
    const double received = now_;
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(arrived) << "both casts reached the host";
    EXPECT_NE(out.find("C targeters 1\n"), std::string::npos);
    ASSERT_EQ(broker_.casts.size(), 1u) << "no targeter of the archer holds heal";
    EXPECT_EQ(broker_.casts[0].pSpell, &targeter.spell());
    EXPECT_EQ(broker_.casts[0].cast.pTarget, &actor(goblinId));
    EXPECT_EQ(broker_.droppedCount(), 0u);
    EXPECT_TRUE(archer.isHeld()) << "for its ability's animation";
    EXPECT_GT(archer.pEntity()->endTime(SpellTacticTargeter::castAnimationId), received) << "\"shoot\" plays";
    EXPECT_EQ(firebolts(), 1);

    // The firebolt lands; the copy of the cast deals nothing here.
    EXPECT_TRUE(framesUntil([] { return firebolts() == 0; }));
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(actor(goblinId).hitPoints(), 30);
}
