/*
 * Checks how a computer-driven wizard picks its state and its spells: conditions on mana, hit
 * points and creature count, the change of state at each machine step, and the tactics a state
 * takes from its named block. The fixture gives race 1 an AI profile and clears the shared tactics
 * store before and after each test. Helpers then bring a wizard to chosen ratios and fill its
 * race, since those values decide which conditions hold. The tests set the time with at() and step
 * a machine, a single state or the wizard itself, and they recognise a state by the first line it
 * prints.
 */
#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/orders/wizardaistate.hpp"
#include "game/logic/orders/wizardaistatemachine.hpp"
#include "game/logic/orders/wizardaistates.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/aiprofile.hpp"
#include "game/data/aiprofilestore.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "navigation/mobileactor.hpp"
#include "system/pathname.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
class WizardAITest : public wiztest::WizardWorldTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because race() reaches into the scenario, and the profile
        // must be set before a test builds a machine from race().aiProfile().
        WizardWorldTest::SetUp();
        VLLogSpellTactics::instance().clear();
        race().setAIProfile("qb1");
    }
    void TearDown() override
    {
        // The tactics store is a singleton that outlives the fixture, so tactics read by one test
        // would otherwise still be found by the next.
        VLLogSpellTactics::instance().clear();
        WizardWorldTest::TearDown();
    }

    static VLLogIRace& race() { return VLLogScenarioImpl::instance().race(1); }

    // The wizard with the mana and hit points at the ratios given.
    VLLogWizard* wizardAt(double manaRatio, double hpRatio)
    {
        // The wizard may be null when it could not be made; the ratios are then skipped and the
        // caller has to assert on the result.
        VLLogWizard* pWizard = makeWizard("wizard_law", 9.0f, 8.0f);
        if (pWizard)
            setRatios(*pWizard, manaRatio, hpRatio);
        return pWizard;
    }
    static void setRatios(VLLogWizard& wizard, double manaRatio, double hpRatio)
    {
        // The cast truncates, so adding 0.5 rounds to the nearest whole point. With a maximum of
        // 120, a ratio of 0.7 gives 84.5 and so 84, even if the product falls a hair below 84.
        wizard.setMana(static_cast<std::int32_t>(manaRatio * wizard.maxMana() + 0.5));
        wizard.setHitPoints(static_cast<std::int32_t>(hpRatio * wizard.maxHitPoints() + 0.5));
    }
    // Creatures of the wizard's race until its list holds n actors.
    void fillRace(std::size_t n)
    {
        // Actors already in the list count towards n, so only the shortfall is made, two units
        // apart. The failing assertion returns from this helper, which also ends a loop that could
        // not grow the list, but the calling test carries on.
        for (float x = 20.0f; VLLogScenarioImpl::instance().raceActors(1).size() < n; x += 2.0f)
            ASSERT_NE(makeMobile("goblin", x, 20.0f), nullptr);
    }
    static std::string printed(const VLLogAIStateI& state)
    {
        std::ostringstream out;
        out << state;
        return out.str();
    }
    // The first line holds the state's kind, which the tests compare. Text without a line break is
    // returned whole, because find then gives npos.
    static std::string firstLine(const VLLogAIStateI& state)
    {
        const std::string text = printed(state);
        return text.substr(0, text.find('\n'));
    }
};

