/*
 * Tests how the computer picks targets for its spells, from the text of the tactics file to the
 * cast. A tactic names a spell, scalars that filter and count or sum actors, and modifiers that
 * turn those totals into a rating; a spell assesses a tactic by rating its candidates and keeping
 * the best. The first tests check the reading, the middle ones the filters on a few placed
 * goblins, the last ones ratings and casts. The tactics table is one shared instance that reads
 * its file again after clear(), so a test that wants its own tactics must write the file before it
 * looks one up.
 */
#include "game/logic/orders/spelltacticfilter.hpp"
#include "game/logic/orders/spelltactics.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/spell.hpp"

#include "navigation/mobileactor.hpp"
#include "navigation/target.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A tactic of the spell with the scalar lines and modifier lines given.
std::string tactic(const std::string& name, const std::string& spell, const std::vector<std::string>& scalars,
                   const std::vector<std::string>& modifiers, const std::string& header = "")
{
    // The header goes on the same line as the name, so a caller passes it with a leading space, as
    // in " minimum_cast_time_gap". The spell line comes before the discriminate block, which holds
    // the scalars and then the modifiers.
    std::string text = "tactic " + name + header + "\n{\nassociated_spell " + spell + "\ndiscriminate\n{\nscalars\n{\n";
    for (const std::string& line : scalars)
        text += line + "\n";
    text += "}\nresult_modifiers\n{\n";
    for (const std::string& line : modifiers)
        text += line + "\n";
    return text + "}\n}\n}\n";
}

// Reads one scalar line by itself, without a tactics file: its name, its race word, then its
// conditions and the value it yields.
std::unique_ptr<VLLogSpellTacticFilterI> filterOf(const std::string& line)
{
    std::istringstream in(line + "\n");
    UtlLineTokeniser tokeniser(in, SysPathName("filter.txt"));
    // The special tokens are set before the line is parsed, so that brackets, colons and
    // comparison signs come out as tokens of their own even where no space parts them from a word.
    for (const char* special : {":", ">", "<", "=", "(", ")"})
        tokeniser.addSpecialToken(special);
    tokeniser.repeatCurrentLine();
    tokeniser.parseNextLine();
    return VLLogSpellTacticFilterI::read(tokeniser.tokens());
}

class SpellTacticsTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        VLLogScenarioImpl::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
        // The table outlives a test, so it is emptied here and again in TearDown; otherwise a test
        // could find the tactics of the one before it.
        VLLogSpellTactics::instance().clear();
    }
    void TearDown() override
    {
        VLLogSpellTactics::instance().clear();
        MobileWorldTest::TearDown();
    }

    static VLLogSpellTactics& table() { return VLLogSpellTactics::instance(); }
    static void useFile(const std::string& text)
    {
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the table is cleared and can be read anew. The path is relative to the
        // working directory.
        std::ofstream("data/ai_spell_tactics.dat", std::ios::trunc) << text;
        table().clear();
    }
    VLLogMobileActor* goblin(float x, float y, VLPhysRace race)
    {
        VLLogMobileActor* pGoblin = makeMobile("goblin", x, y, race);
        EXPECT_NE(pGoblin, nullptr);
        actors_.push_back(pGoblin);
        // Sight is renewed for all goblins made so far, not just the new one: a newcomer may be
        // the first of its race to see an earlier goblin. Without this the filters would take
        // visible enemies for unseen ones.
        for (VLLogMobileActor* pActor : actors_)
            pActor->navActor().updateSight();
        return pGoblin;
    }
    // Evaluates the filter with a fresh targeting result. The value starts at 0 and is handed out
    // whether or not the candidate passed.
    static bool passes(const VLLogSpellTacticFilterI& filter, const VLLogActor& candidate, const VLLogActor& caster,
                       std::int32_t* pValue = nullptr)
    {
        std::int32_t value = 0;
        const bool passed = filter.evaluate(candidate, caster, value, VLLogSpellTacticTargetingResultI());
        if (pValue)
            *pValue = value;
        return passed;
    }

    // May hold live actors only, since goblin() calls each of them; a test that has one killed
    // must take it out.
    std::vector<VLLogMobileActor*> actors_;
};

