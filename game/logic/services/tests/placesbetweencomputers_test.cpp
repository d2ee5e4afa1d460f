// A place of power between two processes on 127.0.0.1, each with the demo level, the same goblin of race 1
// (world id 301, its race driven by the host) and the same place at (10, 8): the test process hosts; its
// place takes the goblin as occupier and tells the joiner with a 17, and releases it with a 16 once the
// goblin walks off. The joiner (PlacesBetweenComputersChild.Run) keeps the occupier it was told of while
// its own goblin stands off the place, until the 16, and then sends a 17 of its own, which the host drops.
// Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
constexpr std::uint16_t goblinId = 301;

class PlacesBetweenComputers : public acttest::MobileWorldTest
{
protected:
    void makeWorld(std::int32_t remoteRace)
    {
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        pGoblin = VLLogActorMaker::createMobileActorFromNetwork(
            goblinId, RACE_1, "goblin", MexTransform3d(MexPoint3d(10.5f, 8, 0)), 10, 10, VLLogActor::CREATURE);
        pPlace = VLLogPlaceOfPower::createFromLine(VLLogPlaceOfPowerLine{10.0f, 8.0f, 200.0, string()});
        scenario.registerPlaceOfPower(pPlace, 0);
    }
    // The place updated at t after the navigation, the messages handled.
    void step(double t)
    {
        at(t);
        VLLogScenarioImpl::instance().navigation().update();
        pPlace->update(0.01, 0);
        logictest::pumpFor(5ms);
    }
    void moveOff()
    {
        pGoblin->pEntity()->globalTransform(MexTransform3d(MexPoint3d(17.0f, 8.0f, groundAt(17.0f, 8.0f))));
        pGoblin->navActor().synchroniseWithEntity();
    }
    void TearDown() override
    {
        MobileWorldTest::TearDown();
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
    }

    logictest::TestBroker broker;
    VLLogMobileActor* pGoblin = nullptr;
    VLLogPlaceOfPower* pPlace = nullptr;
};
} // namespace

using PlacesBetweenComputersChild = PlacesBetweenComputers;

TEST_F(PlacesBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_PLACES_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process places test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWorld(1);
    testsupport::signalMeeting("client ready");
    double t = 10.0;
    step(t);
    const bool chosenHere = pPlace->isOccupied();
    pumpUntil([&] { return pPlace->isOccupied(); }, 10s);
    std::printf("P chosen here %d occupied %d\n", chosenHere ? 1 : 0, pPlace->isOccupied() ? 1 : 0);
    moveOff();
    for (int i = 0; i < 4; ++i)
        step(t += 0.7);
    std::printf("P off the place, still occupied %d\n", pPlace->isOccupied() ? 1 : 0);
    std::fflush(stdout);
    testsupport::signalMeeting("client moved off");
    pumpUntil([&] { return !pPlace->isOccupied(); }, 10s);
    std::printf("P after 16 occupied %d\n", pPlace->isOccupied() ? 1 : 0);
    broker.sendPlaceOfPowerOccupied(7000, goblinId);
    std::fflush(stdout);
    testsupport::signalMeeting("child done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
}

TEST_F(PlacesBetweenComputers, OnlyTheHostChoosesAndReleasesTheOccupierAndTheJoinerFollowsItsMessages)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("PlacesBetweenComputersChild.Run", {"VL2_PLACES_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    makeWorld(2);
    double t = 10.0;
    step(t);
    ASSERT_FALSE(pPlace->isOccupied()) << "a goblin without a master wizard is not taken";
    pPlace->setOccupier(pGoblin);
    EXPECT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client moved off"); }, 20s));
    moveOff();
    step(t += 0.7);
    EXPECT_FALSE(pPlace->isOccupied()) << "the host released it";
    pumpUntil([] { return testsupport::hasMeeting("child done"); }, 20s);
    logictest::pumpFor(300ms);
    EXPECT_FALSE(pPlace->isOccupied()) << "the joiner's 17 is dropped";
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);
    EXPECT_NE(out.find("P chosen here 0 occupied 1\n"), std::string::npos) << "the joiner took the host's 17";
    EXPECT_NE(out.find("P off the place, still occupied 1\n"), std::string::npos);
    EXPECT_NE(out.find("P after 16 occupied 0\n"), std::string::npos);
}
