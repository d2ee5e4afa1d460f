// The logic's scenario conditions on one actor's health and a wizard's mana, the timer of real
// play and the default victory condition, with the quick battles' rules made of them.

#include "game/logic/scripting/actorconditions.hpp"
#include "game/logic/scripting/gainedobjectcondition.hpp"
#include "game/logic/scripting/tests/actionworld.hpp"
#include "game/logic/scripting/tests/scriptfixture.hpp"
#include "game/logic/scripting/victoryconditions.hpp"

#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"
#include "game/logic/services/persistence.hpp"

#include "persistence/persistence.hpp"
#include "simulation/action.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/pausablerealtimesource.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace scripttest;
using scntest::TestActor;

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

// The one condition of the lines, owned by the caller; null when none was made.
std::unique_ptr<SimCondition> condition(const std::string& lines)
{
    // The table holds plain pointers, and only its first entry is handed on to an owner. The lines
    // should therefore describe a single condition.
    SimConditionTable table;
    buildConditions(table, lines);
    if (table.empty())
        return nullptr;
    std::unique_ptr<SimCondition> pCondition(table.begin()->second);
    return pCondition;
}

// Builds a health condition on the goblin that the fixture makes. Parse the block while the goblin
// lives, since the reference is looked up at that moment.
std::string healthBlock(const std::string& lines)
{
    return "actor_health h\n{\nactor\n{\nname goblin\nrace chaos\n}\n" + lines + "}\n";
}

// Written through a condition pointer and read back; null when the read failed.
std::unique_ptr<SimCondition> roundTripCondition(const SimCondition& condition)
{
    VLLogPersistence::instance();
    std::stringstream bytes;
    {
        // The output stream ends with this block, before the input stream starts on the same
        // bytes.
        PerOstream out(bytes);
        const SimCondition* pCondition = &condition;
        out << pCondition;
    }
    PerIstream in(bytes);
    SimCondition* pRead = nullptr;
    in >> pRead;
    return std::unique_ptr<SimCondition>(in.failed() ? nullptr : pRead);
}

// Real time that moves only when a test writes to now, so that long delays can be tried without
// waiting.
class ManualTime : public DevTime
{
public:
    double time() const override { return now; }
    double now = 100.0;
};

// Adds one goblin of chaos with 50 of 60 hit points to the scripted world. Tests delete it to play
// its death, after which pGoblin_ must not be used again, and the test's conditions have to cope
// with the loss.
class Conditions : public ActionWorldTest
{
protected:
    void SetUp() override
    {
        ActionWorldTest::SetUp();
        pGoblin_ = makeActor("goblin", 2);
        pGoblin_->setMaxHitPoints(60);
        pGoblin_->setHitPoints(50);
    }

    // The condition tested at a new simulation time.
    bool holdsNext(SimCondition& condition)
    {
        // A condition keeps its answer for one simulation time, so the clock moves on by 2 s
        // before each question: the first is asked at 102 s, the next at 104 s. Calling
        // isSatisfied() directly asks again at the same time.
        now_ += 2.0;
        at(now_);
        return condition.isSatisfied();
    }

    TestActor* pGoblin_ = nullptr;
    // Starts at the time that the base fixture's set-up gives the clock, and must not fall behind
    // it.
    double now_ = 100.0;
};
} // namespace

TEST_F(Conditions, HealthComparesTheHitPointsByTheOperator)
{
    struct Case
    {
        const char* op;
        std::int32_t hitPoints;
        bool holds;
    };
    const Case cases[] = {{"<", 49, true},  {"<", 50, false}, {"<=", 50, true}, {"=<", 5000, true},
                          {">=", 49, false}, {"=", 50, true},  {"!=", 50, false}, {"", 1, true}};
    for (const Case& c : cases)
    {
        pGoblin_->setHitPoints(c.hitPoints);
        // An empty operator leaves the whole line out, which is a different case from a line with
        // a word missing.
        const std::string op = *c.op ? std::string("operator ") + c.op + "\n" : std::string();
        std::unique_ptr<SimCondition> pCondition = condition(healthBlock("number 50\n" + op));
        ASSERT_NE(pCondition, nullptr);
        EXPECT_EQ(holdsNext(*pCondition), c.holds) << c.op << ' ' << c.hitPoints;
    }
}

