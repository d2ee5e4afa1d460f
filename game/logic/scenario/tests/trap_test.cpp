// Traps among demo goblins on the demo level: the "trap" block and the "traps" block, the trigger
// circle's reports, the fire and target modes, the casting limit and shuffle, race changes,
// activation, the saved form, and the trap's spell cast for real without a caster.

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/trap.hpp"
#include "game/logic/spells/spell.hpp"

#include "base/tests/recordingreporter.hpp"
#include "game/data/actor.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "utility/linetokeniser.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// Records every cast instead of casting.
class RecordingEffector : public VLLogTrapEffector
{
public:
    // The base is still given a spell the demo data have, but both casting routes are overridden,
    // so no spell takes effect. Ids are stored rather than pointers, so a record can be compared
    // even after its actor is deleted.
    RecordingEffector() : VLLogTrapEffector("heal") {}
    void castAt(VLLogActor* pActor) override { actors.push_back(pActor->clientData()); }
    void castAtLocation(const MexPoint3d& point) override { points.push_back(point); }
    std::vector<std::uint32_t> actors;
    std::vector<MexPoint3d> points;
};

// Keeps the circle's reports in order of arrival, as ids for actors and as a bare count for
// corpses. It lets the circle be tested without a trap behind it.
class RecordingClient : public VLLogTrapTriggerCircleClient
{
public:
    void actorEntered(VLLogActor* pActor) override { entered.push_back(pActor->clientData()); }
    void actorLeft(VLLogActor* pActor) override { left.push_back(pActor->clientData()); }
    void corpseAdded(VLLogCorpse*) override { ++corpses; }
    std::vector<std::uint32_t> entered;
    std::vector<std::uint32_t> left;
    int corpses = 0;
};

