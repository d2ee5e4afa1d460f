// Damage and death: protection and indestructible classes, immunity, the scoring of a death, kill
// experience, flinching, the dying animation and the army of a dead wizard.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/network.hpp"

#include "simulation/manager.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/observer.hpp"

#include <string>
#include <vector>

using acttest::ActorWorldTest;
using acttest::MobileWorldTest;
using acttest::TestActor;
using Code = VLLogActivityCode;

namespace
{
// Notes the data of every notification of event 1, and -1 for the deletion (event 0).
class Listener : public W4dObserver
{
public:
    // Event 0 is folded to -1 so that a deletion cannot be confused with the data of a
    // notification, and one list keeps both in the order they came.
    bool beNotified(W4dSubject*, std::int32_t event, std::int32_t data) override
    {
        seen.push_back(event == 0 ? -1 : data);
        return true;
    }
    std::vector<std::int32_t> seen;
};

// Gives a reference to the live score. Tests that need the values from before a death must copy
// it, as a reference would show the new values.
VLLogScore& scoreOf(VLPhysRace race)
{
    return VLLogScenario::instance().raceScore(race);
}

// Stands in for the end of a simulation cycle: dead actors are deleted here and not inside
// takeDamage(), so a test may still read a dead actor until it calls this.
void endOfCycle()
{
    SimManager::instance().deleteDeadActors();
}
} // namespace

TEST_F(ActorWorldTest, ProtectionAndAnIndestructibleClassKeepTheLastHitPointAndAnUnprotectedGoblinDies)
{
    struct Case
    {
        const char* className;
        VLLogActor::ActorType type;
        bool isProtected;
        std::int32_t left;
    };
    // All three take 10 damage with 10 hit points left, which would be fatal. Protection and the
    // shrine's class each stop at 1, and the plain goblin reaches 0.
    for (const Case& c : {Case{"goblin", VLLogActor::CREATURE, true, 1}, Case{"shrine", VLLogActor::ARTIFACT, false, 1},
                          Case{"goblin", VLLogActor::CREATURE, false, 0}})
    {
        SCOPED_TRACE(std::string(c.className) + (c.isProtected ? " protected" : ""));
        TestActor* pActor = make(c.className, RACE_1, c.type);
        pActor->setMaxHitPoints(30);
        pActor->setHitPoints(10);
        pActor->setDeathProtection(c.isProtected);
        int releases = 0;
        // The test actor counts its release through this pointer, so the number can still be read
        // after the actor has been deleted.
        pActor->pReleases = &releases;
        Listener listener;
        pActor->attach(&listener);
        pActor->takeDamage(10, RACE_2, false);
        EXPECT_EQ(pActor->hitPoints(), c.left);
        EXPECT_EQ(pActor->isDead(), c.left == 0);
        endOfCycle();
        if (c.left == 0)
        {
            EXPECT_EQ(releases, 1) << "released just before the deletion";
            EXPECT_EQ(listener.seen.back(), -1) << "deleted at the end of the cycle";
        }
        else
        {
            EXPECT_EQ(releases, 0);
            // A surviving actor is deleted by hand, and the listener is taken off first so that it
            // hears nothing of that. The dead one was deleted by endOfCycle() and must not be
            // touched here.
            pActor->detach(&listener);
            delete pActor;
        }
    }
}

TEST_F(ActorWorldTest, AnImmuneActorKeepsItsHitPointsButTheDamageIsRecordedAndNotified)
{
    TestActor* pGoblin = make("goblin");
    Listener listener;
    pGoblin->attach(&listener);
    at(20.0);
    pGoblin->setImmuneUntil(30.0);
    pGoblin->takeDamage(12, RACE_2, false);
    EXPECT_EQ(pGoblin->hitPoints(), 30);
    EXPECT_TRUE(pGoblin->wasAttacked());
    EXPECT_DOUBLE_EQ(pGoblin->lastDamageTime(), 20.0);
    // Both notifications come although the hit points stay at 30, and the change of hit points
    // comes before the damage.
    EXPECT_EQ(listener.seen, (std::vector<std::int32_t>{VLLogActor::HIT_POINTS_CHANGED, VLLogActor::DAMAGED}));
    EXPECT_EQ(pGoblin->activity(), Code::NONE) << "damage 0 makes no flinch";

    at(30.0);
    // Without the limit at 0, 30 - (-8) would give 38 hit points.
    pGoblin->takeDamage(-8, RACE_2, false);
    EXPECT_EQ(pGoblin->hitPoints(), 30) << "damage below 0 counts as 0: never above the maximum";
    pGoblin->detach(&listener);
}