TEST_F(SpellTacticsTest, TheDemoFileGivesItsTacticsGapsAndStateLists)
{
    ASSERT_EQ(table().size(), 5u);
    VLLogSpellTacticI* pHeal = table().find("heal_friends");
    ASSERT_NE(pHeal, nullptr);
    EXPECT_EQ(pHeal->spellName(), "heal");
    EXPECT_DOUBLE_EQ(pHeal->minimumCastTimeGap(), 3.0);
    EXPECT_EQ(pHeal->raceSummary(), VLLogSpellTacticI::FRIENDS_ONLY);
    ASSERT_NE(table().find("blast_foes"), nullptr);
    EXPECT_DOUBLE_EQ(table().find("blast_foes")->minimumCastTimeGap(), 2.0);
    EXPECT_EQ(table().find("blast_foes")->resultModifiers().size(), 3u);
    EXPECT_EQ(table().find("nope"), nullptr);
    EXPECT_FALSE(table().hasTactic("nope"));

    // The list keeps the order of the state's block, so the tests look at positions and not just
    // at the names.
    const auto& hunt = table().stateTactics("quickbattle_default", "huntenemy");
    ASSERT_EQ(hunt.size(), 2u);
    EXPECT_EQ(hunt[0]->name(), "blast_foes");
    EXPECT_EQ(hunt[1]->name(), "attack_nearest");
    EXPECT_TRUE(table().stateTactics("quickbattle_default", "wander").empty()) << "a wandering computer casts nothing";
    EXPECT_EQ(table().stateTactics("quickbattle_default", "recuperate").size(), 1u);
    EXPECT_TRUE(table().stateTactics("quickbattle_default", "sleep").empty()) << "no block: an empty list";
}

// Each case is a tactic with one scalar for each race word. Self alone gives 1 but adds nothing to
// friends (2); self with enemies gives 4, the same as friends with enemies; any_race gives 5 even
// with self after it. A word that is not known, here "other", counts as enemies (3).
TEST_F(SpellTacticsTest, RaceSummariesFollowTheScalarsInNameOrder)
{
    const struct
    {
        std::vector<std::string> races;
        std::int32_t summary;
    } cases[] = {
        {{"friends"}, 2},           {{"enemies"}, 3},          {{"self"}, 1},
        {{"friends", "enemies"}, 4}, {{"friends", "self"}, 2}, {{"enemies", "self"}, 4},
        {{"self", "enemies"}, 4},   {{"any_race", "self"}, 5}, {{"other"}, 3},
    };
    std::string text;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        std::vector<std::string> scalars;
        // The scalars are named s0, s1 and so on, so that their name order is the order in which
        // the case lists them.
        for (std::size_t j = 0; j < cases[i].races.size(); ++j)
            scalars.push_back("s" + std::to_string(j) + " " + cases[i].races[j] + " n_actors");
        text += tactic("t" + std::to_string(i), "heal", scalars, {});
    }
    useFile(text);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        const string name(("t" + std::to_string(i)).c_str());
        ASSERT_TRUE(table().hasTactic(name));
        EXPECT_EQ(table().find(name)->raceSummary(), cases[i].summary);
    }
}

