// The logic's scenario actions of one actor, the world, the outcome and the races: their blocks
// in both styles, what they do when performed (again), their reports, and their saved forms.

#include "game/logic/scripting/modifyactorattributes.hpp"
#include "game/logic/scripting/outcomeactions.hpp"
#include "game/logic/scripting/raceactions.hpp"
#include "game/logic/scripting/tests/actionworld.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"
#include "game/logic/scripting/worldactions.hpp"

#include "game/logic/scenario/avoidancearea.hpp"
#include "game/logic/scenario/avoidanceareamanager.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/milestone.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"
#include "game/logic/services/persistence.hpp"

#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/truecondition.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace scripttest;
using scntest::TestActor;

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

// Prints hold the addresses of the action and its condition.
std::string withoutAddresses(const std::string& text)
{
    // A match takes 0x and the lower-case hexadecimal digits after it, so an address of any length
    // shrinks to one @ and the prints of two different objects can be compared as text.
    return std::regex_replace(text, std::regex("0x[0-9a-f]+"), "@");
}

// The given lines go in after the actor block, which picks the goblin of race chaos. They must end
// in a newline, or the closing brace would join the last of them; an empty string is fine and
// leaves a block with the actor alone.
std::string modifyBlock(const std::string& lines)
{
    return "modify_actor_attributes m always\n{\nactor\n{\nname goblin\nrace chaos\n}\n" + lines + "}\n";
}

// Gives each test one goblin of race 2, the number that the scripts call chaos, so that the actor
// block from modifyBlock finds it. The pointer is a plain one: a test that deletes the goblin must
// not touch pGoblin_ afterwards, as nothing sets it back to null.
class FrameActions : public ActionWorldTest
{
protected:
    void SetUp() override
    {
        ActionWorldTest::SetUp();
        pGoblin_ = makeActor("goblin", 2);
        // With a maximum of 25, half comes to 12.5, so a ratio line shows whether the result is
        // cut or rounded.
        pGoblin_->setMaxHitPoints(25);
        pGoblin_->setHitPoints(25);
    }

    TestActor* pGoblin_ = nullptr;
};
} // namespace

TEST_F(FrameActions, HitPointLinesSetTheirTruncatedValue)
{
    struct Case
    {
        const char* lines;
        std::int32_t hitPoints;
    };
    // Fractions are cut: 12.9 gives 12, and 0.5 of 25 is 12.5, which also gives 12. An hp line
    // with no number or with two sets 0, as does a block without any line. The later line wins, so
    // hp 7 followed by a ratio of 0.2 gives 5. For 1e1xyz the leading number counts, 10, and a
    // ratio of 2 would be 50 but stops at the maximum of 25.
    const Case cases[] = {{"hp 12.9\n", 12},          {"hp_ratio 0.5\n", 12},  {"hp\n", 0},
                          {"hp 3 4\n", 0},            {"", 0},                 {"hp 7\nhp_ratio 0.2\n", 5},
                          {"HP 9\n", 9},              {"hp 1e1xyz\n", 10},     {"hp_ratio 2\n", 25}};
    for (const Case& c : cases)
    {
        // Several cases in a row expect 0. Without going back to 25, such a case would also pass
        // on the 0 that the one before it had left.
        pGoblin_->setHitPoints(25);
        std::unique_ptr<SimAction> pAction = parse(modifyBlock(c.lines));
        ASSERT_NE(pAction, nullptr);
        EXPECT_TRUE(perform(*pAction));
        EXPECT_EQ(pGoblin_->hitPoints(), c.hitPoints) << c.lines;
    }
}

TEST_F(FrameActions, BothPlacesOfTheOpeningBraceAndCapitalsAreRead)
{
    // The first text has the brace at the end of the keyword line and capitals throughout, the
    // second has the brace on its own line and small letters. Both must find the same goblin and
    // set the same value.
    for (const char* text : {"MODIFY_ACTOR_ATTRIBUTES m always {\nActor\n{\nNAME Goblin\nRACE Chaos\n}\nHp 6\n}\n",
                             "modify_actor_attributes m always\n{\nactor\n{\nname goblin\nrace chaos\n}\nhp 6\n}\n"})
    {
        pGoblin_->setHitPoints(25);
        std::unique_ptr<SimAction> pAction = parse(text);
        // A cast to a reference throws std::bad_cast if the parser made another class, so the test
        // fails here instead of going on with a null pointer.
        auto& action = dynamic_cast<VLLogActionModifyActorAttributes&>(*pAction);
        EXPECT_EQ(action.actor(), pGoblin_) << text;
        perform(action);
        EXPECT_EQ(pGoblin_->hitPoints(), 6) << text;
    }
}

