// Races, their processes, controllers, brains and squads, and their saved forms.

#include "game/logic/scenario/tests/recordsfixture.hpp"
#include "game/logic/scenario/tests/worldfixture.hpp"

#include "game/logic/scenario/brain.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/spell.hpp"

#include "base/usererror.hpp"
#include "game/data/aiprofile.hpp"
#include "game/data/spelldatastore.hpp"
#include "navigation/racerelations.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "testsupport/testfolder.hpp"
#include "world/root.hpp"

#include <fstream>
#include <iterator>
#include <sstream>

using scntest::TestActor;

namespace
{
class RaceTest : public scntest::WorldTest
{
protected:
    // Bound when the fixture object is built, before SetUp runs. It refers to the one scenario;
    // races and controllers taken from it go when it is torn down.
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
};

// Sets the clock without running the events that have fallen due; a test that wants them calls
// executeDueEvents() itself. The clock is not held here as it runs on from the value set, so times
// are compared with some tolerance.
void setWorldTime(double seconds)
{
    SimManager::instance().simTime().time(seconds);
}

// A brain that answers a fixed delay and notes its deletion.
class TestBrain : public VLLogBrain
{
public:
    // The counter belongs to the test and is written in the destructor, so it has to outlive the
    // controller that owns the brain.
    TestBrain(double answer, int* pDeleted) : answer_(answer), pDeleted_(pDeleted) {}
    ~TestBrain() override { ++*pDeleted_; }
    double update(const double& budget) override
    {
        lastBudget = budget;
        return answer_;
    }
    void print(std::ostream& out) const override { out << "thinking\n"; }
    double lastBudget = 0.0;

private:
    double answer_;
    int* pDeleted_;
};

// The least that makes the base class usable. The masks and counts under test are kept by the
// base; neither override touches them.
class Relations : public NavRaceRelations
{
public:
    bool canSee(NavLogicObject, NavLogicObject) override { return true; }
    void seenChanged(NavLogicObject, bool, const std::int32_t&) override {}
};
} // namespace

// Only constructed, never given a type by setType(): the race reports AI, yet has no process or
// controller, since setType() is what makes them. Its own number answers SAME_RACE, and a race
// without a stored disposition answers NEUTRAL while hasDispositionTo() stays false.
TEST_F(RaceTest, ANewRaceStandsAloneWithTenSquadsAndNoProcessOrController)
{
    VLLogIRace race(4);
    EXPECT_EQ(race.number(), 4);
    EXPECT_EQ(race.type(), VLLogRaceType::AI);
    EXPECT_EQ(race.dispositionTo(4), Disposition::SAME_RACE);
    EXPECT_EQ(race.dispositionTo(2), Disposition::NEUTRAL);
    EXPECT_FALSE(race.hasDispositionTo(2));
    EXPECT_FALSE(race.hasController());
    EXPECT_FALSE(race.hasProcess());
    EXPECT_EQ(race.achievement(), 0);
    EXPECT_EQ(race.score().race(), 4);
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(race.squad(i).number(), i);
    EXPECT_FALSE(race.hasSquad(10));
    EXPECT_FALSE(race.hasAmblePoints());
    EXPECT_EQ(race.aiProfileName(), "qb1") << "the only quick-battle profile of the demo";
    EXPECT_TRUE(race.isAIWithProfile());
}

// Race 2 got its process and controller from the scenario. The second race is built by hand to go
// through the other types: each setType() also updates the network's note of whether the race is
// local, and the two remote types clear it.
TEST_F(RaceTest, TheTypeMakesTheProcessAndControllerAndSaysWhetherTheRaceIsLocal)
{
    VLLogIRace& race = scenario.race(2);
    EXPECT_TRUE(race.hasProcess());
    EXPECT_EQ(race.process().race(), 2);
    EXPECT_EQ(race.controller().race(), RACE_2);
    EXPECT_EQ(race.controller().raceType(), VLLogRaceType::AI);
    EXPECT_TRUE(VLLogNetwork::instance().isLocalRace(2));

    VLLogIRace remote(6);
    remote.setType(VLLogRaceType::PC_REMOTE);
    EXPECT_FALSE(VLLogNetwork::instance().isLocalRace(6));
    EXPECT_EQ(remote.type(), VLLogRaceType::PC_REMOTE);
    remote.setType(VLLogRaceType::AI_REMOTE);
    EXPECT_FALSE(VLLogNetwork::instance().isLocalRace(6));
    remote.setType(VLLogRaceType::PC);
    EXPECT_TRUE(VLLogNetwork::instance().isLocalRace(6));
}