TEST_F(Conditions, DeadHoldsOnceTheActorIsGoneAndAReferenceThatDoesNotResolveMakesNone)
{
    std::unique_ptr<SimCondition> pDead = condition(healthBlock("dead\n"));
    EXPECT_FALSE(holdsNext(*pDead));
    // The condition was made while the goblin lived and must notice the deletion itself. It is
    // asked twice afterwards to show that the answer stays true at later times.
    delete pGoblin_;
    EXPECT_TRUE(holdsNext(*pDead));
    EXPECT_TRUE(holdsNext(*pDead));
    EXPECT_EQ(dynamic_cast<VLLogActorHealthCondition&>(*pDead).actor(), nullptr);

    std::unique_ptr<SimCondition> pNoActor = condition("actor_health h\n{\ndead\n}\n");
    // With no actor given at all there is nobody alive to speak against it, so dead holds at the
    // first question.
    EXPECT_TRUE(holdsNext(*pNoActor));
    // An unknown race and a missing one both spoil the reference, and no condition is made. The
    // wolf of law below differs: its race is known and merely has no such actor, so the condition
    // exists but does not hold. Its capitals also show that the keywords' case does not matter.
    EXPECT_EQ(condition("actor_health h\n{\nactor\n{\nname goblin\nrace nobody\n}\n}\n"), nullptr);
    EXPECT_EQ(condition("actor_health h\n{\nactor\n{\nname goblin\n}\n}\n"), nullptr);
    std::unique_ptr<SimCondition> pNobody = condition("ACTOR_HEALTH h\n{\nActor\n{\nname wolf\nrace law\n}\n}\n");
    ASSERT_NE(pNobody, nullptr) << "a reference to no actor still makes the condition";
    EXPECT_FALSE(holdsNext(*pNobody));
}

TEST_F(Conditions, AttackedAndDamagedAgreeAndAResultIsKeptForItsSimulationTime)
{
    std::unique_ptr<SimCondition> pAttacked = condition(healthBlock("attacked\n"));
    std::unique_ptr<SimCondition> pDamaged = condition(healthBlock("damaged\n"));
    EXPECT_FALSE(holdsNext(*pAttacked));
    // The line above has already moved the clock, so the second condition is asked for the first
    // time at that same moment.
    EXPECT_FALSE(pDamaged->isSatisfied());
    // The damage comes after both conditions have answered for 102 s. Asked again at 102 s, the
    // first repeats its old answer, and the blow shows only at 104 s.
    pGoblin_->takeDamage(3, RACE_1, true);
    EXPECT_FALSE(pAttacked->isSatisfied()) << "evaluated once per simulation time";
    EXPECT_TRUE(holdsNext(*pAttacked));
    EXPECT_TRUE(pDamaged->isSatisfied());
}

// The test is chosen so that even a wizard with no mana left would pass it, 0 >= 0. The refusal
// therefore comes from the goblin's not being a wizard, not from the comparison.
TEST_F(Conditions, ManaOfAnActorThatIsNoWizardNeverHolds)
{
    std::unique_ptr<SimCondition> pMana =
        condition("wizard_mana m\n{\nnumber 0\noperator >=\nwizard\n{\nname goblin\nrace chaos\n}\n}\n");
    ASSERT_NE(pMana, nullptr);
    EXPECT_FALSE(holdsNext(*pMana));
    EXPECT_EQ(condition("wizard_mana m\n{\nwizard\n{\nname goblin\nrace nobody\n}\n}\n"), nullptr);
}

