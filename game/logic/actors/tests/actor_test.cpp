// The actor and its body: construction and world ids, created counts, a data re-read, the update
// step, activities, holds, relations and military value, animations and the saved form.

#include "game/logic/actors/tests/actorfixture.hpp"

#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/key.hpp"
#include "maths/point3d.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The bytes of the heap's blocks in use, as the sanitizer's runtime counts them.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using acttest::ActorWorldTest;
using acttest::TestActor;
using Code = VLLogActivityCode;

// One goblin is given its world id and the other gets one of its own, which may be neither 0 nor
// the id already taken.
TEST_F(ActorWorldTest, TheSecondConstructorKeepsAndReservesItsWorldId)
{
    TestActor* pKept = make("goblin", RACE_1, VLLogActor::CREATURE, 1234);
    EXPECT_EQ(pKept->clientData(), 1234u);
    // The physical entity has to carry the same id as the actor.
    EXPECT_EQ(pKept->pEntity()->clientData(), 1234u);
    TestActor* pFresh = make("goblin");
    EXPECT_NE(pFresh->clientData(), 0u);
    EXPECT_NE(pFresh->clientData(), 1234u);
    EXPECT_EQ(pKept->hitPoints(), 30);
    EXPECT_EQ(pKept->maxHitPoints(), 30);
    EXPECT_EQ(pKept->attackSkill(), 3);
    EXPECT_EQ(pKept->physicalClassName(), "goblin");
    EXPECT_TRUE(pKept->isMobile());
    // Compares addresses: the queue's actor must lead back to this very body, not to an equal one.
    EXPECT_EQ(&pKept->strategyQueue().actor()->impl(), &pKept->impl());
    EXPECT_EQ(pKept->inventory().owner(), pKept);
}

// The blob and the wizard are made first, so a count still at 0 shows that neither was added. The
// goblin then brings the count to 1 and its military value of 50 to the total.
TEST_F(ActorWorldTest, AGoblinCountsOnceAsCreatedAGooeyBlobAndAWizardNever)
{
    VLLogScore& score = VLLogScenario::instance().raceScore(RACE_1);
    make("gooey_blob", RACE_1, VLLogActor::ARTIFACT);
    make("wizard_law", RACE_1, VLLogActor::WIZARD);
    EXPECT_EQ(score.created(), 0);
    make("goblin");
    EXPECT_EQ(score.created(), 1);
    EXPECT_EQ(score.militaryValueCreated(), 50);
}