// Conditions are tried just below, at and just above a fifth of the maximum mana, then each
// attribute's value is read, then whole lists are judged.
TEST_F(WizardAITest, ConditionsCompareStrictlyAndAListIsMetOnlyWhenNotEmptyAndAllHold)
{
    VLLogWizard* pWizard = makeWizard("wizard_law", 9.0f, 8.0f);
    ASSERT_NE(pWizard, nullptr);
    // If the maximum were not a multiple of five, the truncated fifth would fall below the ratio
    // 0.2 and the case at equality would test nothing. For example 122 / 5 is 24, and 24 / 122 is
    // about 0.197.
    ASSERT_EQ(pWizard->maxMana() % 5, 0) << "a fifth is exact";
    using C = VLPhysAICondition;
    const std::int32_t fifth = pWizard->maxMana() / 5;
    // With a maximum of 120 the fifth is 24: mana 23 is below 0.2, 24 equals it and 25 is above.
    // An undefined operator is false on both sides. An undefined attribute reads as 0, so it is
    // not greater than 1.0 but is greater than -1.0, whatever the mana.
    const struct
    {
        C condition;
        std::int32_t mana;
        bool isTrue;
    } cases[] = {
        {C(0.2, C::LESS_THAN, C::MANA_RATIO), fifth - 1, true},
        {C(0.2, C::LESS_THAN, C::MANA_RATIO), fifth, false},
        {C(0.2, C::GREATER_THAN, C::MANA_RATIO), fifth + 1, true},
        {C(0.2, C::NOT_DEFINED_OPERATOR, C::MANA_RATIO), fifth - 1, false},
        {C(0.2, C::NOT_DEFINED_OPERATOR, C::MANA_RATIO), fifth + 1, false},
        {C(1.0, C::GREATER_THAN, C::NOT_DEFINED_ATTRIBUTE), fifth, false},
        {C(-1.0, C::GREATER_THAN, C::NOT_DEFINED_ATTRIBUTE), fifth, true},
    };
    for (const auto& c : cases)
    {
        pWizard->setMana(c.mana);
        // The condition is built after the mana is set and takes the wizard along, as its value is
        // worked out from the wizard's state.
        const VLLogAIStateCondition condition(*pWizard, c.condition);
        EXPECT_EQ(condition.isTrue(), c.isTrue) << c.condition << " at mana " << c.mana;
    }

    pWizard->setMana(57);
    pWizard->setHitPoints(pWizard->maxHitPoints() / 2);
    fillRace(3);
    // The operator and the threshold play no part here, since checkValue gives the attribute's own
    // value. The creature count is 3 because fillRace stops when the race's list holds three
    // actors.
    const struct
    {
        C::Attribute attribute;
        double value;
    } values[] = {{C::HP, static_cast<double>(pWizard->maxHitPoints() / 2)},
                  {C::MANA, 57.0},
                  {C::HP_RATIO, pWizard->healthRatio()},
                  {C::MANA_RATIO, pWizard->manaRatio()},
                  {C::CREATURES, 3.0},
                  {C::NOT_DEFINED_ATTRIBUTE, 0.0}};
    for (const auto& v : values)
        EXPECT_DOUBLE_EQ(VLLogAIStateCondition(*pWizard, C(0.0, C::LESS_THAN, v.attribute)).checkValue(), v.value)
            << v.attribute;

    // Back below the fifth, so low holds while undefined is false through its operator alone. One
    // false member is enough to fail a list, and an empty list fails too.
    pWizard->setMana(fifth - 1);
    const VLLogAIStateCondition low(*pWizard, C(0.2, C::LESS_THAN, C::MANA_RATIO));
    const VLLogAIStateCondition undefined(*pWizard, C(0.2, C::NOT_DEFINED_OPERATOR, C::MANA_RATIO));
    EXPECT_FALSE(VLLogProfileAIStateI::allMet({}));
    EXPECT_TRUE(VLLogProfileAIStateI::allMet({low, low}));
    EXPECT_FALSE(VLLogProfileAIStateI::allMet({low, undefined}));
}