TEST_F(Conditions, EachConditionAsksAgainAfterItsInterval)
{
    struct Case
    {
        const char* lines;
        double interval;
    };
    // The blocks are left as bare as the parser allows, because the interval belongs to the kind
    // of condition and not to its lines. Health is asked about more often, at 0.45 s, than the
    // others at 1.15 s.
    const Case cases[] = {{"actor_health h\n{\n}\n", 0.45},
                          {"wizard_mana m\n{\n}\n", 1.15},
                          {"all_enemies_dead a\n{\nrace law\n}\n", 1.15},
                          {"proximity p\n{\n}\n", 1.15}};
    for (const Case& c : cases)
    {
        std::unique_ptr<SimCondition> pCondition = condition(c.lines);
        ASSERT_NE(pCondition, nullptr) << c.lines;
        EXPECT_DOUBLE_EQ(pCondition->callbackInterval(), c.interval) << c.lines;
    }
}

// Each condition is saved and read through a pointer to the base, and the copy must have the
// class, key, answer and interval of the original.
TEST_F(Conditions, SavedConditionsKeepTheirTestsAndLinkTheirActorsAgain)
{
    std::unique_ptr<SimCondition> pHealth = condition(healthBlock("number 50\noperator <=\n"));
    std::unique_ptr<SimCondition> pMana = condition("wizard_mana m\n{\nnumber 7\noperator <\n}\n");
    std::unique_ptr<SimCondition> pEnemies = condition("all_enemies_dead a\n{\nrace chaos\n}\n");
    // The count belongs to a shared object and need not start at zero, so the test looks at its
    // growth.
    const std::size_t links = VLLogPersistence::instance().nObserverLinks();
    // While the goblin lives, 40 <= 50 makes the health condition hold.
    pGoblin_->setHitPoints(40);
    // The goblin is not of a saved class: the health condition is saved once it has gone.
    const bool healthBefore = holdsNext(*pHealth);
    EXPECT_TRUE(healthBefore);
    delete pGoblin_;
    for (SimCondition* pCondition : {pHealth.get(), pMana.get(), pEnemies.get()})
    {
        // The original is asked anew after the death, and its answer, whichever it is, becomes the
        // measure for the copy.
        const bool before = holdsNext(*pCondition);
        std::unique_ptr<SimCondition> pRead = roundTripCondition(*pCondition);
        ASSERT_NE(pRead, nullptr) << pCondition->keyName();
        EXPECT_STREQ(pRead->perMostDerivedClassName(), pCondition->perMostDerivedClassName());
        EXPECT_EQ(pRead->keyName(), pCondition->keyName());
        // The clock has not moved since the original answered, so both answers are for the same
        // simulation time.
        EXPECT_EQ(pRead->isSatisfied(), before) << pCondition->keyName();
        EXPECT_DOUBLE_EQ(pRead->callbackInterval(), pCondition->callbackInterval());
    }
    EXPECT_EQ(dynamic_cast<VLLogConditionAllEnemiesDead&>(*pEnemies).race(), 2);
    // Three conditions were loaded but only two links came with them: health and mana are about an
    // actor, while the enemies rule knows a race by its number.
    EXPECT_EQ(VLLogPersistence::instance().nObserverLinks(), links + 2);
    VLLogPersistence::instance().clearLoadRegistrations();
}