TEST_F(FrameActions, KillOvercomesImmunityAndDeathProtection)
{
    // The immunity reaches far beyond the clock of the test, which stands at 100, so it is in
    // force when the kill is performed. A kill that went through ordinary damage would be stopped
    // by either of the two settings.
    pGoblin_->setImmuneUntil(1000.0);
    pGoblin_->setDeathProtection(true);
    std::unique_ptr<SimAction> pAction = parse(modifyBlock("kill\n"));
    perform(*pAction);
    EXPECT_EQ(pGoblin_->hitPoints(), 0);
    EXPECT_TRUE(pGoblin_->isDead());
}

TEST_F(FrameActions, ImmunityRunsFromEachPerformanceOnSimulationTime)
{
    std::unique_ptr<SimAction> pAction = parse(modifyBlock("indestructible 30\n"));
    perform(*pAction);
    // The clock starts at 100, so 30 seconds of immunity end at 130. The second performance at 110
    // gives 140: the end is worked out anew from the current time and not added to the old end,
    // which would give 160.
    EXPECT_DOUBLE_EQ(pGoblin_->immuneUntil(), 130.0);
    EXPECT_TRUE(pGoblin_->isImmuneNow());
    at(110.0);
    perform(*pAction);
    EXPECT_DOUBLE_EQ(pGoblin_->immuneUntil(), 140.0);

    // The clock still stands at 110 and the immunity would run to 140, so it is this action that
    // ends it and not the passing of time.
    std::unique_ptr<SimAction> pMortal = parse(modifyBlock("destructible\n"));
    perform(*pMortal);
    EXPECT_FALSE(pGoblin_->isImmuneNow());
}

TEST_F(FrameActions, ManaOfACreatureChangesNothingAndAGoneActorIsDropped)
{
    std::unique_ptr<SimAction> pMana = parse(modifyBlock("mana 40\n"));
    perform(*pMana);
    EXPECT_EQ(pGoblin_->hitPoints(), 25);

    // The report is written while the block is read, not when the action is performed, so the
    // collector has to exist before parse is called.
    Reports reports;
    std::unique_ptr<SimAction> pAction = parse(modifyBlock("hp 3\n"));
    ASSERT_EQ(reports.at(0).size(), 1u);
    EXPECT_EQ(reports.at(0)[0], "0 VLLogActionModifyActorAttributes " + std::to_string(pGoblin_->clientData()) +
                                    " RACE_2 goblin mod SET_HP 3");
    // The action outlives its actor here. Its pointer turns null on the deletion, without any call
    // from the test, so both perform and reportText have to cope with an action that has no actor.
    delete pGoblin_;
    auto& action = dynamic_cast<VLLogActionModifyActorAttributes&>(*pAction);
    EXPECT_EQ(action.actor(), nullptr);
    perform(action);
    std::ostringstream text;
    action.reportText(text);
    EXPECT_EQ(text.str(), "VLLogActionModifyActorAttributes actor has died/been removed from system.");

    std::unique_ptr<SimAction> pNobody =
        parse("modify_actor_attributes m always\n{\nactor\n{\nname goblin\nrace nobody\n}\nhp 2\n}\n");
    EXPECT_EQ(dynamic_cast<VLLogActionModifyActorAttributes&>(*pNobody).actor(), nullptr);
}

TEST_F(FrameActions, ARemainingActionRepeatsAtEveryCheck)
{
    // The insertion point is the length of the opening words, which must match the start of
    // modifyBlock exactly. The keyword line then reads "modify_actor_attributes m always
    // remains_even_if_fired". The condition has to be called always too, since that is the name
    // the action line refers to.
    readRules("actions_and_conditions\n{\nconditions\n{\ntrue always\n}\nactions\n{\n" +
              modifyBlock("remains_even_if_fired\nhp 4\n").insert(std::string("modify_actor_attributes m always").size(),
                                                                  " remains_even_if_fired") +
              "}\n}\n");
    ASSERT_EQ(actionCount(), 1u);
    for (const double t : {102.0, 104.0, 106.0})
    {
        // Back to 20 ahead of each check, so that a 4 afterwards proves a new performance and is
        // not left over from the check before.
        pGoblin_->setHitPoints(20);
        checkAt(t);
        EXPECT_EQ(pGoblin_->hitPoints(), 4) << t;
    }
    // The action is still registered after three performances, and repeating has not added copies
    // of it.
    EXPECT_EQ(actionCount(), 1u);
}

