// Blows and fires between two processes on 127.0.0.1, each with the demo level and the same
// actors: race 2, driven by a child of this program (BlowsBetweenComputersChild.Run), has an archer
// (401), a wizard of chaos who knows firebolt (2902) and two goblins (404, 406); race 1, driven by
// the test process, which hosts, has a goblin before each (402, 403, 405, 407) and one far from
// them all (408). The child's archer shoots 402, its wizard's firebolt sets 403 on fire, its
// burning 404 spreads the fire to 405, and its 406, burning on after the host has ended it (a
// corpse there), to 407: the host takes each. Then the child forges a blow that takes 408 from 30
// hit points to 0 and a fire on it, which no actor of race 2 could have dealt: the host drops both.
// Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/burnmanager.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/timedattachments.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t archerId = 401;
constexpr std::uint16_t shotId = 402;
constexpr std::uint16_t litId = 403;
constexpr std::uint16_t burningId = 404;
constexpr std::uint16_t besideId = 405;
constexpr std::uint16_t endedId = 406;
constexpr std::uint16_t besideCorpseId = 407;
constexpr std::uint16_t farId = 408;
constexpr std::uint16_t wizardId = 2902;

class BlowsBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    BlowsBetweenComputers() : ChildFolder("VL2_BLOWS_ROLE") {}

    void SetUp() override
    {
        MobileWorldTest::SetUp();
        // The arrow, the fire's flames.
        for (const char* file : {"models/projectiles.enf", "models/effects.enf", "models/props.enf"})
            W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / file).string()), true);
        // Every throw fails: each fire gets through and spreads.
        VLPhysSavingThrowTable::instance().set("fire", 0);
    }
    void TearDown() override
    {
        VLLogBurnManager::instance().clear();
        NetNetwork::instance().setMessageHandler(nullptr);
        MobileWorldTest::TearDown();
        NetNetwork::instance().closeSession();
    }

    // The actors as both computers make them; the other player drives the remote race.
    void makeActors(int remoteRace)
    {
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        VLLogScenarioImpl::instance().race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        VLLogActor* pArcher = VLLogActorMaker::createMobileActorFromNetwork(
            archerId, RACE_2, "archer", MexTransform3d(MexPoint3d(4.0f, 10.0f, 0.0f)), 30, 30, VLLogActor::CREATURE);
        ASSERT_NE(pArcher, nullptr);
        MexVec3 ahead;
        pArcher->pEntity()->globalTransform().xBasis(ahead);
        const auto goblin = [](std::uint16_t id, VLPhysRace race, float x, float y) {
            ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(id, race, "goblin",
                                                                    MexTransform3d(MexPoint3d(x, y, 0.0f)), 30, 30,
                                                                    VLLogActor::CREATURE),
                      nullptr);
        };
        goblin(shotId, RACE_1, 4.0f + 10.0f * ahead.x(), 10.0f + 10.0f * ahead.y());
        goblin(litId, RACE_1, 12.0f, 40.0f);
        // Within the navigation's reach, where fire spreads.
        goblin(burningId, RACE_2, 2.0f, 2.0f);
        goblin(besideId, RACE_1, 3.5f, 2.0f);
        goblin(endedId, RACE_2, 14.0f, 2.0f);
        goblin(besideCorpseId, RACE_1, 15.5f, 2.0f);
        goblin(farId, RACE_1, 40.0f, 40.0f);
        pWizard = VLLogActorMaker::createWizardFromNetwork(wizardId, RACE_2, "wizard_chaos",
                                                           MexTransform3d(MexPoint3d(4.0f, 40.0f, 0.0f)),
                                                           character("wizard_chaos"), 40, 40);
        ASSERT_NE(pWizard, nullptr);
        pWizard->addSpell("firebolt");
    }

    static VLLogActor& actor(std::uint16_t id) { return VLLogScenarioImpl::instance().actor(id); }
    static bool burning(std::uint16_t id) { return VLLogScenarioImpl::instance().hasActor(id) && actor(id).isBurning(); }

    // The flames that the actor's entity shows.
    std::size_t flamesOn(std::uint16_t id) const
    {
        if (!pSceneRoot_->hasTimedChildRegister() || !VLLogScenarioImpl::instance().hasActor(id))
            return 0;
        for (const W4dTimedAttachments* pTracker : pSceneRoot_->timedChildRegister())
            if (&pTracker->owner() == actor(id).pEntity())
                return pTracker->entries().size();
        return 0;
    }

    // A frame of 0.05 s: the clocks, the drawing, the due events, navigation, the burning actors,
    // then the messages.
    void frame()
    {
        now_ += 0.05;
        at(now_);
        W4dManager::instance().render();
        SimManager::instance().executeDueEvents();
        VLLogScenario::instance().navigation().update();
        VLLogBurnManager::instance().update();
        NetNetwork::instance().processMessages();
        flamesSeenBeside_ = flamesSeenBeside_ || flamesOn(besideId) > 0;
        flamesSeenBesideCorpse_ = flamesSeenBesideCorpse_ || flamesOn(besideCorpseId) > 0;
        std::this_thread::sleep_for(4ms);
    }

    // Frames until the condition holds, two minutes at the most: what comes from the other process
    // comes late on a loaded machine.
    template <class Condition>
    bool framesUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + 120s;
        while (std::chrono::steady_clock::now() < end)
        {
            if (condition())
                return true;
            frame();
        }
        return condition();
    }

    logictest::TestBroker broker;
    VLLogWizard* pWizard = nullptr;
    double now_ = 10.0;
    // Flames were shown on 405, on 407, at the end of a frame.
    bool flamesSeenBeside_ = false;
    bool flamesSeenBesideCorpse_ = false;
};
} // namespace