// Another type keeps the race's process with its actors and replaces the controller, which hands
// the wizard on; a race that turns AI again keeps the think that waits.
TEST_F(RaceTest, ASecondTypeReplacesTheControllerAndKeepsTheProcess)
{
    VLLogIRace& race = scenario.race(3);
    ASSERT_EQ(race.type(), VLLogRaceType::AI);
    VLLogProcess* pProcess = &race.process();
    TestActor* pWizard = makeActor("wizard_law", 3);
    race.controller().setWizard(pWizard);
    // Counted after setWizard(), so the present controller's observation is included. The loop may
    // swap that observer for another but must not add one.
    const std::size_t observers = pWizard->nObservers();
    const std::size_t actors = pProcess->actorCount();
    const std::size_t processes = SimManager::instance().processCount();
    const std::size_t events = SimManager::instance().eventCount();

    // The list starts with the type the race already has, then leaves AI and returns to it, so
    // setting the same type again is covered too.
    for (const VLLogRaceType type : {VLLogRaceType::AI, VLLogRaceType::PC, VLLogRaceType::AI})
    {
        race.setType(type);
        EXPECT_EQ(&race.process(), pProcess);
        // Controllers are actors of the process. The count only stays level if the old one leaves
        // as the new one joins.
        EXPECT_EQ(pProcess->actorCount(), actors) << "the wizard and one controller";
        EXPECT_EQ(race.controller().raceType(), type);
        EXPECT_EQ(race.controller().wizard(), pWizard);
        // The controller knows its process by the simulation's base class, so the pointer is
        // converted before the addresses are compared.
        EXPECT_EQ(&race.controller().process(), static_cast<SimProcess*>(pProcess));
    }
    EXPECT_EQ(SimManager::instance().processCount(), processes);
    EXPECT_EQ(pWizard->nObservers(), observers) << "observed by the last controller only";
    EXPECT_EQ(SimManager::instance().eventCount(), events) << "the think that waits, and no other";
}

// However often a race turns AI, one think waits; it re-arms once when it runs, and a race that
// is not AI when its think comes has none until it turns AI again (5 s later).
TEST_F(RaceTest, OneThinkWaitsPerRaceWhateverTheFlipsOfItsType)
{
    VLLogIRace& race = scenario.race(3);
    ASSERT_EQ(race.type(), VLLogRaceType::AI);
    SimManager& kernel = SimManager::instance();
    const double start = kernel.simTime().time();
    // Drops the waiting events of all races, this one's think included, so that the counts below
    // are of this race alone. Turning AI afterwards has to notice that its think is gone and arm a
    // new one.
    kernel.clearEvents();
    race.setType(VLLogRaceType::PC);
    race.setType(VLLogRaceType::AI);
    ASSERT_EQ(kernel.eventCount(), 1u);
    for (int flip = 0; flip < 100; ++flip)
    {
        race.setType(VLLogRaceType::PC);
        race.setType(VLLogRaceType::AI);
    }
    EXPECT_EQ(kernel.eventCount(), 1u) << "100 flips in one frame";
    // The think 5 s on runs and arms the next, a second later; that one runs and arms one more.
    for (const double t : {5.0, 6.0, 7.0})
    {
        // The extra 0.01 s puts the clock just past the time the think is due, counted from the
        // clock's value at the start.
        setWorldTime(start + t + 0.01);
        kernel.executeDueEvents();
        EXPECT_EQ(kernel.eventCount(), 1u) << "at " << t;
        EXPECT_NE(race.threatResponder(), nullptr);
    }
    // Leaving AI does not withdraw the think already waiting. It still runs when due, finds a
    // player's race and arms no successor, which brings the count to 0.
    race.setType(VLLogRaceType::PC);
    setWorldTime(start + 8.02);
    kernel.executeDueEvents();
    EXPECT_EQ(kernel.eventCount(), 0u) << "a player's race thinks no more";
    // The first turn to AI arms a think, the turn to PC leaves it waiting, and the last turn finds
    // it and adds none.
    race.setType(VLLogRaceType::AI);
    race.setType(VLLogRaceType::PC);
    race.setType(VLLogRaceType::AI);
    EXPECT_EQ(kernel.eventCount(), 1u);
}