TEST_F(FrameActions, ABlockCutOffByTheEndOfTheFileIsMadeWithAWarning)
{
    Reports reports;
    // Neither a closing brace nor an actor is given. The hp line before the end still counts, so
    // the action is made with the value 5, and the single warning names the file and the line.
    std::unique_ptr<SimAction> pAction = parse("modify_actor_attributes m always\n{\nhp 5\n");
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(dynamic_cast<VLLogActionModifyActorAttributes&>(*pAction).value(), 5.0);
    EXPECT_EQ(reports.warningCount(), 1u);
    EXPECT_NE(reports.warnings().find("test.act line "), std::string::npos) << reports.warnings();
}

TEST_F(FrameActions, ARoundZoneTakesItsDefaultsAndIsAddedAtEveryPerformance)
{
    std::unique_ptr<SimAction> pAction = parse("create_round_zone z always\n{\n}\n");
    // Counted between reading and performing, so the two extra zones can only come from the two
    // performances. Performing again does not reuse the zone made the first time.
    const std::size_t before = scenario().strategicZonesManager().zones().size();
    perform(*pAction);
    perform(*pAction);
    const auto& zones = scenario().strategicZonesManager().zones();
    ASSERT_EQ(zones.size(), before + 2);
    const VLLogIStrategicZone& zone = *zones.back();
    MexPoint2d centre;
    zone.centre(centre);
    EXPECT_EQ(zone.name(), "dynamic zone");
    EXPECT_EQ(centre, MexPoint2d(100.0f, 100.0f));
    EXPECT_FLOAT_EQ(zone.radius(), 5.0f);
    EXPECT_FLOAT_EQ(zone.minimumStrength(), 200.0f);
    // Race 0 is included: without a not_used_by line the zone is active for all nine numbers from
    // 0 to 8.
    for (std::int32_t race = 0; race <= 8; ++race)
        EXPECT_TRUE(zone.isActiveFor(race)) << race;

    // The two not_used_by lines add up, and the unknown name between them is passed over. Chaos
    // and wild, races 2 and 3, end up excluded, while law, race 1, keeps the zone. The single
    // number after position replaces x and leaves y at its default of 100.
    std::unique_ptr<SimAction> pNamed = parse("create_round_zone z always\n{\nposition 3\nradius 2\n"
                                              "minimum_Recommended_Military_Strength 50\nname hill\n"
                                              "not_used_by chaos nobody\nnot_used_by wild\n}\n");
    perform(*pNamed);
    // A performed action puts its zone at the end of the list, so back() is the one just made.
    const VLLogIStrategicZone& hill = *scenario().strategicZonesManager().zones().back();
    hill.centre(centre);
    EXPECT_EQ(centre, MexPoint2d(3.0f, 100.0f)) << "a short position line keeps the other coordinate";
    EXPECT_EQ(hill.name(), "hill");
    EXPECT_FLOAT_EQ(hill.minimumStrength(), 50.0f);
    EXPECT_TRUE(hill.isActiveFor(1));
    EXPECT_FALSE(hill.isActiveFor(2));
    EXPECT_FALSE(hill.isActiveFor(3));
}

TEST_F(FrameActions, ZoneActivationChangesTheFirstZoneOfTheNameForKnownRaces)
{
    // Both zones carry the same name on purpose of the lookup: the search stops at the first one
    // added, so the order of the two addZone calls decides which zone changes.
    auto* pFirst = new VLLogIRoundStrategicZone(MexPoint2d(1.0f, 1.0f), 2.0f, 10.0f, string("ford"));
    auto* pSecond = new VLLogIRoundStrategicZone(MexPoint2d(9.0f, 9.0f), 2.0f, 10.0f, string("ford"));
    scenario().strategicZonesManager().addZone(pFirst);
    scenario().strategicZonesManager().addZone(pSecond);
    // The races lines add up, and the word disable turns the action into a switch-off. Without
    // that word, as in the block further down, the same keyword switches the zone on.
    std::unique_ptr<SimAction> pOff = parse("activate_zone a always\n{\nzone ford\nraces law nobody\nraces wild\n"
                                            "disable\n}\n");
    perform(*pOff);
    EXPECT_FALSE(pFirst->isActiveFor(1));
    EXPECT_FALSE(pFirst->isActiveFor(3));
    // Race 0 has to stay active, which shows that the unknown name was dropped and not taken as
    // number 0.
    EXPECT_TRUE(pFirst->isActiveFor(0)) << "an unknown name is passed over";
    EXPECT_TRUE(pSecond->isActiveFor(1));
    std::unique_ptr<SimAction> pOn = parse("activate_zone a always\n{\nzone ford\nraces law\n}\n");
    perform(*pOn);
    EXPECT_TRUE(pFirst->isActiveFor(1));
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means "begins with". The other print checks work the same way; the addresses later in the
    // text are thus left out of the comparison.
    EXPECT_EQ(printed(*pOn).rfind("SimAction always ", 0), 0u) << "a base print";
}