// Drives the timer with a hand-set clock behind a pausable one. It starts at 100 s with a delay of
// 600 s, so it is due when the pausable clock shows 700 s.
TEST(NonWarpedTimer, CountsRealPlayAndStandsStillWhilePaused)
{
    ManualTime real;
    PhysPausableRealTimeSource clock(real);
    std::unique_ptr<VLLogConditionNonWarpedTimer> pTimer(
        VLLogConditionNonWarpedTimer::create(string("SP_Timed_Game"), 600.0, clock));
    EXPECT_EQ(pTimer->keyName(), "SP_Timed_Game");
    EXPECT_DOUBLE_EQ(pTimer->fireAtTime(), 700.0);
    EXPECT_DOUBLE_EQ(pTimer->callbackInterval(), 600.0);
    SimManager& manager = SimManager::instance();
    double simulation = 0.0;
    // Sets real time and also moves the simulation on, because without a new simulation time the
    // timer would repeat its last answer.
    const auto holdsAt = [&](double seconds) {
        real.now = seconds;
        // The simulation runs at double rate: its time plays no part.
        simulation += 4.0;
        at(simulation);
        return pTimer->isSatisfied();
    };
    EXPECT_FALSE(holdsAt(200.0));
    // The clock stands still from 200 to 230 s, so from here on it runs 30 s behind real time.
    // Real 729 s is 699 s on it and not yet due; real 730 s is exactly 700 s and due.
    clock.pause();
    real.now = 230.0;
    clock.resume();
    EXPECT_FALSE(holdsAt(729.0));
    EXPECT_TRUE(holdsAt(730.0));
    // Once due, the time left stays at 0 and does not turn negative.
    EXPECT_DOUBLE_EQ(pTimer->callbackInterval(), 0.0);
    EXPECT_TRUE(holdsAt(800.0));
    (void)manager;

    // Enabling an action on it adds the stored due time, not the delay.
    pTimer->reset();
    // At real 800 s the pausable clock shows 770 s. The reset adds the stored 700 s to that and
    // gives 1470 s; adding the delay of 600 s would have given 1370 s.
    EXPECT_DOUBLE_EQ(pTimer->fireAtTime(), 800.0 - 30.0 + 700.0);
}

TEST(NonWarpedTimer, ASavedTimerKeepsTheRealSecondsLeft)
{
    // Asking for the instance registers the logic's classes, which the streams need to make the
    // right class again from a base pointer.
    VLLogPersistence::instance();
    // No clock is passed, so this timer runs on the program's own pausable real-time source, the
    // one that the waiting loop below reads.
    std::unique_ptr<VLLogConditionNonWarpedTimer> pTimer(
        VLLogConditionNonWarpedTimer::create(string("SP_Timed_Game"), 120.0));
    std::stringstream bytes;
    {
        PerOstream out(bytes);
        const SimCondition* pCondition = pTimer.get();
        out << pCondition;
    }
    // Loaded a little later: the seconds left are those at the save.
    const double start = pausableRealTimeSource().time();
    // Waits 0.05 s by the timer's own clock. The loop ends only because that clock is running;
    // with the source paused it would go on for ever.
    while (pausableRealTimeSource().time() < start + 0.05)
    {
    }
    PerIstream in(bytes);
    SimCondition* pRead = nullptr;
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    std::unique_ptr<SimCondition> pOwned(pRead);
    const double left = pRead->callbackInterval();
    // The tolerance of 0.02 s is smaller than the wait of 0.05 s. A timer that had kept its old
    // due time would show about 119.95 s left and fail.
    EXPECT_NEAR(left, 120.0, 0.02);
    // The due time must have moved later by about as long as the wait; 0.04 leaves a little room
    // below the 0.05 s.
    EXPECT_GT(dynamic_cast<VLLogConditionNonWarpedTimer&>(*pRead).fireAtTime(), pTimer->fireAtTime() + 0.04);
}