using BlowsBetweenComputersChild = BlowsBetweenComputers;

TEST_F(BlowsBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_BLOWS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process blows test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeActors(1);
    testsupport::signalMeeting("child ready");
    framesUntil([] { return testsupport::hasMeeting("host ready"); });

    // The archer's arrow: dealt here, where the archer's race is driven.
    auto& bow = dynamic_cast<VLLogArcedProjectileWeapon&>(actor(archerId).weapon(0));
    VLLogWeapon::FireTests tests;
    bow.setTarget(&actor(shotId), tests);
    ASSERT_EQ(tests.size(), 1u);
    bow.attack(tests[0]);
    const bool hit = framesUntil([] { return actor(shotId).hitPoints() < 30; });
    bow.clearTarget();
    // The wizard's firebolt lands on 403, as the spell's effect lights its victim.
    const VLPhysSpellData& firebolt = *VLPhysSpellDataStore::instance().spellData("firebolt");
    actor(litId).igniteFromWeapon(firebolt.burnData(), actor(litId).globalTransform().position(), RACE_2);
    // 404 burns here and spreads to 405.
    actor(burningId).setBurning(4.0, "flame_small", 0, 100.0, actor(burningId).globalTransform().position(), RACE_2);
    framesUntil([] { return testsupport::hasMeeting("host ended 406"); });
    actor(endedId).setBurning(4.0, "flame_small", 0, 100.0, actor(endedId).globalTransform().position(), RACE_2);
    framesUntil([] { return testsupport::hasMeeting("host burnt"); });

    // What no actor of race 2 could deal: 408 stands 20 and more from each.
    broker.sendActorDamaged(farId, 0, true, 0, 2);
    broker.sendSetOnFire(farId, 4.0, 0, 100.0, actor(farId).globalTransform().position(), 2, "flame_small");
    framesUntil([] { return testsupport::hasMeeting("host forged"); });
    std::printf("C hit %d shot %d flames beside %d beside the corpse %d dropped %u\n", hit ? 1 : 0,
                actor(shotId).hitPoints(), flamesSeenBeside_ ? 1 : 0, flamesSeenBesideCorpse_ ? 1 : 0,
                broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("child done");
    framesUntil([] { return testsupport::hasMeeting("end"); });
}

TEST_F(BlowsBetweenComputers, TheBlowsAndFiresOfAnotherComputersActorsAreTakenAndWhatNoneCouldDealIsDropped)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("BlowsBetweenComputersChild.Run", {"VL2_BLOWS_ROLE=child"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("child ready"); }, 120s));
    ASSERT_TRUE(pumpUntil([&] { return net.players().size() >= 2; }, 20s));
    makeActors(2);
    testsupport::signalMeeting("host ready");

    const bool shot = framesUntil([] { return actor(shotId).hitPoints() < 30; });
    const std::int32_t shotHitPoints = actor(shotId).hitPoints();
    const bool lit = framesUntil([] { return burning(litId); });
    const bool spread = framesUntil([] { return burning(besideId); });
    // The host ends 406 before its driver hears: its corpse lies where it stood.
    actor(endedId).die();
    ASSERT_TRUE(actor(endedId).hasCorpse());
    delete &actor(endedId);
    testsupport::signalMeeting("host ended 406");
    const bool spreadFromCorpse = framesUntil([] { return burning(besideCorpseId); });
    EXPECT_EQ(broker.droppedCount(), 0u) << "every honest blow and fire taken";
    testsupport::signalMeeting("host burnt");

    const bool forged = framesUntil([&] { return broker.droppedCount() >= 2; });
    for (int i = 0; i < 20; ++i)
        frame();
    testsupport::signalMeeting("host forged");
    const bool done = framesUntil([] { return testsupport::hasMeeting("child done"); });
    const std::int32_t farHitPoints = actor(farId).hitPoints();
    const bool farBurning = burning(farId);
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(done);
    EXPECT_TRUE(shot) << "the archer's arrow";
    EXPECT_EQ(shotHitPoints, 24) << "the bow's damage of 6";
    EXPECT_TRUE(lit) << "the firebolt's fire";
    EXPECT_TRUE(spread) << "the fire spread from the burning goblin";
    EXPECT_TRUE(spreadFromCorpse) << "the fire spread from the goblin that is a corpse here";
    EXPECT_TRUE(forged);
    EXPECT_EQ(broker.droppedCount(), 2u) << "the forged blow and fire, and nothing else";
    EXPECT_EQ(farHitPoints, 30);
    EXPECT_FALSE(farBurning);
    // The child sees the same: the arrow's damage as the host has it, the flames of the fires the
    // host burns.
    int hit = 0, childShot = 0, flamesBeside = 0, flamesBesideCorpse = 0;
    unsigned childDropped = 99;
    const std::size_t line = out.find("C hit ");
    ASSERT_NE(line, std::string::npos);
    ASSERT_EQ(std::sscanf(out.c_str() + line, "C hit %d shot %d flames beside %d beside the corpse %d dropped %u",
                          &hit, &childShot, &flamesBeside, &flamesBesideCorpse, &childDropped),
              5);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(childShot, shotHitPoints);
    EXPECT_EQ(flamesBeside, 1);
    EXPECT_EQ(flamesBesideCorpse, 1);
    EXPECT_EQ(childDropped, 0u);
}