// Case matters, and an empty name is no achievement.
TEST_F(RaceTest, AchievementNamesAreComparedExactly)
{
    const std::pair<const char*, std::int32_t> known[] = {{"failed", 0}, {"succeeded", 1}, {"spectated", 2}};
    for (const auto& [name, expected] : known)
    {
        // -1 is none of the expected numbers, so a call that returned true without writing would
        // show.
        std::int32_t value = -1;
        EXPECT_TRUE(VLLogIRace::achievementFromName(name, value)) << name;
        EXPECT_EQ(value, expected) << name;
    }
    // A name that is not known leaves the caller's value as it was, so the 7 must still be there
    // after both failures.
    std::int32_t value = 7;
    EXPECT_FALSE(VLLogIRace::achievementFromName("Spectated", value));
    EXPECT_FALSE(VLLogIRace::achievementFromName("", value));
    EXPECT_EQ(value, 7);
}

// At 5 s the 30 mana give 30 / 15 = 2.0. The 50 added then are not seen at 12 s, only 7 s after
// that measurement. At 20 s, 15 s after it, they give 50 / 15, about 3.33: the first 30 were used
// up and are not counted again.
TEST_F(RaceTest, TheManaIncomeIsMeasuredAtMostOnceInTenSecondsOfWorldTime)
{
    VLLogIRace& race = scenario.race(3);
    setWorldTime(5.0);
    race.addManaIncome(30.0);
    // The clock runs on between being set and being read: the times are compared within a drift.
    EXPECT_NEAR(race.manaIncomeRate(), 30.0 / 15.0, 1e-3) << "a new race measures at once";
    race.addManaIncome(50.0);
    setWorldTime(12.0);
    EXPECT_NEAR(race.manaIncomeRate(), 2.0, 1e-3) << "within 10 s the stored rate";
    setWorldTime(20.0);
    EXPECT_NEAR(race.manaIncomeRate(), 50.0 / 15.0, 1e-3);
    setWorldTime(21.0);
    // Stamped at 21 and asked at 26, the alert is 5 s old. The limits lie 0.1 s to either side,
    // which leaves room for the drift of the clock.
    race.stampZoneAlert();
    setWorldTime(26.0);
    EXPECT_TRUE(race.zoneAlertWithin(5.1));
    EXPECT_FALSE(race.zoneAlertWithin(4.9));
}

// An entry holds one bit per race and a count of the races in it. Race 3 starts with 1 << 3 = 8;
// race 5 adds 32 and makes 40. A second friendly disposition finds the bit set, so the count goes
// up once only.
TEST_F(RaceTest, FriendlyDispositionsSetTheRacesBitOnceAndOthersClearIt)
{
    Relations relations;
    // A copy, not a reference, so it keeps the starting state to compare with at the end.
    const NavRaceMask own = relations.entry(3);
    ASSERT_EQ(own.mask, 1u << 3) << "a race shares its own sight";
    vlLogMarkFriend(relations, 3, 5, Disposition::ALLY, true);
    vlLogMarkFriend(relations, 3, 5, Disposition::PARTY_MEMBER, true);
    EXPECT_EQ(relations.entry(3).mask, own.mask | 1u << 5);
    EXPECT_EQ(relations.entry(3).count, own.count + 1);
    // The last argument decides whether SAME_RACE counts as friendly. With true, race 1 adds its
    // bit, 2, and the mask is 42; with false the same disposition clears it, back to 40.
    vlLogMarkFriend(relations, 3, 1, Disposition::SAME_RACE, true);
    EXPECT_EQ(relations.entry(3).count, own.count + 2);
    vlLogMarkFriend(relations, 3, 1, Disposition::SAME_RACE, false);
    EXPECT_EQ(relations.entry(3).mask, own.mask | 1u << 5) << "through the scenario SAME_RACE is no friend";
    vlLogMarkFriend(relations, 3, 5, Disposition::ENEMY, true);
    // Race 5's bit is already clear here. Clearing it once more must not lower the count again,
    // which the comparison with the first entry shows.
    vlLogMarkFriend(relations, 3, 5, Disposition::NEUTRAL, true);
    EXPECT_EQ(relations.entry(3), own);
    EXPECT_EQ(relations.entry(5).mask, 1u << 5) << "one direction only";
}