TEST_F(Conditions, AllEnemiesDeadCountsHostileAndNeutralRacesAndTheirLivesAndCreatures)
{
    std::unique_ptr<VLLogConditionAllEnemiesDead> pRule(VLLogConditionAllEnemiesDead::create(1));
    EXPECT_EQ(pRule->keyName(), "all_enemies_deadRACE_1");
    // Puts law on allied terms with races 2 to 8 in both directions, so that chaos alone, changed
    // after it in each row, decides the answer.
    const auto allied = [] {
        for (std::int32_t race = 2; race <= 8; ++race)
            scenario().setMutualDisposition(1, race, Disposition::ALLY);
    };
    struct Case
    {
        const char* what;
        Disposition toChaos;
        Disposition fromChaos;
        std::int32_t lives;
        bool goblin;
        bool holds;
    };
    // Chaos is left out of the count only when both sides are allies; one neutral direction is
    // enough to bring it in. Once counted, it keeps the rule from holding while it has a life left
    // or a creature standing. The rows with the goblin come first, since it is not made again.
    const Case cases[] = {{"all allied", Disposition::ALLY, Disposition::ALLY, 0, true, true},
                          {"neutral counts", Disposition::NEUTRAL, Disposition::ALLY, 0, true, false},
                          {"friendly one way", Disposition::ALLY, Disposition::NEUTRAL, 0, true, false},
                          {"a life left", Disposition::ENEMY, Disposition::ENEMY, 1, false, false},
                          {"no lives, no creatures", Disposition::ENEMY, Disposition::ENEMY, 0, false, true}};
    // The tower of chaos stands through all the rows. The last row holds in spite of it, so a
    // building does not keep a race in the battle.
    TestActor* pTower = makeActor("tower", 2);
    (void)pTower;
    for (const Case& c : cases)
    {
        allied();
        scenario().setDisposition(1, 2, c.toChaos);
        scenario().setDisposition(2, 1, c.fromChaos);
        scenario().gameData().setLives(2, c.lives);
        // Two rows go without the goblin, and the null pointer keeps the second of them from
        // deleting it again.
        if (!c.goblin && pGoblin_)
        {
            delete pGoblin_;
            pGoblin_ = nullptr;
        }
        EXPECT_EQ(holdsNext(*pRule), c.holds) << c.what;
    }
}

TEST_F(Conditions, TheDefaultVictoryRuleIsAddedOnlyWhileTheBattleIsNotWon)
{
    scenario().setLocalRace(1);
    for (std::int32_t race = 2; race <= 8; ++race)
        scenario().setMutualDisposition(1, race, Disposition::ALLY);
    // With all races allied the rule would hold at once and end the battle as it begins, so none
    // is added. Dispositions must be set before this call.
    addDefaultVictoryRule();
    EXPECT_EQ(actionCount(), 0u) << "already won";

    scenario().setMutualDisposition(1, 2, Disposition::ENEMY);
    addDefaultVictoryRule();
    ASSERT_EQ(actionCount(), 1u);
    checkAt(102.0);
    EXPECT_EQ(sheet_.outcome(), VLLogScoreSheet::NOT_CONCLUDED);
    // The goblin is the last creature of the only hostile race, so the check after its death finds
    // the battle won.
    delete pGoblin_;
    checkAt(104.0);
    EXPECT_EQ(sheet_.outcome(), VLLogScoreSheet::VICTORY);
    // The rule leaves the list after it has acted, so the victory is not given a second time.
    EXPECT_EQ(actionCount(), 0u);
}

// With no minutes to play the rule is due immediately, and the scores decide the outcome at the
// next check.
TEST_F(Conditions, ATimedGameOfNoMinutesEndsByTheScoresAtTheFirstCheck)
{
    scntest::setScoringOption(1);
    scenario().setLocalRace(1);
    // Only chaos has points, 10 of them, while the local race is law, so the comparison ends in
    // defeat.
    scenario().raceScore(2).addGross(10);
    // A value other than zero is put in first, so that the zero at the end shows that the game's
    // end wrote it.
    scenario().gameData().timeRemaining_ = 60.0;
    startSinglePlayerTimedGame(0.0);
    ASSERT_EQ(actionCount(), 1u);
    // The rule's name keeps its capitals, out of reach of a file's lower-case words.
    readRules("actions_and_conditions\n{\nactions\n{\ndisable_action d sp_timed_game\n}\n}\n");
    checkAt(102.0);
    EXPECT_EQ(sheet_.outcome(), VLLogScoreSheet::DEFEAT);
    EXPECT_EQ(scenario().gameData().timeRemaining_, 0.0);
}