TEST_F(SpellTacticsTest, EveryTokenReadLiesOnItsLineAndTacticsWithoutASpellAreLeftOut)
{
    // The order of the blocks matters. The ai_state with only one name comes before the other
    // blocks, so reading would go wrong from there if its block were not consumed. The tactic
    // "later" is defined after the state that lists it, so that state cannot find it, though the
    // tactic itself is read. The second block for "s k" is empty and must not replace the first.
    useFile(tactic("open_gap", "heal", {"a friends n_actors", "a enemies hp", "b friends", "c"}, {"1 : a > 0", "2 : a"},
                   " minimum_cast_time_gap") +
            "ai_state lonely\n{\nopen_gap\n}\n" + tactic("ghost", "no_such_spell", {}, {}) +
            "tactic bare\n{\n}\n" + "ai_state s k\n{\nopen_gap\nghost\nlater\n}\nai_state s k\n{\n}\n" +
            tactic("later", "heal", {}, {}));
    ASSERT_TRUE(table().hasTactic("open_gap"));
    const VLLogSpellTacticI& open = *table().find("open_gap");
    // A gap word with nothing after it on its line leaves the gap at 2.0 instead of taking a token
    // from the next line.
    EXPECT_DOUBLE_EQ(open.minimumCastTimeGap(), 2.0) << "no number after the word";
    ASSERT_EQ(open.scalars().size(), 1u) << "the second 'a' and the short lines are not scalars";
    EXPECT_EQ(open.scalars().at("a")->raceSelector(), VLLogSpellTacticFilterI::FRIENDS);
    EXPECT_EQ(open.resultModifiers().size(), 1u) << "a modifier has five tokens";
    EXPECT_TRUE(table().hasTactic("later")) << "the short ai_state's block was read to its end";
    EXPECT_FALSE(table().hasTactic("ghost"));
    EXPECT_FALSE(table().hasTactic("bare"));
    const auto& list = table().stateTactics("s", "k");
    ASSERT_EQ(list.size(), 1u) << "the first block counts; unknown and later tactics are left out";
    EXPECT_EQ(list[0]->name(), "open_gap");

    useFile(tactic("again", "heal", {}, {}));
    EXPECT_TRUE(table().hasTactic("again")) << "read again after clear";
    EXPECT_FALSE(table().hasTactic("open_gap"));
}

TEST_F(SpellTacticsTest, ModifiersTestTheirTotalOnce)
{
    // The last modifier has no spaces and still splits into its five tokens, because the colon and
    // the comparison sign are special. Its threshold of -1 makes it apply to every total tried
    // below.
    useFile(tactic("m", "heal", {}, {"50 : x > 2", "7 : x = 3", "9 : x foo 3", "-4 : x < 1", "1:x>-1"}));
    VLLogSpellTacticI& t = *table().find("m");
    ASSERT_EQ(t.resultModifiers().size(), 5u);
    EXPECT_EQ(t.resultModifiers()[2].comparison, SpelltacticResultModifier::EQUAL) << "any other word";
    // The rating is the sum of the modifiers whose test holds. A total of 3 passes > 2, = 3, the
    // odd word read as = 3, and > -1: 50 + 7 + 9 + 1 = 67. A total of 2 passes only > -1, which
    // gives 1.
    const struct
    {
        std::int32_t total;
        std::int32_t rating;
    } cases[] = {{0, -4 + 1}, {2, 1}, {3, 50 + 7 + 9 + 1}, {100, 50 + 1}};
    for (const auto& c : cases)
    {
        t.resetTotals();
        // The tactic has no scalars to fill the totals, so they are written straight into the
        // modifiers, past the const accessor, after the reset that would wipe them.
        for (SpelltacticResultModifier& modifier : const_cast<ctl_vector<SpelltacticResultModifier>&>(t.resultModifiers()))
            modifier.total = c.total;
        EXPECT_EQ(t.resultModifierTotal(), c.rating) << c.total;
    }
    t.resetTotals();
    // With the totals just reset, x < 1 and x > -1 hold for 0, which gives -3 as in the first case
    // above.
    EXPECT_EQ(t.resultModifierTotal(), -4 + 1) << "an unknown scalar tests 0";
}

// The numbers of the file are read as C's conversions read them: a leading plus sign belongs to the
// number.
TEST_F(SpellTacticsTest, NumbersTakeTheirPlusSign)
{
    // Reading stops at the first character that does not fit: "7x" gives 7 and "12.9" gives 12 as
    // a whole number. In "+-4" the plus is taken as the sign and no digit follows, so the result
    // is 0.
    useFile(tactic("signed", "heal", {}, {"+50 : x > +2", "-3 : x < +-4", "7x : x = 12.9"}, " minimum_cast_time_gap +1.5"));
    const VLLogSpellTacticI& t = *table().find("signed");
    EXPECT_DOUBLE_EQ(t.minimumCastTimeGap(), 1.5);
    ASSERT_EQ(t.resultModifiers().size(), 3u);
    EXPECT_EQ(t.resultModifiers()[0].value, 50);
    EXPECT_EQ(t.resultModifiers()[0].threshold, 2);
    EXPECT_EQ(t.resultModifiers()[1].value, -3);
    EXPECT_EQ(t.resultModifiers()[1].threshold, 0) << "a sign after the plus is no number";
    EXPECT_EQ(t.resultModifiers()[2].value, 7) << "the leading digits";
    EXPECT_EQ(t.resultModifiers()[2].threshold, 12);

    auto pFilter = filterOf("f friends hp_ratio_less_than ( +0.25 ) no_behaviour_actors_within ( +8 pacifism ) hp");
    EXPECT_FLOAT_EQ(pFilter->hitPointRatio(), 0.25f);
    EXPECT_FLOAT_EQ(pFilter->behaviourCheckRadius(), 8.0f);
}