// A failed lookup must not leave the race without a profile: pointer and name both stay those of
// the last profile found.
TEST_F(RaceTest, AnUnknownProfileKeepsTheOneHeldWithAWarning)
{
    VLLogIRace& race = scenario.race(2);
    race.setAIProfile(string("warden"));
    EXPECT_EQ(race.aiProfileName(), "warden");
    const VLPhysAIProfile* pWarden = race.aiProfile();
    ASSERT_NE(pWarden, nullptr);
    // Setting up the scenario may have warned already, so the count starts from 0 for this one
    // call.
    BaseUserError::instance().resetCounts();
    race.setAIProfile(string("nobody"));
    EXPECT_EQ(race.aiProfile(), pWarden);
    EXPECT_EQ(race.aiProfileName(), "warden");
    EXPECT_EQ(BaseUserError::instance().warningCount(), 1u);

    // After a reload the name is what must hold; the pointer is not compared.
    race.dataReloaded();
    EXPECT_EQ(race.aiProfileName(), "warden");
}

// The race observes the creature it tracks, so that no pointer to a deleted one remains. Tracking
// another ends the first observation.
TEST_F(RaceTest, TheTrackedCreatureIsForgottenWhenItGoes)
{
    VLLogIRace& race = scenario.race(2);
    TestActor* pImp = makeActor("goblin", 2);
    race.track(pImp);
    EXPECT_EQ(race.trackedActor(), pImp);
    EXPECT_EQ(pImp->nObservers(), 2u) << "the scenario and the race";
    // A notification alone does not end the tracking: the creature still belongs to the race, so
    // it is kept.
    pImp->notifyObservers(1, 7);
    EXPECT_TRUE(race.hasTrackedActor()) << "still of race 2";
    TestActor* pWolf = makeActor("wolf", 2);
    race.track(pWolf);
    // Only the scenario still observes the goblin.
    EXPECT_EQ(pImp->nObservers(), 1u);
    delete pWolf;
    EXPECT_FALSE(race.hasTrackedActor());
}

// With no brain to answer, update() returns a fixed 2.0 whatever the budget. The printed line is
// compared whole, so a change in its wording or spacing shows up here.
TEST_F(RaceTest, AControllerWithoutABrainSleepsTwoSecondsAndDumpsItsRace)
{
    VLLogController& controller = scenario.raceController(3);
    EXPECT_DOUBLE_EQ(controller.update(0.01, 0), 2.0);
    std::ostringstream out;
    controller.print(out);
    EXPECT_EQ(out.str(), "Controller for race RACE_3 AI hasWizard 0 hasBrain 0\n");

    VLLogIRace pc(3);
    pc.setType(VLLogRaceType::PC);
    std::ostringstream pcOut;
    pc.controller().print(pcOut);
    EXPECT_EQ(pcOut.str(), "Controller for race RACE_3 PC hasWizard 0 hasBrain 0\n");
    EXPECT_EQ(static_cast<W4dRoot*>(pc.controller().pEntity())->id(), 768);
}