namespace
{
// Supplies the actor that this kind of condition cannot do without. Tests of a missing or
// unresolved actor write out their blocks in full.
std::string gainedBlock(const std::string& lines)
{
    return "gained_object_ownership g\n{\nactor\n{\nname goblin\nrace chaos\n}\n" + lines + "}\n";
}

// Taken into the goblin's inventory as a pick-up from the world leaves it.
template <class Object>
void takenBy(VLLogActor& actor, Object* pObject)
{
    // The quiet flag has to be set before the pick-up that it is meant for.
    pObject->setQuietPickUp(true);
    pObject->pickUp(actor, false);
}
} // namespace

TEST_F(Conditions, GainedObjectHoldsForTheLastObjectAddedOfItsKindAndName)
{
    // The condition hears of objects as they enter the goblin's inventory, so it must exist before
    // the pick-up that it is to notice.
    std::unique_ptr<SimCondition> pBread =
        condition(gainedBlock("object_type food\nobject_name bread\ngained_ownership_method given\n"));
    ASSERT_NE(pBread, nullptr);
    auto& gained = dynamic_cast<VLLogActorGainedObjectCondition&>(*pBread);
    EXPECT_EQ(gained.method(), VLLogActorGainedObjectCondition::GIVEN);
    EXPECT_DOUBLE_EQ(gained.callbackInterval(), 0.45);
    EXPECT_FALSE(holdsNext(*pBread));

    takenBy(*pGoblin_, new VLLogFoodObject("bread"));
    EXPECT_TRUE(holdsNext(*pBread)) << "the method has no part in the test";
    // Nothing is asked between these two pick-ups. The bread alone would make the condition hold,
    // but the apple's arrival overwrites that answer before the next question.
    takenBy(*pGoblin_, new VLLogFoodObject("bread"));
    takenBy(*pGoblin_, new VLLogFoodObject("apple"));
    EXPECT_FALSE(holdsNext(*pBread)) << "the apple, added last, replaced the answer";
    takenBy(*pGoblin_, new VLLogCampaignArtifact("crown"));
    EXPECT_FALSE(holdsNext(*pBread));

    // The right name of another kind does not count.
    std::unique_ptr<SimCondition> pCrownAsFood = condition(gainedBlock("object_type food\nobject_name crown\n"));
    ASSERT_NE(pCrownAsFood, nullptr);
    takenBy(*pGoblin_, new VLLogCampaignArtifact("crown"));
    EXPECT_FALSE(holdsNext(*pCrownAsFood));
    // Capitals in the kind are accepted, and a second name line does not replace the first: bread
    // would not match the crown taken next.
    std::unique_ptr<SimCondition> pCrown =
        condition(gainedBlock("object_type CAMPAIGN_ARTIFACT\nobject_name crown\nobject_name bread\n"));
    ASSERT_NE(pCrown, nullptr);
    takenBy(*pGoblin_, new VLLogCampaignArtifact("crown"));
    EXPECT_TRUE(holdsNext(*pCrown)) << "the first name line counts";

    // After the goblin's death the last answer stays, and the inventory has let it go.
    delete pGoblin_;
    // The actor is forgotten, but each condition keeps the flag from its last pick-up: the crown
    // was matched, while the bread had been replaced by the apple.
    EXPECT_EQ(gained.actor(), nullptr);
    EXPECT_TRUE(holdsNext(*pCrown));
    EXPECT_FALSE(holdsNext(*pBread));
}