TEST_F(WizardAITest, TheQuickBattleWizardHuntsStaysUntilItsRequirementHoldsThenRecuperatesAndComesBack)
{
    // A fixed seed makes the machine's random choices repeat from run to run.
    VLLogWizardAIStateMachine::seedRandom(7);
    VLLogWizard* pWizard = wizardAt(0.7, 1.0);
    ASSERT_NE(pWizard, nullptr);
    // The hunt starts with more than nine of the race's actors.
    fillRace(10);

    // The machine begins in its default state, Wander, which is not among the three counted
    // states; those come from the profile.
    VLLogWizardAIStateMachine machine(*pWizard, race().aiProfile(), "quickbattle_default");
    ASSERT_EQ(machine.nStates(), 3u);
    EXPECT_EQ(firstLine(machine.currentState()), "Wander.");
    EXPECT_TRUE(machine.currentState().isDefault());
    EXPECT_TRUE(machine.enforcesMinimumManaRatio());
    EXPECT_DOUBLE_EQ(machine.minimumManaRatio(), 0.1);
    const char* kinds[] = {"Recuperate.", "HuntEnemy.", "ManaCrisis."};
    // A minimum of 0.0 means that the state enforces none, which is what the comparison with 0.0
    // in the loop relies on.
    const double minima[] = {0.3, 0.2, 0.0};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(firstLine(machine.state(i)), kinds[i]);
        EXPECT_DOUBLE_EQ(machine.state(i).minimumManaRatio(), minima[i]);
        EXPECT_EQ(machine.state(i).enforcesMinimumManaRatio(), minima[i] != 0.0) << kinds[i];
    }

    // Full hit points keep Recuperate out, as it starts below a ratio of 0.5, while ten actors
    // satisfy the hunt.
    at(10.0);
    machine.step();
    EXPECT_EQ(firstLine(machine.currentState()), "HuntEnemy.");
    EXPECT_TRUE(machine.allowsWizardToMove());
    for (const double t : {10.1, 10.2})
    {
        at(t);
        machine.step();
        EXPECT_EQ(firstLine(machine.currentState()), "HuntEnemy.") << "its requirement hp_ratio < 0.25 is pending";
    }

    // A hit point ratio of 0.2 is below both 0.25, which ends the hunt, and 0.5, which lets
    // Recuperate start. Both happen within one step, so no step is spent in Wander.
    setRatios(*pWizard, 0.7, 0.2);
    at(10.3);
    machine.step();
    EXPECT_EQ(firstLine(machine.currentState()), "Recuperate.") << "chosen in the step the requirement held";
    EXPECT_FALSE(machine.allowsWizardToMove());
    EXPECT_DOUBLE_EQ(machine.minimumManaRatio(), 0.3);

    // Full hit points end the rest, and the machine goes through Wander to the hunt in this same
    // step.
    setRatios(*pWizard, 0.7, 1.0);
    at(10.4);
    machine.step();
    EXPECT_EQ(firstLine(machine.currentState()), "HuntEnemy.") << "finished, back to wander and chosen again at once";
}

TEST_F(WizardAITest, ACandidateWhoseRequirementsArePendingGoesFirstAndAStateWithoutStartConditionsNever)
{
    // The ratio 0.4 lies between the two limits: below 0.5, so Recuperate may start, and not below
    // 0.25, so the hunt's requirement is still pending.
    VLLogWizard* pWizard = wizardAt(0.7, 0.4);
    ASSERT_NE(pWizard, nullptr);
    fillRace(10);
    // Recuperate (hp_ratio < 0.5) and HuntEnemy both start; only HuntEnemy has a pending requirement.
    for (const int seed : {1, 2, 3, 4, 5, 6, 7, 8})
    {
        VLLogWizardAIStateMachine::seedRandom(seed);
        // A new machine for each seed starts again from Wander, so the earlier choice cannot
        // influence the next. The same result for eight seeds shows that the pending requirement
        // decides, not chance.
        VLLogWizardAIStateMachine machine(*pWizard, race().aiProfile(), "quickbattle_default");
        machine.step();
        EXPECT_EQ(firstLine(machine.currentState()), "HuntEnemy.") << seed;
    }

    // A definition without start conditions: never a candidate.
    VLPhysAIStateDefinition silent(VLPhysAIProfile::RECUPERATE);
    const std::unique_ptr<VLLogAIStateI> pState =
        createProfileAIState(VLPhysAIProfile::RECUPERATE, *pWizard, "quickbattle_default", silent);
    ASSERT_NE(pState, nullptr);
    EXPECT_FALSE(pState->hasStartTriggeringConditions());
    // With no start conditions the list is empty, and an empty list counts as not met.
    EXPECT_FALSE(pState->startTriggeringConditionsMet());
    // Wander is no profile state: this maker returns null for it, and createWanderAIState makes it
    // instead.
    EXPECT_EQ(createProfileAIState(VLPhysAIProfile::WANDER, *pWizard, "quickbattle_default", silent), nullptr);
}

