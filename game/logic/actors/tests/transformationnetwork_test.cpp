// A change of form between two processes on 127.0.0.1, each with the demo level and the same
// shifter (world id 401, race 1, driven by the host): the test process hosts, a child of this
// program (TransformationsBetweenComputersChild.Run) joins. The host's shifter toggles into its
// flying form and sends type 54 (1); the joiner's copy switches. A second 54 (1) changes nothing
// there. Every wait is bounded.
//
// The morph between the same two: both make wizard_law (world id 402, race 1, the host's own)
// and wizard_chaos (403, race 2, the joiner's own). The joiner's wizard_chaos morphs into the
// host's wizard and announces it (type 42); on the host the form is its local wizard's, so the
// copy keeps its own shape and drops the morph at its next update, telling the joiner (type 43),
// whose wizard then takes its own shape back long before the morph would have run out.

#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentmorph.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/objectdata.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"
#include "testsupport/child.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <tuple>

using namespace std::chrono_literals;
using logictest::pumpUntil;

namespace
{
// Messages name an actor by its world id, so both processes must create their actors under these
// same numbers.
constexpr std::uint16_t shifterId = 401;
constexpr std::uint16_t lawWizardId = 402;
constexpr std::uint16_t chaosWizardId = 403;

// Fixture shared by the hosting tests and by the tests the child process runs. ChildFolder is the
// first base, so it is constructed before MobileWorldTest and destroyed after it.
class TransformationsBetweenComputers : private logictest::ChildFolder, public acttest::MobileWorldTest
{
protected:
    TransformationsBetweenComputers() : ChildFolder("VL2_TRANSFORMATIONS_ROLE") {}

    // Looks the actor up afresh on each call, so no reference is held between frames. The cast to
    // a reference throws std::bad_cast if the id belongs to an actor of another kind.
    static VLLogMobileActor& shifter()
    {
        return dynamic_cast<VLLogMobileActor&>(VLLogScenarioImpl::instance().actor(shifterId));
    }

    // Run by host and joiner alike, so the two copies start with the same id, class and place.
    // ASSERT_NE returns from this helper, not from the test that called it.
    static void makeShifter()
    {
        ASSERT_NE(VLLogActorMaker::createMobileActorFromNetwork(shifterId, RACE_1, "shifter",
                                                                MexTransform3d(MexPoint3d(10.0f, 10.0f, 0.0f)), 30, 30,
                                                                VLLogActor::CREATURE),
                  nullptr);
    }

    // The two wizards, as both computers make them; the other player drives the remote race.
    void makeWizards(std::int32_t localRace, std::int32_t remoteRace, logictest::QuietBroker& broker)
    {
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        // The two computers call this with mirrored races, the joiner with (2, 1) and the host
        // with (1, 2). The broker, the race's type and the network flag must all name the same
        // remote race, or the two sides would disagree on who drives which wizard.
        broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(remoteRace));
        scenario.race(remoteRace).setType(VLLogRaceType::PC_REMOTE);
        VLLogNetwork::instance().setLocalRace(remoteRace, false);
        scenario.setLocalRace(localRace);
        // Both wizards are made on both computers with equal values and 4 units apart; which one
        // is the computer's own follows from the race settings above, not from anything passed
        // here.
        for (const auto& [id, race, className, x] : {std::tuple{lawWizardId, RACE_1, "wizard_law", 10.0f},
                                                     std::tuple{chaosWizardId, RACE_2, "wizard_chaos", 14.0f}})
            ASSERT_NE(VLLogActorMaker::createWizardFromNetwork(id, race, className,
                                                               MexTransform3d(MexPoint3d(x, 10.0f, 0.0f)),
                                                               character(className), 60, 100),
                      nullptr);
    }

    static VLLogMobileActor& actor(std::uint16_t id)
    {
        return dynamic_cast<VLLogMobileActor&>(VLLogScenarioImpl::instance().actor(id));
    }

    // VLLogNetwork is a singleton that outlives the test, and makeWizards marks one race as not
    // local. Marking races 0 to 8 local again keeps that from reaching the next test in this
    // process.
    void TearDown() override
    {
        MobileWorldTest::TearDown();
        for (int race = 0; race <= 8; ++race)
            VLLogNetwork::instance().setLocalRace(race, true);
    }

    // One step of the game: 0.05 s of simulation time for at least 4 ms of real time. The clock
    // moves first, so events due at the new time run in this frame. Messages are handled last, so
    // what they change is seen by the events and navigation of the next frame.
    void frame()
    {
        now_ += 0.05;
        at(now_);
        SimManager::instance().executeDueEvents();
        VLLogScenario::instance().navigation().update();
        NetNetwork::instance().processMessages();
        std::this_thread::sleep_for(4ms);
    }