TEST_F(Conditions, GainedObjectBlocksThatMakeNoneAndTheManaSpriteDefault)
{
    // A mana sprite needs no name line and gets manasprite as its name. Food without a name makes
    // no condition, as tested below, so the default is not shared by all kinds.
    std::unique_ptr<SimCondition> pSprite = condition(gainedBlock("object_type mana_sprite\n"));
    ASSERT_NE(pSprite, nullptr);
    auto& sprite = dynamic_cast<VLLogActorGainedObjectCondition&>(*pSprite);
    EXPECT_EQ(sprite.objectKind(), MANA_SPRITE);
    EXPECT_EQ(sprite.objectName(), "manasprite");
    EXPECT_EQ(sprite.method(), VLLogActorGainedObjectCondition::NOT_IMPORTANT);

    EXPECT_EQ(condition(gainedBlock("object_name bread\n")), nullptr) << "no kind";
    EXPECT_EQ(condition(gainedBlock("object_type food\n")), nullptr) << "no name";
    EXPECT_EQ(condition("gained_object_ownership g\n{\nobject_type food\nobject_name bread\n}\n"), nullptr)
        << "no actor";
    // This is stricter than the health condition, which is still made when its reference finds no
    // actor.
    EXPECT_EQ(condition("gained_object_ownership g\n{\nactor\n{\nname wolf\nrace law\n}\nobject_type food\n"
                        "object_name bread\n}\n"),
              nullptr)
        << "a reference to no actor";

    // A second actor line is passed over with its block; the lines after it are still read.
    std::unique_ptr<SimCondition> pTwice = condition(
        gainedBlock("actor\n{\nname wolf\nrace law\n}\nobject_type talisman\nobject_name talisman_law\n"));
    ASSERT_NE(pTwice, nullptr);
    auto& twice = dynamic_cast<VLLogActorGainedObjectCondition&>(*pTwice);
    // No wolf of law exists, so had the second block been used there would be no condition at all.
    // The goblin shows that the first block stands.
    EXPECT_EQ(twice.actor(), pGoblin_);
    EXPECT_EQ(twice.objectKind(), TALISMAN_OBJECT);
    EXPECT_EQ(twice.objectName(), "talisman_law");
}

TEST_F(Conditions, GainedObjectKeepsItsFlagThroughASaveAndListensAgain)
{
    std::unique_ptr<SimCondition> pBread = condition(gainedBlock("object_type food\nobject_name bread\n"));
    ASSERT_NE(pBread, nullptr);
    takenBy(*pGoblin_, new VLLogFoodObject("bread"));
    EXPECT_TRUE(holdsNext(*pBread));
    // The goblin is not of a saved class: the condition is saved once it has gone.
    delete pGoblin_;
    VLLogPersistence& persistence = VLLogPersistence::instance();
    const std::size_t links = persistence.nObserverLinks();
    // Both counts belong to the shared persistence object and are compared by their growth, as
    // other tests may have loaded before.
    const std::size_t listeners = persistence.nInventoryObservers();
    std::unique_ptr<SimCondition> pRead = roundTripCondition(*pBread);
    ASSERT_NE(pRead, nullptr);
    auto& read = dynamic_cast<VLLogActorGainedObjectCondition&>(*pRead);
    // The copy has seen no pick-up since it was loaded, and the goblin is gone, so the true answer
    // can only come from the saved flag.
    EXPECT_TRUE(read.isSatisfied());
    EXPECT_EQ(read.objectName(), "bread");
    EXPECT_EQ(read.objectKind(), FOOD);
    EXPECT_EQ(read.method(), VLLogActorGainedObjectCondition::NOT_IMPORTANT);
    EXPECT_EQ(persistence.nObserverLinks(), links + 1);
    EXPECT_EQ(persistence.nInventoryObservers(), listeners + 1) << "it listens to the actor's inventory after the load";
    // The loaded condition's links and listeners are still registered with the shared object, and
    // clearing them keeps them from reaching the next test.
    persistence.clearLoadRegistrations();
}