TEST_F(FrameActions, AvoidanceAreaListsChangeOnceAndTheAreaIsRebuilt)
{
    // The list names the races that do not use the area, so deactivating adds to it and activating
    // takes away. It starts with chaos, race 2, already in it.
    auto* pRaces = new VLLogAvoidanceAreaI::Races;
    pRaces->push_back(2);
    auto* pArea = new VLLogAvoidanceAreaI(string("pond"), MexPoint2d(5.0f, 5.0f), 2.0f, 10.0f, 1.0f, pRaces);
    scenario().avoidanceAreaManager().add(pArea);
    Reports reports;
    std::unique_ptr<SimAction> pOff =
        parse("activate_avoidance_area a always\n{\narea pond\nraces chaos law\nraces nobody\ndisable\n}\n");
    EXPECT_EQ(reports.at(0).at(0), "0 VLLogActionChangeAvoidanceAreaActivation pond deactivate Races:\nchaos\nlaw\nnobody\n");
    perform(*pOff);
    perform(*pOff);
    // Chaos was there before and is not entered twice, law adds 1, and here the unknown name is
    // entered as race 0, unlike in a zone activation. The second performance adds nothing.
    // Activating for chaos then removes the 2 and leaves 1 and 0 in their order.
    EXPECT_EQ(std::vector<std::int32_t>(pArea->racesNotUsing().begin(), pArea->racesNotUsing().end()),
              (std::vector<std::int32_t>{2, 1, 0}));
    std::unique_ptr<SimAction> pOn = parse("activate_avoidance_area a always\n{\narea pond\nraces chaos\n}\n");
    perform(*pOn);
    EXPECT_EQ(std::vector<std::int32_t>(pArea->racesNotUsing().begin(), pArea->racesNotUsing().end()),
              (std::vector<std::int32_t>{1, 0}));
    // There is no area called lake, so this performance has nothing to change and must simply
    // return.
    std::unique_ptr<SimAction> pNone = parse("activate_avoidance_area a always\n{\narea lake\nraces law\n}\n");
    perform(*pNone);
    scenario().avoidanceAreaManager().deleteAreas();
}

TEST_F(FrameActions, AnIncompleteFogBlockReportsAndRevealsAnEmptyCircleToRaceZero)
{
    // These complaints go to the standard error stream and not to the reports. Capturing must
    // start before parse, and fetching the text ends it; a second capture may not start while one
    // is running.
    testing::internal::CaptureStderr();
    // The centre has one coordinate and therefore counts as not given. One such gap spoils the
    // whole block: the valid race and radius are not kept either, and the action is left with race
    // 0 and radius 0.
    std::unique_ptr<SimAction> pAction = parse("reveal_fow r always\n{\nrace law\nradius 4\ncentre 3\n}\n");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("reveal_fow action: one or more mandatory attributes were not specified"),
              std::string::npos) << errors;
    auto& action = dynamic_cast<VLLogRevealFogOfWarAction&>(*pAction);
    EXPECT_EQ(action.race(), 0);
    EXPECT_EQ(action.area().radius(), 0.0f);
    EXPECT_EQ(printed(action).rfind("VLLogRevealFogOfWarAction (race: NO_RACE, area: ", 0), 0u);
    perform(action);

    testing::internal::CaptureStderr();
    // Everything else in this block is complete, so the message must come from the race name
    // alone, and it quotes the name as written.
    std::unique_ptr<SimAction> pUnknown = parse("reveal_fow r always\n{\nrace nobody\nradius 4\ncentre 3 2\n}\n");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("reveal_fow action: 'nobody' is not a known race"),
              std::string::npos);
    std::unique_ptr<SimAction> pGood = parse("reveal_fow r always\n{\nrace chaos\nradius 4\ncentre 3 2\n}\n");
    const auto& good = dynamic_cast<VLLogRevealFogOfWarAction&>(*pGood);
    EXPECT_EQ(good.race(), 2);
    EXPECT_EQ(good.area().centre(), MexPoint2d(3.0f, 2.0f));
    EXPECT_FLOAT_EQ(good.area().radius(), 4.0f);
}