TEST_F(SpellTacticsTest, FilterLinesReadTheirArgumentsWithinTheLine)
{
    auto pEnchanted = filterOf("e friends enchantments not_include_all ( haste iron_skin magic_eye ) hp");
    EXPECT_TRUE(pEnchanted->has(VLLogSpellTacticFilterI::ENCHANTMENTS));
    EXPECT_TRUE(pEnchanted->has(VLLogSpellTacticFilterI::HP));
    EXPECT_FALSE(pEnchanted->enchantmentsInclude());
    EXPECT_FALSE(pEnchanted->enchantmentsOneOf());
    // The codes stand in the order of the words on the line, and the closing bracket ends the
    // list, so "hp" after it is read as the value and not as an enchantment.
    EXPECT_EQ(pEnchanted->enchantmentCodes(), (ctl_vector<std::int32_t>{5, 7, 12}));

    // The lists differ in how they begin. The one after "behaviour" starts with the very next
    // token, so the bracket becomes a name; the radius list skips its bracket, takes the number 8
    // and then names up to the closing bracket. "group" has no bracket here and runs to the end of
    // the line.
    auto pNumbers = filterOf("n self hp_ratio_less_than ( 0.5 ) behaviour ( arrow_tower ) no_behaviour_actors_within "
                             "( 8 pacifism x ) group orcs");
    EXPECT_EQ(pNumbers->raceSelector(), VLLogSpellTacticFilterI::SELF);
    EXPECT_FLOAT_EQ(pNumbers->hitPointRatio(), 0.5f);
    EXPECT_EQ(pNumbers->behaviourNames(), (ctl_vector<string>{"(", "arrow_tower"})) << "'(' is taken as a name";
    EXPECT_FLOAT_EQ(pNumbers->behaviourCheckRadius(), 8.0f);
    EXPECT_EQ(pNumbers->excludedBehaviourNames(), (ctl_vector<string>{"pacifism", "x"}));
    EXPECT_EQ(pNumbers->groupNames(), (ctl_vector<string>{"orcs"})) << "an unclosed list ends with the line";

    auto pShort = filterOf("s any_race can_fly proximity_to_pop (");
    EXPECT_TRUE(pShort->has(VLLogSpellTacticFilterI::CAN_FLY));
    EXPECT_FALSE(pShort->has(VLLogSpellTacticFilterI::PROXIMITY_TO_POP)) << "its number lies past the line";
    // "nan" is not accepted as a number and leaves the ratio at 0, but the rest of the line is
    // still read, as the military value flag shows.
    auto pOdd = filterOf("o friends hp_ratio_less_than ( nan ) military_value");
    EXPECT_FLOAT_EQ(pOdd->hitPointRatio(), 0.0f);
    EXPECT_TRUE(pOdd->has(VLLogSpellTacticFilterI::TOTAL_GROUP_MILITARY_VALUE));
}