// Two races let triggers tell friend from raider, and recording traps stand in for casting ones.
// Nothing happens by itself here: tests place goblins, step the navigation so that circles notice
// them, and then update the trap.
class TrapTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        acttest::MobileWorldTest::SetUp();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.addLogicalRace(VLLogRaceType::PC, 1, "hero");
        scenario.addLogicalRace(VLLogRaceType::AI, 2, "raiders");
        // A saved trap brings its triggers and effector along as objects of their own classes, so
        // all of those are registered, not just the trap.
        Persistence& persistence = Persistence::instance();
        persistence.registerClass<VLLogTrap>();
        persistence.registerClass<VLLogTrapTriggerAny>();
        persistence.registerClass<VLLogTrapTriggerRace>();
        persistence.registerClass<VLLogTrapTriggerActor>();
        persistence.registerClass<VLLogTrapEffector>();
        // World time 10 is the moment traps are built at, and so the earliest time at which they
        // may fire.
        at(10.0);
    }

    // The text's first line current, as the scenario reader leaves it.
    static bool readTrap(const std::string& text, VLLogTrap*& pTrap)
    {
        std::istringstream stream(text);
        // The made-up file name turns up in error texts together with the line, which the tests
        // look for.
        UtlLineTokeniser tokeniser(stream, SysPathName("traps.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        const bool read = VLLogTrap::read(pTrap, tokeniser);
        // Only a successful read promises where the tokeniser stands: on the closing brace,
        // leaving the caller to move on. After a failure the position is not checked.
        if (read)
        {
            EXPECT_EQ(tokeniser.tokens()[0], "}") << "the block's end stays current";
        }
        return read;
    }
    static std::string block(const std::string& lines)
    {
        return "trap\n{\n" + lines + "}\n";
    }
    // A trap at (6, 4) of radius 3 that records its casts.
    VLLogTrap* recordingTrap(VLLogTrap::FireMode fire, VLLogTrap::TargetMode target, VLLogTrapTrigger* pTrigger)
    {
        // The member follows the newest trap. A test that makes a second trap and still needs the
        // first one's casts has to copy this pointer beforehand.
        pEffector_ = new RecordingEffector;
        auto* pTrap = new VLLogTrap(MexCircle2d(MexPoint2d(6.0f, 4.0f), 3.0f), pEffector_, fire, target);
        // A null trigger stands for one that accepts anybody.
        pTrap->addTrigger(pTrigger ? pTrigger : new VLLogTrapTriggerAny);
        return pTrap;
    }
    // The entity is placed first because the navigation actor copies its position from there. No
    // circle notices the move until the next navigation update, so two moves without a step
    // between them count as one.
    static void moveTo(VLLogMobileActor* pActor, float x, float y)
    {
        pActor->pEntity()->globalTransform(MexTransform3d(MexPoint3d(x, y, groundAt(x, y))));
        pActor->navActor().synchroniseWithEntity();
    }
    // One navigation step at world time t, then the trap's update.
    static void stepAt(double t, VLLogTrap* pTrap = nullptr)
    {
        // The order matters: the time is set first, the navigation update then reports who came
        // and went, and only after that does the trap decide whether to fire. Without a trap the
        // arrivals are collected but not acted on.
        at(t);
        VLLogScenario::instance().navigation().update();
        if (pTrap)
        {
            // The result is 0.25 whether or not the trap fires, so it can be checked at every
            // step.
            EXPECT_DOUBLE_EQ(pTrap->update(0.01, 0), 0.25);
        }
    }

    // A read trap comes with the process it was saved in: the trap goes, then the process.
    static void deleteWithProcess(VLLogTrap* pTrap)
    {
        // The process is reachable only through the trap, so its address is taken before the trap
        // is deleted. If there is none, deleting the null pointer does nothing.
        SimProcess* pProcess = pTrap->hasProcess() ? &pTrap->process() : nullptr;
        delete pTrap;
        delete pProcess;
    }

    // The casts of the trap made last by recordingTrap; null until then.
    RecordingEffector* pEffector_ = nullptr;
};

TEST_F(TrapTest, ABlockReadsItsLinesIntoATrapWithTheTriggersFromTheLastLineToTheFirst)
{
    // The goblin has to exist before the block is read, because the trigger_actor line is turned
    // into a world id while reading. It stands well outside the circle.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 20.0f, 20.0f, RACE_1);
    VLLogTrap* pTrap = nullptr;
    // The block mixes valid lines with one unknown line, which is passed over without failing the
    // read. The position's third number, 9, is given so that its absence from the target location
    // can be seen.
    ASSERT_TRUE(readTrap(block("associated_spell frost_circle\nposition 6 4 9\nrange 3\ntrigger_race raiders\n"
                               "trigger_any\ntrigger_actor hero goblin\nfire_on_each_trigger\ntarget_location\n"
                               "recharge_time 5\ncasting_limit 2\nrandomise_targets\nname pond_trap\n"
                               "some_other_line 1 2\ninactive\n"),
                         pTrap));
    ASSERT_NE(pTrap, nullptr);
    EXPECT_EQ(pTrap->name(), "pond_trap");
    EXPECT_EQ(pTrap->fireMode(), VLLogTrap::FIRE_ON_EACH_TRIGGER);
    EXPECT_EQ(pTrap->targetMode(), VLLogTrap::TARGET_LOCATION);
    EXPECT_EQ(pTrap->targetLocation(), MexPoint3d(6.0f, 4.0f, 0.0f)) << "the position's x and y, z 0";
    EXPECT_EQ(pTrap->triggerCircle().circle().centre(), MexPoint2d(6.0f, 4.0f));
    EXPECT_FLOAT_EQ(pTrap->triggerCircle().circle().radius(), 3.0f);
    EXPECT_DOUBLE_EQ(pTrap->rechargeTime(), 5.0);
    EXPECT_EQ(pTrap->castingLimit(), 2u);
    EXPECT_TRUE(pTrap->randomTargetOrder());
    EXPECT_FALSE(pTrap->isTrapActive());
    // World time is 10, so a next fire time of 10 means no waiting, even though the recharge time
    // is 5.
    EXPECT_DOUBLE_EQ(pTrap->nextFireTime(), 10.0) << "a new trap may fire at once";
    // A trap read from a block belongs to the neutral process. The test of faulty blocks relies on
    // this when it counts that process's actors.
    EXPECT_EQ(&pTrap->process(), static_cast<SimProcess*>(&VLLogScenario::instance().neutralProcess()));
    // The lines came as race, any, actor, so the list holds actor, any, race. The casts find out
    // the concrete class, since the list holds the triggers by their base class.
    ASSERT_EQ(pTrap->triggers().size(), 3u);
    const auto* pByActor = dynamic_cast<const VLLogTrapTriggerActor*>(pTrap->triggers()[0]);
    ASSERT_NE(pByActor, nullptr) << "the last trigger line comes first";
    EXPECT_EQ(pByActor->worldId(), pGoblin->clientData());
    EXPECT_NE(dynamic_cast<const VLLogTrapTriggerAny*>(pTrap->triggers()[1]), nullptr);
    const auto* pByRace = dynamic_cast<const VLLogTrapTriggerRace*>(pTrap->triggers()[2]);
    ASSERT_NE(pByRace, nullptr);
    // The name "raiders" has been resolved to the race number given in SetUp.
    EXPECT_EQ(pByRace->race(), 2);

    // With three numbers target_location keeps its own point, z included, whereas the bare form
    // above used the trap's centre. The lines left out show the defaults: active, limit 0 and no
    // name.
    VLLogTrap* pAimed = nullptr;
    ASSERT_TRUE(readTrap(block("associated_spell heal\nposition 6 4 0\nrange 3\ntrigger_any\nfire_once\n"
                               "target_location 10 20 3\n"),
                         pAimed));
    EXPECT_EQ(pAimed->targetLocation(), MexPoint3d(10.0f, 20.0f, 3.0f));
    EXPECT_TRUE(pAimed->isTrapActive());
    EXPECT_EQ(pAimed->castingLimit(), 0u);
    EXPECT_TRUE(pAimed->name().empty());
}

TEST_F(TrapTest, AFaultyBlockBuildsNothing)
{
    // The goblin belongs to race 1, so "trigger_actor raiders goblin" below names an actor that
    // cannot be found, although a goblin does exist.
    makeMobile("goblin", 20.0f, 20.0f, RACE_1);
    // Counted after the goblin is made and before any block is read, so a trap left in the neutral
    // process by a failed read would raise the number.
    const std::size_t worldActors = VLLogScenario::instance().neutralProcess().actorCount();
    const std::string spell = "associated_spell heal\n";
    // Together with the spell line this makes a complete block. Cases add a line to it, or spell
    // the lines out to leave one out or spoil one.
    const std::string whole = "position 6 4 0\nrange 3\ntrigger_any\nfire_once\ntarget_location\n";
    // The name of each case is printed when its expectation fails, since the loop gives them all
    // the same source line.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"no range", block(spell + "position 6 4 0\ntrigger_any\nfire_once\ntarget_location\n")},
        {"range 0", block(spell + whole + "range 0\n")},
        {"a negative range", block(spell + "position 6 4 0\nrange -2\ntrigger_any\nfire_once\ntarget_location\n")},
        {"two positions", block(spell + whole + "position 1 1 0\n")},
        {"no spell", block(whole)},
        {"no trigger", block(spell + "position 6 4 0\nrange 3\nfire_once\ntarget_location\n")},
        {"no fire line", block(spell + "position 6 4 0\nrange 3\ntrigger_any\ntarget_location\n")},
        {"no target line", block(spell + "position 6 4 0\nrange 3\ntrigger_any\nfire_once\n")},
        {"two fire lines", block(spell + whole + "fire_continuous\n")},
        {"two target lines", block(spell + whole + "target_all_actors\n")},
        {"a target location of three items", block(spell + "position 6 4 0\nrange 3\ntrigger_any\nfire_once\n"
                                                           "target_location 1 2\n")},
        {"an unknown race", block(spell + whole + "trigger_race elves\n")},
        {"an actor that does not exist", block(spell + whole + "trigger_actor raiders goblin\n")},
        {"a position that is no number", block(spell + "position 6 x 0\nrange 3\ntrigger_any\nfire_once\n"
                                                        "target_location\n")},
        {"a limit that is no number", block(spell + whole + "casting_limit many\n")},
        {"two limits", block(spell + whole + "casting_limit 1\ncasting_limit 2\n")},
        {"a closing line with more", "trap\n{\n" + spell + whole + "} x\n"},
        {"the end of the input", "trap\n{\n" + spell + whole},
        {"no opening brace", "trap\n" + spell + whole + "}\n"},
        {"a keyword line with more", "trap pond\n{\n" + spell + whole + "}\n"},
    };
    for (const auto& fault : cases)
    {
        // The pointer starts as a non-null address that is never followed. It ends up null only if
        // the read clears it, so the check proves that a failed read overwrites the caller's
        // pointer.
        VLLogTrap* pTrap = reinterpret_cast<VLLogTrap*>(this);
        EXPECT_FALSE(readTrap(fault.text, pTrap)) << fault.what;
        EXPECT_EQ(pTrap, nullptr) << fault.what;
    }
    EXPECT_EQ(VLLogScenario::instance().neutralProcess().actorCount(), worldActors) << "no trap was left behind";
}