// The controller passes its budget to the brain and returns the brain's answer in place of its own
// 2.0; print() adds the brain's text after its own line. It owns the brain: a replaced one is
// deleted at once, the last one together with the controller.
TEST_F(RaceTest, ABrainAnswersForTheControllerAndIsDeletedWhenReplaced)
{
    VLLogController& controller = scenario.raceController(4);
    int deleted = 0;
    auto* pFirst = new TestBrain(0.75, &deleted);
    controller.setBrain(pFirst);
    EXPECT_TRUE(controller.hasBrain());
    EXPECT_DOUBLE_EQ(controller.update(0.02, 0), 0.75);
    EXPECT_DOUBLE_EQ(pFirst->lastBudget, 0.02);
    std::ostringstream out;
    controller.print(out);
    EXPECT_EQ(out.str(), "Controller for race RACE_4 AI hasWizard 0 hasBrain 1\nthinking\n");
    controller.setBrain(new TestBrain(3.5, &deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_DOUBLE_EQ(controller.update(0.0, 0), 3.5);
    // The controller reference is dead from here on. The races are made anew at the end, so the
    // fixture finds a complete scenario to take down.
    scenario.teardown();
    EXPECT_EQ(deleted, 2) << "deleted with the controller";
    scenario.createRaces();
}

// Setting the same wizard twice must not observe it twice. The controller learns of the deletion
// as an observer and drops its pointer without being told by the test.
TEST_F(RaceTest, TheControllerForgetsItsWizardWhenTheWizardIsDeleted)
{
    VLLogController& controller = scenario.raceController(1);
    TestActor* pWizard = makeActor("wizard_law", 1);
    controller.setWizard(pWizard);
    controller.setWizard(pWizard);
    EXPECT_EQ(pWizard->nObservers(), 2u) << "the scenario and the controller, once";
    EXPECT_EQ(controller.wizard(), pWizard);
    delete pWizard;
    EXPECT_FALSE(controller.hasWizard());
    EXPECT_EQ(controller.wizard(), nullptr);
    // Clearing is also allowed when no wizard is held.
    controller.clearWizard();
}

// Membership is kept on both sides, the squad listing its actors and the actor its squads, each in
// the order of joining. Each change has to reach both lists; a pointer left on one side would
// outlive the actor. setMode() is the call that adds a member.
TEST_F(RaceTest, SquadMembersKnowTheirSquadsAndLeaveThemWhenDeleted)
{
    VLLogSquad& two = scenario.raceGroup(1, 2);
    VLLogSquad& five = scenario.raceGroup(1, 5);
    TestActor* pA = makeActor("goblin", 1);
    TestActor* pB = makeActor("wolf", 1);
    TestActor* pC = makeActor("archer", 1);
    for (VLLogActor* pActor : {pA, pB, pC})
        two.setMode(pActor);
    two.setMode(pA);
    five.setMode(pB);
    EXPECT_EQ(two.members(), (ctl_pvector<VLLogActor>{pA, pB, pC})) << "a member is not added twice";
    EXPECT_EQ(pB->squads(), (ctl_pvector<VLLogSquad>{&two, &five}));

    two.remove(pB);
    EXPECT_EQ(two.members(), (ctl_pvector<VLLogActor>{pA, pC}));
    EXPECT_EQ(pB->squads(), (ctl_pvector<VLLogSquad>{&five}));
    // The wolf has already left this squad, so removing it again changes nothing.
    two.remove(pB);
    EXPECT_EQ(two.members().size(), 2u);

    // Back in both squads, so that its deletion has to take it out of each.
    two.setMode(pB);
    delete pB;
    EXPECT_EQ(two.members(), (ctl_pvector<VLLogActor>{pA, pC}));
    EXPECT_TRUE(five.members().empty());

    TestActor* pD = makeActor("bat", 1);
    two.setMode(pD);
    ASSERT_EQ(two.members().size(), 3u);
    // Clearing also takes the squad off each member's own list, which the loop below checks.
    two.clear();
    EXPECT_TRUE(two.members().empty());
    for (VLLogActor* pActor : {pA, pC, pD})
        EXPECT_TRUE(pActor->squads().empty());
}

// The race is given a value for each part that is saved, and none of them is what a new race
// starts with, so a part skipped on either side shows as a default after the load.
TEST_F(RaceTest, ARaceWithItsProcessControllerAndSquadsSurvivesARoundTrip)
{
    VLLogIRace* pRace = new VLLogIRace(5);
    pRace->setType(VLLogRaceType::PC_REMOTE);
    pRace->setDispositionTo(2, Disposition::ALLY);
    pRace->setDispositionTo(7, Disposition::ENEMY);
    pRace->score().countChiefUpgrade();
    pRace->setAIProfile(string("warden"));
    pRace->addAmblePoint(MexPoint2d(3.0f, 4.5f));
    pRace->addAmblePoint(MexPoint2d(-1.0f, 2.0f));
    pRace->setAchievement(2);
    pRace->addGooeyBlob();
    pRace->addGooeyBlob();
    setWorldTime(42.0);
    pRace->stampZoneAlert();
    VLLogController* pController = &pRace->controller();
    int deleted = 0;
    // The brain is set and taken away again before the save, which deletes it; the controller is
    // written without one and must be read back without one.
    pController->setBrain(new TestBrain(1.0, &deleted));
    pController->setBrain(nullptr);

    // The race refers to these two through pointers, so both classes have to be registered before
    // a stream can make them again.
    Persistence::instance().registerClass<VLLogProcess>();
    Persistence::instance().registerClass<VLLogController>();
    const scntest::Bytes bytes = scntest::saved(static_cast<const VLLogIRace*>(pRace));
    // Turned the other way on purpose: the type set above had already made race 5 remote. Only the
    // load can make it so again, so the later check tests the reading.
    VLLogNetwork::instance().setLocalRace(5, true);

    VLLogIRace* pRead = nullptr;
    {
        std::istringstream source(std::string(bytes.begin(), bytes.end()), std::ios::binary);
        PerIstream in(source);
        in >> pRead;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->number(), 5);
    EXPECT_EQ(pRead->type(), VLLogRaceType::PC_REMOTE);
    EXPECT_FALSE(VLLogNetwork::instance().isLocalRace(5));
    EXPECT_EQ(pRead->dispositionTo(2), Disposition::ALLY);
    EXPECT_EQ(pRead->dispositionTo(7), Disposition::ENEMY);
    EXPECT_EQ(pRead->dispositionTo(5), Disposition::SAME_RACE);
    EXPECT_EQ(pRead->score().chiefUpgrades(), 1);
    EXPECT_EQ(pRead->score().race(), 5);
    EXPECT_EQ(pRead->aiProfileName(), "warden");
    EXPECT_EQ(pRead->aiProfile(), nullptr) << "looked up again by restoreAfterLoad";
    pRead->restoreAfterLoad();
    ASSERT_NE(pRead->aiProfile(), nullptr);
    EXPECT_EQ(pRead->amblePoints(), (ctl_vector<MexPoint2d>{MexPoint2d(3.0f, 4.5f), MexPoint2d(-1.0f, 2.0f)}));
    EXPECT_EQ(pRead->achievement(), 2);
    EXPECT_EQ(pRead->gooeyBlobCount(), 2);
    // One second after the stamp of 42: the limits of 1.1 and 0.9 show that the time of the alert
    // was saved and not replaced by the time of loading.
    setWorldTime(43.0);
    EXPECT_TRUE(pRead->zoneAlertWithin(1.1));
    EXPECT_FALSE(pRead->zoneAlertWithin(0.9));
    for (std::uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(pRead->squad(i).number(), i);
    EXPECT_TRUE(pRead->allActors().empty());

    ASSERT_TRUE(pRead->hasProcess() && pRead->hasController());
    EXPECT_NE(&pRead->controller(), pController);
    EXPECT_EQ(pRead->process().race(), 5);
    EXPECT_EQ(pRead->controller().race(), RACE_5);
    EXPECT_EQ(pRead->controller().raceType(), VLLogRaceType::PC_REMOTE);
    EXPECT_FALSE(pRead->controller().hasBrain());
    // The 2.0 is the answer of a controller without a brain.
    EXPECT_DOUBLE_EQ(pRead->controller().update(0.0, 0), 2.0);
    EXPECT_EQ(static_cast<W4dRoot*>(pRead->controller().pEntity())->id(), 768);
    // The controller read must belong to the process read with it, not to the original's, which is
    // still alive.
    EXPECT_EQ(&pRead->controller().process(), static_cast<SimProcess*>(&pRead->process()));
    // The one actor is the controller.
    EXPECT_EQ(pRead->process().actorCount(), 1u);

    // A read process joins the simulation manager only when the manager itself is read.
    delete &pRead->process();
    delete pRead;
    delete pRace;
}

// A damaged save that lists one squad twice in a race's squads (the logic_world harness's find)
// is refused: deleting what was read frees each squad once.
TEST_F(RaceTest, ASquadListedTwiceIsRefused)
{
    Persistence::instance().registerClass<VLLogProcess>();
    Persistence::instance().registerClass<VLLogController>();
    std::ifstream file(testsupport::sourceDir() / "game/logic/scenario/fuzz/worldcorpus/race-squad-use-after-free",
                       std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The first byte of the stored input is not part of the save and is left out below, so there
    // must be more than that one byte.
    ASSERT_GT(input.size(), 1u);
    VLLogIRace* pRead = nullptr;
    const std::string error = scntest::load(scntest::Bytes(input.begin() + 1, input.end()), pRead);
    EXPECT_NE(error.find("is given a second owner"), std::string::npos) << error;
    // The load fails but still hands over the race as far as it was read, so the test has to free
    // it.
    ASSERT_NE(pRead, nullptr);
    // Each pair of squads is compared by address, up to the first number the race does not have:
    // two equal addresses would mean that one squad is deleted twice with the race.
    for (std::uint32_t i = 0; pRead->hasSquad(i); ++i)
        for (std::uint32_t j = i + 1; pRead->hasSquad(j); ++j)
            EXPECT_NE(&pRead->squad(i), &pRead->squad(j)) << i << " and " << j;
    // A read process joins no manager; the controller leaves it before both go.
    if (pRead->hasController())
    {
        // The load may have stopped before a controller or process was read, hence the questions
        // before each is touched. The order is fixed: the controller leaves the process, then the
        // controller, the process and the race are deleted.
        VLLogController* pController = &pRead->controller();
        if (pController->hasProcess())
            pController->process().remove(pController);
        delete pController;
    }
    if (pRead->hasProcess())
        delete &pRead->process();
    delete pRead;
}

TEST_F(RaceTest, APestilenceHandleIsMadeForTheRaceOnlyWhenTheSpellStoreHoldsTheSpell)
{
    // The demo's spells without their pestilence.
    std::ifstream in("data/spells.dat");
    // Read whole into a string, because the file is written again several times below, each time
    // from this text.
    std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t name = demo.find("Name pestilence\n");
    ASSERT_NE(name, std::string::npos);
    // The search goes backwards from the name to the opening of the block that holds it.
    const std::size_t start = demo.rfind("spell\n{\n", name);
    // The inner search finds the first closing brace line after the name and the outer one the
    // next, which ends the spell. Starting 1 past the first match lets the two share a newline;
    // the 3 takes in the closing newline, brace and newline.
    demo.erase(start, demo.find("\n}\n", demo.find("\n}\n", name) + 1) + 3 - start);
    ASSERT_EQ(demo.find("Name pestilence"), std::string::npos);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before anything reads it.
    std::ofstream("data/spells.dat", std::ios::trunc) << demo;

    // Made before the spell file holds the spell: the store is not read until the handle is asked.
    VLLogIRace early(3);
    std::ofstream("data/spells.dat", std::ios::trunc) << demo << R"(
spell
{
Name pestilence
SpellClass damaging
Alignment chaos
Aggressive? yes
Cost 0
TargetedAt actor
DamageValue 1
}
)";
    // The first request looks the spell up and makes the handle, for this race and with no caster.
    // Later requests return the same one.
    VLLogSpell* pSpell = early.pestilenceSpell();
    ASSERT_NE(pSpell, nullptr);
    EXPECT_EQ(pSpell->name(), "pestilence");
    EXPECT_FALSE(pSpell->hasCaster());
    EXPECT_EQ(pSpell->impl().race(), static_cast<VLPhysRace>(3));
    EXPECT_EQ(early.pestilenceSpell(), pSpell) << "one handle";

    std::ofstream("data/spells.dat", std::ios::trunc) << demo;
    // The store has already read the file with the spell in it; without the reload it would go on
    // answering from that.
    VLPhysSpellDataStoreImpl::instance().reload();
    // A new race is needed, as the first one keeps the handle it made.
    VLLogIRace later(6);
    EXPECT_EQ(later.pestilenceSpell(), nullptr);
}