TEST_F(SpellTacticsTest, FiltersTestRaceHealthSelfAndSight)
{
    VLLogMobileActor* pCaster = goblin(9.0f, 8.0f, RACE_1);
    VLLogMobileActor* pFriend = goblin(10.0f, 8.0f, RACE_1);
    VLLogMobileActor* pEnemy = goblin(9.0f, 9.0f, RACE_2);
    ASSERT_TRUE(pCaster && pFriend && pEnemy);
    ASSERT_TRUE(pEnemy->wasRecentlySeenByRace(RACE_1));

    auto pWounded = filterOf("w friends hp_ratio_less_than ( 0.5 ) not_wizard n_actors");
    // A goblin has 30 hit points, so 15 is a ratio of exactly 0.5, which is not less than 0.5; 14
    // is about 0.47 and passes.
    pFriend->setHitPoints(15);
    EXPECT_FALSE(passes(*pWounded, *pFriend, *pCaster)) << "exactly half";
    pFriend->setHitPoints(14);
    std::int32_t value = 0;
    EXPECT_TRUE(passes(*pWounded, *pFriend, *pCaster, &value));
    EXPECT_EQ(value, 1);

    auto pFriends = filterOf("f friends hp");
    auto pEnemies = filterOf("e enemies military_value");
    auto pSelf = filterOf("s self n_actors");
    EXPECT_TRUE(passes(*pFriends, *pFriend, *pCaster, &value));
    // The value depends on the last word of the line: hp yields the candidate's hit points,
    // military_value its worth (50 for an unhurt goblin), and n_actors 1 for each actor that
    // passes.
    EXPECT_EQ(value, 14);
    EXPECT_FALSE(passes(*pFriends, *pEnemy, *pCaster));
    EXPECT_TRUE(passes(*pEnemies, *pEnemy, *pCaster, &value));
    EXPECT_EQ(value, 50);
    EXPECT_TRUE(passes(*pSelf, *pCaster, *pCaster));
    EXPECT_FALSE(passes(*pSelf, *pFriend, *pCaster));
    EXPECT_FALSE(passes(*filterOf("c any_race corpses"), *pFriend, *pCaster)) << "actors never pass a corpse filter";

    // Only the disposition changes; the enemy is still in sight. So any_race goes on passing it
    // while both friends and enemies turn it down.
    VLLogScenarioImpl::instance().setMutualDisposition(1, 2, Disposition::NEUTRAL);
    EXPECT_FALSE(passes(*pFriends, *pEnemy, *pCaster));
    EXPECT_FALSE(passes(*pEnemies, *pEnemy, *pCaster)) << "neutral is neither";
    EXPECT_TRUE(passes(*filterOf("a any_race"), *pEnemy, *pCaster));
}

TEST_F(SpellTacticsTest, AnEnemyTheCastersRaceDoesNotSeeFailsEveryFilter)
{
    // Behind the yard's south wall, 5 away.
    VLLogMobileActor* pCaster = goblin(15.0f, 8.0f, RACE_1);
    VLLogMobileActor* pHidden = goblin(15.0f, 13.0f, RACE_2);
    ASSERT_TRUE(pCaster && pHidden);
    ASSERT_FALSE(pHidden->wasRecentlySeenByRace(RACE_1));
    // any_race is among the lines because sight is tested whatever the race word says.
    for (const char* line : {"a any_race", "e enemies n_actors", "w enemies not_wizard"})
        EXPECT_FALSE(passes(*filterOf(line), *pHidden, *pCaster)) << line;
}

TEST_F(SpellTacticsTest, AnEnemyLostFromSightPassesUntilTheDecayTimeHasGone)
{
    // The caster outside the yard's south wall; a lookout of its race inside sees the enemy.
    at(10.0);
    VLLogMobileActor* pCaster = goblin(15.0f, 8.0f, RACE_1);
    VLLogMobileActor* pLookout = goblin(15.0f, 15.0f, RACE_1);
    VLLogMobileActor* pEnemy = goblin(15.0f, 13.0f, RACE_2);
    ASSERT_TRUE(pCaster && pLookout && pEnemy);
    ASSERT_TRUE(pEnemy->isSeenByRace(RACE_1));
    const auto pEnemies = filterOf("e enemies n_actors");

    at(11.0);
    pLookout->takeDamage(pLookout->hitPoints(), RACE_2, false);
    SimManager::instance().deleteDeadActors();
    // The lookout has just been deleted, so its pointer must leave the list before goblin() could
    // use it again.
    actors_.erase(std::find(actors_.begin(), actors_.end(), pLookout));
    // This update, made at 11.0 with the lookout gone, is what turns the enemy from seen to
    // unseen. The decay of 3.0 runs from there: at 14.0 exactly 3.0 have passed and the enemy
    // still counts, at 14.05 it does not.
    pEnemy->navActor().updateSight();
    ASSERT_FALSE(pEnemy->isSeenByRace(RACE_1));
    const struct
    {
        double t;
        bool passes;
    } cases[] = {{11.0, true}, {14.0, true}, {14.05, false}};
    for (const auto& c : cases)
    {
        // Only the clock moves; sight is not updated again, so nothing but the time since the loss
        // decides the result.
        at(c.t);
        EXPECT_EQ(passes(*pEnemies, *pEnemy, *pCaster), c.passes) << c.t;
    }
}