TEST_F(TrapTest, ASpellTheDataLackFailsTheBlockWithAnErrorNamingItsLine)
{
    RecordingReporter reporter;
    // The reporter is a local variable, so it is withdrawn again before the test returns.
    setErrorReporter(&reporter);
    VLLogTrap* pTrap = nullptr;
    EXPECT_FALSE(readTrap(block("position 6 4 0\nassociated_spell fireball\nrange 3\ntrigger_any\nfire_once\n"
                                "target_location\n"),
                          pTrap));
    clearErrorReporter();
    EXPECT_EQ(pTrap, nullptr);
    // Finds the report by the quoted spell name and then looks for the line in that same text, so
    // the two cannot come from different reports.
    const auto named = std::find_if(reporter.texts.begin(), reporter.texts.end(), [](const std::string& text) {
        return text.find("\"fireball\"") != std::string::npos;
    });
    ASSERT_NE(named, reporter.texts.end());
    EXPECT_NE(named->find("traps.scn line 4"), std::string::npos) << *named;
}

TEST_F(TrapTest, TheTrapsBlockListsEachTrapAndFailsOnAnyOtherLine)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // One complete trap, used twice below, which gives two traps of the same name.
    const std::string trap = "trap\n{\nassociated_spell heal\nposition 4 14 0\nrange 2\ntrigger_any\n"
                             "fire_continuous\ntarget_new_actors\nname spring\n}\n";
    {
        std::istringstream stream("traps\n{\n" + trap + trap + "}\nnext\n");
        UtlLineTokeniser tokeniser(stream, SysPathName("t.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        // The sense is the reverse of VLLogTrap::read: here false means that the block was read
        // and true that it failed.
        EXPECT_FALSE(scenario.readTrapsBlock(tokeniser)) << "read";
        // The closing brace stays current and the line "next" is untouched, so the caller can
        // carry on from there.
        EXPECT_EQ(tokeniser.tokens()[0], "}");
    }
    ASSERT_EQ(scenario.traps().size(), 2u);
    EXPECT_EQ(VLLogScenario::instance().trapByName("spring"), scenario.traps()[0]) << "the first of the name";
    EXPECT_EQ(VLLogScenario::instance().trapByName("pond"), nullptr);
    {
        std::istringstream stream("traps\n{\n" + trap + "portal\n}\n");
        UtlLineTokeniser tokeniser(stream, SysPathName("t.scn"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        // The stray line comes after a good trap, so the failure is due to "portal" and not to the
        // trap's own lines.
        EXPECT_TRUE(scenario.readTrapsBlock(tokeniser)) << "a line other than trap";
    }
    // Called by hand, ahead of the fixture's own cleanup, to see that it empties the list.
    scenario.teardown();
    EXPECT_TRUE(scenario.traps().empty());
}

TEST_F(TrapTest, TheCircleReportsMobileActorsComingAndGoingButNoImmobileOneNorACorpseOnItsEdge)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 20.0f, 20.0f, RACE_1);
    // At x = 9 the goblin's centre is exactly 3 from the circle's, right on the border; its
    // clearance is what makes it touch.
    VLLogMobileActor* pEdge = makeMobile("goblin", 9.0f, 4.0f, RACE_1);
    RecordingClient client;
    // The circle keeps reporting to the client through a plain pointer. The client is declared
    // first and therefore outlives it.
    VLLogTrapTriggerCircle circle(MexCircle2d(MexPoint2d(6.0f, 4.0f), 3.0f), VLLogScenario::instance().navigation(),
                                  &client);
    // The id is copied because the goblin is killed later in the test.
    const std::uint32_t edge = pEdge->clientData();
    // The first step also reports an actor that was standing there before the circle was made.
    stepAt(10.0);
    EXPECT_EQ(client.entered, std::vector<std::uint32_t>{edge}) << "touching with its clearance";
    moveTo(pGoblin, 6.0f, 5.0f);
    // Each move gets a step of its own. Moving in and out between two steps would leave no arrival
    // to report.
    stepAt(10.1);
    moveTo(pGoblin, 20.0f, 20.0f);
    stepAt(10.2);
    EXPECT_EQ(client.entered, (std::vector<std::uint32_t>{edge, pGoblin->clientData()}));
    EXPECT_EQ(client.left, std::vector<std::uint32_t>{pGoblin->clientData()});

    // Killed where it stands, exactly on the circle: its corpse is not strictly inside.
    pEdge->takeDamage(pEdge->hitPoints(), RACE_2, false);
    // The blow above took all its hit points; the corpse count is read once the dead have been
    // cleared away. The same border that counted for the living goblin does not count for its
    // corpse.
    SimManager::instance().deleteDeadActors();
    EXPECT_EQ(client.corpses, 0);
    // At x = 6.5 the goblin is 0.5 from the centre, strictly inside, so this corpse is reported.
    VLLogMobileActor* pInside = makeMobile("goblin", 6.5f, 4.0f, RACE_1);
    pInside->takeDamage(pInside->hitPoints(), RACE_2, false);
    SimManager::instance().deleteDeadActors();
    EXPECT_EQ(client.corpses, 1);
}

TEST_F(TrapTest, FirstTriggerFiresOnceUntilEveryoneHasLeftAndAgainOnceRecharged)
{
    VLLogTrap* pTrap = recordingTrap(VLLogTrap::FIRE_ON_FIRST_TRIGGER, VLLogTrap::TARGET_LOCATION, nullptr);
    // After a shot at 10 the trap may fire again from 12 on. The step at 12.5 is past that, so
    // recharging cannot be what holds it back there.
    pTrap->setRechargeTime(2.0);
    VLLogMobileActor* pFirst = makeMobile("goblin", 20.0f, 20.0f);
    VLLogMobileActor* pSecond = makeMobile("goblin", 20.0f, 22.0f);
    moveTo(pFirst, 6.0f, 4.0f);
    stepAt(10.0, pTrap);
    ASSERT_EQ(pEffector_->points.size(), 1u);
    EXPECT_EQ(pEffector_->points[0], MexPoint3d(6.0f, 4.0f, 0.0f));
    moveTo(pSecond, 6.0f, 5.0f);
    stepAt(12.5, pTrap);
    // While somebody remains inside, the trap stays triggered, and a newcomer does not set it off
    // even with the recharge over.
    EXPECT_EQ(pEffector_->points.size(), 1u) << "the trap was triggered already";
    moveTo(pFirst, 20.0f, 20.0f);
    moveTo(pSecond, 20.0f, 22.0f);
    stepAt(12.75, pTrap);
    // Both goblins have left by the update at 12.75, which resets the trap. It needs such an
    // update with the circle empty before the next arrival counts as a first one.
    EXPECT_FALSE(pTrap->wasTriggered());
    moveTo(pFirst, 6.0f, 4.0f);
    stepAt(13.0, pTrap);
    EXPECT_EQ(pEffector_->points.size(), 2u);
}

TEST_F(TrapTest, EachTriggerClearsTheArrivalsWhileRechargingAndTheyNeverFireItLater)
{
    VLLogTrap* pTrap = recordingTrap(VLLogTrap::FIRE_ON_EACH_TRIGGER, VLLogTrap::TARGET_NEW_ACTORS, nullptr);
    pTrap->setRechargeTime(5.0);
    VLLogMobileActor* pFirst = makeMobile("goblin", 6.0f, 4.0f);
    VLLogMobileActor* pLate = makeMobile("goblin", 20.0f, 20.0f);
    stepAt(10.0, pTrap);
    EXPECT_EQ(pEffector_->actors, std::vector<std::uint32_t>{pFirst->clientData()});
    // Fired at 10 with a recharge time of 5, so the next shot is possible at 15.
    EXPECT_DOUBLE_EQ(pTrap->nextFireTime(), 15.0);
    moveTo(pLate, 6.0f, 5.0f);
    // The second goblin arrives four seconds too early. The update does not fire, but still
    // empties the list of arrivals, so this one is lost for good.
    stepAt(11.0, pTrap);
    EXPECT_TRUE(pTrap->newTriggerers().empty()) << "cleared while recharging";
    // Both goblins are still inside and the trap is ready from 15 on, but in this mode only a new
    // arrival sets it off. A step of 0.25 is exact in binary, so the times carry no rounding.
    for (double t = 15.0; t < 17.0; t += 0.25)
        stepAt(t, pTrap);
    EXPECT_EQ(pEffector_->actors.size(), 1u) << "nobody new since";
}

TEST_F(TrapTest, ALimitOfTwoCastsAtTheTwoLowestIdsOrAtTwoDrawnByTheShuffle)
{
    VLLogTrap* pTrap = recordingTrap(VLLogTrap::FIRE_CONTINUOUS, VLLogTrap::TARGET_ALL_ACTORS, nullptr);
    pTrap->setCastingLimit(2);
    std::vector<std::uint32_t> ids;
    // The goblins stand at x = 5, 5.5, 6, 6.5 and 7, all within 1 of the centre. The check below
    // takes their ids to rise in the order they are made.
    for (int i = 0; i < 5; ++i)
        ids.push_back(makeMobile("goblin", 5.0f + 0.5f * static_cast<float>(i), 4.0f)->clientData());
    // Without the shuffle, targets are taken in ascending id order until the limit is reached: the
    // first two of five.
    stepAt(10.0, pTrap);
    EXPECT_EQ(pEffector_->actors, (std::vector<std::uint32_t>{ids[0], ids[1]}));

    pEffector_->actors.clear();
    pTrap->setRandomTargetOrder(true);
    // The seed is static, so it is set for traps as a whole rather than for this one.
    VLLogTrap::seedRandom(7);
    // Casting is called directly, without an update, so neither the recharge nor the arrivals play
    // a part. The same list goes in both times, leaving the seed as the only thing that decides
    // the draw.
    pTrap->castAtActors(ctl_vector<std::uint32_t>(ids.begin(), ids.end()));
    const std::vector<std::uint32_t> drawn = pEffector_->actors;
    ASSERT_EQ(drawn.size(), 2u);
    // The two are drawn without repetition, so one goblin cannot use up both casts.
    EXPECT_NE(drawn[0], drawn[1]);
    pEffector_->actors.clear();
    VLLogTrap::seedRandom(7);
    pTrap->castAtActors(ctl_vector<std::uint32_t>(ids.begin(), ids.end()));
    EXPECT_EQ(pEffector_->actors, drawn) << "the same seed draws the same";
}

TEST_F(TrapTest, NewActorsIncludeOneThatCameAndWentAndSkipADeletedOneWithoutUsingTheLimit)
{
    VLLogTrap* pTrap = recordingTrap(VLLogTrap::FIRE_CONTINUOUS, VLLogTrap::TARGET_NEW_ACTORS, nullptr);
    pTrap->setCastingLimit(2);
    VLLogMobileActor* pStays = makeMobile("goblin", 6.0f, 4.0f);
    VLLogMobileActor* pPasses = makeMobile("goblin", 6.0f, 5.0f);
    VLLogMobileActor* pDeleted = makeMobile("goblin", 5.0f, 4.0f);
    // Steps the navigation but not the trap, so arrivals pile up until the single update further
    // down.
    stepAt(10.0);
    moveTo(pPasses, 20.0f, 20.0f);
    stepAt(10.1);
    // One goblin has left, so two are inside, while all three remain among the new arrivals.
    EXPECT_EQ(pTrap->triggerers().size(), 2u);
    ASSERT_EQ(pTrap->newTriggerers().size(), 3u) << "kept until the update";
    // Takes the order from the trap's own list, so the test does not assume how arrivals are
    // sorted.
    std::vector<std::uint32_t> expected;
    for (const std::uint32_t id : pTrap->newTriggerers())
        if (id != pDeleted->clientData())
            expected.push_back(id);
    // Deleted between arrival and update: the goblin vanishes from those inside, but its id still
    // waits among the arrivals when the trap fires.
    delete pDeleted;
    EXPECT_EQ(pTrap->triggerers(), std::set<std::uint32_t>{pStays->clientData()}) << "the deletion dropped it";
    // Three ids meet a limit of 2. If the deleted goblin used up a cast, one of the two living
    // ones could go without.
    EXPECT_DOUBLE_EQ(pTrap->update(0.01, 0), 0.25);
    EXPECT_EQ(pEffector_->actors, expected) << "the one that came and went too; the deleted one used no cast";
    EXPECT_TRUE(pTrap->newTriggerers().empty());

    // All actors: only those inside at the update, in ascending id order.
    VLLogTrap* pAll = recordingTrap(VLLogTrap::FIRE_CONTINUOUS, VLLogTrap::TARGET_ALL_ACTORS, nullptr);
    // The recorder member now belongs to the second trap, so the checks from here on no longer see
    // the first trap's casts.
    VLLogMobileActor* pLast = makeMobile("goblin", 7.0f, 4.0f);
    stepAt(10.2);
    // The goblin is inside at 10.3 and out again at 10.4, when the trap gets its first update. It
    // is a new arrival, but this target mode asks who is inside now, so it is not hit.
    moveTo(pPasses, 6.0f, 5.0f);
    stepAt(10.3);
    moveTo(pPasses, 20.0f, 20.0f);
    stepAt(10.4, pAll);
    std::vector<std::uint32_t> inside{pStays->clientData(), pLast->clientData()};
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(pEffector_->actors, inside);
}

TEST_F(TrapTest, ARaceChangeInsideIsTestedAgainByRaceButNotByActor)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 4.0f, RACE_1);
    // One trap asks for race 2, which the goblin does not have yet, the other for this goblin by
    // id. Both cover the same circle, so any difference comes from the trigger.
    VLLogTrap* pByRace = recordingTrap(VLLogTrap::FIRE_CONTINUOUS, VLLogTrap::TARGET_ALL_ACTORS,
                                       new VLLogTrapTriggerRace(2));
    VLLogTrap* pByActor = recordingTrap(VLLogTrap::FIRE_CONTINUOUS, VLLogTrap::TARGET_ALL_ACTORS,
                                        new VLLogTrapTriggerActor(pGoblin->clientData()));
    stepAt(10.0);
    EXPECT_TRUE(pByRace->triggerers().empty());
    EXPECT_EQ(pByActor->triggerers().size(), 1u);

    // Subverted to race 2 without leaving the circle.
    pGoblin->physicalActor().setRace(RACE_2);
    // The notice alone prompts the new test; no navigation step follows. The race is set before
    // it, so that the triggers read the new one.
    pGoblin->notifyObservers(1, VLLogActor::RACE_CHANGED);
    EXPECT_EQ(pByRace->triggerers().size(), 1u);
    // The goblin counts as a new arrival from the moment it is accepted, although it has been
    // inside all along.
    EXPECT_EQ(pByRace->newTriggerers().size(), 1u);
    // The trigger by actor looks at the id only, so the change neither drops the goblin nor adds
    // it twice.
    EXPECT_EQ(pByActor->triggerers().size(), 1u);
    pGoblin->physicalActor().setRace(RACE_1);
    pGoblin->notifyObservers(1, VLLogActor::RACE_CHANGED);
    EXPECT_TRUE(pByRace->triggerers().empty()) << "no trigger accepts it any longer";
    EXPECT_EQ(pByActor->triggerers().size(), 1u);
}

