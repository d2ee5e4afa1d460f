// Reading scenario files: the demo scenarios of greenvale, the top-level keywords of each game
// type, the race blocks with their camera and actor lines, and the failures that stop a load and
// leave the world without its navigation space and fog-of-war grid.

#include "game/logic/scenario/tests/scenariofixture.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/avoidancearea.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/trap.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/usererror.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "testsupport/testfolder.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"

#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

namespace scntest
{
namespace
{
namespace fs = std::filesystem;

VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

VLLogCameras& cameras()
{
    return VLLogCameras::instance();
}

// The classes of the race's actors, in registration order.
std::string classesOf(std::int32_t race)
{
    // Names are joined by single spaces with none in front, so a race without actors gives an
    // empty text and a test can compare a whole roster, order and repeats included.
    std::string text;
    for (const VLLogActor* pActor : scenario().raceActors(race))
        text += (text.empty() ? "" : " ") + std::string(pActor->physicalData().name());
    return text;
}

// A single-player file: the races hero (pc) and foe (ai), then the text.
std::string withRaces(const std::string& text)
{
    return "races\n{\nrace hero pc\nrace foe ai\n}\n" + text;
}

class ScenarioReader : public ScenarioTest
{
};

// Loads one scenario three times: whole from the demo folder, then as two spoiled copies. The
// first copy fails in a race block, the second after traps, objects and places have been made, so
// together they check what a failed load has to undo at different depths.
TEST_F(ScenarioReader, TheDemoSinglePlayerScenarioBuildsItsWorld)
{
    // loadText() lends the cast itself but gameData() does not, so a test that calls load()
    // directly has to lend it first.
    scenario().setCastOfCharacters(pCast_.get());
    ASSERT_TRUE(scenario().load(gameData("data/scenarios/greenvale/sp_greenvale.scn")));

    EXPECT_TRUE(scenario().hasRaces());
    EXPECT_TRUE(scenario().hasNavigation());
    EXPECT_NE(scenario().fogOfWarHandler(), nullptr);
    EXPECT_TRUE(scenario().fogOfWarEnabled()) << "the hero's race is local";
    ASSERT_EQ(scenario().logicalRaces().size(), 2u);
    EXPECT_EQ(scenario().raceName(1), "hero") << "declared \"Hero\"";
    EXPECT_EQ(scenario().raceName(2), "raiders");
    EXPECT_EQ(scenario().localRace(), 1);
    EXPECT_EQ(scenario().race(1).type(), VLLogRaceType::PC);
    EXPECT_EQ(scenario().race(2).type(), VLLogRaceType::AI);
    EXPECT_EQ(scenario().disposition(1, 2), Disposition::ENEMY);
    EXPECT_EQ(scenario().disposition(2, 1), Disposition::ENEMY);
    EXPECT_EQ(scenario().race(2).aiProfileName(), "qb1");
    EXPECT_EQ(scenario().race(2).amblePoints().size(), 2u);

    EXPECT_EQ(classesOf(1), "wizard_law goblin archer");
    EXPECT_EQ(classesOf(2), "wizard_chaos wolf bat goblin") << "the goblin of the instances file";
    // Race 0 is no_race, so these are the actors that belong to neither the hero nor the raiders.
    EXPECT_EQ(classesOf(0), "tower shrine");
    // Comparing the flag with a condition checks both sides in one loop: the archer must be
    // protected, the wizard and the goblin must not be.
    for (const VLLogActor* pActor : scenario().raceActors(1))
        EXPECT_EQ(pActor->isDeathProtected(), pActor->physicalData().name() == "archer") << pActor->physicalData().name();
    ASSERT_TRUE(pCast_->hasPcCharacter());
    EXPECT_EQ(pCast_->pcCharacter().label(), VLLogCharacterLabel("hero", "wizard_law"));
    // The cast to a wizard rests on registration order: wizard_chaos heads race 2's roster, as
    // compared above.
    EXPECT_EQ(static_cast<const VLLogWizard*>(scenario().raceActors(2).front())->aiStateName(), "wander");
    // The hero's zenith camera, then the flight and ground cameras.
    EXPECT_EQ(cameras().nCameras(), 3u);
    // Fatal, because the two elements are indexed next and a shorter list would be read past its
    // end.
    ASSERT_EQ(scenario().traps().size(), 2u);
    const VLLogTrap& pond = *scenario().traps()[0];
    EXPECT_EQ(pond.name(), "pond_trap");
    EXPECT_EQ(pond.fireMode(), VLLogTrap::FIRE_ON_EACH_TRIGGER);
    EXPECT_EQ(pond.targetLocation(), MexPoint3d(6.0f, 4.0f, 0.0f));
    EXPECT_TRUE(pond.isTrapActive());
    const VLLogTrap& spring = *scenario().traps()[1];
    EXPECT_EQ(spring.name(), "spring");
    EXPECT_EQ(spring.castingLimit(), 2u);
    EXPECT_TRUE(spring.randomTargetOrder());
    EXPECT_FALSE(spring.isTrapActive());
    const VLLogAvoidanceAreaI* pPond = scenario().avoidanceAreaManager().findByName("pond");
    ASSERT_NE(pPond, nullptr);
    EXPECT_EQ(pPond->racesNotUsing(), ctl_vector<std::int32_t>{1}) << "the hero's people wade through";
    EXPECT_TRUE(pPond->hasNavigationArea());
    // The places of power on open grass, the first on a knoll.
    ASSERT_EQ(scenario().nPlacesOfPower(), 2u);
    EXPECT_EQ(scenario().placesOfPower()[0]->zone().name(), "popzone(10,8)");
    EXPECT_TRUE(scenario().placesOfPower()[0]->hasFloor());
    EXPECT_EQ(scenario().placesOfPower()[1]->worldId(), 7001u);
    EXPECT_EQ(scenario().placesOfPower()[1]->zone().name(), "popzone(5,15)");
    // Ended by hand so that the emptied areas and places can be checked, and so that the spoiled
    // copy does not start on top of this battle.
    scenario().teardown();
    EXPECT_TRUE(scenario().avoidanceAreaManager().areas().empty());
    EXPECT_EQ(scenario().nPlacesOfPower(), 0u);

    // A broken copy: the computer race without its profile.
    std::ifstream in("data/scenarios/greenvale/sp_greenvale.scn");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The offset is kept because the same words are put back there for the third load. The
    // assertion below stops the test if the demo file no longer holds them, since erase() throws
    // when given npos.
    const std::size_t profile = text.find("ai_profile qb1");
    ASSERT_NE(profile, std::string::npos);
    text.erase(profile, std::string("ai_profile qb1").size());
    // The hero's race is read before the raiders' block fails for want of a profile. The races
    // therefore stay known afterwards, while the actors already made and the navigation space are
    // gone.
    EXPECT_FALSE(loadText(text));
    EXPECT_TRUE(scenario().hasRaces());
    EXPECT_TRUE(scenario().allActors().empty()) << "the hero's actors went before the navigation space";
    EXPECT_FALSE(scenario().hasNavigation());
    // What a peer announces now finds no battle to join.
    const MexTransform3d there(MexPoint3d(5.0f, 5.0f, 0.0f));
    // Both makers have to return null and register nothing; the empty actor list after the two
    // calls confirms the second half.
    EXPECT_EQ(VLLogActorMaker::createMobileActorFromNetwork(1234, RACE_2, "goblin", there, 10, 10, VLLogActor::CREATURE),
              nullptr);
    EXPECT_EQ(VLLogActorMaker::createWizardFromNetwork(1235, RACE_2, "wizard_chaos", there, nullptr, 50, 50), nullptr);
    EXPECT_TRUE(scenario().allActors().empty());

    // A failure after the traps: they go before the navigation space too.
    text.insert(profile, "ai_profile qb1");
    // With the profile back in place the scenario itself is whole again, and what fails is the
    // "9lives" line of the appended music block. By then traps, objects and places exist, so the
    // checks below have something to find if the clean-up misses it. No teardown comes between, so
    // this also loads over the remains of a failed load.
    EXPECT_FALSE(loadText(text + "\nmusic_channels\n{\n9lives\n}\n"));
    EXPECT_TRUE(scenario().traps().empty());
    EXPECT_TRUE(scenario().worldObjectsStore().handHeldObjects().empty())
        << "the apple and the mana sprite went before the navigation space";
    EXPECT_EQ(scenario().nPlacesOfPower(), 0u) << "the places went before the navigation space";
    EXPECT_FALSE(scenario().hasNavigation());
    EXPECT_EQ(scenario().fogOfWarHandler(), nullptr);
    EXPECT_FALSE(scenario().fogOfWarEnabled());
}

// The campaign's second region has a battle of its own on greenvale: the raiders hold the raised
// grass with a watchtower, and a gate leads back down.
TEST_F(ScenarioReader, TheRidgeHasABattleOfItsOwn)
{
    scenario().setCastOfCharacters(pCast_.get());
    ASSERT_TRUE(scenario().load(gameData("data/scenarios/greenvale/sp_ridge.scn")));
    EXPECT_EQ(scenario().raceName(1), "hero");
    EXPECT_EQ(scenario().raceName(2), "raiders");
    EXPECT_EQ(scenario().disposition(1, 2), Disposition::ENEMY);
    EXPECT_EQ(scenario().race(2).aiProfileName(), "qb1");
    EXPECT_EQ(classesOf(1), "wizard_law goblin archer");
    EXPECT_EQ(classesOf(2), "wizard_chaos tower goblin wolf goblin") << "the goblin of the instances file last";
    // An empty roster means that no actor is without a race here. The tower that race 0 holds in
    // sp_greenvale.scn has its counterpart among the raiders in this one.
    EXPECT_EQ(classesOf(0), "");
    ASSERT_TRUE(pCast_->hasPcCharacter());
    EXPECT_EQ(pCast_->pcCharacter().label(), VLLogCharacterLabel("hero", "wizard_law"));
    ASSERT_EQ(scenario().entryExitPortals().size(), 1u);
    EXPECT_EQ(scenario().entryExitPortals()[0]->name(), "south_gate");
    EXPECT_EQ(scenario().nPlacesOfPower(), 2u);
}

// The loop varies the first keyword, while the text itself mixes the case of names, types and
// other keywords. The hero is declared as "Hero", allied as "HERO" and looked up as "hero", so the
// test passes only if all three fold to one name.
TEST_F(ScenarioReader, KeywordsAndNamesAreReadInLowerCase)
{
    for (const char* keyword : {"RACES", "Races", "races"})
    {
        ASSERT_TRUE(loadText(std::string(keyword) + "\n{\nRACE Hero PC\nrace Foe Computer\n}\n"
                             "DISPOSITIONS\n{\nAllies HERO foe\n}\n"
                             "race\n{\nname no_race\nactor TOWER position 4 15\n}\n"))
            << keyword;
        EXPECT_TRUE(scenario().raceIsKnown("hero"));
        EXPECT_TRUE(scenario().raceIsKnown("foe"));
        // "Computer" is accepted as another word for "ai". The type comes from the races block
        // alone, since foe has no race block in this text.
        EXPECT_EQ(scenario().race(2).type(), VLLogRaceType::AI) << "no race block typed it: " << keyword;
        // The text allies hero with foe, which is 1 toward 2. Asking for 2 toward 1 shows that one
        // line sets both directions.
        EXPECT_EQ(scenario().disposition(2, 1), Disposition::ALLY);
        EXPECT_EQ(classesOf(0), "tower") << "no_race fills race 0 without an AI profile";
        scenario().teardown();
    }
}

// Each text fails the load, which leaves no navigation space or fog-of-war grid.
TEST_F(ScenarioReader, FailuresStopTheLoad)
{
    // Each entry is built around the one fault it names, and the table checks that the load fails,
    // not which message it gives. Token counts include the keyword: "actor goblin position 5 5
    // prevent_death" has six and fails, while a line of the same shape with an "x" behind it has
    // seven and loads in ActorLinesTakeTheirOptions. Seven are not enough by themselves: with
    // "portmanteau" as the seventh, nothing is left to be its name.
    const struct
    {
        const char* what;
        std::string text;
        // The type decides as much as the text does: a races block belongs to single player and is
        // refused in the other two types, whose races come from handInRaces(). A name in a race
        // block is likewise refused in a skirmish.
        VLLogGameType type;
    } cases[] = {
        {"dispositions before races", "dispositions\n{\nallies a b\n}\n", VLLogGameType::SINGLE_PLAYER_GAME},
        {"races in a skirmish", "races\n{\nrace hero pc\n}\n", VLLogGameType::SKIRMISH_GAME},
        {"races in multiplayer", "races\n{\nrace hero pc\n}\n", VLLogGameType::MULTIPLAYER_GAME},
        {"a race named twice", "races\n{\nrace hero pc\nrace hero ai\n}\n", VLLogGameType::SINGLE_PLAYER_GAME},
        {"a race of no type", "races\n{\nrace hero wizard\n}\n", VLLogGameType::SINGLE_PLAYER_GAME},
        {"a ninth race", "races\n{\nrace a pc\nrace b ai\nrace c ai\nrace d ai\nrace e ai\nrace f ai\n"
                         "race g ai\nrace h ai\nrace i ai\n}\n",
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"a disposition of a race toward itself", withRaces("dispositions\n{\nallies hero hero\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"an AI race without a profile", withRaces("race\n{\nname foe\n}\n"), VLLogGameType::SINGLE_PLAYER_GAME},
        {"a race block without a name", withRaces("race\n{\nactor goblin position 5 5\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"an unknown line in a race block", withRaces("race\n{\nname hero\nfly away\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"an actor line of six tokens", withRaces("race\n{\nname hero\nactor goblin position 5 5 prevent_death\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"an actor line without position", withRaces("race\n{\nname hero\nactor goblin at 5 5\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"portmanteau without its name", withRaces("race\n{\nname hero\nactor goblin position 5 5 x portmanteau\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"spell_tactics without its name",
         withRaces("race\n{\nname hero\nactor goblin position 5 5 x spell_tactics\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"azimuth without its value", withRaces("race\n{\nname hero\ncamera vl_zenith position 5 5 x azimuth\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"a camera line of six tokens", withRaces("race\n{\nname hero\ncamera vl_zenith position 5 5 azimuth\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"an incoming actor of another portal",
         withRaces("race\n{\nname hero\nincoming_actor goblin\n{\nstart_transform gate_north 5 5 0 0 0 0\n}\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"an extended actor without its start",
         withRaces("race\n{\nname hero\nactor_ex goblin\n{\nprevent_death true\n}\n}\n"),
         VLLogGameType::SINGLE_PLAYER_GAME},
        {"a close before the open", "races\n}\n", VLLogGameType::SINGLE_PLAYER_GAME},
        {"a block the file ends in", "races\n{\nrace hero pc\n", VLLogGameType::SINGLE_PLAYER_GAME},
        {"a network race block with a name", "race\n{\nname hero\n}\n", VLLogGameType::SKIRMISH_GAME},
        {"an override of no race", "scanner_race_overrides\n{\nrace_1 display_as nobody\n}\n",
         VLLogGameType::SINGLE_PLAYER_GAME},
    };
    // All cases share the one world made by SetUp(), so the battle is ended after each of them.
    // EXPECT with the case's name lets the rest of the table run after a miss and tells which
    // entry it was.
    for (const auto& c : cases)
    {
        EXPECT_FALSE(loadText(c.text, c.type)) << c.what;
        EXPECT_FALSE(scenario().hasNavigation()) << c.what;
        EXPECT_EQ(scenario().fogOfWarHandler(), nullptr) << c.what;
        EXPECT_FALSE(scenario().fogOfWarEnabled()) << c.what;
        scenario().teardown();
    }
}

// Two loads set skipping apart from failing. An unknown keyword costs warnings and the load still
// succeeds; an unknown actor class raises the recoverable error count and the load returns false.
TEST_F(ScenarioReader, AnUnknownClassFailsAndAnUnknownKeywordIsSkippedNamingFileAndLine)
{
    BaseUserError& errors = BaseUserError::instance();
    // The error singleton writes into this local stream, so it has to be detached with
    // setStream(nullptr) before the function ends. The load results are kept in variables and
    // checked after that.
    std::ostringstream log;
    errors.setStream(&log);
    // The counts belong to the singleton and may already be above zero, so the checks compare with
    // these starting values.
    const std::uint32_t recoverable = errors.recoverableErrorCount();
    const std::uint32_t warnings = errors.warningCount();
    const bool skipped =
        loadText(withRaces("weather\n{\nrain\n}\nrace\n{\nname hero\nactor goblin position 5 5\n}\n"));
    const std::string skippedLog = log.str();
    // Checked before the second load can add warnings of its own. "weather" gives one and "rain"
    // the other; the braces around it give none.
    EXPECT_EQ(errors.warningCount(), warnings + 2) << "the keyword and the block's line";
    scenario().teardown();
    // Emptied so that the search for "unicorn" sees the second load's messages alone.
    log.str("");
    const bool unknown = loadText(withRaces("race\n{\nname hero\nactor unicorn position 5 5\n}\n"));
    errors.setStream(nullptr);

    EXPECT_TRUE(skipped);
    EXPECT_NE(skippedLog.find("scenario.scn line 6: \"weather\""), std::string::npos) << skippedLog;
    EXPECT_NE(skippedLog.find("scenario.scn line 8: \"rain\""), std::string::npos) << skippedLog;
    EXPECT_FALSE(unknown);
    EXPECT_GT(errors.recoverableErrorCount(), recoverable);
    EXPECT_NE(log.str().find("scenario.scn line 9: \"unicorn\""), std::string::npos) << log.str();
}

// A number beyond a float's range would make an actor, a camera or a place at infinity or NaN: each
// such line fails the load with the reader's message naming the file, the line and the value.
TEST_F(ScenarioReader, NumbersBeyondAFloatsRangeAreRefusedNamingFileAndLine)
{
    const std::string hero = "race\n{\nname hero\n";
    const std::string trap = "traps\n{\ntrap\n{\nassociated_spell heal\ntrigger_any\nfire_once\n";
    // The largest float is about 3.4e38, so 1e39 is too big for a float yet fits a double. 1e400
    // is beyond a double as well, whose limit is about 1.8e308, and "inf" is infinite as written.
    // A check that caught just one of these kinds would let another entry through.
    const struct
    {
        const char* what;
        std::string text;
        // The part of the message to look for. Most entries expect the line and the offending word
        // in quotes; the extended actor's and the portal's transforms are named as a whole, and
        // their entries expect no line number.
        std::string message;
    } cases[] = {
        {"a creature", hero + "actor goblin position 1e39 5\n}\n", "line 9: \"1e39\" lies beyond"},
        {"a wizard", hero + "actor wizard_law position 5 -1e39 portmanteau start\n}\n", "line 9: \"-1e39\" lies"},
        {"past a double", hero + "actor goblin position 1e400 5\n}\n", "line 9: \"1e400\" lies beyond"},
        {"infinity", hero + "actor goblin position 5 inf\n}\n", "line 9: \"inf\" lies beyond"},
        {"an extended actor", hero + "actor_ex goblin\n{\nstart_transform 1e39 5 0 0 0 0\n}\n}\n",
         "start_transform lies beyond"},
        {"an incoming actor", hero + "incoming_actor wolf\n{\nstart_transform gate_south 2 2 1e39 0 0 0\n}\n}\n",
         "line 11: \"1e39\" lies beyond"},
        {"an amble point", hero + "amble_point ( 1e39 5 )\n}\n", "line 9: the amble point lies beyond"},
        {"a camera", hero + "camera vl_zenith position 1e39 6\n}\n", "line 9: \"1e39\" lies beyond"},
        {"a camera's azimuth", hero + "camera vl_zenith position 5 6 azimuth 1e39\n}\n", "line 9: \"1e39\""},
        {"a place", "places\n{\nplace_of_power position 1e39 5 minimum_recommended_military_strength 200\n}\n",
         "line 8: \"1e39\" lies beyond"},
        {"a place's strength", "places\n{\nplace_of_power position 5 5 minimum_recommended_military_strength 1e39\n}\n",
         "line 8: \"1e39\" lies beyond"},
        {"a place of a random group",
         "places\n{\nrandom_group\n{\nplace_of_power position 5 5 minimum_recommended_military_strength 1\n"
         "place_of_power position 5 1e39 minimum_recommended_military_strength 1\n}\n}\n",
         "line 11: \"1e39\" lies beyond"},
        {"a zone", "independent_strategic_zones\n{\nround_zone centre 15 5 radius 1e39 strength 250\n}\n",
         "line 8: \"1e39\" lies beyond"},
        {"an avoidance area", "avoidance_areas\n{\navoidance_area centre 6 4 radius 3 height 1e39\n}\n",
         "line 8: \"1e39\" lies beyond"},
        {"a trap", trap + "position 1e39 4 0\nrange 3\ntarget_new_actors\n}\n}\n", "line 13: \"1e39\" lies beyond"},
        {"a trap's range", trap + "position 6 4 0\nrange 1e39\ntarget_new_actors\n}\n}\n", "line 14: \"1e39\" lies beyond"},
        {"a trap's target", trap + "position 6 4 0\nrange 3\ntarget_location 1 2 1e39\n}\n}\n",
         "line 15: \"1e39\" lies beyond"},
        {"an object", "objects\n{\nfood apple position 12 1e39 regen\n}\n", "line 8: \"1e39\" lies beyond"},
        {"an object's regeneration radius", "objects\n{\nfood apple position 12 3 regen radius 1e39\n}\n",
         "line 8: the regeneration radius lies beyond"},
        {"a portal", "entry_exit_portals\n{\nentry_exit_portal gate\n{\nmodel portal\ntrigger_distance 2\n"
                     "transform 15 1e39 0 0 0 0\n}\n}\n",
         "the portal's transform lies beyond"},
    };
    BaseUserError& errors = BaseUserError::instance();
    for (const auto& c : cases)
    {
        // A fresh log for each case keeps one case's message from satisfying the next case's
        // search. It is detached right after the load, before it goes out of scope at the end of
        // the iteration.
        std::ostringstream log;
        errors.setStream(&log);
        EXPECT_FALSE(loadText(withRaces(c.text))) << c.what;
        errors.setStream(nullptr);
        // The file name is searched for separately because the expected part does not include it.
        EXPECT_NE(log.str().find("scenario.scn "), std::string::npos) << c.what << ": " << log.str();
        EXPECT_NE(log.str().find(c.message), std::string::npos) << c.what << ": " << log.str();
        EXPECT_TRUE(scenario().allActors().empty()) << c.what;
        EXPECT_EQ(scenario().nPlacesOfPower(), 0u) << c.what;
        scenario().teardown();
    }
    // Tiny numbers are 0 and texts that are no number read 0, as before.
    ASSERT_TRUE(loadText(withRaces(hero + "actor goblin position 1e-50 x\n}\n")));
    ASSERT_EQ(scenario().raceActors(1).size(), 1u);
    // 1e-50 lies below the smallest float, about 1.4e-45, so it becomes 0 instead of being
    // refused. The "x" stands where the second coordinate belongs and does not stop the load; the
    // check here covers the first coordinate.
    EXPECT_NEAR(scenario().raceActors(1).front()->pEntity()->globalTransform().position().x(), 0.0f, 0.5f);
}

// One hero block mixes the three ways to bring in an actor: plain lines, an extended block and an
// incoming block. On plain lines prevent_death need not follow the coordinates directly: it is the
// sixth of seven tokens for the wolf and the eighth of ten for the archer, and both end up
// protected. The words around it that mean nothing are passed over.
TEST_F(ScenarioReader, ActorLinesTakeTheirOptions)
{
    ASSERT_TRUE(loadText(withRaces("race\n{\nname hero\n"
                                   "actor goblin position 5 5\n"
                                   "actor wolf position 6 5 prevent_death x\n"
                                   "actor archer position 7 5 a b prevent_death c d\n"
                                   "actor bat position 8 5 portmanteau start\n"
                                   "actor_ex goblin\n{\nstart_transform 9 5 0 0 0 0\ninstance_name scout\n}\n"
                                   "incoming_actor wolf\n{\nstart_transform gate_north 2 2 0 0 0 0\n"
                                   "start_transform gate_south 11 5 0 0 0 0\nprevent_death\nsomething else\n}\n"
                                   "}\n")));
    EXPECT_EQ(classesOf(1), "goblin wolf archer goblin wolf")
        << "ten tokens read; a creature given a portmanteau is not made";
    // The indexes follow the file's order with the bat left out: goblin 0, wolf 1, archer 2, the
    // scout 3 and the incoming wolf 4.
    const ctl_vector<VLLogActor*>& actors = scenario().raceActors(1);
    ASSERT_EQ(actors.size(), 5u);
    // gameData() names gate_south as the entry portal, so the start given for gate_north, with x
    // 2, is passed over and the one with x 11 is taken. A block that has a start for gate_north
    // alone fails the load, as FailuresStopTheLoad checks.
    EXPECT_NEAR(actors[4]->pEntity()->globalTransform().position().x(), 11.0f, 0.5f) << "the entry portal's start";
    EXPECT_TRUE(actors[4]->isDeathProtected());
    EXPECT_FALSE(actors[0]->isDeathProtected());
    EXPECT_TRUE(actors[1]->isDeathProtected());
    EXPECT_TRUE(actors[2]->isDeathProtected());
    EXPECT_EQ(actors[3]->instanceName(), "scout");
    EXPECT_NEAR(actors[3]->pEntity()->globalTransform().position().x(), 9.0f, 0.5f);
}

TEST_F(ScenarioReader, CameraLinesAddZenithCameras)
{
    ASSERT_TRUE(loadText(withRaces("race\n{\nname hero\ncamera vl_zenith position 5 6 x 90\n}\n")));
    ASSERT_EQ(cameras().nCameras(), 3u);
    MexEulerAngles angles;
    cameras().currentCamera().globalTransform().rotation(angles);
    // The last token counts only behind the word "azimuth". Here an "x" stands in that place, so
    // the 90 is ignored and the camera keeps its default of -90 degrees, about -1.5708. The next
    // text has the word and gets +90 degrees, so the opposite signs keep an ignored option from
    // passing for an applied one.
    EXPECT_NEAR(float(angles.azimuth()), float(-std::numbers::pi / 2), 1e-4) << "unrotated: the registry's angles";
    scenario().teardown();

    ASSERT_TRUE(loadText(withRaces("race\n{\nname hero\ncamera vl_zenith position 5 6 azimuth 90\n}\n")));
    cameras().currentCamera().globalTransform().rotation(angles);
    EXPECT_NEAR(float(angles.azimuth()), float(std::numbers::pi / 2), 1e-4);
    EXPECT_NEAR(float(angles.roll()), 0.0f, 1e-4);
}

// The text has no races block: race_1, race_2, race_3 and no_race stand for the numbers 1, 2, 3
// and 0 by themselves. The race on the left is shown as the one on the right, and a race without a
// line, such as 5, maps to itself.
TEST_F(ScenarioReader, ScannerOverridesMapRaces)
{
    ASSERT_TRUE(loadText("scanner_race_overrides\n{\nrace_2 display_as race_1\nno_race display_as race_3\n}\n"));
    EXPECT_EQ(scenario().scannerOverride(2), 1);
    EXPECT_EQ(scenario().scannerOverride(0), 3);
    EXPECT_EQ(scenario().scannerOverride(5), 5);
}

// The races come from handInRaces() and not from the file, so they have to be handed in before the
// load; their order makes hero 1 and foe 2. The file's race block has no name and counts for its
// camera. The wizards' classes come from the slots filled by gameData(), and with no dispositions
// block in the text, the hostility both ways is what the load sets by itself.
TEST_F(ScenarioReader, SkirmishRacesAreHostileAndGetTheirWizardsAfterTheFile)
{
    handInRaces({{VLLogRaceType::PC, "hero"}, {VLLogRaceType::AI, "foe"}});
    ASSERT_TRUE(loadText("race\n{\ncamera vl_zenith position 5 5\nactor goblin position 1 1\n}\n",
                         VLLogGameType::SKIRMISH_GAME));
    EXPECT_EQ(scenario().disposition(1, 2), Disposition::ENEMY);
    EXPECT_EQ(scenario().disposition(2, 1), Disposition::ENEMY);
    EXPECT_EQ(scenario().localRace(), 1);
    EXPECT_EQ(scenario().race(2).aiProfileName(), "qb1") << "reset to the class's quick-battle profile";
    EXPECT_EQ(classesOf(1), "wizard_law") << "actor lines are ignored";
    // Fatal, because front() below needs an actor to be there and the cast needs that actor to be
    // a wizard.
    ASSERT_EQ(classesOf(2), "wizard_chaos");
    const auto* pFoe = static_cast<const VLLogWizard*>(scenario().raceActors(2).front());
    EXPECT_EQ(pFoe->aiStateName(), "quickbattle_default");
    EXPECT_TRUE(pCast_->contains(VLLogCharacterLabel("foe", "wizard_chaos")));
    EXPECT_TRUE(pCast_->find(VLLogCharacterLabel("hero", "wizard_law")).isOnStage());
    // The file's camera, then the flight and ground cameras.
    EXPECT_EQ(cameras().nCameras(), 3u);
    scenario().teardown();

    handInRaces({{VLLogRaceType::PC, "hero"}, {VLLogRaceType::AI, "foe"}});
    ASSERT_TRUE(loadText("race\n{\ncamera vl_zenith position 5 5\n}\n", VLLogGameType::MULTIPLAYER_GAME));
    // The same camera line gave three cameras in the skirmish above; here the file's own is the
    // only one.
    EXPECT_EQ(cameras().nCameras(), 1u) << "no flight or ground camera in multiplayer";
}
} // namespace
} // namespace scntest