TEST_F(FrameActions, ATrapBlockWithoutActivateSwitchesOffAndAnUnknownTrapIsLeftAlone)
{
    // The activate line is absent, which means switching off. No trap has the given name, so the
    // pointer is null, and performing must put up with that.
    std::unique_ptr<SimAction> pAction = parse("change_trap_activation t always\n{\ntrap pond_trap\n}\n");
    auto& action = dynamic_cast<VLLogActionChangeTrapActivation&>(*pAction);
    EXPECT_FALSE(action.activates());
    EXPECT_EQ(action.trap(), nullptr);
    perform(action);
    EXPECT_EQ(printed(action).rfind("VLLogActionChangeTrapActivation  activate? 0", 0), 0u);
    // The word yes is accepted for switching on, and the choice is read even though this block has
    // no trap line.
    std::unique_ptr<SimAction> pOn = parse("change_trap_activation t always\n{\nname spring\nactivate yes\n}\n");
    EXPECT_TRUE(dynamic_cast<VLLogActionChangeTrapActivation&>(*pOn).activates());
}

TEST_F(FrameActions, TheFirstOutcomeStays)
{
    std::unique_ptr<SimAction> pDefeat = parse("scenario_outcome o always\n{\noutcome defeat\n}\n");
    std::unique_ptr<SimAction> pVictory = parse("scenario_outcome o always\n{\noutcome victory\n}\n");
    // The order matters: the defeat reaches the sheet first, and the victory performed after it
    // must not replace it.
    perform(*pDefeat);
    perform(*pVictory);
    EXPECT_EQ(sheet_.outcome(), VLLogScoreSheet::DEFEAT);

    struct Case
    {
        const char* lines;
        VLLogScoreSheet::ScenarioOutcome outcome;
    };
    // Only the reading is checked here, so the sheet plays no part. A missing line, a missing word
    // and an unknown word all leave the outcome not concluded. Within one block the last outcome
    // line decides, the reverse of what happens between two performed actions.
    const Case cases[] = {{"", VLLogScoreSheet::NOT_CONCLUDED},
                          {"outcome\n", VLLogScoreSheet::NOT_CONCLUDED},
                          {"outcome draw\n", VLLogScoreSheet::NOT_CONCLUDED},
                          {"outcome VICTORY\n", VLLogScoreSheet::VICTORY},
                          {"outcome defeat\noutcome victory\n", VLLogScoreSheet::VICTORY}};
    for (const Case& c : cases)
    {
        std::unique_ptr<SimAction> pAction = parse(std::string("scenario_outcome o always\n{\n") + c.lines + "}\n");
        EXPECT_EQ(dynamic_cast<VLLogActionScoreSheetOutcome&>(*pAction).outcome(), c.outcome) << c.lines;
    }

    testing::internal::CaptureStderr();
    // Two words on one line bring a complaint, yet the first of them is still used.
    std::unique_ptr<SimAction> pTwo = parse("scenario_outcome o always\n{\noutcome victory defeat\n}\n");
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "outcome should have two tokens - 'outcome] <outcome string>\n"),
              std::string::npos);
    EXPECT_EQ(dynamic_cast<VLLogActionScoreSheetOutcome&>(*pTwo).outcome(), VLLogScoreSheet::VICTORY);
}