TEST_F(ActorWorldTest, ADeadActorOrOneWithoutHitPointsTakesNoDamageAndDiesOnce)
{
    TestActor* pGoblin = make("goblin");
    pGoblin->takeDamage(30, RACE_2, false);
    ASSERT_TRUE(pGoblin->isDead());
    // Attached only after the death, so an empty list proves that neither the later damage nor the
    // direct die() notified anyone.
    Listener listener;
    pGoblin->attach(&listener);
    pGoblin->takeDamage(5, RACE_2, false);
    pGoblin->die();
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_EQ(scoreOf(RACE_2).kills(RACE_1), 1) << "scored once";
    // The listener is a local and the dead goblin has not been deleted yet, so it must be detached
    // before it goes out of scope.
    pGoblin->detach(&listener);
}

TEST_F(ActorWorldTest, AnActorUsingAnObjectOnItselfDiesAfterTheUseNotDuringIt)
{
    TestActor* pGoblin = make("goblin");
    // While this flag is set, running out of hit points does not kill. The actor waits at 0 hit
    // points until onHitPointsExhausted() is called again with the flag cleared, which the test
    // does by hand.
    pGoblin->impl().usingObject_ = true;
    pGoblin->takeDamage(30, RACE_2, false);
    EXPECT_EQ(pGoblin->hitPoints(), 0);
    EXPECT_FALSE(pGoblin->isDead());
    pGoblin->impl().usingObject_ = false;
    pGoblin->onHitPointsExhausted();
    EXPECT_TRUE(pGoblin->isDead());
}