TEST_F(SpellTacticsTest, BestIndividualKeepsTheLastOfTheHighest)
{
    VLLogMobileActor* pCaster = goblin(9.0f, 8.0f, RACE_1);
    VLLogMobileActor* p30 = goblin(9.0f, 9.0f, RACE_2);
    VLLogMobileActor* p50a = goblin(10.0f, 9.0f, RACE_2);
    VLLogMobileActor* p50b = goblin(8.0f, 9.0f, RACE_2);
    ASSERT_TRUE(pCaster && p30 && p50a && p50b);
    // Worth falls with hit points: 18 of 30 makes 50 * 18 / 30 = 30, below the two unhurt goblins
    // at 50.
    p30->setHitPoints(18);
    ASSERT_FLOAT_EQ(p30->militaryValue(), 30.0f);
    ctl_vector<VLLogActor*> list{p30, p50a, p50b};
    // With a best_individual value the list shrinks to a single actor. Both goblins at 50 pass,
    // and the later one in the list wins the tie.
    filterOf("b enemies best_individual_military_value")->filterActors(list, *pCaster);
    EXPECT_EQ(list, (ctl_vector<VLLogActor*>{p50b}));

    ctl_vector<VLLogActor*> all{p30, pCaster, p50a};
    filterOf("e enemies n_actors")->filterActors(all, *pCaster);
    EXPECT_EQ(all, (ctl_vector<VLLogActor*>{p30, p50a})) << "the passing ones in order";
}

TEST_F(SpellTacticsTest, AnAreaOfEnemiesRatesByTheModifiers)
{
    VLLogMobileActor* pCaster = goblin(9.0f, 8.0f, RACE_1);
    ASSERT_NE(pCaster, nullptr);
    VLLogSpellTacticI& blast = *table().find("blast_foes");
    auto frost = std::unique_ptr<VLLogSpell>(VLLogSpell::createCasterless("frost_circle", RACE_1));
    const auto positionRating = [&] {
        // A fresh result for each call, since the rating is added to what the result already
        // holds.
        VLLogSpellTacticTargetingResultI result;
        frost->addPositionRating(*pCaster, blast, result, 4.0f);
        return result.rating;
    };
    EXPECT_EQ(positionRating(), -100);
    // The goblins stand about 1.4, 1.4 and 2 from the caster, all inside the area. As their number
    // grows from none to two to three the rating climbs from -100 through 0 to 50, so the bonus
    // needs more than two enemies.
    goblin(10.0f, 9.0f, RACE_2);
    goblin(8.0f, 9.0f, RACE_2);
    EXPECT_EQ(positionRating(), 0) << "a total of exactly 2";
    goblin(9.0f, 10.0f, RACE_2);
    EXPECT_EQ(positionRating(), 50);
}

TEST_F(SpellTacticsTest, AssessingALocationSpellPointsAtTheCandidateNotAVictim)
{
    VLLogMobileActor* pCaster = goblin(3.0f, 3.0f, RACE_1);
    VLLogMobileActor* pFirst = goblin(8.0f, 8.0f, RACE_2);
    goblin(9.0f, 9.0f, RACE_2);
    goblin(10.0f, 8.0f, RACE_2);
    ASSERT_TRUE(pCaster && pFirst);
    auto frost = std::unique_ptr<VLLogSpell>(VLLogSpell::createCasterless("frost_circle", RACE_1));
    VLLogSpellTacticTargetingResultI result;
    // The three enemies stand close enough together that an area around any of them holds all
    // three, so the candidates tie at 50. The goblin at (8, 8) is about 7.1 from the caster, the
    // others about 8.5 and 8.6, and the nearest gives the point.
    EXPECT_EQ(frost->assessTactic(*pCaster, *table().find("blast_foes"), result), 50);
    EXPECT_EQ(result.rating, 50);
    EXPECT_EQ(result.point, pFirst->targetShape().aimPoint()) << "the nearest of equals, at its centre";

    VLLogSpellTacticTargetingResultI untouched;
    // The result comes in with an old rating of 77. The assessment returns 5 and not 82, so what a
    // caller left there does not count.
    untouched.rating = 77;
    useFile(tactic("me", "frost_circle", {"me self n_actors"}, {"5 : me = 1"}));
    EXPECT_EQ(frost->assessTactic(*pCaster, *table().find("me"), untouched), 5) << "the caster alone";
    EXPECT_EQ(untouched.point, pCaster->targetShape().aimPoint());
}