    // Simulation time of this process alone. Host and joiner both start at 10.0 and advance by
    // their own frames, so their clocks aren't kept in step.
    double now_ = 10.0;
};
} // namespace

using TransformationsBetweenComputersChild = TransformationsBetweenComputers;

// The alias gives the child's tests a suite name of their own, by which the host's --gtest_filter
// picks exactly this one.
TEST_F(TransformationsBetweenComputersChild, Run)
{
    // An ordinary run of the whole program comes here too, with no host waiting. The variable's
    // presence marks the child; its value isn't looked at here.
    if (!std::getenv("VL2_TRANSFORMATIONS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process transformation test";
    ASSERT_TRUE(logictest::openConnection());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    logictest::findSessions(5s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    pumpUntil([&] { return net.players().size() >= 2; }, 10s);
    // Race 1 belongs to the host's player here, which makes this shifter a copy driven from the
    // other computer.
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(1));
    VLLogScenarioImpl::instance().race(1).setType(VLLogRaceType::PC_REMOTE);
    makeShifter();
    // Signalled once the shifter exists: the host toggles after this, so its message finds an
    // actor to switch.
    testsupport::signalMeeting("client ready");

    // The limit is in real time, because simulation time advances only as fast as the frames run.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!shifter().isTransformed() && std::chrono::steady_clock::now() < end)
        frame();
    // Signalled whether the switch came or the 30 s ran out, so the host can go on; the line
    // printed below tells which it was.
    testsupport::signalMeeting("client switched");
    // The second 54 (1) arrives meanwhile.
    pumpUntil([] { return testsupport::hasMeeting("second sent"); }, 20s);
    // 2 s of simulation time and at least 160 ms of real time, enough frames for the second
    // message to be handled and for an effect to show before the state is printed.
    for (int i = 0; i < 40; ++i)
        frame();
    // The host searches the child's output for this exact text, so the format and the host's
    // expectation must change together.
    std::printf("C transformed %d %s dropped %u\n", shifter().isTransformed() ? 1 : 0,
                shifter().physicalData().name().c_str(), broker.droppedCount());
    std::fflush(stdout);
    testsupport::signalMeeting("client done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    // The broker is a local of this test and the network a singleton, so the handler is taken out
    // before the broker is destroyed.
    net.setMessageHandler(nullptr);
}

TEST_F(TransformationsBetweenComputers, TheDriversToggleSwitchesTheCopyAndASecondOneChangesNothing)
{
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    // The child runs on another thread so that this one can go on pumping messages. The session is
    // already open, so the child has one to find. The future of std::async waits in its
    // destructor, so a test that stops early still waits for the child to end.
    auto child = std::async(std::launch::async, [] {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=TransformationsBetweenComputersChild.Run"},
                                {"VL2_TRANSFORMATIONS_ROLE=joiner"}, &out);
        return out;
    });
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("client ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    // The joiner gets race 3, which has no actor here; race 1 stays with the host.
    broker.setRacesOfPlayer(logictest::otherPlayer(), VLLogMessageBroker::raceBit(3));
    VLLogScenarioImpl::instance().race(3).setType(VLLogRaceType::PC_REMOTE);
    makeShifter();

    ASSERT_TRUE(shifter().isNetworkDriver());
    shifter().toggleTransformation();
    EXPECT_TRUE(shifter().isTransformed());
    EXPECT_EQ(shifter().physicalData().name(), "shifter_bat");
    for (int i = 0; i < 5; ++i)
        frame();
    // The results are kept instead of asserted at once, so that the child is released by "end" and
    // its output collected before the test can stop.
    const bool switched = pumpUntil([] { return testsupport::hasMeeting("client switched"); }, 40s);
    // Sent straight through the broker: the shifter is already in its flying form, and another
    // toggle would be a different message.
    broker.sendTransformation(shifterId, true);
    for (int i = 0; i < 5; ++i)
        frame();
    testsupport::signalMeeting("second sent");
    const bool done = pumpUntil([] { return testsupport::hasMeeting("client done"); }, 40s);
    testsupport::signalMeeting("end");
    // If the child isn't finished in time, the substitute text lacks the expected line and the
    // check below fails with a readable trace.
    const std::string out = child.wait_for(60s) == std::future_status::ready ? child.get() : "child hung";
    SCOPED_TRACE(out);
    ASSERT_TRUE(switched && done);
    EXPECT_NE(out.find("C transformed 1 shifter_bat dropped 0"), std::string::npos);
    EXPECT_TRUE(shifter().isTransformed()) << "nothing came back";
    net.setMessageHandler(nullptr);
    net.closeSession();
}

TEST_F(TransformationsBetweenComputersChild, Morph)
{
    if (!std::getenv("VL2_TRANSFORMATIONS_ROLE"))
        GTEST_SKIP() << "runs as a child of the two-process morph test";
    ASSERT_TRUE(logictest::openConnection());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    ASSERT_TRUE(logictest::joinFirstSession());
    makeWizards(2, 1, broker);
    testsupport::signalMeeting("joiner ready");
    // The morph waits until the host has made both wizards, so the announcement finds the copy and
    // the form it names.
    pumpUntil([] { return testsupport::hasMeeting("host ready"); }, 30s);

    VLLogMobileActor& own = actor(chaosWizardId);
    const std::int32_t morph = VLPhysSpellDataStore::instance().spellData("morph")->index();
    own.addEnchantment(new VLLogActorEnchantmentMorphI(morph, &actor(lawWizardId), &own), false);
    // Printed before the first frame, so it shows the shape taken as the morph is laid, with no
    // message from the host involved.
    std::printf("J laid %d %s\n", own.hasEnchantment(VLLogEnchantmentCode::MORPH) ? 1 : 0,
                own.physicalData().name().c_str());
    std::fflush(stdout);
    const double laidAt = now_;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (own.hasEnchantment(VLLogEnchantmentCode::MORPH) && std::chrono::steady_clock::now() < end)
        frame();
    // The last number is 1 if fewer than 10 simulated seconds passed, about 200 frames. It tells a
    // removal ordered by the host from a morph that simply ended later.
    std::printf("J after %d %s within %d\n", own.hasEnchantment(VLLogEnchantmentCode::MORPH) ? 1 : 0,
                own.physicalData().name().c_str(), now_ - laidAt < 10.0 ? 1 : 0);
    std::fflush(stdout);
    testsupport::signalMeeting("joiner done");
    pumpUntil([] { return testsupport::hasMeeting("end"); }, 20s);
    net.setMessageHandler(nullptr);
}

TEST_F(TransformationsBetweenComputers, AMorphIntoTheHostsOwnWizardIsDroppedThereAndTheRemovalUndoesItOnTheJoiner)
{
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    NetNetwork& net = NetNetwork::instance();
    net.setMessageHandler(&broker);
    auto child = std::async(std::launch::async, [] {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=TransformationsBetweenComputersChild.Morph"},
                                {"VL2_TRANSFORMATIONS_ROLE=joiner"}, &out);
        return out;
    });
    ASSERT_TRUE(pumpUntil([] { return testsupport::hasMeeting("joiner ready"); }, 30s));
    pumpUntil([&] { return net.players().size() >= 2; }, 5s);
    makeWizards(1, 2, broker);
    // The case under test needs the morph's form to be this computer's own wizard.
    ASSERT_TRUE(actor(lawWizardId).isLocalPlayerWizard());
    testsupport::signalMeeting("host ready");

    VLLogMobileActor& copy = actor(chaosWizardId);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!copy.hasEnchantment(VLLogEnchantmentCode::MORPH) && std::chrono::steady_clock::now() < end)
        frame();
    ASSERT_TRUE(copy.hasEnchantment(VLLogEnchantmentCode::MORPH)) << "the 42 arrived";
    // The enchantment is on the copy while its shape is unchanged, so both have to be checked.
    EXPECT_EQ(copy.physicalData().name(), "wizard_chaos") << "never the local wizard's form";
    // Its next update.
    copy.enchantments()->updateAll();
    // No frame runs between the update and this check, so the removal is the work of that update
    // and not of a message.
    EXPECT_FALSE(copy.hasEnchantment(VLLogEnchantmentCode::MORPH));
    EXPECT_EQ(copy.physicalData().name(), "wizard_chaos");
    const bool done = pumpUntil([] { return testsupport::hasMeeting("joiner done"); }, 40s);
    testsupport::signalMeeting("end");
    const std::string out = child.wait_for(60s) == std::future_status::ready ? child.get() : "child hung";
    SCOPED_TRACE(out);
    ASSERT_TRUE(done);
    // The line break in the searched text pins the end of the name, so a longer class name
    // wouldn't match.
    EXPECT_NE(out.find("J laid 1 wizard_law\n"), std::string::npos) << "the form is not the joiner's own wizard";
    EXPECT_NE(out.find("J after 0 wizard_chaos within 1\n"), std::string::npos) << "undone by the host's 43";
    net.setMessageHandler(nullptr);
    net.closeSession();
}
