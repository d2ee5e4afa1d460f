// A fire between two processes on 127.0.0.1, each with the demo level and the same two goblins of
// race 1 (world ids 402 and 403, 1.6 apart): the test process drives race 2 and shoots, a child of
// this program (BurningBetweenComputersChild.Run) joins and drives race 1. The shooter's ignition
// is only a request; the driver burns the goblin, deals the damage, spreads the fire and tells
// the shooter to show the flames. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actorburndata.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/burnmanager.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/savingthrowtable.hpp"
#include "game/data/weapondata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/root.hpp"
#include "world/timedattachments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t burningId = 402;
constexpr std::uint16_t neighbourId = 403;

class BurningBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    BurningBetweenComputers() : ChildFolder("VL2_BURNING_ROLE") {}

    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
        // Every throw fails: the fire gets through, flares up and spreads.
        VLPhysSavingThrowTable::instance().set("fire", 0);
    }

    void TearDown() override
    {
        VLLogBurnManager::instance().clear();
        MobileWorldTest::TearDown();
    }

    static void makeActors()
    {
        for (const auto& [id, x] : {std::pair{burningId, 10.0f}, std::pair{neighbourId, 11.6f}})
            ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(id, RACE_1, "goblin",
                                                                    MexTransform3d(MexPoint3d(x, 10.0f, 0.0f)), 30, 30,
                                                                    VLLogActor::CREATURE),
                      nullptr);
    }

    static VLLogActor& actor(std::uint16_t id) { return VLLogScenarioImpl::instance().actor(id); }

    // The flames that the actor shows, and the latest of their ends.
    std::size_t flamesOn(std::uint16_t id, double* pLastEnd = nullptr) const
    {
        if (!pSceneRoot_->hasTimedChildRegister())
            return 0;
        for (const W4dTimedAttachments* pTracker : pSceneRoot_->timedChildRegister())
            if (&pTracker->owner() == actor(id).pEntity())
            {
                if (pLastEnd)
                {
                    *pLastEnd = 0.0;
                    for (const W4dTimedAttachments::Entry* pEntry : pTracker->entries())
                        *pLastEnd = std::max(*pLastEnd, pEntry->endTime);
                }
                return pTracker->entries().size();
            }
        return 0;
    }

    // A frame of 0.05 s: the messages, then the burning actors.
    void frame()
    {
        now_ += 0.05;
        at(now_);
        NetNetwork::instance().processMessages();
        VLLogBurnManager::instance().update();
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

    double now_ = 10.0;
};
} // namespace

using BurningBetweenComputersChild = BurningBetweenComputers;

TEST_F(BurningBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_BURNING_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process burning test";
    ASSERT_TRUE(logictest::openConnection());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(2));
    VLLogScenarioImpl::instance().race(2).setType(VLLogRaceType::PC_REMOTE);
    makeActors();
    const std::int32_t before = actor(burningId).hitPoints();
    testsupport::signalMeeting("driver ready");

    // The request arrives: the goblin burns here, its flames end the duration after this ignition.
    const bool lit = framesUntil([] { return actor(burningId).isBurning(); });
    const VLLogActorBurnData& burn = actor(burningId).impl().burnData_;
    double lastEnd = 0.0;
    flamesOn(burningId, &lastEnd);
    std::printf("D lit %d duration %.2f intensity %.0f race %d flames end after %.2f\n", lit ? 1 : 0, burn.duration(),
                burn.intensity(), burn.race(), lastEnd - now_);
    std::fflush(stdout);
    // The shooter sees these flames alone before the fire goes on: a flare-up's flames last longer.
    pumpUntil([] { return testsupport::hasMeeting("flames seen"); }, 120s);

    // 1.5 s of fire: damage, a flare-up, the neighbour alight.
    for (int i = 0; i < 30; ++i)
        frame();
    std::printf("D lost %d neighbour burning %d burning here %zu\n", before - actor(burningId).hitPoints(),
                actor(neighbourId).isBurning() ? 1 : 0, VLLogBurnManager::instance().size());
    std::ofstream(testsupport::meetingFile("driver hit points")) << actor(burningId).hitPoints() << '\n';
    VLLogBurnManager::instance().clear();
    testsupport::signalMeeting("driver burnt");
    const auto end = std::chrono::steady_clock::now() + 120s;
    while (!testsupport::hasMeeting("end") && std::chrono::steady_clock::now() < end)
    {
        at(now_ += 0.05);
        net.processMessages();
        std::this_thread::sleep_for(5ms);
    }
    net.setMessageHandler(nullptr);
}

TEST_F(BurningBetweenComputers, TheShooterOnlyAsksTheDriverBurnsSpreadsAndBothShowTheFlames)
{
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("BurningBetweenComputersChild.Run", {"VL2_BURNING_ROLE=driver"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("driver ready"); }, 120s));
    pumpUntil([&] { return net.players().size() >= 2; }, 120s);
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(1));
    VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC_REMOTE);
    makeActors();
    const std::int32_t before = actor(burningId).hitPoints();

    // Race 2's firebolt lands: here that is a request only.
    VLPhysBurnData firebolt;
    firebolt.duration = 4.0;
    firebolt.savingThrowModifier = 0;
    firebolt.percentage = 70.0;
    firebolt.flameExemplar = "flame_small";
    firebolt.hasFlameExemplar = true;
    actor(burningId).igniteFromWeapon(firebolt, actor(burningId).pEntity()->globalTransform().position(), RACE_2);
    EXPECT_FALSE(actor(burningId).isBurning());
    EXPECT_EQ(flamesOn(burningId), 0u);

    // The driver's flames arrive: they end the duration after their arrival.
    ASSERT_TRUE(framesUntil([this] { return flamesOn(burningId) > 0; }));
    double lastEnd = 0.0;
    flamesOn(burningId, &lastEnd);
    EXPECT_NEAR(lastEnd - now_, 4.0, 0.01);
    testsupport::signalMeeting("flames seen");
    const bool spread = framesUntil([this] { return flamesOn(neighbourId) > 0; });
    const bool burnt = framesUntil([] { return testsupport::hasMeeting("driver burnt"); });
    int driverHitPoints = -1;
    std::ifstream(testsupport::meetingFile("driver hit points")) >> driverHitPoints;
    // The driver's last damage may still be on its way.
    framesUntil([&] { return actor(burningId).hitPoints() == driverHitPoints; });
    EXPECT_FALSE(actor(burningId).isBurning());
    EXPECT_FALSE(actor(neighbourId).isBurning());
    EXPECT_EQ(VLLogBurnManager::instance().size(), 0u) << "nothing burns on the shooter";
    const std::int32_t hitPoints = actor(burningId).hitPoints();
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    ASSERT_TRUE(burnt);
    EXPECT_TRUE(spread) << "the neighbour's flames come from the driver";
    EXPECT_NE(out.find("D lit 1 duration 4.00 intensity 70 race 2 flames end after 4.00"), std::string::npos);
    EXPECT_NE(out.find("neighbour burning 1 burning here 2"), std::string::npos);
    int lost = 0;
    const std::size_t lostAt = out.find("D lost ");
    ASSERT_NE(lostAt, std::string::npos);
    ASSERT_EQ(std::sscanf(out.c_str() + lostAt, "D lost %d", &lost), 1);
    EXPECT_GT(lost, 0) << "the driver deals the damage";
    EXPECT_EQ(hitPoints, driverHitPoints) << "the shooter's copy only follows the driver's hit points";
    EXPECT_EQ(before - hitPoints, lost);
    net.setMessageHandler(nullptr);
    net.closeSession();
}