TEST_F(FrameActions, ConcludingByScoresComparesTheNamedRacesAndOverwrites)
{
    scntest::setScoringOption(1);
    scenario().setLocalRace(1);
    // Naming race 4 makes its score count. Without this, the third case would not be a defeat,
    // since late is the one race there above the local race's 50.
    scenario().addLogicalRace(VLLogRaceType::AI, 4, "late");
    struct Case
    {
        std::int32_t law, chaos, wild, late;
        VLLogScoreSheet::ScenarioOutcome outcome;
    };
    // The local race is law with 50 throughout. An equal best score gives a draw, as with chaos at
    // 50. Any named race above it means defeat, even when another one is level with law, and being
    // ahead of all gives victory.
    const Case cases[] = {{50, 50, 40, 0, VLLogScoreSheet::DRAW},
                          {50, 50, 60, 0, VLLogScoreSheet::DEFEAT},
                          {50, 40, 50, 60, VLLogScoreSheet::DEFEAT},
                          {50, 10, 20, 30, VLLogScoreSheet::VICTORY}};
    SimCondition* pCondition = new SimTrueCondition(string("sp_timed_game"));
    std::unique_ptr<VLLogActionConcludeUsingScores> pAction(VLLogActionConcludeUsingScores::create(pCondition, true));
    for (const Case& c : cases)
    {
        const std::int32_t scores[] = {c.law, c.chaos, c.wild, c.late};
        for (std::int32_t race = 1; race <= 4; ++race)
        {
            VLLogScore& score = scenario().raceScore(race);
            // Scores can only be added to, so the difference is passed: going from the second case
            // to the third, chaos gets 40 - 50 = -10 and wild 50 - 60 = -10. The array starts at
            // race 1, hence the index one lower.
            score.addGross(scores[race - 1] - score.total());
        }
        // An outcome already stands on the sheet before the action runs, so a draw or defeat
        // afterwards shows that this action overwrites, where scenario_outcome would leave the
        // first one.
        sheet_.setOutcome(VLLogScoreSheet::VICTORY);
        scenario().gameData().timeRemaining_ = 300.0;
        at(scenario().gameData().timeRemaining_ + c.law);
        perform(*pAction);
        EXPECT_EQ(sheet_.outcome(), c.outcome) << c.chaos << ' ' << c.wild << ' ' << c.late;
        EXPECT_EQ(scenario().gameData().timeRemaining_, 0.0);
    }
    // Races 5 to 8 have no name: their scores take no part.
    scenario().raceScore(5).addGross(1000);
    // The scores are still those of the last case, 50 against at most 30, with 1000 for race 5.
    // Counting that race would give a defeat, so the sheet starts at defeat and the victory must
    // come from this performance.
    sheet_.setOutcome(VLLogScoreSheet::DEFEAT);
    at(500.0);
    perform(*pAction);
    EXPECT_EQ(sheet_.outcome(), VLLogScoreSheet::VICTORY);
}

TEST_F(FrameActions, ConclusionMilestoneAndAchievementNeedTheirLines)
{
    // A null result means that no action is made at all. The conclusion and the milestone lack
    // their one line, the first achievement has a word that is not known, and the second has no
    // race line.
    EXPECT_EQ(parse("change_conclusion_string c always\n{\n}\n"), nullptr);
    EXPECT_EQ(parse("milestone_achieved c always\n{\n}\n"), nullptr);
    EXPECT_EQ(parse("update_race_achievement c always\n{\nrace law\nachievement won\n}\n"), nullptr);
    EXPECT_EQ(parse("update_race_achievement c always\n{\nachievement failed\n}\n"), nullptr);

    // An id that is not known differs from a missing line: the action is made, and performing it
    // leaves the sheet with string 0.
    std::unique_ptr<SimAction> pUnknown = parse("change_conclusion_string c always\n{\nconclusion_ids no_such\n}\n");
    perform(*pUnknown);
    EXPECT_EQ(sheet_.conclusionString(), 0u);

    sheet_.addMilestone(new VLLogScenarioMilestone(string("bridge"), 3, 10));
    std::unique_ptr<SimAction> pMilestone = parse("milestone_achieved m always\n{\nidentifier Bridge\n}\n");
    std::unique_ptr<SimAction> pOther = parse("milestone_achieved m always\n{\nidentifier ford\n}\n");
    // The action for an unknown milestone goes first, while bridge is still open, so that
    // completing the wrong one would show. The right one is written Bridge in its block and is
    // found all the same.
    perform(*pOther);
    EXPECT_FALSE(sheet_.milestone(string("bridge")).isCompleted());
    perform(*pMilestone);
    EXPECT_TRUE(sheet_.milestone(string("bridge")).isCompleted());

    Reports reports;
    std::unique_ptr<SimAction> pAchievement =
        parse("update_race_achievement a always\n{\nrace chaos\nachievement succeeded\n}\n");
    EXPECT_EQ(reports.at(0).at(0), "0 VLLogActionUpdateRaceAchievement (race name = chaos, achievement = 1)");
    perform(*pAchievement);
    EXPECT_EQ(scenario().race(2).achievement(), 1);
    // An unknown race still gives an action, unlike a missing race line, and performing it must do
    // no harm to the test run.
    std::unique_ptr<SimAction> pNobody =
        parse("update_race_achievement a always\n{\nrace nobody\nachievement spectated\n}\n");
    perform(*pNobody);
}

