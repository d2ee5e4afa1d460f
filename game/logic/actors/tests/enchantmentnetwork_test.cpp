// Enchantments between two processes on 127.0.0.1, each with the demo level and the same goblins
// of race 1 (world ids 402 and 403): the test process drives race 1 and lays bloodlust, fear, the
// gorgon stare and pestilence of race 1 on 402 and a lure of race 1 on 403 (the type 40 of a race
// that the sender does not drive would be dropped), then takes the first three off again; a
// child of this program (EnchantmentsBetweenComputersChild.Run) joins, drives race 2 and reports
// what its copies of the goblins bear after each step. Every wait is bounded.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/quietbroker.hpp"

#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"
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
constexpr std::uint16_t victimId = 402;
constexpr std::uint16_t lureId = 403;

std::int32_t spellIndex(const char* name)
{
    return VLPhysSpellDataStore::instance().spellData(name)->index();
}

// The cast needs the actor to be a mobile one and already made, so makeWorld() has to run before
// the first call.
VLLogMobileActor& goblin(std::uint16_t id)
{
    return static_cast<VLLogMobileActor&>(VLLogScenarioImpl::instance().actor(id));
}

// The codes the actor bears, as "1 3 4 10".
std::string codesOf(const VLLogActor& actor)
{
    // Goes through the codes in rising order, so the text does not depend on the order in which
    // the enchantments were laid or their messages came in. The victim with all four gives "1 3 4
    // 10", the lured goblin "8".
    std::string codes;
    for (std::int32_t code = 1; code <= 11; ++code)
        if (actor.hasEnchantment(static_cast<VLLogEnchantmentCode>(code)))
            codes += (codes.empty() ? "" : " ") + std::to_string(code);
    return codes;
}

// Serves both processes: the environment variable named in the constructor tells the child from
// the test itself, and makeWorld() is told which race the other side drives. ChildFolder is the
// first base and so is constructed before the world fixture.
class EnchantmentsBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    EnchantmentsBetweenComputers() : ChildFolder("VL2_ENCHANTMENTS_ROLE") {}

    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
        // The stare holds and the lure draws no one here.
        VLPhysSavingThrowTable::instance().set("gorgon_stare", 0);
        VLPhysSavingThrowTable::instance().set("lure", 0);
    }

    void TearDown() override
    {
        // The broker is a member and dies with the fixture, while the network is a singleton. The
        // handler is therefore taken off here, before the session is closed, and every race is
        // made local again for the tests that follow.
        MobileWorldTest::TearDown();
        NetNetwork::instance().setMessageHandler(nullptr);
        NetNetwork::instance().closeSession();
        for (int race = 0; race <= 8; ++race)
            VLLogNetwork::instance().setLocalRace(race, true);
    }

    // The goblins, as both computers make them; the other player drives the race.
    void makeWorld(std::int32_t remoteRace)
    {
        // Three places have to agree on who drives the race: the broker's list of the other
        // player's races, the type of the race and the network's own mark.
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        VLLogScenarioImpl::instance().race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        VLLogNetwork::instance().setLocalRace(remoteRace, false);
        // The goblins are of race 1 on both sides, whichever race is remote. They are made with
        // given ids, since a message about an actor can only find its copy if the id is the same
        // in both processes.
        for (const auto& [id, x] : {std::pair{victimId, 10.0f}, std::pair{lureId, 30.0f}})
            ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(id, RACE_1, "goblin",
                                                                    MexTransform3d(MexPoint3d(x, 10.0f, 0.0f)), 30, 30,
                                                                    VLLogActor::CREATURE),
                      nullptr);
    }

    // A frame of 0.05 s: the messages.
    void frame()
    {
        // Game time runs ahead of real time, 0.05 s for each sleep of 4 ms, so the game clock
        // covers much more than the real seconds waited.
        now_ += 0.05;
        at(now_);
        NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(4ms);
    }

    // Frames until the condition holds, for 20 s at the most.
    template <class Condition>
    bool framesUntil(Condition condition)
    {
        // The limit is in real time, not game time. The condition is tried before each frame, so
        // nothing is waited for when it already holds, and once more at the end for what the last
        // frame brought.
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end)
        {
            if (condition())
                return true;
            frame();
        }
        return condition();
    }

    logictest::QuietBroker broker;
    double now_ = 10.0;
};
} // namespace

using EnchantmentsBetweenComputersChild = EnchantmentsBetweenComputers;