TEST_F(WizardAITest, AStateTakesTheTacticsOfItsBlockThatTheWizardKnowsAndPrintsThem)
{
    VLLogWizard* pWizard = wizardAt(0.7, 1.0);
    ASSERT_NE(pWizard, nullptr);
    // The wizard knows firebolt, heal and summon_goblin, not frost_circle: of the hunt's block
    // (blast_foes with frost_circle, attack_nearest with firebolt) it takes attack_nearest.
    const VLPhysAIStateDefinition* pHunt = race().aiProfile()->state(VLPhysAIProfile::HUNT_ENEMY);
    ASSERT_NE(pHunt, nullptr);
    const std::unique_ptr<VLLogAIStateI> pState =
        createProfileAIState(VLPhysAIProfile::HUNT_ENEMY, *pWizard, "quickbattle_default", *pHunt);
    ASSERT_NE(pState, nullptr);
    EXPECT_EQ(pState->tacticNames(), std::vector<string>{"attack_nearest"});
    ASSERT_EQ(pState->scores().size(), 1u);
    // A tactic's score is 0 until a cast step has assessed it.
    EXPECT_EQ(pState->scores()[0].score, 0);
    // The temporary state lives until the end of the full expression, so its names may be read
    // through get() here but not kept.
    EXPECT_TRUE(createWanderAIState(*pWizard, "quickbattle_default").get()->tacticNames().empty())
        << "the wander's block names none";
    EXPECT_TRUE(createWanderAIState(*pWizard, "").get()->tacticNames().empty());
    EXPECT_TRUE(createWanderAIState(*pWizard, "unknown_name").get()->tacticNames().empty());

    // Setting a minimum also switches its enforcement on, which the printed "true 0.25" shows.
    pState->setMinimumManaRatio(0.25);
    const std::string text = printed(*pState);
    EXPECT_NE(text.find("VLLogAIStateI : enforce minimumManaRatio true 0.25 n. tactics 1\n attack_nearest 0 "),
              std::string::npos)
        << text;
}

TEST_F(WizardAITest, TheTeleportSpellIsFoundAgainAfterTheBookIsRebuilt)
{
    VLLogWizard* pWizard = wizardAt(0.7, 1.0);
    ASSERT_NE(pWizard, nullptr);
    EXPECT_EQ(createWanderAIState(*pWizard, "").get()->teleportSpell(), nullptr) << "does not know it";

    // The spell is added before the state is made, so the state can find it from the start.
    pWizard->addSpell("teleport");
    const std::unique_ptr<VLLogAIStateI> pState = createWanderAIState(*pWizard, "");
    VLLogSpell* pTeleport = pState->teleportSpell();
    ASSERT_NE(pTeleport, nullptr);
    EXPECT_EQ(pTeleport->name(), "teleport");
    EXPECT_FLOAT_EQ(pState->teleportRangeSquared(), pTeleport->range() * pTeleport->range());

    // Rebuilding drops the added spell, as it is not among those the character brings. The state
    // must look in the current book again, so pTeleport is not used from here on.
    pWizard->rebuildSpellBook();
    EXPECT_EQ(pState->teleportSpell(), nullptr) << "the rebuilt book has no teleport";
    EXPECT_FLOAT_EQ(pState->teleportRangeSquared(), 0.0f);
    pWizard->addSpell("teleport");
    // A spell added goes to the end of the book, so the state has to find this new entry and not
    // the earlier one.
    EXPECT_EQ(pState->teleportSpell(), pWizard->spellBook().back());
}

// Two tactics of heal at a wounded friend, worth 40 and 70; gaps 0.05 and 5.0 seconds.
const char* const castStepTactics = R"(
tactic forty minimum_cast_time_gap 0.05
{
    associated_spell heal
    discriminate
    {
        scalars
        {
            mate friends n_actors
        }
        result_modifiers
        {
            40 : mate > 0
        }
    }
}
tactic seventy minimum_cast_time_gap 5.0
{
    associated_spell heal
    discriminate
    {
        scalars
        {
            mate friends n_actors
        }
        result_modifiers
        {
            70 : mate > 0
        }
    }
}
ai_state test wander
{
    forty
    seventy
}
)";