TEST_F(SpellTacticsTest, TheBestOfEqualActorRatingsIsTheNearer)
{
    VLLogMobileActor* pCaster = goblin(9.0f, 8.0f, RACE_1);
    VLLogMobileActor* pFar = goblin(9.0f, 11.0f, RACE_1);
    VLLogMobileActor* pNear = goblin(10.0f, 8.0f, RACE_1);
    ASSERT_TRUE(pCaster && pFar && pNear);
    // Both friends get the same wounds so that their ratings tie at 100; the distance, 3 against
    // 1, then decides. The near one was made last, so neither does the order of creation favour
    // the far one.
    pFar->setHitPoints(10);
    pNear->setHitPoints(10);
    auto heal = std::unique_ptr<VLLogSpell>(VLLogSpell::createCasterless("heal", RACE_1));
    VLLogSpellTacticI& friends = *table().find("heal_friends");
    VLLogSpellTacticTargetingResultI result;
    EXPECT_EQ(heal->assessTactic(*pCaster, friends, result), 100);
    EXPECT_EQ(result.pActor, pNear);

    VLLogSpellTacticTargetingResults found;
    // findTargets lists the two wounded goblins and leaves out the caster, which is a friend too
    // but has all its hit points.
    heal->findTargets(*pCaster, friends, found);
    ASSERT_EQ(found.size(), 2u) << "the undamaged caster rates 0";
}

TEST_F(SpellTacticsTest, CastingAtTheBestResultsPicksTheHighestLeftAndStopsAtZero)
{
    VLLogMobileActor* pA = goblin(9.0f, 8.0f, RACE_1);
    VLLogMobileActor* pB = goblin(10.0f, 8.0f, RACE_1);
    VLLogMobileActor* pC = goblin(11.0f, 8.0f, RACE_1);
    ASSERT_TRUE(pA && pB && pC);
    auto heal = std::unique_ptr<VLLogSpell>(VLLogSpell::createCasterless("heal", RACE_1));
    const auto resultsOf = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
        // Every goblin is set to 1 hit point, so a heal shows as anything above 1. That makes each
        // call of resultsOf a clean start for the next cast.
        for (VLLogMobileActor* pActor : {pA, pB, pC})
            pActor->setHitPoints(1);
        VLLogSpellTacticTargetingResults results(3);
        results[0].pActor = pA;
        results[0].rating = a;
        results[1].pActor = pB;
        results[1].rating = b;
        results[2].pActor = pC;
        results[2].rating = c;
        return results;
    };
    auto results = resultsOf(5, 9, 9);
    // Two casts for three results: both 9s are used, and the goblin rated 5 gets nothing and keeps
    // its rating in the list.
    castAtBestTargetingResults(*heal, results, 2);
    EXPECT_EQ(pA->hitPoints(), 1);
    EXPECT_GT(pB->hitPoints(), 1);
    EXPECT_GT(pC->hitPoints(), 1);
    EXPECT_EQ(results[0].rating, 5);

    results = resultsOf(5, 9, 9);
    castAtBestTargetingResults(*heal, results, 3);
    EXPECT_GT(pA->hitPoints(), 1) << "n covers the list: all";

    results = resultsOf(0, -1, 0);
    // Two casts are allowed, but the best rating left is 0, so none is made and the three goblins
    // still have 1 hit point each.
    castAtBestTargetingResults(*heal, results, 2);
    EXPECT_EQ(pA->hitPoints() + pB->hitPoints() + pC->hitPoints(), 3) << "nothing rated above 0";

}
} // namespace