// The child's side. It prints what its copies bear as lines that the parent compares word for
// word, so a change to a format here needs the same change there. Each meeting is signalled only
// after its lines are flushed, as the parent then goes on to change the state.
TEST_F(EnchantmentsBetweenComputersChild, Run)
{
    if (!std::getenv("VL2_ENCHANTMENTS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process enchantments test";
    ASSERT_TRUE(logictest::openConnection());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    // The goblins have to exist before the signal, because the parent lays its enchantments as
    // soon as it has seen it.
    makeWorld(1);
    testsupport::signalMeeting("copies ready");

    VLLogMobileActor& victim = goblin(victimId);
    // The result is not checked: after a timeout the codes that did arrive are printed, and the
    // parent's comparison then fails with them in view.
    framesUntil([&] { return codesOf(victim) == "1 3 4 10" && codesOf(goblin(lureId)) == "8"; });
    std::printf("L %s | %s\n", codesOf(victim).c_str(), codesOf(goblin(lureId)).c_str());
    ASSERT_NE(victim.enchantments(), nullptr);
    ASSERT_NE(goblin(lureId).enchantments(), nullptr);
    const VLLogActorEnchantmentFearI* pFear = nullptr;
    // Looks for the fear by its type, as its place in the victim's list is not relied on. The
    // lured goblin bears a single enchantment, so there the front will do.
    for (const VLLogActorEnchantmentI* pEnchantment : victim.enchantments()->list())
        if (!pFear)
            pFear = dynamic_cast<const VLLogActorEnchantmentFearI*>(pEnchantment);
    const auto* pLure = dynamic_cast<const VLLogActorEnchantmentLureI*>(goblin(lureId).enchantments()->list().front());
    // The orders are the driver's flight and way back, which reach the copy as orders; the
    // copy's own command id stays null.
    std::printf("F copy %d point %.1f %.1f own order %d orders %zu\n", pFear && pFear->isCopy() ? 1 : 0,
                pFear ? pFear->fearPoint().x() : 0.0f, pFear ? pFear->fearPoint().y() : 0.0f,
                pFear && !(pFear->commandId() == VLLogCommandId()) ? 1 : 0, victim.strategyQueue().size());
    std::printf("S activity %d multiplier %.2f lure race %d\n", static_cast<int>(victim.activity()),
                victim.attackMultiplier(), pLure ? pLure->race() : -1);
    std::fflush(stdout);
    testsupport::signalMeeting("copies laid");

    // Waits until the pestilence alone is left, which means that all three removals have arrived.
    framesUntil([&] { return codesOf(victim) == "10"; });
    std::printf("R %s | %s\n", codesOf(victim).c_str(), codesOf(goblin(lureId)).c_str());
    std::printf("E activity %d multiplier %.2f\n", static_cast<int>(victim.activity()), victim.attackMultiplier());
    std::fflush(stdout);
    testsupport::signalMeeting("copies cleared");
    // Stays in the session until the parent has finished, for 20 s at the most.
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    net.setMessageHandler(nullptr);
}

// The driving side. The session is hosted before the child starts, so that it finds one to join,
// and the goblins are changed only after the child has reported its own. From then on the two take
// turns by meetings, and the verdict is read from the child's output.
TEST_F(EnchantmentsBetweenComputers, WhatTheDriverLaysAndTakesOffTheOtherComputerLaysAndTakesOffWithoutAnOrder)
{
    ASSERT_TRUE(logictest::hostSession());
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = nettest::startChild("EnchantmentsBetweenComputersChild.Run", {"VL2_ENCHANTMENTS_ROLE=joiner"});
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("copies ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    // Race 2 is the child's, so race 1 with both goblins stays driven here, which lets this
    // process lay enchantments on them for both.
    makeWorld(2);

    VLLogMobileActor& victim = goblin(victimId);
    victim.addEnchantment(new VLLogActorEnchantmentBloodlustI(spellIndex("bloodlust"), &victim), false);
    // Laid before the stare on purpose of order: a creature busy with another activity gives no
    // flight, and stone is such an activity. The orders are counted right after, before the stare
    // is laid.
    victim.addEnchantment(
        new VLLogActorEnchantmentFearI(spellIndex("fear"), &victim, MexPoint2d(8.0f, 10.0f), false), false);
    const std::size_t flightOrders = victim.strategyQueue().size();
    victim.addEnchantment(new VLLogActorEnchantmentGorgonStareI(spellIndex("gorgon_stare"), &victim), false);
    victim.addEnchantment(new VLLogActorEnchantmentPestilenceI(spellIndex("pestilence"), &victim, 1), false);
    goblin(lureId).addEnchantment(new VLLogActorEnchantmentLureI(spellIndex("lure"), &goblin(lureId), 1), false);
    EXPECT_EQ(flightOrders, 2u) << "here the fear gives the flight and the way back";
    pumpUntil([] { return testsupport::hasMeeting("copies laid"); }, 20s);

    // The pestilence and the lure are left on, so that the child can show that exactly the named
    // three went: "10" on the victim and still "8" on the other.
    for (const VLLogEnchantmentCode code :
         {VLLogEnchantmentCode::BLOODLUST, VLLogEnchantmentCode::FEAR, VLLogEnchantmentCode::GORGON_STARE})
        victim.removeEnchantment(code, false);
    pumpUntil([] { return testsupport::hasMeeting("copies cleared"); }, 20s);
    // Has to come before the wait, since the child holds on for this signal before it ends.
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(child);
    SCOPED_TRACE(out);

    // Each text is searched for with its line end, so that a further code or number at the end of
    // a line would not pass. The multiplier of 1.50 under bloodlust has to be back at 1.00 after
    // the removal.
    EXPECT_NE(out.find("L 1 3 4 10 | 8\n"), std::string::npos) << "laid through types 39, 40 and 41";
    EXPECT_NE(out.find("F copy 1 point 8.0 10.0 own order 0 orders 2\n"), std::string::npos)
        << "the copy gives no flight of its own; the driver's reaches it as orders";
    EXPECT_NE(out.find("S activity 6 multiplier 1.50 lure race 1\n"), std::string::npos);
    EXPECT_NE(out.find("R 10 | 8\n"), std::string::npos) << "taken off through type 43";
    EXPECT_NE(out.find("E activity 0 multiplier 1.00\n"), std::string::npos);
}