// Each cast step assesses one tactic in turn, keeps the other's older score, then rates the best
// one afresh and casts it if that rating is above zero.
TEST_F(WizardAITest, TheCastStepCastsTheBestTacticOnlyWhenItsFreshRatingIsAboveZero)
{
    std::istringstream stream(castStepTactics);
    VLLogSpellTactics::instance().readFrom(stream, SysPathName("ai_spell_tactics.dat"));
    VLLogWizard* pWizard = wizardAt(1.0, 1.0);
    VLLogMobileActor* pMate = makeMobile("goblin", 10.0f, 8.0f);
    ASSERT_TRUE(pWizard && pMate);
    pMate->navActor().updateSight();
    VLLogSpellTacticI& forty = *VLLogSpellTactics::instance().find("forty");
    VLLogSpellTacticI& seventy = *VLLogSpellTactics::instance().find("seventy");

    const std::unique_ptr<VLLogAIStateI> pState = createWanderAIState(*pWizard, "test");
    ASSERT_EQ(pState->tacticNames().size(), 2u);
    // A tactic within its gap rates 0. At 10.2 seventy still leads with its old 70, but only 0.1
    // of its 5.0 seconds have passed, so it rates 0 and forty is not cast in its place. At 20.3
    // the gap from 15.2 is 5.1 seconds, so seventy is cast although it was forty's turn.
    const struct
    {
        double t;
        double fortyCast;
        double seventyCast;
        const char* what;
    } steps[] = {
        {10.0, 10.0, 0.0, "forty assessed, the best so far"},
        {10.1, 10.0, 10.1, "seventy assessed and best"},
        {10.2, 10.0, 10.1, "forty rates 40, the stale 70 rates 0 afresh: nothing"},
        {15.2, 10.0, 15.2, "seventy again past its gap"},
        {20.3, 10.0, 20.3, "forty rates 40, seventy reassessed at 70 is cast"},
    };
    for (const auto& s : steps)
    {
        at(s.t);
        // Mana and the friend's wound are restored before each step, so the casts before it do not
        // change the ratings and just the time differs.
        pWizard->setMana(pWizard->maxMana());
        pMate->setHitPoints(10);
        pState->castStep();
        // A last cast of 0.0 stands for a tactic not yet cast, as for seventy in the first row.
        EXPECT_DOUBLE_EQ(forty.lastCast(), s.fortyCast) << s.what;
        EXPECT_DOUBLE_EQ(seventy.lastCast(), s.seventyCast) << s.what;
    }
    EXPECT_EQ(pState->scores().back().tacticName, "seventy");

    // Thinking runs the cast step at most once per 0.1 s.
    at(30.0);
    pMate->setHitPoints(10);
    pState->think();
    EXPECT_DOUBLE_EQ(pState->nextCastStep(), 30.1);
    // The next cast step is due at 30.1, so thinking at 30.05 must leave both the due time and the
    // last casts as they were.
    at(30.05);
    pState->think();
    EXPECT_DOUBLE_EQ(pState->nextCastStep(), 30.1);
    EXPECT_DOUBLE_EQ(seventy.lastCast(), 30.0) << "one step at 30.0, none at 30.05";
    EXPECT_DOUBLE_EQ(forty.lastCast(), 10.0);
}

TEST_F(WizardAITest, AComputerWizardMakesItsMachineAtItsFirstStepAndDropsItWhenCleared)
{
    VLLogWizard* pWizard = wizardAt(0.7, 1.0);
    ASSERT_NE(pWizard, nullptr);
    pWizard->setInitialAIState("quickbattle_default");
    at(5.0);
    pWizard->update(1.0, 0);
    EXPECT_EQ(pWizard->aiStateMachine(), nullptr) << "a PC race does not think";

    // The same update makes a machine once the race is of type AI, built from the race's profile
    // and the state name given to the wizard.
    race().setType(VLLogRaceType::AI);
    pWizard->update(1.0, 0);
    const VLLogWizardAIStateMachine* pMachine = pWizard->aiStateMachine();
    ASSERT_NE(pMachine, nullptr);
    EXPECT_EQ(pMachine->profile(), race().aiProfile());
    EXPECT_EQ(pMachine->aiStateName(), "quickbattle_default");
    std::ostringstream out;
    out << *pWizard;
    pWizard->print(out);
    EXPECT_NE(out.str().find("AI FSM : (id " + std::to_string(pWizard->clientData()) + ") : profile "),
              std::string::npos);

    // A machine finding another profile at its step rebuilds its states; a cleared wizard makes
    // its machine again at its next step.
    VLLogWizardAIStateMachine own(*pWizard, race().aiProfile(), "quickbattle_default");
    // The machine called own still holds the former profile here and notices the new one when it
    // steps.
    race().setAIProfile("warden");
    pWizard->clearAIState();
    EXPECT_EQ(pWizard->aiStateMachine(), nullptr);
    at(5.1);
    own.step();
    EXPECT_EQ(own.profile(), race().aiProfile());
    // After clearing, thinking makes a new machine, which takes the race's present profile. It is
    // asked for again because pMachine pointed to the one dropped.
    pWizard->aiThink();
    ASSERT_NE(pWizard->aiStateMachine(), nullptr);
    EXPECT_EQ(pWizard->aiStateMachine()->profile(), race().aiProfile());

    pWizard->clearAIState();
    EXPECT_EQ(pWizard->aiStateMachine(), nullptr);
    // The race is given its PC type back before the world is torn down.
    race().setType(VLLogRaceType::PC);
}
} // namespace