// A dying wizard leaves its death sparks on the ground: these run on the demo planet.
TEST_F(MobileWorldTest, ADeathIsScoredForTheKillerOrAsALossOfTheOwnRace)
{
    setScoringSystemOption(1);
    struct Case
    {
        const char* what;
        const char* className;
        VLLogActor::ActorType type;
        VLPhysRace victimRace;
        VLPhysRace killerRace;
        std::int32_t lastWizardAttacker;
        // The race credited with the death.
        VLPhysRace scorer;
        // Of the victim's race: losses (creatures destroyed or wizard deaths), self-kills.
        std::int32_t losses, selfKills;
        // Of the credited race: gross, kills of the victim's race, wizard kills.
        std::int32_t gross, kills, wizardKills;
    };
    // Killing another race's creature is the one case with gross points, 10. A race killing its
    // own goblin gets a loss but no kill, and a goblin of no race scores nothing. A wizard killed
    // by its own race is credited to the last other race that damaged it, here race 3; with none
    // on record it is a self-kill.
    const Case cases[] = {
        {"goblin by race 2", "goblin", VLLogActor::CREATURE, RACE_1, RACE_2, 0, RACE_2, 1, 0, 10, 1, 0},
        {"goblin by its own race", "goblin", VLLogActor::CREATURE, RACE_2, RACE_2, 0, RACE_2, 1, 0, 0, 0, 0},
        {"gooey blob by its own race", "gooey_blob", VLLogActor::ARTIFACT, RACE_2, RACE_2, 0, RACE_2, 0, 0, 0, 0, 0},
        {"goblin of the world by race 2", "goblin", VLLogActor::CREATURE, NO_RACE, RACE_2, 0, RACE_2, 0, 0, 0, 0, 0},
        {"wizard by race 2", "wizard_law", VLLogActor::WIZARD, RACE_1, RACE_2, 0, RACE_2, 1, 0, 0, 0, 1},
        {"wizard by its own race after race 3", "wizard_law", VLLogActor::WIZARD, RACE_1, RACE_1, 3, RACE_3, 1, 0, 0, 0,
         1},
        {"wizard by its own race alone", "wizard_law", VLLogActor::WIZARD, RACE_1, RACE_1, 0, RACE_1, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set for each case because damage to a wizard records its attacker: race 2 from an
        // earlier case would otherwise be credited in the last one, which needs 0.
        VLLogScenario::instance().gameData().setWizardAttacker(c.victimRace, c.lastWizardAttacker);
        // Copies, since the scores add up over the cases and only the differences are compared.
        // Victim's race and credited race may be the same, and then both copies hold the same
        // values.
        const VLLogScore before = scoreOf(c.victimRace);
        const VLLogScore scorerBefore = scoreOf(c.scorer);
        TestActor* pVictim = make(c.className, c.victimRace, c.type);
        pVictim->takeDamage(pVictim->hitPoints(), c.killerRace, false);
        ASSERT_TRUE(pVictim->isDead());
        const VLLogScore& after = scoreOf(c.victimRace);
        const VLLogScore& scorer = scoreOf(c.scorer);
        // A creature's death counts as destroyed and a wizard's as a wizard death, so the sum
        // serves both kinds of victim with one expected number.
        EXPECT_EQ(after.destroyed() + after.wizardDeaths() - before.destroyed() - before.wizardDeaths(), c.losses);
        EXPECT_EQ(after.wizardSelfKills() - before.wizardSelfKills(), c.selfKills);
        EXPECT_EQ(scorer.gross() - scorerBefore.gross(), c.gross);
        EXPECT_EQ(scorer.kills(c.victimRace) - scorerBefore.kills(c.victimRace), c.kills);
        EXPECT_EQ(scorer.wizardKills() - scorerBefore.wizardKills(), c.wizardKills);
        endOfCycle();
    }
}

TEST_F(MobileWorldTest, AWizardRemembersTheRaceThatDamagedItAndItsDeathIsMarked)
{
    VLLogGameData& data = VLLogScenario::instance().gameData();
    TestActor* pWizard = make("wizard_law", RACE_1, VLLogActor::WIZARD);
    pWizard->takeDamage(5, RACE_4, false);
    // Damage that does not kill is enough to record the attacker's race, while the death mark
    // waits for the fatal hit.
    EXPECT_EQ(data.wizardAttacker(RACE_1), 4);
    EXPECT_FALSE(data.wizardDied(RACE_1));
    pWizard->takeDamage(pWizard->hitPoints(), RACE_4, false);
    EXPECT_TRUE(data.wizardDied(RACE_1));
}

TEST_F(ActorWorldTest, TheKillerGainsTheKillBonusAndTheMaximumAndAHitGainsTheDamage)
{
    TestActor* pKiller = make("goblin", RACE_2);
    TestActor* pVictim = make("goblin", RACE_1);
    pVictim->takeDamage(4, pKiller, false);
    EXPECT_EQ(pKiller->experience(), 4);
    EXPECT_EQ(pVictim->hitPoints(), 26);
    // Back to full, so that the next hit of 30 is exactly fatal.
    pVictim->setHitPoints(30);
    pVictim->takeDamage(30, pKiller, false);
    EXPECT_TRUE(pVictim->isDead());
    // The sum is 74. The fatal hit does not also add its own damage as an ordinary hit does, or it
    // would be 104.
    EXPECT_EQ(pKiller->experience(), 4 + 40 + 30) << "kill bonus 40 plus the victim's 30";
    EXPECT_EQ(scoreOf(RACE_2).kills(RACE_1), 1) << "the attacker's race scores";
}

TEST_F(ActorWorldTest, DamageAboveTheThresholdMakesAStandingGoblinFlinchForItsAnimation)
{
    TestActor* pGoblin = make("goblin");
    at(20.0);
    pGoblin->takeDamage(5, RACE_2, false);
    EXPECT_EQ(pGoblin->activity(), Code::NONE) << "5 is not above the threshold";
    pGoblin->takeDamage(6, RACE_2, false);
    EXPECT_EQ(pGoblin->activity(), Code::FLINCHING);
    EXPECT_TRUE(pGoblin->isHeld());
    EXPECT_TRUE(pGoblin->namedAnimationPlaying());
    EXPECT_EQ(pGoblin->namedAnimationId(), VLLogActor::FLINCH_ANIMATION_ID);
    // The one waiting event is the end of the flinch, due at 20.5.
    EXPECT_EQ(SimManager::instance().eventCount(), 1u);

    at(20.49);
    SimManager::instance().executeDueEvents();
    // The activity and the hold end separately: the event clears the activity and this call
    // releases the hold. Both are tried at 20.49, too early, and again at 20.5.
    pGoblin->releaseHoldIfDue();
    EXPECT_EQ(pGoblin->activity(), Code::FLINCHING);
    EXPECT_TRUE(pGoblin->isHeld());
    at(20.5);
    SimManager::instance().executeDueEvents();
    pGoblin->releaseHoldIfDue();
    EXPECT_EQ(pGoblin->activity(), Code::NONE) << "FLINCH_FINISH after the animation's 0.5 s";
    EXPECT_FALSE(pGoblin->isHeld());

    at(21.9);
    // 6 is above the threshold and the goblin is idle again, so only the interval holds this
    // flinch back: 21.9 is 1.9 s after the flinch at 20.0.
    pGoblin->takeDamage(6, RACE_2, false);
    EXPECT_EQ(pGoblin->activity(), Code::NONE) << "within the interval of 2.0 s";
}

TEST_F(ActorWorldTest, AWalkingGoblinAndOneHitByItsAggressionTargetDoNotFlinch)
{
    TestActor* pGoblin = make("goblin");
    TestActor* pEnemy = make("goblin", RACE_2);
    at(20.0);
    // The test actor reports standing or walking as this field says, so no real movement is
    // needed.
    pGoblin->standing = false;
    pGoblin->takeDamage(6, RACE_2, false);
    EXPECT_EQ(pGoblin->activity(), Code::NONE) << "walking";
    pGoblin->standing = true;
    pGoblin->setAggressionTarget(pEnemy);
    pGoblin->takeDamage(6, pEnemy, false);
    EXPECT_EQ(pGoblin->activity(), Code::NONE) << "from its aggression target";
    // The hit is still remembered as coming from the target, although it makes no flinch.
    EXPECT_TRUE(pGoblin->hitByAggressionTargetWithin(0.5));
    // Still at 20.0: the two hits without a flinch have not started the 2.0 s interval, or this
    // one would be held back as well.
    pGoblin->takeDamage(6, RACE_2, false);
    EXPECT_EQ(pGoblin->activity(), Code::FLINCHING) << "from another";
}

TEST_F(ActorWorldTest, TheDyingAnimationPlaysFromTheWorldTimeAndItsEntityOutlivesTheActor)
{
    TestActor* pGoblin = make("goblin");
    W4dEntity* pBody = pGoblin->pEntity();
    at(50.0);
    // The world clock apart from the simulation clock, as in a freeze.
    W4dManager::instance().setTime(80.0);
    pGoblin->takeDamage(30, RACE_2, false);
    // The body is queued at the moment of death, before the actor is deleted, and endOfCycle()
    // then removes the actor alone.
    EXPECT_TRUE(pBody->isQueuedForDeletion());
    endOfCycle();
    W4dDeletionQueue& queue = W4dDeletionQueue::instance();
    ASSERT_EQ(queue.size(), 1u) << "the entity stays after the actor";
    // "Dying" is 40 frames at 30 a second.
    W4dManager::instance().setTime(81.33);
    queue.update();
    EXPECT_EQ(queue.size(), 1u);
    W4dManager::instance().setTime(81.34);
    queue.update();
    EXPECT_EQ(queue.size(), 0u) << "deleted at the end of the animation, in world time";
}

TEST_F(ActorWorldTest, KillActorDealsTheHitPointsLeftForTheLastEnchanterRace)
{
    struct Case
    {
        VLPhysRace enchanter;
        VLPhysRace credited;
    };
    // The last enchanter gets the kill only when it is another race: with none, or with the
    // goblin's own race 1, race 2's kills stay as they were.
    for (const Case& c : {Case{NO_RACE, NO_RACE}, Case{RACE_1, NO_RACE}, Case{RACE_2, RACE_2}})
    {
        SCOPED_TRACE(c.enchanter);
        const VLLogScore killerBefore = scoreOf(RACE_2);
        TestActor* pGoblin = make("goblin");
        pGoblin->setHitPoints(5);
        pGoblin->setLastEnchanterRace(c.enchanter);
        Listener listener;
        pGoblin->attach(&listener);
        // A delay of 0.0 makes the event due at once, but the goblin dies only when the due events
        // are executed.
        VLLogActorEvent::schedule(0.0, pGoblin, KILL_ACTOR);
        SimManager::instance().executeDueEvents();
        EXPECT_TRUE(pGoblin->isDead());
        // The 30 includes the 25 that setHitPoints(5) took off the goblin's full 30.
        EXPECT_EQ(pGoblin->damageTaken(), 30) << "exactly the 5 left";
        EXPECT_EQ(scoreOf(RACE_2).kills(RACE_1) - killerBefore.kills(RACE_1), c.credited == RACE_2 ? 1 : 0);
        pGoblin->detach(&listener);
        endOfCycle();
    }
}

TEST_F(ActorWorldTest, TheArmyOfADeadWizardDiesWithinTheWindowOnTheComputerDrivingIt)
{
    std::vector<TestActor*> army;
    for (int i = 0; i < 20; ++i)
        army.push_back(make("goblin"));
    for (TestActor* pGoblin : army)
        pGoblin->scheduleArmyDeath();
    // One death event for each goblin; nothing has died yet.
    ASSERT_EQ(SimManager::instance().eventCount(), army.size());
    // The window 3.0 +- 1.5 from now (10.0): 11.5 included, 14.5 excluded.
    at(11.5 - 1e-9);
    SimManager::instance().executeDueEvents();
    for (TestActor* pGoblin : army)
        EXPECT_FALSE(pGoblin->isDead());
    at(14.5);
    SimManager::instance().executeDueEvents();
    for (TestActor* pGoblin : army)
        EXPECT_TRUE(pGoblin->isDead());
    endOfCycle();

    // With race 1 driven elsewhere, scheduleArmyDeath() must schedule nothing here. The count of 0
    // also relies on the twenty events above having been executed.
    VLLogNetwork::instance().setLocalRace(RACE_1, false);
    TestActor* pElsewhere = make("goblin");
    pElsewhere->scheduleArmyDeath();
    EXPECT_EQ(SimManager::instance().eventCount(), 0u) << "another computer drives it";
    // The network object is shared by the whole program, so the race is made local again for the
    // tests that follow.
    VLLogNetwork::instance().setLocalRace(RACE_1, true);
}