TEST_F(FrameActions, DispositionsGoOneWayUnlessMutual)
{
    // Taken before anything is performed, because the check after the one-way change is that this
    // opposite direction has kept its value, whatever it was.
    const Disposition back = scenario().disposition(2, 1);
    std::unique_ptr<SimAction> pOneWay =
        parse("change_race_dispositions d always\n{\nrace law\nto_race chaos\ndisposition allies\n}\n");
    perform(*pOneWay);
    EXPECT_EQ(scenario().disposition(1, 2), Disposition::ALLY);
    EXPECT_EQ(scenario().disposition(2, 1), back);

    std::unique_ptr<SimAction> pMutual = parse(
        "change_race_dispositions d always\n{\nrace law\nto_race wild\ndisposition party_member\nmutual\n}\n");
    perform(*pMutual);
    EXPECT_EQ(scenario().disposition(1, 3), Disposition::PARTY_MEMBER);
    EXPECT_EQ(scenario().disposition(3, 1), Disposition::PARTY_MEMBER);

    // The unknown word friends reads as neutral and is still applied. It replaces the alliance set
    // above, and mutual carries it to the opposite direction as well.
    std::unique_ptr<SimAction> pBadWord =
        parse("change_race_dispositions d always\n{\nrace law\nto_race chaos\ndisposition friends\nmutual\n}\n");
    perform(*pBadWord);
    EXPECT_EQ(scenario().disposition(1, 2), Disposition::NEUTRAL);
    EXPECT_EQ(scenario().disposition(2, 1), Disposition::NEUTRAL);
    EXPECT_EQ(printed(*pBadWord).rfind("VLLogActionChangeRaceDispositions RACE_1 RACE_2 1 1", 0), 0u);

    // Collecting starts just here, so the count covers the warning for the unknown race and
    // nothing from the earlier blocks. The action made from it must leave the dispositions as they
    // are.
    Reports reports;
    std::unique_ptr<SimAction> pUnset =
        parse("change_race_dispositions d always\n{\nrace nobody\nto_race chaos\ndisposition enemies\n}\n");
    EXPECT_EQ(reports.warningCount(), 1u);
    perform(*pUnset);
    EXPECT_EQ(scenario().disposition(2, 1), Disposition::NEUTRAL);
}

TEST_F(FrameActions, HidingARaceDeactivatesEveryActorWizardIncluded)
{
    TestActor* pWizard = makeActor("wizard_chaos", 2);
    // The law goblin has the same name but another race, so it shows that the choice goes by race.
    TestActor* pLaw = makeActor("goblin", 1);
    std::unique_ptr<SimAction> pHide = parse("hide_race h always\n{\nrace chaos\n}\n");
    perform(*pHide);
    for (TestActor* pActor : {pGoblin_, pWizard})
    {
        EXPECT_TRUE(pActor->isImmuneNow());
        EXPECT_FALSE(pActor->pEntity()->visible());
    }
    EXPECT_FALSE(pLaw->isImmuneNow());

    // The last of the two words decides.
    std::unique_ptr<SimAction> pShow = parse("show_race h always\n{\nhide_race\nrace chaos\nshow_race\n}\n");
    EXPECT_FALSE(dynamic_cast<VLLogActionHideShowRace&>(*pShow).hides());
    // Read but not performed. The word in the block outweighs the keyword, so a show_race action
    // can hide.
    std::unique_ptr<SimAction> pStillHides = parse("show_race h always\n{\nrace chaos\nhide_race\n}\n");
    EXPECT_TRUE(dynamic_cast<VLLogActionHideShowRace&>(*pStillHides).hides());
    perform(*pShow);
    for (TestActor* pActor : {pGoblin_, pWizard})
    {
        EXPECT_FALSE(pActor->isImmuneNow());
        EXPECT_TRUE(pActor->pEntity()->visible());
    }

    Reports reports;
    // The block has no hide or show word, so the hiding seen in the print comes from the keyword
    // itself. The unknown race brings one warning when the block is read, and performing has no
    // race to act on.
    std::unique_ptr<SimAction> pUnset = parse("hide_race h always\n{\nrace nobody\n}\n");
    EXPECT_EQ(reports.warningCount(), 1u);
    perform(*pUnset);
    EXPECT_EQ(printed(*pUnset).rfind("VLLogActionHideShowRace N_RACES hide? 1", 0), 0u);
}

