/*
 * Exercises how a computer-run wizard chooses and casts summoning spells, first through bare
 * choice functions and then in a small game world. The SummonChoice tests pass hand-made option
 * lists to static VLLogWizard functions, seeding the shared summon generator before drawing so
 * that results repeat. The remaining tests use a fixture that gives race 1 to the AI and places
 * one wizard with full mana at time 10. They move the clock with at(), request a summon, and
 * compare actor counts, mana, next summon time or strategy queues with what was there before.
 */
#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/wizardaistate.hpp"
#include "game/logic/orders/wizardaistatemachine.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace
{
using Option = VLLogWizard::SummonOption;
using Candidate = VLLogWizard::SummonCandidate;

// Spell indices stand for their creature's military value in the tables below.
std::vector<Option> bookOf(std::initializer_list<std::int32_t> values)
{
    // Each option is a spell index, a military value and whether it costs mana. Index and value
    // are the same number here, so a returned index names the creature directly: 40 becomes {40,
    // 40, true}.
    std::vector<Option> options;
    for (const std::int32_t value : values)
        options.push_back({value, value, true});
    return options;
}

std::vector<std::int32_t> indicesOf(const std::vector<Candidate>& candidates)
{
    std::vector<std::int32_t> indices;
    for (const Candidate& candidate : candidates)
        indices.push_back(candidate.spellIndex);
    return indices;
}

// How often each spell is picked over draws from a fixed seed.
std::map<std::int32_t, int> pickCounts(const std::vector<Candidate>& candidates, int draws)
{
    // The generator is static state of VLLogWizard, so without this the counts would depend on how
    // many draws earlier tests had taken.
    VLLogWizard::seedSummonRandom(11);
    std::map<std::int32_t, int> counts;
    for (int i = 0; i < draws; ++i)
        ++counts[VLLogWizard::pickWeightedCandidate(candidates)];
    return counts;
}

// Passed as both the known and the affordable check, so that strength alone decides.
const auto always = [](std::int32_t) { return true; };

// The key is the distance between a creature's military value and the wanted one, and candidates
// come back in ascending key order. The ratio compares the two values: 70 against 100 is 0.7 and
// passes 0.55, while 40 gives 0.4 and is dropped.
TEST(SummonChoice, TheNearestChoiceKeepsCreaturesOfTheMinimumRatioAndFallsBackOnTheBestRatio)
{
    const struct
    {
        std::vector<Option> options;
        float wanted;
        double minimumRatio;
        // Affordability is applied after the ratio threshold is settled. With 30 and 50 against
        // 100, the 50 sets the fallback at 0.5 even if only 30 can be paid for, so the result is
        // empty and not 30.
        std::set<std::int32_t> affordable;
        std::vector<std::int32_t> sorted;
        std::vector<float> keys;
    } cases[] = {
        // Fill 0.6: R 0, keys 10, 5, 40.
        {bookOf({40, 55, 90}), 50.0f, 0.0, {40, 55, 90}, {55, 40, 90}, {5.0f, 10.0f, 40.0f}},
        // Fill 0.8: R 0.55; only 70 reaches 0.7.
        {bookOf({40, 70}), 100.0f, 0.55, {40, 70}, {70}, {30.0f}},
        // Neither reaches it: the best ratio, 50.
        {bookOf({30, 50}), 100.0f, 0.55, {30, 50}, {50}, {50.0f}},
        // The best ratio unaffordable: nothing.
        {bookOf({30, 50}), 100.0f, 0.55, {30}, {}, {}},
        // Unaffordable spells are left out; items cost nothing.
        {{{40, 40, true}, {55, 55, true}, {90, 90, false}}, 50.0f, 0.0, {40}, {40, 90}, {10.0f, 40.0f}},
        // A wanted value of 0 or less: every creature qualifies, the key its military value.
        {bookOf({90, 40}), 0.0f, 0.8, {40, 90}, {40, 90}, {40.0f, 90.0f}},
        {bookOf({90, 40}), -10.0f, 0.0, {40, 90}, {40, 90}, {40.0f, 90.0f}},
        // Equal keys by spell index.
        {bookOf({60, 40}), 50.0f, 0.0, {40, 60}, {40, 60}, {10.0f, 10.0f}},
    };
    for (const auto& c : cases)
    {
        const std::vector<Candidate> candidates = VLLogWizard::nearestCandidates(
            c.options, c.wanted, c.minimumRatio, [&c](std::int32_t index) { return c.affordable.count(index) > 0; });
        // Comparing the whole list checks both membership and order, including ties: 60 and 40
        // both lie 10 from 50, and 40 comes first although the book lists it last.
        EXPECT_EQ(indicesOf(candidates), c.sorted) << c.wanted << " " << c.minimumRatio;
        // Bounded by both sizes, so a list of the wrong length is reported by the check above and
        // not read past its end here.
        for (std::size_t i = 0; i < candidates.size() && i < c.keys.size(); ++i)
            EXPECT_FLOAT_EQ(candidates[i].key, c.keys[i]);
    }
}

// With n candidates, n capped at five, the first weighs n and the last 1. An empty list gives -1,
// the value for no spell.
TEST(SummonChoice, TheWeightedPickFavoursTheFirstOfAtMostFive)
{
    EXPECT_EQ(VLLogWizard::pickWeightedCandidate({}), -1);

    // Weights 3, 2, 1 over 55, 40, 90: a draw below 16,384 picks 55.
    const std::vector<Candidate> three{{55, 5.0f}, {40, 10.0f}, {90, 40.0f}};
    // The weights add up to 6, so the first candidate owns 3/6 of the range, which is 16,384 out
    // of 32,768. Trying several seeds checks the boundary rule against different draws.
    for (const int seed : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
    {
        // A separate generator with the same seed shows in advance the number the pick will use.
        // This holds only while the pick decides on the first draw after seeding.
        MexBasicRandom probe(seed);
        const int draw = probe.next();
        VLLogWizard::seedSummonRandom(seed);
        const std::int32_t picked = VLLogWizard::pickWeightedCandidate(three);
        if (draw < 16384)
            EXPECT_EQ(picked, 55) << draw;
        else
            EXPECT_NE(picked, 55) << draw;
    }

    // Five candidates weigh 5, 4, 3, 2 and 1, together 15. Over 15,000 draws spell 1 should come
    // up about 5,000 times and spell 5 about 1,000, hence 6 - i after dividing by 1,000, with 350
    // draws of slack.
    const std::map<std::int32_t, int> counts =
        pickCounts({{1, 0.0f}, {2, 1.0f}, {3, 2.0f}, {4, 3.0f}, {5, 4.0f}, {6, 5.0f}, {7, 6.0f}}, 15000);
    EXPECT_EQ(counts.count(6) + counts.count(7), 0u) << "only the first five";
    for (std::int32_t i = 1; i <= 5; ++i)
        EXPECT_NEAR(counts.at(i) / 1000.0, 6 - i, 0.35) << i;
}

TEST(SummonChoice, TheAtLeastChoiceDrawsAmongStrongEnoughCreaturesThatCanBeHad)
{
    // Of the four creatures only 60 and 80 reach 50. As two candidates they weigh 2 and 1, so
    // about 2,000 and 1,000 of the 3,000 draws are expected.
    const std::map<std::int32_t, int> counts = []
    {
        std::map<std::int32_t, int> picked;
        VLLogWizard::seedSummonRandom(5);
        for (int i = 0; i < 3000; ++i)
            ++picked[VLLogWizard::atLeastChoice(bookOf({30, 45, 60, 80}), 50.0f, always, always)];
        return picked;
    }();
    EXPECT_EQ(counts.size(), 2u) << "U = {60, 80}";
    EXPECT_NEAR(static_cast<double>(counts.at(60)) / counts.at(80), 2.0, 0.2);

    // 30 and 90 are left out on purpose. The strongest below the wanted value is then sought among
    // known spells, and the item worth 90 has to qualify without being in the book.
    const std::set<std::int32_t> known{45, 60, 80};
    const auto knows = [&known](std::int32_t index) { return known.count(index) > 0; };
    const struct
    {
        std::vector<Option> options;
        std::set<std::int32_t> affordable;
        std::int32_t chosen;
        const char* what;
    } cases[] = {
        {bookOf({30, 45}), {30, 45}, 45, "none strong enough: the strongest below"},
        {bookOf({60, 80, 45}), {80, 45}, 80, "60 unaffordable"},
        {bookOf({60, 80}), {}, 60, "nothing affordable: the weakest strong enough"},
        {{{60, 60, true}, {90, 90, false}}, {}, 90, "an item needs no mana"},
        {{}, {}, -1, "no options"},
    };
    for (const auto& c : cases)
    {
        // Each row leaves a single possible answer, so the seed only keeps runs alike. In the
        // second row, for example, 60 cannot be paid for and 45 is too weak, which leaves 80
        // alone.
        VLLogWizard::seedSummonRandom(3);
        EXPECT_EQ(VLLogWizard::atLeastChoice(c.options, 50.0f, knows,
                                             [&c](std::int32_t index) { return c.affordable.count(index) > 0; }),
                  c.chosen)
            << c.what;
    }
}

// A world with one AI wizard of race 1 that knows summon_goblin and has full mana. Tests change
// one condition at a time from this state.
class WizardSummoningTest : public wiztest::WizardWorldTest
{
protected:
    // The base set-up must run first, since the race and the wizard belong to the world it
    // prepares. A failed ASSERT here keeps the test body from running, so tests may use pWizard_
    // without checking it again.
    void SetUp() override
    {
        WizardWorldTest::SetUp();
        race().setAIProfile("qb1");
        race().setType(VLLogRaceType::AI);
        pWizard_ = makeWizard("wizard_law", 9.0f, 8.0f);
        ASSERT_NE(pWizard_, nullptr);
        pWizard_->setMana(pWizard_->maxMana());
        const VLPhysSpellData* pData = VLPhysSpellDataStore::instance().spellData("summon_goblin");
        ASSERT_NE(pData, nullptr);
        summonGoblin_ = pData->index();
        ASSERT_TRUE(pWizard_->knowsSpell(summonGoblin_));
        at(10.0);
    }
    void TearDown() override
    {
        // The scenario is a single shared instance, so the race is handed back to the player type
        // and later tests do not inherit an AI race.
        race().setType(VLLogRaceType::PC);
        WizardWorldTest::TearDown();
    }
    static VLLogIRace& race() { return VLLogScenarioImpl::instance().race(1); }
    // Tests compare this only with an earlier count, so it does not matter which actors were
    // already there.
    static std::size_t nMobiles() { return VLLogScenarioImpl::instance().raceMobileActors(1).size(); }

    VLLogWizard* pWizard_ = nullptr;
    std::int32_t summonGoblin_ = -1;
};

TEST_F(WizardSummoningTest, AComputerWizardSummonsAndWaitsTheTimeConstraintBeforeTheNext)
{
    const double gap = VLPhysDataParser::instance().generalData().aiSummonTimeConstraint();
    const std::size_t before = nMobiles();
    for (const std::int32_t mode : {0, 1})
    {
        // Each mode's request well past the constraint of the one before.
        const double start = 10.0 + (gap + 10.0) * mode;
        at(start);
        // Must be built before the cast: it remembers what the race tracked until then, and
        // summoned() reports a creature only if the tracking has changed since.
        const VLLogWizard::TrackedBeforeCast tracked(*pWizard_);
        ASSERT_TRUE(pWizard_->aiConsiderCasting(50.0f, mode)) << mode;
        EXPECT_NE(tracked.summoned(), nullptr) << "the creature made here";
        EXPECT_DOUBLE_EQ(pWizard_->nextSummonTime(), start + gap);
        // Exactly at the limit the wizard is still refused; the clock has to be past the next
        // summon time, not merely level with it.
        at(start + gap);
        EXPECT_FALSE(pWizard_->aiConsiderCasting(50.0f, mode)) << "not before the constraint has passed";
        EXPECT_EQ(VLLogWizard::TrackedBeforeCast(*pWizard_).summoned(), nullptr) << "nothing new tracked";
    }
    EXPECT_EQ(nMobiles(), before + 2);
    // The requests above ask for 50, so the goblin matches them exactly, with a key of 0.
    EXPECT_EQ(VLLogWizard::summonedMilitaryValue(summonGoblin_), 50);
}

// Both modes must refuse under each condition, and a refusal must not push back the next summon
// time, or a blocked wizard would also be delayed once the condition ends.
TEST_F(WizardSummoningTest, RefusalsChangeNothing)
{
    const struct
    {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing: the wizard
        // arrives as an argument and race() is static.
        void (*arrange)(VLLogWizard&);
    } cases[] = {
        {"a PC race", [](VLLogWizard&) { race().setType(VLLogRaceType::PC); }},
        {"an AI race driven elsewhere", [](VLLogWizard&) { race().setType(VLLogRaceType::AI_REMOTE); }},
        {"turned to stone", [](VLLogWizard& w) { w.setActivity(VLLogActivityCode::STONE); }},
        {"inactive", [](VLLogWizard& w) { w.isActive(false); }},
        {"no mana", [](VLLogWizard& w) { w.setMana(0); }},
        {"the next summon time not passed", [](VLLogWizard& w) { w.setNextSummonTime(10.0); }},
    };
    for (const auto& c : cases)
    {
        // Undoes whatever the previous row arranged, so that each refusal has one cause. The next
        // summon time of 0 lies before the clock's 10, so time blocks only the last row.
        race().setType(VLLogRaceType::AI);
        pWizard_->setMana(pWizard_->maxMana());
        pWizard_->setNextSummonTime(0.0);
        pWizard_->setActivity(VLLogActivityCode::NONE);
        pWizard_->isActive(true);
        c.arrange(*pWizard_);
        // Read after arranging, because the last row itself changes the next summon time.
        const std::size_t before = nMobiles();
        const double next = pWizard_->nextSummonTime();
        EXPECT_FALSE(pWizard_->aiConsiderCasting(50.0f, 0)) << c.what;
        EXPECT_FALSE(pWizard_->aiConsiderCasting(50.0f, 1)) << c.what;
        EXPECT_EQ(nMobiles(), before) << c.what;
        EXPECT_DOUBLE_EQ(pWizard_->nextSummonTime(), next) << c.what;
    }
}

TEST_F(WizardSummoningTest, ACastThatFailsAtAllSevenPointsSummonsNothingAndLeavesTheNextSummonTime)
{
    // Held 20 above the ground, every point of the 6-wide circle lies beyond the spell's range of 15.
    pWizard_->setNextSummonTime(0.0);
    // Taken before the wizard is lifted, so that the same height can put it back on the ground.
    const float ground = groundAt(9.0f, 8.0f);
    pWizard_->pEntity()->globalTransform(MexTransform3d(MexPoint3d(9.0f, 8.0f, ground + 20.0f)));
    const std::size_t before = nMobiles();
    const std::int32_t mana = pWizard_->mana();
    // Tried directly and through the AI request, since both must leave mana and actors alone when
    // no point can be reached.
    EXPECT_FALSE(pWizard_->castSummon(summonGoblin_));
    EXPECT_FALSE(pWizard_->aiConsiderCasting(50.0f, 0));
    EXPECT_EQ(nMobiles(), before);
    EXPECT_EQ(pWizard_->mana(), mana);
    EXPECT_DOUBLE_EQ(pWizard_->nextSummonTime(), 0.0);

    // Back on the ground the next request summons.
    pWizard_->pEntity()->globalTransform(MexTransform3d(MexPoint3d(9.0f, 8.0f, ground)));
    EXPECT_TRUE(pWizard_->aiConsiderCasting(50.0f, 0));
    EXPECT_EQ(nMobiles(), before + 1);
}

TEST_F(WizardSummoningTest, TheControlLimitStopsSummoningInEveryMode)
{
    pWizard_->setNextSummonTime(0.0);
    // Fills the wizard's quota with goblins set 1.5 apart. The ASSERT also ends the loop if one
    // cannot be made, as the count would then never reach the limit.
    for (float x = 20.0f; pWizard_->controlledCount() < pWizard_->controlLimit(); x += 1.5f)
        ASSERT_NE(makeMobile("goblin", x, 20.0f), nullptr);
    EXPECT_FALSE(pWizard_->aiConsiderCasting(50.0f, 0));
    EXPECT_FALSE(pWizard_->aiConsiderCasting(50.0f, 1));
}

TEST_F(WizardSummoningTest, AHuntingWizardBelowTheStatesMinimumManaRatioDoesNotSummon)
{
    // Seeded so that the state machine's choices repeat from run to run.
    VLLogWizardAIStateMachine::seedRandom(1);
    // More than nine of the race's actors: the hunt starts.
    for (float x = 20.0f; VLLogScenarioImpl::instance().raceActors(1).size() < 10; x += 2.0f)
        ASSERT_NE(makeMobile("goblin", x, 20.0f), nullptr);
    pWizard_->setInitialAIState("quickbattle_default");
    // The initial state is named first, then thinking brings the state machine into the hunting
    // state, whose minimum mana ratio of 0.2 is what the rest of the test depends on.
    pWizard_->aiThink();
    ASSERT_NE(pWizard_->aiStateMachine(), nullptr);
    ASSERT_DOUBLE_EQ(pWizard_->aiStateMachine()->minimumManaRatio(), 0.2) << "hunting";

    pWizard_->setMana(pWizard_->maxMana() / 5 - 1);
    ASSERT_LT(pWizard_->manaRatio(), 0.2);
    EXPECT_FALSE(pWizard_->aiConsiderCasting(50.0f, 0));
    // The extra point makes up for rounding down. With a maximum of 103, a fifth is 20 and 20/103
    // is only 0.194, while 21/103 is 0.204.
    pWizard_->setMana(pWizard_->maxMana() / 5 + 1);
    EXPECT_TRUE(pWizard_->aiConsiderCasting(50.0f, 0)) << "at the ratio it may";
}

TEST_F(WizardSummoningTest, ArmyBuildingSendsTheNewCreatureAfterTheWizardButWaitsOnAZoneAlert)
{
    pWizard_->setNextSummonTime(0.0);
    // The alert is stamped with the current time, 10 from the set-up. At 15 it is exactly 5 s old
    // and still holds the wizard back; at 15.01 it no longer does.
    race().stampZoneAlert();
    at(15.0);
    const std::size_t before = nMobiles();
    pWizard_->aiBuildArmy();
    EXPECT_EQ(nMobiles(), before) << "the alert is 5 s old";

    at(15.01);
    pWizard_->aiBuildArmy();
    ASSERT_EQ(nMobiles(), before + 1);
    auto* pCreature = dynamic_cast<VLLogMobileActor*>(race().trackedActor());
    ASSERT_NE(pCreature, nullptr);
    EXPECT_FALSE(pCreature->strategyQueue().isEmpty()) << "told to follow the wizard";

    // Army building wants a mana ratio strictly above its requirement, so exactly half is refused.
    pWizard_->setMana(pWizard_->maxMana() / 2);
    at(30.0);
    pWizard_->aiBuildArmy();
    EXPECT_EQ(nMobiles(), before + 1) << "a mana ratio of 0.5 is not above the requirement";
}
} // namespace

namespace
{
TEST_F(WizardSummoningTest, ACallForHelpHasTheNewCreatureCounterattackAndNoneAtTheControlLimit)
{
    VLLogMobileActor* pCaller = makeMobile("goblin", 12.0f, 8.0f);
    VLLogMobileActor* pThreat = makeMobile("goblin_lord", 16.0f, 8.0f, RACE_2);
    ASSERT_TRUE(pCaller && pThreat);
    // The call for help reaches the wizard through this link, so it must be set before
    // callForHelp.
    pCaller->setMasterWizard(pWizard_);
    pWizard_->setNextSummonTime(0.0);
    const ctl_pvector<VLLogActor> threats{pThreat};

    const std::size_t before = nMobiles();
    pCaller->callForHelp(threats);
    ASSERT_EQ(nMobiles(), before + 1) << "the wizard summoned";
    auto* pSummoned = dynamic_cast<VLLogMobileActor*>(race().trackedActor());
    ASSERT_NE(pSummoned, nullptr);
    EXPECT_FALSE(pSummoned->strategyQueue().isEmpty()) << "sent at the threat";

    // At the control limit nothing is summoned, and the creature tracked before is not sent.
    for (float x = 20.0f; pWizard_->controlledCount() < pWizard_->controlLimit(); x += 1.5f)
        ASSERT_NE(makeMobile("goblin", x, 20.0f), nullptr);
    // Emptied so that an order given during the second call would show up. The race may still
    // track this creature, and it must not be mistaken for a new one.
    pSummoned->strategyQueue().clear();
    at(20.0);
    const std::size_t full = nMobiles();
    pCaller->callForHelp(threats);
    EXPECT_EQ(nMobiles(), full);
    EXPECT_TRUE(pSummoned->strategyQueue().isEmpty());
}
} // namespace

namespace
{
TEST_F(WizardSummoningTest, ASummoningItemIsUsedOnlyWhenTheBookCannotCastItsSpell)
{
    // Two horns allow two casts without mana further down, one for each pass of the last loop.
    for (int i = 0; i < 2; ++i)
    {
        auto* pHorn = new VLLogEnchantedItem("summon_horn");
        pHorn->setQuietPickUp(true);
        pHorn->pickUp(*pWizard_, false);
        ASSERT_EQ(VLLogWizard::summoningItemSpellIndex(*pHorn), summonGoblin_);
    }
    const auto horns = [this]
    {
        std::vector<VLLogUseableInventoryObject*> items;
        pWizard_->summoningItems(items);
        return items.size();
    };
    EXPECT_EQ(horns(), 0u) << "in transfer";
    // A picked-up item counts only once its transfer is over, so the clock moves well past it
    // before the horns are counted again.
    at(60.0);
    ASSERT_EQ(horns(), 2u);
    EXPECT_TRUE(pWizard_->hasItemForSpell(summonGoblin_));

    const std::int32_t mana = pWizard_->mana();
    ASSERT_TRUE(pWizard_->castSummon(summonGoblin_));
    EXPECT_EQ(horns(), 2u) << "the book's spell, affordable, is cast";
    EXPECT_LT(pWizard_->mana(), mana);

    // Without mana the book cannot pay for the spell, which leaves the horns as the only means.
    pWizard_->setMana(0);
    EXPECT_TRUE(pWizard_->canSummonWith(summonGoblin_)) << "through a horn";
    pWizard_->setNextSummonTime(0.0);
    at(70.0);
    // Mode 1 refuses although a horn is at hand, while mode 0 succeeds at the same moment below.
    // The refusal leaves the next summon time at 0, so that following request is not held up.
    EXPECT_FALSE(pWizard_->aiConsiderCasting(50.0f, 1)) << "at least as strong: a known spell only when affordable";
    const double gap = VLPhysDataParser::instance().generalData().aiSummonTimeConstraint();
    // The first cast at 70 blocks summoning until 70 + gap; the second comes half a second after
    // that.
    for (const double t : {70.0, 70.5 + gap})
    {
        const std::size_t before = nMobiles();
        const std::size_t held = horns();
        at(t);
        ASSERT_TRUE(pWizard_->aiConsiderCasting(50.0f, 0)) << t;
        EXPECT_EQ(horns(), held - 1) << t;
        EXPECT_EQ(nMobiles(), before + 1) << t;
    }
    EXPECT_FALSE(pWizard_->canSummonWith(summonGoblin_)) << "no mana and no horn";
}
} // namespace

namespace
{
TEST_F(WizardSummoningTest, SendingToAPointMovesAWanderingWizardAndSendsARecuperatingOnesNewCreature)
{
    pWizard_->setInitialAIState("quickbattle_default");
    // With mana at 0.7 and hit points untouched the wizard stays in its default state, in which it
    // may walk to the point itself.
    pWizard_->setMana(pWizard_->maxMana() * 7 / 10);
    pWizard_->aiThink();
    ASSERT_TRUE(pWizard_->aiStateMachine()->currentState().isDefault());
    const std::size_t before = nMobiles();
    EXPECT_TRUE(pWizard_->sendToPoint(MexPoint2d(30.0f, 30.0f)));
    EXPECT_FALSE(pWizard_->strategyQueue().isEmpty()) << "the wizard goes itself";
    EXPECT_EQ(nMobiles(), before);

    // Cleared so that an empty queue after the second call proves the wizard got no new order.
    pWizard_->strategyQueue().clear();
    // At three tenths of its hit points the wizard recuperates after the next think and may not
    // move, so sendToPoint summons a creature and sends that instead.
    pWizard_->setHitPoints(pWizard_->maxHitPoints() * 3 / 10);
    at(11.0);
    pWizard_->aiThink();
    ASSERT_FALSE(pWizard_->aiStateMachine()->allowsWizardToMove()) << "recuperating";
    EXPECT_TRUE(pWizard_->sendToPoint(MexPoint2d(30.0f, 30.0f)));
    EXPECT_TRUE(pWizard_->strategyQueue().isEmpty());
    ASSERT_EQ(nMobiles(), before + 1);
    auto* pCreature = dynamic_cast<VLLogMobileActor*>(race().trackedActor());
    ASSERT_NE(pCreature, nullptr);
    EXPECT_FALSE(pCreature->strategyQueue().isEmpty()) << "the new creature goes";

    // The clock has not moved since the last summon and the wizard still may not walk, so there is
    // nobody to send and the call returns false.
    EXPECT_FALSE(pWizard_->sendToPoint(MexPoint2d(30.0f, 30.0f))) << "within the summon time constraint";
}
} // namespace