TEST_F(TrapTest, FireOnceStaysSpentWhenActivatedAgainAndAnInactiveTrapCountsItsArrivalsAsNew)
{
    VLLogTrap* pOnce = recordingTrap(VLLogTrap::FIRE_ONCE, VLLogTrap::TARGET_LOCATION, nullptr);
    // Saved before the next call replaces the member with the second trap's recorder.
    RecordingEffector* pOnceCasts = pEffector_;
    VLLogTrap* pEach = recordingTrap(VLLogTrap::FIRE_ON_EACH_TRIGGER, VLLogTrap::TARGET_NEW_ACTORS, nullptr);
    pEach->setTrapActive(false);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 4.0f);
    // Only the first trap is updated, but the navigation step tells both circles of the goblin, so
    // the inactive trap collects its arrival as well.
    stepAt(10.0, pOnce);
    EXPECT_EQ(pOnceCasts->points.size(), 1u);
    EXPECT_TRUE(pOnce->isSpent());
    EXPECT_FALSE(pOnce->isActive()) << "the simulation no longer updates it";
    // Switching off and on again must not undo the spent state. The goblin is still inside, so a
    // trap brought back to life would fire in the loop.
    pOnce->setTrapActive(false);
    pOnce->setTrapActive(true);
    for (double t = 10.25; t < 12.0; t += 0.25)
    {
        // Here the traps are updated through the simulation rather than by hand, to see whether it
        // picks up the spent trap again.
        at(t);
        SimManager::instance().updateProcesses(1.0);
    }
    EXPECT_EQ(pOnceCasts->points.size(), 1u);

    // An inactive trap neither casts nor clears its arrivals. That differs from a recharging one,
    // which discards them.
    EXPECT_DOUBLE_EQ(pEach->update(0.01, 0), 0.25);
    EXPECT_TRUE(pEffector_->actors.empty()) << "inactive";
    EXPECT_EQ(pEach->newTriggerers().size(), 1u) << "kept while inactive";
    pEach->setTrapActive(true);
    // The goblin has not moved since 10, so the cast comes from the arrival kept while the trap
    // was inactive.
    stepAt(12.0, pEach);
    EXPECT_EQ(pEffector_->actors, std::vector<std::uint32_t>{pGoblin->clientData()});
}