TEST_F(ActorWorldTest, ADataReReadRaisesTheMaximumAndLeavesTheHitPoints)
{
    TestActor* pGoblin = make("goblin");
    std::ifstream in("data/parmdata.dat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the same file is opened again for writing and truncated.
    in.close();
    const std::string changed = std::regex_replace(text, std::regex("hitpoints 30\n"), "hitpoints 40\n");
    // Guards the test itself: if the pattern matched nothing, the reload would bring no change and
    // the check of the maximum would fail for a misleading reason.
    ASSERT_NE(changed, text);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reload reads it.
    std::ofstream("data/parmdata.dat", std::ios::trunc) << changed;
    VLPhysDataParser::instance().reload();
    EXPECT_EQ(pGoblin->maxHitPoints(), 40);
    EXPECT_EQ(pGoblin->hitPoints(), 30);
}

// Traces one goblin with a maximum of 30: setting 50 is cut to 30, then 10 healed by 5 gives 15,
// which leaves 15 damage and a ratio of 15 / 30 = 0.5.
TEST_F(ActorWorldTest, HitPointsStayWithinTheMaximumAndAZeroMaximumIsNoHealth)
{
    TestActor* pGoblin = make("goblin");
    pGoblin->setHitPoints(50);
    EXPECT_EQ(pGoblin->hitPoints(), 30);
    pGoblin->setHitPoints(10);
    pGoblin->heal(5);
    EXPECT_EQ(pGoblin->hitPoints(), 15);
    EXPECT_EQ(pGoblin->damageTaken(), 15);
    EXPECT_FLOAT_EQ(pGoblin->healthRatio(), 0.5f);
    // 0.01 of 30 is 0.3, which would truncate to 0 and kill the actor.
    pGoblin->setHealthFraction(0.01f);
    EXPECT_EQ(pGoblin->hitPoints(), 1) << "a fraction above 0 leaves at least 1";
    // The new maximum pulls the hit points down with it, and the ratio has to answer 0 instead of
    // dividing by zero.
    pGoblin->setMaxHitPoints(0);
    EXPECT_EQ(pGoblin->hitPoints(), 0);
    EXPECT_EQ(pGoblin->healthRatio(), 0.0f);
}

TEST_F(ActorWorldTest, AWizardBackAtFullHealthForgetsWhoLastDamagedIt)
{
    VLLogGameData& data = VLLogScenario::instance().gameData();
    TestActor* pWizard = make("wizard_law", RACE_1, VLLogActor::WIZARD);
    TestActor* pGoblin = make("goblin", RACE_2);
    data.setWizardAttacker(RACE_1, 3);
    data.setWizardAttacker(RACE_2, 4);
    // One point short of the maximum must leave the record alone; the heal of 5 further down is
    // cut to that one missing point and reaches full health.
    pWizard->setHitPoints(pWizard->maxHitPoints() - 1);
    EXPECT_EQ(data.wizardAttacker(RACE_1), 3);
    pGoblin->setHitPoints(pGoblin->maxHitPoints());
    EXPECT_EQ(data.wizardAttacker(RACE_2), 4) << "only a wizard clears its race's record";
    pWizard->heal(5);
    EXPECT_EQ(data.wizardAttacker(RACE_1), 0);
}

TEST_F(ActorWorldTest, ImmunityLastsUntilItsTimeAndTheHealthBarShowsOnlyWhileSelected)
{
    TestActor* pGoblin = make("goblin");
    at(20.0);
    pGoblin->setImmuneUntil(25.0);
    EXPECT_TRUE(pGoblin->isImmuneNow());
    // The end time itself is no longer covered: immune at 20, not at 25.0.
    at(25.0);
    EXPECT_FALSE(pGoblin->isImmuneNow());
    EXPECT_FALSE(pGoblin->hasHealthBar());
    pGoblin->setSelectionState(VLLogSelection::PERMANENT_SELECTED);
    EXPECT_TRUE(pGoblin->hasHealthBar());
    // Freezing hides the bar but keeps the selection, as the bar is back after the thaw without a
    // new selection.
    pGoblin->setFrozen(true);
    EXPECT_FALSE(pGoblin->hasHealthBar());
    pGoblin->setFrozen(false);
    EXPECT_TRUE(pGoblin->hasHealthBar());
    // Falling to 0 hit points also drops the selection, and the bar goes with it.
    pGoblin->setHitPoints(0);
    EXPECT_EQ(pGoblin->selectionState(), VLLogSelection::NOT_SELECTED);
    EXPECT_FALSE(pGoblin->hasHealthBar());
}

TEST_F(ActorWorldTest, AnIdleActorAnswersHalfASecondWithoutRunningItsOrders)
{
    TestActor* pGoblin = make("goblin");
    ASSERT_TRUE(pGoblin->isIdle());
    // A think delay far from 0.5 is set so that the answer below cannot be mistaken for it.
    pGoblin->setNextThinkDelay(100.0);
    EXPECT_DOUBLE_EQ(pGoblin->update(0.0, 0), 0.5) << "an idle actor does not ask its orders";
    EXPECT_TRUE(pGoblin->standingAnimPlaying()) << "idle and standing: the idle animations play";
}

// Follows one hold of 1 second, taken at 20 and so due at 21, through a frozen actor's update,
// then repeats the update under conversation control, where the answer is 2.0 and not 0.5.
TEST_F(ActorWorldTest, AFrozenActorOnlyReleasesADueHoldUnlessAConversationHoldsIt)
{
    TestActor* pGoblin = make("goblin");
    at(20.0);
    pGoblin->holdFor(1.0);
    EXPECT_TRUE(pGoblin->isHeld());
    EXPECT_TRUE(pGoblin->isThinkDelayed());
    // The hold of a mobile actor brings its next update forward to now; the tower in the next test
    // keeps its own time.
    EXPECT_DOUBLE_EQ(pGoblin->nextUpdateTime(), 20.0) << "simulation time, now";
    pGoblin->setFrozen(true);
    EXPECT_FALSE(pGoblin->isIdle());
    at(21.0);
    // This one update both answers the frozen actor's 0.5 and lets go of the hold that has just
    // fallen due.
    EXPECT_DOUBLE_EQ(pGoblin->update(0.0, 0), 0.5);
    EXPECT_FALSE(pGoblin->isHeld());
    EXPECT_FALSE(pGoblin->standingAnimPlaying());

    pGoblin->setConversationControl(true);
    EXPECT_DOUBLE_EQ(pGoblin->update(0.0, 0), 2.0) << "not idle while frozen: its empty queue runs";
    // The thaw ends the conversation's control as well; no separate call is made for it.
    pGoblin->setFrozen(false);
    EXPECT_FALSE(pGoblin->hasConversationControl());
    EXPECT_TRUE(pGoblin->isIdle());
}

// The tower's next update stays at 30 although the hold starts at 20, so for an immobile actor the
// hold shows in the think delay alone.
TEST_F(ActorWorldTest, AHoldOfAnImmobileActorOnlyDelaysItsThinking)
{
    TestActor* pTower = make("tower", RACE_1, VLLogActor::ARTIFACT);
    at(20.0);
    pTower->setNextUpdateTime(30.0);
    pTower->holdFor(2.0);
    EXPECT_DOUBLE_EQ(pTower->nextUpdateTime(), 30.0);
    // The hold of 2 seconds taken at 20 is due at 22. Asking for the release at 21.9 changes
    // nothing, while at exactly 22.0 it succeeds.
    at(21.9);
    EXPECT_TRUE(pTower->isThinkDelayed());
    pTower->releaseHoldIfDue();
    EXPECT_TRUE(pTower->isHeld());
    at(22.0);
    pTower->releaseHoldIfDue();
    EXPECT_FALSE(pTower->isHeld());
    EXPECT_FALSE(pTower->isThinkDelayed());
}

TEST_F(ActorWorldTest, ActivitiesStartByTheirTable)
{
    TestActor* pGoblin = make("goblin");
    struct Case
    {
        Code current;
        Code asked;
        bool allowed;
    };
    // Each row gives the current activity, the one asked for and whether it may start. The answer
    // depends on the pair: STONE may follow TELEPORTING or SWALLOWED but not CARRIED or
    // CONVERSATION, and FLEEING may interrupt a flinch but not restart itself. The last row asks
    // for a bare 9 and expects a refusal even from NONE.
    const Case cases[] = {
        {Code::FLINCHING, Code::ATTACKING, true},  {Code::FLINCHING, Code::TELEPORTING, false},
        {Code::FLINCHING, Code::FLEEING, true},    {Code::FLEEING, Code::FLEEING, false},
        {Code::NONE, Code::TELEPORTING, true},     {Code::ATTACKING, Code::TELEPORTING, false},
        {Code::FLEEING, Code::CARRIED, true},      {Code::STONE, Code::CARRIED, false},
        {Code::SWALLOWED, Code::CONVERSATION, true}, {Code::CARRIED, Code::STONE, false},
        {Code::CONVERSATION, Code::STONE, false},  {Code::TELEPORTING, Code::STONE, true},
        {Code::SWALLOWED, Code::STONE, true},      {Code::ATTACKING, Code::SWALLOWED, true},
        {Code::TELEPORTING, Code::SWALLOWED, false}, {Code::NONE, static_cast<Code>(9), false},
    };
    for (const Case& c : cases)
    {
        // Puts the goblin straight into the row's state, whatever the row before left behind.
        pGoblin->setActivity(c.current);
        EXPECT_EQ(pGoblin->canStartActivity(c.asked), c.allowed)
            << "from " << static_cast<int>(c.current) << " to " << static_cast<int>(c.asked);
    }
    // clearActivity ends an activity only when it is the one named, and returns what was current
    // before the call. That is why both calls answer ATTACKING although only the second clears it.
    pGoblin->setActivity(Code::ATTACKING);
    EXPECT_EQ(pGoblin->clearActivity(Code::TELEPORTING), Code::ATTACKING);
    EXPECT_EQ(pGoblin->activity(), Code::ATTACKING);
    EXPECT_EQ(pGoblin->clearActivity(Code::ATTACKING), Code::ATTACKING);
    EXPECT_FALSE(pGoblin->hasActivity());
}

TEST_F(ActorWorldTest, AFlinchWaitsForNoActivityStandingAndTheClassInterval)
{
    TestActor* pGoblin = make("goblin");
    at(20.0);
    EXPECT_TRUE(pGoblin->canStartActivity(Code::FLINCHING));
    pGoblin->standing = false;
    EXPECT_FALSE(pGoblin->canStartActivity(Code::FLINCHING));
    // Standing is restored before the activity is set, so that each refusal has a single cause.
    pGoblin->standing = true;
    pGoblin->setActivity(Code::ATTACKING);
    EXPECT_FALSE(pGoblin->canStartActivity(Code::FLINCHING));
    TestActor* pTower = make("tower", RACE_1, VLLogActor::ARTIFACT);
    EXPECT_FALSE(pTower->canStartActivity(Code::FLINCHING)) << "only mobile actors flinch";
}

// The goblin's value of 50 puts the limit at 50 x 1.3 = 65. The wolf's 65 meets the limit without
// passing it, so the comparison has to be strict.
TEST_F(ActorWorldTest, ThreatsOutmatchOnlyBeyondOneAndThreeTenthsOfTheValue)
{
    TestActor* pGoblin = make("goblin", RACE_1);
    TestActor* pWolf = make("wolf", RACE_2);
    EXPECT_FLOAT_EQ(pGoblin->militaryValue(), 50.0f);
    pWolf->setAggressionTarget(pGoblin);
    ASSERT_TRUE(pGoblin->hasThreats());
    EXPECT_TRUE(pWolf->isAggressionTarget(*pGoblin));
    EXPECT_FALSE(pGoblin->isOutmatched()) << "65 is exactly 1.3 times 50";
    // The wolf lets go before the bat joins, so the bat alone has to pass the limit of 65 and no
    // sum of two threats is involved.
    pWolf->clearAggressionTarget();
    EXPECT_FALSE(pGoblin->hasThreats());
    TestActor* pBat = make("bat", RACE_2);
    pBat->setAggressionTarget(pGoblin);
    EXPECT_TRUE(pGoblin->isOutmatched());
}

TEST_F(ActorWorldTest, AnImmobileActorSetOnAWizardNeverRetargetsAndNoActorDoesWithinItsLock)
{
    TestActor* pTower = make("tower", RACE_1, VLLogActor::ARTIFACT);
    TestActor* pWizard = make("wizard_law", RACE_2, VLLogActor::WIZARD);
    TestActor* pGoblin = make("goblin", RACE_2);
    pTower->setAggressionTarget(pGoblin);
    // The lock of 4 seconds ends at 14.0, the first moment at which the tower may choose again, so
    // the clock stands at 10 here.
    pTower->lockTarget(4.0);
    at(13.9);
    EXPECT_FALSE(pTower->mayRetarget()) << "within the lock";
    at(14.0);
    EXPECT_TRUE(pTower->mayRetarget());
    // The goblin is dropped for the wizard, and the clock then moves far past the lock, so that
    // the refusal can come from nothing but the new target.
    pTower->clearAggressionTarget();
    pTower->setAggressionTarget(pWizard);
    at(100.0);
    EXPECT_FALSE(pTower->mayRetarget()) << "a wizard target, long after the lock";
}

// Targets and threats are pointers in both directions, so a deleted actor has to be taken out of
// both. The wolf goes first as an attacker, and its target must forget it; the goblin then goes as
// target and attacker at once, and the bat must lose both links.
TEST_F(ActorWorldTest, ADeletedActorLeavesItsTargetsThreatsAndItsAttackersLetGo)
{
    TestActor* pGoblin = make("goblin", RACE_1);
    TestActor* pWolf = make("wolf", RACE_2);
    TestActor* pBat = make("bat", RACE_2);
    pWolf->setAggressionTarget(pGoblin);
    pBat->setAggressionTarget(pGoblin);
    delete pWolf;
    ASSERT_EQ(pGoblin->threats().size(), 1u);
    EXPECT_EQ(pGoblin->threats()[0], pBat);
    pGoblin->setAggressionTarget(pBat);
    delete pGoblin;
    EXPECT_FALSE(pBat->hasAggressionTarget());
    EXPECT_FALSE(pBat->hasThreats());
}

// Dispositions have a direction: the first race is the one that holds the view, the second the one
// it is held of. The ally entry is set from RACE_3 towards RACE_1, so it is read back with
// dispositionFrom. The goblin's own race counts as friendly without an entry being made here.
TEST_F(ActorWorldTest, DispositionsFollowTheScenarioAndPartyMembersAreNotFriends)
{
    TestActor* pGoblin = make("goblin", RACE_1);
    VLLogScenario& scenario = VLLogScenario::instance();
    scenario.setDisposition(RACE_1, RACE_2, Disposition::ENEMY);
    scenario.setDisposition(RACE_3, RACE_1, Disposition::ALLY);
    scenario.setDisposition(RACE_1, RACE_4, Disposition::PARTY_MEMBER);
    EXPECT_TRUE(pGoblin->isHostileTo(RACE_2));
    EXPECT_FALSE(pGoblin->isHostileTo(RACE_3));
    EXPECT_EQ(pGoblin->dispositionFrom(RACE_3), Disposition::ALLY);
    EXPECT_TRUE(pGoblin->isFriendlyTo(RACE_1));
    EXPECT_FALSE(pGoblin->isFriendlyTo(RACE_4));
}

TEST_F(ActorWorldTest, FollowersSquadsAndDistances)
{
    TestActor* pGoblin = make("goblin", RACE_1);
    TestActor* pWolf = make("wolf", RACE_1);
    pGoblin->addFollower(pWolf);
    // The same follower is added twice and makes two entries, so one removal still leaves it a
    // follower.
    pGoblin->addFollower(pWolf);
    pGoblin->removeFollower(pWolf);
    EXPECT_TRUE(pGoblin->hasFollower(pWolf)) << "the first entry goes";
    pGoblin->removeFollower(pWolf);
    EXPECT_FALSE(pGoblin->hasFollower(pWolf));
    // The offset (3, 4, 0) is exactly 5 long and counts as within. A height of 1 makes it the root
    // of 26, about 5.1, which is outside; the flat test ignores height.
    EXPECT_TRUE(pGoblin->isWithinDistance(5.0f, MexPoint3d(3.0f, 4.0f, 0.0f)));
    EXPECT_FALSE(pGoblin->isWithinDistance(5.0f, MexPoint3d(3.0f, 4.0f, 1.0f)));
    EXPECT_TRUE(pGoblin->isWithinDistance2d(5.0f, 3.0f, 4.0f));
    EXPECT_EQ(pGoblin->zoneCount(), 0u);
    // With no zones the value per zone has to be 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(pGoblin->militaryValuePerZone(), 0.0f);
}

TEST_F(ActorWorldTest, SavingThrowsKeepTheLaterCoverAndLapseAtTheirTime)
{
    TestActor* pGoblin = make("goblin");
    const VLPhysKey fire = vlPhysKey("fire");
    at(20.0);
    EXPECT_FALSE(pGoblin->savingThrowStillValid(fire));
    // Taken at 20, the first cover lasts until 25 and the second would end at 22. The later end
    // wins, so a short cover cannot cut a longer one.
    pGoblin->rememberSavingThrow(fire, 5.0);
    pGoblin->rememberSavingThrow(fire, 2.0);
    at(24.9);
    EXPECT_TRUE(pGoblin->savingThrowStillValid(fire)) << "the shorter time keeps the stored one";
    at(25.0);
    // The cover has lapsed at its end time itself, and once this question has been asked the entry
    // is gone from the map.
    EXPECT_FALSE(pGoblin->savingThrowStillValid(fire));
    EXPECT_TRUE(pGoblin->impl().savingThrowCover_.empty()) << "a lapsed entry is erased";
    pGoblin->setAttackMultiplier(1.5f);
    EXPECT_EQ(pGoblin->attackSkill(), 4) << "3 times 1.5, truncated";
    // The goblin belongs to RACE_1, so this call must leave the stored race at NO_RACE; the next
    // one, with a foreign race, is kept.
    pGoblin->setLastEnchanterRace(RACE_1);
    EXPECT_EQ(pGoblin->lastEnchanterRace(), NO_RACE) << "its own race is not kept";
    pGoblin->setLastEnchanterRace(RACE_2);
    EXPECT_EQ(pGoblin->lastEnchanterRace(), RACE_2);
}

namespace
{
// An animation of the name lasting the seconds, with nothing to show.
W4dEntityAnimation* emptyAnimation(const char* name)
{
    return new W4dEntityAnimation(string(name));
}
} // namespace

TEST_F(ActorWorldTest, TheDemoGoblinHasItsStandDyingAndTwoIdleAnimations)
{
    TestActor* pGoblin = make("goblin");
    EXPECT_TRUE(pGoblin->hasStandAnimation());
    EXPECT_NE(pGoblin->impl().pDyingAnimation_, nullptr);
    // The test with the replaced table below relies on this same goblin starting with animations
    // of its own.
    EXPECT_EQ(pGoblin->nIdleAnimations(), 2u);
}

TEST_F(ActorWorldTest, IdleAnimationsStopAtTheFirstMissingNumber)
{
    TestActor* pGoblin = make("goblin");
    W4dEntity::AnimationTablePtr table(new W4dAnimationTable);
    // The gap at 3 is deliberate: the numbered search ends there, so idle4 is in the table but is
    // not counted.
    for (const char* name : {"Stand", "idle1", "idle2", "idle4"})
        table->add(emptyAnimation(name));
    pGoblin->pEntity()->animations(table);
    pGoblin->impl().initialiseAnimations();
    EXPECT_EQ(pGoblin->nIdleAnimations(), 2u);
    // The new table has no dying animation, so the search must set the pointer to null and not
    // leave the one found in the former table.
    pGoblin->impl().findDyingAnimation();
    EXPECT_EQ(pGoblin->impl().pDyingAnimation_, nullptr);
}

// The numbers after the name are the animation's id and its priority. Priority 2 takes over from
// 1, a later 1 is refused with a length of 0, and the running pair of id 6 and priority 2 may
// start again.
TEST_F(ActorWorldTest, AHigherPriorityReplacesANamedAnimationAndALowerOneDoesNot)
{
    TestActor* pGoblin = make("goblin");
    pGoblin->playNamedAnimation("idle1", 5, 1);
    ASSERT_TRUE(pGoblin->namedAnimationPlaying());
    pGoblin->playNamedAnimation("idle2", 6, 2);
    EXPECT_EQ(pGoblin->namedAnimationId(), 6u);
    EXPECT_EQ(pGoblin->namedAnimationPriority(), 2u);
    EXPECT_DOUBLE_EQ(pGoblin->playNamedAnimationOnce("idle1", 7, 1), 0.0) << "priority 1 does not replace 2";
    EXPECT_EQ(pGoblin->namedAnimationId(), 6u);
    EXPECT_GT(pGoblin->playNamedAnimationOnce("idle1", 6, 2), 0.0) << "the same id and priority restart it";
    EXPECT_FALSE(pGoblin->standingAnimPlaying());
    // The last animation was started through the timed call, so it has an end time, and 100 lies
    // beyond it.
    at(100.0);
    pGoblin->stopTimedNamedAnimation();
    EXPECT_FALSE(pGoblin->namedAnimationPlaying()) << "a timed animation ends at its end time";
    pGoblin->playIdleAnimation();
    EXPECT_TRUE(pGoblin->standingAnimPlaying());
    pGoblin->haltAnimation();
    EXPECT_FALSE(pGoblin->standingAnimPlaying());
}

// Gives a goblin values that differ from those of a fresh one, such as 17 of 30 hit points, saves
// it and compares the actor read back. Selection and the named animation are set as well, to show
// that they do not come back.
TEST_F(ActorWorldTest, ASavedActorReadsBackWithItsState)
{
    loadLevel();
    TestActor* pGoblin = make("goblin", RACE_1, VLLogActor::CREATURE, 77);
    at(20.0);
    pGoblin->setHitPoints(17);
    pGoblin->impl().experience_ = 12;
    pGoblin->setActivity(Code::ATTACKING);
    pGoblin->setImmuneUntil(42.5);
    pGoblin->setInstanceName("gatekeeper");
    pGoblin->setDeathProtection(true);
    pGoblin->rememberSavingThrow(vlPhysKey("fire"), 3.0);
    pGoblin->rememberSavingThrow(vlPhysKey("bloodlust"), 4.0);
    pGoblin->setSelectionState(VLLogSelection::PERMANENT_SELECTED);
    pGoblin->playNamedAnimation("idle1", 5, 1);
    // Saved through the base pointer, matching the base pointer that the load below fills.
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    // The goblin has to go before the read: while it lived, its world id 77 could still be in use,
    // and a saved id in use fails the read.
    delete pGoblin;

    // Registrations left by an earlier load are cleared before the read, and finishLoad runs after
    // it, before any state is compared.
    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    ASSERT_NE(pRead, nullptr);
    VLLogPersistence::instance().finishLoad();
    EXPECT_EQ(pRead->clientData(), 77u);
    EXPECT_EQ(pRead->hitPoints(), 17);
    EXPECT_EQ(pRead->maxHitPoints(), 30);
    EXPECT_EQ(pRead->attackSkill(), 3);
    EXPECT_EQ(pRead->experience(), 12);
    EXPECT_EQ(pRead->activity(), Code::ATTACKING);
    EXPECT_DOUBLE_EQ(pRead->immuneUntil(), 42.5);
    EXPECT_EQ(pRead->instanceName(), "gatekeeper");
    EXPECT_TRUE(pRead->isDeathProtected());
    EXPECT_EQ(pRead->impl().savingThrowCover_.size(), 2u);
    EXPECT_EQ(pRead->selectionState(), VLLogSelection::NOT_SELECTED);
    EXPECT_FALSE(pRead->namedAnimationPlaying());
    EXPECT_TRUE(pRead->hasStandAnimation()) << "the animations are looked up again";
    EXPECT_EQ(pRead->nIdleAnimations(), 2u);
    // The test does not add the actor itself, so loading must have made it known to the scenario
    // under its id.
    EXPECT_TRUE(VLLogScenario::instance().hasActor(77));
    EXPECT_EQ(acttest::saved(pRead).size(), bytes.size())
        << "saved again, as long (the physical actor's link stamps are fresh, so not the same bytes)";
    deleteWithProcess(pRead);
}

// A body naming another actor of the item as its owner, its orders naming that actor too: the
// orders would reach that actor after it went. The read is refused and the read actors go cleanly.
TEST_F(ActorWorldTest, ASavedBodyOfAnotherOwnerIsRefused)
{
    loadLevel();
    TestActor* pGoblin = make("goblin", RACE_1, VLLogActor::CREATURE, 77);
    TestActor* pOther = make("goblin", RACE_1, VLLogActor::CREATURE, 78);
    // Both the owner and the queue's actor are switched, so the saved body agrees with itself and
    // is wrong only in naming the other goblin.
    pGoblin->impl().pOwner_ = pOther;
    pGoblin->strategyQueue().setActor(pOther);
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    // Put back before the deletes: pOther goes first, and the goblin's destructor must not follow
    // its body or its orders to a freed actor.
    pGoblin->impl().pOwner_ = pGoblin;
    pGoblin->strategyQueue().setActor(pGoblin);
    // Both goblins are gone before the read, and the message is compared, so that a clash of the
    // ids 77 and 78 cannot pass for the refusal meant here.
    delete pOther;
    delete pGoblin;

    VLLogActor* pRead = nullptr;
    EXPECT_NE(acttest::load(bytes, pRead).find("a saved actor's body names another owner"), std::string::npos);
    EXPECT_EQ(pRead, nullptr) << "the failed read freed the actor, with its process";
}

TEST_F(ActorWorldTest, ASavedWorldIdOfZeroOrInUseFailsTheRead)
{
    loadLevel();
    TestActor* pGoblin = make("goblin", RACE_1, VLLogActor::CREATURE, 77);
    // Registers the living goblin, so that its own saved bytes clash with it when they are read.
    VLLogScenario::instance().addActor(pGoblin);
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    VLLogActor* pRead = nullptr;
    EXPECT_NE(acttest::load(bytes, pRead), "") << "77 is in use";
    EXPECT_EQ(pRead, nullptr) << "the failed read freed what it made";
    // Cleaning up after the failed read must not release an id that belongs to another, living
    // actor.
    EXPECT_TRUE(VLLogScenarioImpl::instance().isIdInUse(77)) << "the goblin keeps its id";
    // Taken out of the scenario while it still has the id 77 under which it was added; only then
    // is the id changed to 0.
    VLLogScenario::instance().removeActor(pGoblin);
    pGoblin->clientData(0);
    const std::string zero = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    EXPECT_NE(acttest::load(zero, pRead), "") << "0 is no world id";
    EXPECT_EQ(pRead, nullptr);
    delete pGoblin;
}

// A read that fails frees all it made: a thousand reads of an actor whose world id is in use, each
// failing after the whole actor, its body and its process were read, keep the resident memory
// within 1 MB of what it was after the first hundred. Under the sanitizer, whose quarantine and
// shadow make up most of what is resident, the heap's blocks in use are measured instead.
TEST_F(ActorWorldTest, AThousandFailedReadsOfADamagedActorKeepNoMemory)
{
    loadLevel();
    TestActor* pGoblin = make("goblin", RACE_1, VLLogActor::CREATURE, 77);
    VLLogScenario::instance().addActor(pGoblin);
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    // Gives the memory in use in bytes. Without the sanitizer it takes the second field of statm,
    // the resident pages, times the page size; the first field is read merely to get past it.
    const auto memoryInUse = []() -> long {
#if defined(__SANITIZE_ADDRESS__)
        return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
        std::ifstream statm("/proc/self/statm");
        long size = 0;
        long resident = 0;
        statm >> size >> resident;
        return resident * sysconf(_SC_PAGESIZE);
#endif
    };
    long afterHundred = 0;
    for (int read = 1; read <= 1000; ++read)
    {
        // A fresh null for each pass, so a pointer left by an earlier read cannot hide in the
        // check below.
        VLLogActor* pRead = nullptr;
        ASSERT_NE(acttest::load(bytes, pRead), "") << read;
        ASSERT_EQ(pRead, nullptr) << read;
        // The first hundred reads take up growth that happens once, such as the allocator's own
        // pools, so that it does not count as a leak.
        if (read == 100)
            afterHundred = memoryInUse();
    }
    const long gained = memoryInUse() - afterHundred;
    RecordProperty("bytesGainedAfterTheFirstHundred", std::to_string(gained));
    // The limit is 1,048,576 bytes over the 900 reads after the mark, so a steady loss of about
    // 1,165 bytes a read is enough to fail.
    EXPECT_LE(gained, 1L << 20);
    // The goblin stayed registered through all the reads to keep its id in use; it leaves the
    // scenario before it is deleted.
    VLLogScenario::instance().removeActor(pGoblin);
    delete pGoblin;
}