TEST_F(FrameActions, AnAIProfileIsLookedUpWhenPerformed)
{
    Reports reports;
    std::unique_ptr<SimAction> pAction = parse("assign_ai_profile p always\n{\nrace chaos\nprofile warden\n}\n");
    EXPECT_EQ(reports.at(0).at(0), "0 VLLogAssignAIProfileAction chaos warden");
    perform(*pAction);
    EXPECT_EQ(scenario().race(2).aiProfileName(), "warden");
    // Taken after the first profile was assigned, so the one extra warning belongs to the missing
    // profile. That failed lookup leaves warden in place.
    const std::uint32_t warnings = reports.warningCount();
    std::unique_ptr<SimAction> pMissing = parse("assign_ai_profile p always\n{\nrace chaos\nprofile nobody\n}\n");
    perform(*pMissing);
    EXPECT_EQ(scenario().race(2).aiProfileName(), "warden");
    EXPECT_EQ(reports.warningCount(), warnings + 1);
}

TEST_F(FrameActions, SavedActionsPrintAndPerformAlike)
{
    auto* pZone = new VLLogIRoundStrategicZone(MexPoint2d(1.0f, 1.0f), 2.0f, 10.0f, string("ford"));
    scenario().strategicZonesManager().addZone(pZone);
    sheet_.addMilestone(new VLLogScenarioMilestone(string("bridge"), 3, 10));
    // Two of the keyword lines carry an extra word, disabled and remains_even_if_fired, so that
    // both flags are saved at least once in a state other than the usual one. The last block has
    // no actor and covers saving without one.
    const char* blocks[] = {
        "activate_avoidance_area a always\n{\narea pond\nraces chaos law\ndisable\n}\n",
        "activate_zone a always disabled\n{\nzone ford\nraces law\ndisable\n}\n",
        "create_round_zone z always\n{\nposition 3 4\nradius 2\nname hill\nnot_used_by chaos\n}\n",
        "reveal_fow r always\n{\nrace chaos\nradius 4\ncentre 3 2\n}\n",
        "change_trap_activation t always\n{\ntrap spring\nactivate true\n}\n",
        "scenario_outcome o always\n{\noutcome defeat\n}\n",
        "change_conclusion_string c always\n{\nconclusion_ids nothing\n}\n",
        "milestone_achieved m always\n{\nidentifier bridge\n}\n",
        "update_race_achievement a always\n{\nrace chaos\nachievement spectated\n}\n",
        "change_race_dispositions d always\n{\nrace law\nto_race chaos\ndisposition enemies\nmutual\n}\n",
        "show_race h always remains_even_if_fired\n{\nrace chaos\n}\n",
        "assign_ai_profile p always\n{\nrace chaos\nprofile warden\n}\n",
        "modify_actor_attributes m always\n{\nhp_ratio 0.25\n}\n"};
    for (const char* block : blocks)
    {
        std::unique_ptr<SimAction> pAction = parse(block);
        ASSERT_NE(pAction, nullptr) << block;
        std::unique_ptr<SimAction> pRead = roundTrip(*pAction);
        ASSERT_NE(pRead, nullptr) << block;
        EXPECT_STREQ(pRead->perMostDerivedClassName(), pAction->perMostDerivedClassName());
        // The print of the fog action is not compared; its class, its flags and the result of
        // performing it are.
        if (dynamic_cast<VLLogRevealFogOfWarAction*>(pAction.get()) == nullptr)
        {
            EXPECT_EQ(withoutAddresses(printed(*pRead)), withoutAddresses(printed(*pAction))) << block;
        }
        EXPECT_EQ(pRead->isEnabled(), pAction->isEnabled());
        EXPECT_EQ(pRead->remainsEvenIfFired(), pAction->remainsEvenIfFired());
        // Both copies act on the same world, and the language does not fix which goes first. The
        // second works on what the first left behind and must still return the same result.
        EXPECT_EQ(perform(*pRead), perform(*pAction)) << block;
    }
    EXPECT_EQ(sheet_.outcome(), VLLogScoreSheet::DEFEAT);
    EXPECT_TRUE(sheet_.milestone(string("bridge")).isCompleted());
    EXPECT_EQ(scenario().disposition(2, 1), Disposition::ENEMY);

    // A held actor is linked again once the load is over.
    std::unique_ptr<SimAction> pHeld = parse(modifyBlock("hp 3\n"));
    const std::size_t links = VLLogPersistence::instance().nObserverLinks();
    // The goblin goes before the action is saved, so the saved action holds no actor, and yet
    // reading it back registers one more link.
    delete pGoblin_;
    std::unique_ptr<SimAction> pRead = roundTrip(*pHeld);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(VLLogPersistence::instance().nObserverLinks(), links + 1);
    // The load is not brought to its end here, so the waiting link is dropped while the action
    // that was read still exists.
    VLLogPersistence::instance().clearLoadRegistrations();
}