TEST_F(TrapTest, ASavedTrapComesBackWithItsTriggerersNextFireTimeAndSpentStateAndHealsForReal)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 4.0f, RACE_1);
    VLLogMobileActor* pOther = makeMobile("goblin", 6.5f, 4.0f, RACE_1);
    // A real effector is used instead of the recording one, since the loaded trap has to cast its
    // spell at the end.
    auto* pTrap = new VLLogTrap(MexCircle2d(MexPoint2d(6.0f, 4.0f), 3.0f), new VLLogTrapEffector("heal"),
                                VLLogTrap::FIRE_ON_EACH_TRIGGER, VLLogTrap::TARGET_ALL_ACTORS);
    // The first trigger accepts both goblins by race, the second only one of them by id. Two kinds
    // are used so that both have to survive the saving.
    pTrap->addTrigger(new VLLogTrapTriggerRace(1));
    pTrap->addTrigger(new VLLogTrapTriggerActor(pOther->clientData()));
    pTrap->setName("spring");
    pTrap->setRechargeTime(4.0);
    // The limit and the target location are set to unusual values to show that they are not saved:
    // they come back as 0 and as the centre.
    pTrap->setCastingLimit(1);
    pTrap->setTargetLocation(MexPoint3d(1.0f, 2.0f, 3.0f));
    stepAt(10.0, pTrap);
    // Fired at 10 with a recharge time of 4. The loaded trap must keep 14 and not begin ready to
    // fire.
    EXPECT_DOUBLE_EQ(pTrap->nextFireTime(), 14.0);
    stepAt(10.25);

    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pTrap;
    }
    // Copied first, because the set belongs to the trap deleted on the next line.
    const std::set<std::uint32_t> triggerers = pTrap->triggerers();
    // The original goes before the load, so only the loaded trap watches the circle afterwards.
    delete pTrap;

    VLLogTrap* pLoaded = nullptr;
    {
        std::istringstream source(target.str(), std::ios::binary);
        PerIstream in(source);
        in >> pLoaded;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->name(), "spring");
    EXPECT_EQ(pLoaded->triggerers(), triggerers);
    EXPECT_EQ(pLoaded->triggers().size(), 2u);
    EXPECT_DOUBLE_EQ(pLoaded->nextFireTime(), 14.0);
    EXPECT_DOUBLE_EQ(pLoaded->rechargeTime(), 4.0);
    EXPECT_EQ(pLoaded->triggerCircle().circle().centre(), MexPoint2d(6.0f, 4.0f));
    EXPECT_EQ(pLoaded->targetLocation(), MexPoint3d(6.0f, 4.0f, 0.0f)) << "not saved: the centre";
    EXPECT_EQ(pLoaded->castingLimit(), 0u);
    EXPECT_FALSE(pLoaded->randomTargetOrder());
    EXPECT_TRUE(VLLogScenarioImpl::instance().traps().empty()) << "a loaded trap is not listed again";
    ASSERT_NE(pLoaded->effector().spell(), nullptr);
    EXPECT_EQ(pLoaded->effector().spell()->name(), "heal");
    EXPECT_FALSE(pLoaded->effector().spell()->hasCaster());

    // The loaded trap's spell heals a hurt goblin, without a caster.
    const std::int32_t full = pGoblin->hitPoints();
    // The goblin starts 20 below full, leaving room for the healing to show. Only a rise is
    // checked, so the amount the spell restores may change without breaking the test.
    pGoblin->setHitPoints(full - 20, true);
    // Calls the effector directly, so recharge time, triggers and limit have no say in whether the
    // spell is cast.
    pLoaded->effector().castAt(pGoblin);
    for (double t = 14.0; t < 18.0; t += 0.25)
        stepAt(t);
    EXPECT_GT(pGoblin->hitPoints(), full - 20);
    deleteWithProcess(pLoaded);

    // A spent fire-once trap stays spent.
    VLLogTrap* pOnce = recordingTrap(VLLogTrap::FIRE_ONCE, VLLogTrap::TARGET_LOCATION, nullptr);
    // This update fires the trap and so spends it, which has to happen before it is saved.
    stepAt(20.0, pOnce);
    ASSERT_TRUE(pOnce->isSpent());
    std::ostringstream onceTarget(std::ios::binary);
    {
        PerOstream out(onceTarget);
        out << pOnce;
    }
    VLLogTrap* pOnceLoaded = nullptr;
    std::istringstream onceSource(onceTarget.str(), std::ios::binary);
    PerIstream in(onceSource);
    in >> pOnceLoaded;
    ASSERT_FALSE(in.failed()) << in.errorText();
    EXPECT_TRUE(pOnceLoaded->isSpent());
    // The loaded copy came with a process of its own, so both are deleted here, trap first.
    deleteWithProcess(pOnceLoaded);
}
} // namespace
