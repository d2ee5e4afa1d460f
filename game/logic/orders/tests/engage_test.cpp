// Fighting without orders on the demo level: the enemy scan and the fight it starts, the user
// order's respite, actor callbacks, keeping and changing the aggression target, calls for help
// and who answers them, the mobile actor's can-attack and engage tests, and upgrades from
// experience.

#include "game/logic/orders/counterattackoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/tests/fightfixture.hpp"
#include "game/logic/orders/tests/probeoperation.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/actor.hpp"
#include "game/data/objectdata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using ordtest::FightWorldTest;
using ordtest::Watcher;

namespace
{
// Tests either run the whole world with runUntil, or move only the clocks with advance() and call
// the scan, the damage or the call for help directly. The second way keeps every actor where it
// was put, so that distances and times stay exact.
class EngageTest : public FightWorldTest
{
protected:
    void SetUp() override
    {
        FightWorldTest::SetUp();
        VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    }
    void TearDown() override
    {
        // The network service is a single shared instance, so a test that made race 2 remote would
        // otherwise affect the next one.
        VLLogNetwork::instance().setLocalRace(RACE_2, true);
        FightWorldTest::TearDown();
    }

    // Race 2 is driven elsewhere: its actors neither scan nor fight back.
    static void makeRaceTwoRemote() { VLLogNetwork::instance().setLocalRace(RACE_2, false); }

    // The clocks move on by the seconds, nothing else runs.
    void advance(double seconds)
    {
        now_ += seconds;
        // Both steps are needed: now_ is the fixture's own time, and at() hands it on to the
        // clocks.
        at(now_);
    }

    static const VLLogCounterattackOperation* counterattackOf(const VLLogActor& actor)
    {
        // The result is null when the front order is of another type, so tests assert on it before
        // reading the kind.
        return dynamic_cast<const VLLogCounterattackOperation*>(actor.strategyQueue().front());
    }
};
} // namespace

// Nobody gives an order here. At 8 apart each goblin lies inside the other's scanning range of 10,
// and the fight must begin from their own updates.
TEST_F(EngageTest, TwoHostileGoblinsEightApartFightByTheirOwnOrdersUntilOneDies)
{
    VLLogMobileActor* pOne = mobile("goblin", 1.0f, 5.0f, RACE_1);
    VLLogMobileActor* pTwo = mobile("goblin", 9.0f, 5.0f, RACE_2);
    ASSERT_TRUE(pOne && pTwo);
    // The ids are copied because an actor may be deleted when it dies; the pointers are used again
    // only after alive() has confirmed the id.
    const std::uint32_t one = pOne->clientData();
    const std::uint32_t two = pTwo->clientData();
    ASSERT_TRUE(pOne->canAutoAttack());
    EXPECT_TRUE(runUntil(now_ + 3.0, [&] { return pOne->hasAggressionTarget() && pTwo->hasAggressionTarget(); }));
    EXPECT_TRUE(pOne->isAggressionTarget(*pTwo));
    EXPECT_TRUE(pTwo->isAggressionTarget(*pOne));
    ASSERT_NE(counterattackOf(*pOne), nullptr);
    EXPECT_EQ(counterattackOf(*pOne)->kind(), VLLogCounterattackOperation::AUTO_ATTACK);
    // The limit of 240 s only bounds the run, which stops as soon as one of them has died.
    ASSERT_TRUE(runUntil(now_ + 240.0, [&] { return !alive(one) || !alive(two); }));
    // Evenly matched, they come into reach together and trade blows in the same frames: one falls
    // first, or both fall in one frame, a blow already struck landing though its wielder falls.
    for (const auto& [pActor, id] : {std::pair{pOne, one}, std::pair{pTwo, two}})
    {
        if (alive(id))
        {
            EXPECT_LT(pActor->hitPoints(), pActor->maxHitPoints()) << "the survivor was hurt";
        }
    }
}

// Distance alone would pick the hidden goblin, so the scan has to skip it and go on to the next
// one.
TEST_F(EngageTest, TheScanPassesOverAnEnemyItsRaceDoesNotSeeAndEngagesTheFirstSeen)
{
    makeRaceTwoRemote();
    // The nearer enemy stands in the yard, 5 away behind its south wall; the other in the open, 6.
    VLLogMobileActor* pActor = mobile("goblin", 15.0f, 8.0f, RACE_1);
    VLLogMobileActor* pHidden = mobile("goblin", 15.0f, 13.0f, RACE_2);
    VLLogMobileActor* pSeen = mobile("goblin", 9.0f, 8.0f, RACE_2);
    ASSERT_TRUE(pActor && pHidden && pSeen);
    advance(0.5);
    // Sight is refreshed by hand, because advance() runs no updates that would do it.
    for (VLLogMobileActor* pOne : {pActor, pHidden, pSeen})
        pOne->navActor().updateSight();
    // These three assertions guard the set-up: if the wall stopped hiding the nearer goblin, the
    // result below would prove nothing.
    ASSERT_FALSE(pHidden->isSeenByRace(RACE_1));
    ASSERT_TRUE(pSeen->isSeenByRace(RACE_1));
    ASSERT_LT(distance2d(*pActor, *pHidden), distance2d(*pActor, *pSeen));
    pActor->scanForEnemies();
    ASSERT_TRUE(pActor->hasAggressionTarget());
    EXPECT_TRUE(pActor->isAggressionTarget(*pSeen)) << "the nearest seen, not the nearest";
}

// Both goblins stand about 7 from the enemy, well within scanning range, so only the recent user
// order and the callback hold them back.
TEST_F(EngageTest, ALocalCreatureWaitsSevenSecondsAfterAUserOrderAndOneWithACallbackNeverAttacks)
{
    makeRaceTwoRemote();
    VLLogMobileActor* pOrdered = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pWatched = mobile("goblin", 10.0f, 11.0f, RACE_1);
    VLLogMobileActor* pEnemy = mobile("goblin", 17.0f, 10.5f, RACE_2);
    ASSERT_TRUE(pOrdered && pWatched && pEnemy);
    // The enemy has to survive the first goblin's attack, so that the second still has somebody to
    // fight at the end.
    pEnemy->setDeathProtection(true);
    auto* pOrder = new ordtest::ProbeOperation("user", nullptr);
    pOrder->markAsUserOrder();
    // The order finishes in its first update, so the goblin is soon idle again and the wait comes
    // from the user mark, not from a busy queue.
    pOrder->finishInUpdate = true;
    pOrdered->giveOrder(pOrder, 0);
    Watcher watcher;
    pWatched->addActorCallback(&watcher);
    const double ordered = now_;
    runUntil(ordered + 6.0);
    EXPECT_FALSE(pOrdered->hasAggressionTarget()) << "6 s after the order";
    // The extra 0.6 s leaves room for the first scan after the respite has ended.
    EXPECT_TRUE(runUntil(ordered + 7.6, [&] { return pOrdered->hasAggressionTarget(); })) << "after 7 s";
    runUntil(now_ + 3.0);
    EXPECT_FALSE(pWatched->hasAggressionTarget());
    EXPECT_FALSE(pWatched->wantsToAttack(*pEnemy));
    // Nothing else changes, so the attack that follows shows that the callback alone was holding
    // it.
    pWatched->removeActorCallback(&watcher);
    EXPECT_TRUE(runUntil(now_ + 1.0, [&] { return pWatched->hasAggressionTarget(); }));
}

namespace
{
// The wolves of this world are robots (AI characteristic 8): a busy one keeps to its order.
class RobotEngageTest : public EngageTest
{
protected:
    void editData() override
    {
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string bite = "    weapon bite\n";
        // The search starts at the heading of the wolf class, so another class with the same
        // weapon line is not changed. If either text is missing the result is npos, and the
        // assertion stops before the insertion.
        const std::size_t at = text.find(bite, text.find("\nclass wolf "));
        ASSERT_NE(at, std::string::npos);
        text.insert(at + bite.size(), "    ai_characteristics robot\n");
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
    }
};
} // namespace

// The wolf is tested against two controls that are just as busy: a goblin of the same race that is
// no robot, and a robot of a race that is not local.
TEST_F(RobotEngageTest, ABusyRobotOfTheLocalRaceIsNotFreeToAttackByItself)
{
    VLLogMobileActor* pWolf = mobile("wolf", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pGoblin = mobile("goblin", 10.0f, 12.0f, RACE_1);
    VLLogMobileActor* pRemoteWolf = mobile("wolf", 4.0f, 4.0f, RACE_2);
    ASSERT_TRUE(pWolf && pGoblin && pRemoteWolf);
    // Confirms that the edited data reached the wolf, since the other checks depend on it.
    ASSERT_TRUE(pWolf->physicalData().hasAiCharacteristic(ROBOT));
    EXPECT_TRUE(pWolf->isFreeToAutoAttack()) << "idle";
    for (VLLogMobileActor* pActor : {pWolf, pGoblin, pRemoteWolf})
        pActor->giveOrder(new ordtest::ProbeOperation("busy", nullptr), 0);
    ASSERT_FALSE(pWolf->isIdle());
    EXPECT_FALSE(pWolf->isFreeToAutoAttack()) << "a busy robot of the local race";
    EXPECT_TRUE(pGoblin->isFreeToAutoAttack()) << "no robot";
    EXPECT_TRUE(pRemoteWolf->isFreeToAutoAttack()) << "race 2 is not the local player's";
}

// Counted from the scan, the blows fall at 3.9 s by the other, 4.1 s by the target, 7.5 s by the
// other and 7.7 s by the other. Only the last finds the 4 s lock over and the target's own blow
// more than 3.5 s old, so only then does the target change.
TEST_F(EngageTest, TheTargetIsKeptForFourSecondsAndWhileItHurtTheActorWithinThreeAndAHalf)
{
    makeRaceTwoRemote();
    VLLogMobileActor* pActor = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pFirst = mobile("goblin", 16.0f, 10.0f, RACE_2);
    VLLogMobileActor* pSecond = mobile("goblin", 10.0f, 16.0f, RACE_2);
    ASSERT_TRUE(pActor && pFirst && pSecond);
    // All three are protected so that no blow can end the test early.
    pActor->setDeathProtection(true);
    pFirst->setDeathProtection(true);
    pSecond->setDeathProtection(true);
    pActor->scanForEnemies();
    ASSERT_TRUE(pActor->hasAggressionTarget());
    VLLogActor* pTarget = pActor->aggressionTarget();
    // Both enemies are 6 away, so the scan may take either one, and the test follows its choice.
    VLLogActor* pOther = pTarget == pFirst ? pSecond : pFirst;
    advance(3.9);
    pActor->takeDamage(1, pOther, true);
    EXPECT_TRUE(pActor->isAggressionTarget(*pTarget)) << "within the lock";
    EXPECT_FALSE(pActor->mayRetarget());
    // This takes the time to 4.1 s, just past the lock, and the target's blow then starts the 3.5
    // s period.
    advance(0.2);
    pActor->takeDamage(1, pTarget, true);
    advance(3.4);
    pActor->takeDamage(1, pOther, true);
    EXPECT_TRUE(pActor->isAggressionTarget(*pTarget)) << "the target hurt it 3.4 s ago";
    advance(0.2);
    pActor->takeDamage(1, pOther, true);
    EXPECT_TRUE(pActor->isAggressionTarget(*pOther)) << "3.6 s after the target's blow";
}

// Strength is compared with a margin of 1.3, and each goblin counts 50. One helper is too weak
// against one threat, 50 against 65, while two are enough, 100 against 65. Each threat is dealt
// with in turn, and followers are drawn in when friends run out.
TEST_F(EngageTest, ACallForHelpAsksFriendsUntilTheThreatIsOutmatchedThenFollowersAndNotAgainWithinFourSeconds)
{
    // Race 2 calls (not the local race: radius 30) from a corner of the level; race 1's goblins
    // threaten it.
    VLLogMobileActor* pCaller = mobile("goblin", 1.0f, 1.0f, RACE_2);
    VLLogMobileActor* pThreat1 = mobile("goblin", 3.0f, 1.0f, RACE_1);
    VLLogMobileActor* pThreat2 = mobile("goblin", 3.0f, 2.0f, RACE_1);
    VLLogMobileActor* pFriend1 = mobile("goblin", 19.0f, 15.0f, RACE_2);
    VLLogMobileActor* pFriend2 = mobile("goblin", 15.0f, 19.0f, RACE_2);
    // This friend is about 24.1 from the first threat, just beyond its alert range of 24, but
    // about 23.3 from the second. It is therefore free to answer for the second threat only.
    VLLogMobileActor* pFriend3 = mobile("goblin", 19.0f, 19.0f, RACE_2);
    VLLogMobileActor* pFollower = mobile("goblin", 5.0f, 3.0f, RACE_2);
    ASSERT_TRUE(pCaller && pThreat1 && pThreat2 && pFriend1 && pFriend2 && pFriend3 && pFollower);
    // An enemy counts as a threat here by having the caller as its aggression target, so the test
    // sets this directly.
    pThreat1->setAggressionTarget(pCaller);
    pThreat2->setAggressionTarget(pCaller);
    pCaller->addFollower(pFollower);
    // Busy, the follower answers no call, but joins its leader's fight.
    pFollower->giveOrder(new ordtest::ProbeOperation("busy", nullptr), 0);
    ASSERT_TRUE(pCaller->isOutmatched()) << "100 against 1.3 x 50";
    // The follower is refused as an ordinary helper because it is busy, so its later counterattack
    // can only come from following the caller.
    EXPECT_FALSE(pFollower->wantsToEngage(*pThreat1, true));

    // One call deals with both threats, and the helpers have their orders when it returns.
    pCaller->respondToThreats();
    // The first threat: two friends (50 + 50 > 65) outmatch it.
    ASSERT_NE(counterattackOf(*pFriend1), nullptr);
    ASSERT_NE(counterattackOf(*pFriend2), nullptr);
    EXPECT_EQ(counterattackOf(*pFriend1)->kind(), VLLogCounterattackOperation::SOS_RESPONSE);
    EXPECT_EQ(pFriend1->strategyQueue().size(), 2u) << "and the way back";
    EXPECT_TRUE(pFriend1->isAggressionTarget(*pThreat1));
    EXPECT_TRUE(pFriend2->isAggressionTarget(*pThreat1));
    // The second: the third friend is not enough, the follower joins.
    ASSERT_NE(counterattackOf(*pFriend3), nullptr);
    EXPECT_TRUE(pFriend3->isAggressionTarget(*pThreat2));
    ASSERT_NE(counterattackOf(*pFollower), nullptr);
    EXPECT_TRUE(pFollower->isAggressionTarget(*pThreat2));

    // Within 4 s no second call, however outmatched.
    VLLogMobileActor* pLate = mobile("goblin", 1.0f, 8.0f, RACE_2);
    VLLogMobileActor* pThreat3 = mobile("goblin", 1.0f, 3.0f, RACE_1);
    ASSERT_TRUE(pLate && pThreat3);
    pThreat3->setAggressionTarget(pCaller);
    // No actor is updated while the clock moves, so the late goblin cannot begin a fight by its
    // own scan.
    advance(3.9);
    pCaller->respondToThreats();
    EXPECT_TRUE(pLate->strategyQueue().isEmpty());
    // Now 4.1 s have passed since the first call, and the next one is allowed.
    advance(0.2);
    pCaller->respondToThreats();
    EXPECT_NE(counterattackOf(*pLate), nullptr);
}

// Two possible helpers stand on either side of the radius of 18. They belong to an allied race
// because goblins of the local race do not answer calls themselves.
TEST_F(EngageTest, TheLocalRaceCallsForHelpWithinEighteen)
{
    // The local race 1 calls; race 3, its ally and race 2's enemy, answers.
    VLLogScenario& scenario = VLLogScenario::instance();
    // Race 3 is made a player's race and given its dispositions before any of its goblins is
    // created.
    scenario.race(3).setType(VLLogRaceType::PC);
    scenario.setMutualDisposition(1, 3, Disposition::ALLY);
    scenario.setMutualDisposition(2, 3, Disposition::ENEMY);
    VLLogMobileActor* pCaller = mobile("goblin", 1.0f, 1.0f, RACE_1);
    VLLogMobileActor* pThreat1 = mobile("goblin", 3.0f, 1.0f, RACE_2);
    VLLogMobileActor* pThreat2 = mobile("goblin", 3.0f, 2.0f, RACE_2);
    VLLogMobileActor* pWithin = mobile("goblin", 18.9f, 1.0f, RACE_3);
    // 18.7 away: the query takes in bodies that reach into the radius, this one's does not.
    VLLogMobileActor* pBeyond = mobile("goblin", 19.5f, 4.0f, RACE_3);
    ASSERT_TRUE(pCaller && pThreat1 && pThreat2 && pWithin && pBeyond);
    ASSERT_TRUE(pCaller->belongsToLocalRace());
    // Both threats are needed: one goblin of 50 does not outmatch the caller, whose limit is 65,
    // but two make 100.
    pThreat1->setAggressionTarget(pCaller);
    pThreat2->setAggressionTarget(pCaller);
    // The goblin is about 16.8 from the threat, inside its alert range of 24, so only its distance
    // from the caller can keep it out.
    ASSERT_TRUE(pBeyond->wantsToEngage(*pThreat1, true)) << "it would answer";
    pCaller->respondToThreats();
    ASSERT_NE(counterattackOf(*pWithin), nullptr) << "17.9 away";
    EXPECT_TRUE(pWithin->isAggressionTarget(*pThreat1));
    EXPECT_TRUE(pBeyond->strategyQueue().isEmpty()) << "18.7 away";
}

// The same blow is struck in both rounds, and only the order in the queue differs. The kind
// matters because an SOS response pursues to the alert range and an automatic attack only to the
// scanning range.
TEST_F(EngageTest, AnActorHitOnItsWayBackFromACallAnswersAsToACallAndOtherwiseByItself)
{
    makeRaceTwoRemote();
    for (const bool returning : {true, false})
    {
        VLLogMobileActor* pActor = mobile("goblin", 2.0f, 2.0f, RACE_1);
        VLLogMobileActor* pEnemy = mobile("goblin", 4.0f, 2.0f, RACE_2);
        ASSERT_TRUE(pActor && pEnemy);
        // Race 1 answers calls here: not the local race.
        VLLogScenario::instance().setLocalRace(3);
        // The second argument marks the return as coming from a call, which
        // isReturningFromSOSResponse() reports.
        if (returning)
            pActor->queueReturnTo(MexPoint3d(6.0f, 2.0f, 0.0f), true);
        ASSERT_EQ(pActor->strategyQueue().isReturningFromSOSResponse(), returning);
        pActor->takeDamage(1, pEnemy, true);
        ASSERT_NE(counterattackOf(*pActor), nullptr) << returning;
        EXPECT_EQ(counterattackOf(*pActor)->kind(), returning ? VLLogCounterattackOperation::SOS_RESPONSE
                                                              : VLLogCounterattackOperation::AUTO_ATTACK)
            << returning;
        EXPECT_TRUE(pActor->isAggressionTarget(*pEnemy));
        // The orders are removed while both actors still exist, because the counterattack refers
        // to the enemy deleted below.
        pActor->strategyQueue().clear();
        delete pActor;
        delete pEnemy;
        // Restored so that the second round creates its actors under the same local race as the
        // first.
        VLLogScenario::instance().setLocalRace(1);
    }
}

// Positions lie just inside or outside each limit: 9.9 and 10.1 for the scanning range of 10,
// about 23.7 and 24.5 for the alert range of 24.
TEST_F(EngageTest, CanAttackAndWantsToEngageFollowImmunityRangesAndIdleness)
{
    VLLogMobileActor* pActor = mobile("goblin", 1.0f, 1.0f, RACE_2);
    VLLogMobileActor* pNear = mobile("goblin", 10.9f, 1.0f, RACE_1);
    VLLogMobileActor* pBeyond = mobile("goblin", 1.0f, 11.1f, RACE_1);
    VLLogMobileActor* pAlert = mobile("goblin", 18.0f, 17.5f, RACE_1);
    VLLogMobileActor* pOutside = mobile("goblin", 19.0f, 17.6f, RACE_1);
    ASSERT_TRUE(pActor && pNear && pBeyond && pAlert && pOutside);
    EXPECT_TRUE(pActor->canAttack(*pNear));
    EXPECT_FALSE(pActor->canAttack(*pBeyond)) << "outside the scanning range of 10";
    // The clock stands still in this test, so the immunity does not run out before the check.
    pNear->setImmuneUntil(now_ + 5.0);
    EXPECT_FALSE(pActor->canAttack(*pNear)) << "immune";
    EXPECT_TRUE(pActor->wantsToEngage(*pAlert, true)) << "within the alert range of 24";
    EXPECT_FALSE(pActor->wantsToEngage(*pOutside, true));
    // The distance stays 23.7, so being busy is the only reason for the refusal that follows.
    pActor->giveOrder(new ordtest::ProbeOperation("busy", nullptr), 0);
    EXPECT_FALSE(pActor->wantsToEngage(*pAlert, true)) << "not idle";
    // A local-race goblin is no comrade: it answers no call.
    VLLogMobileActor* pLocal = mobile("goblin", 5.0f, 5.0f, RACE_1);
    // Only 4 away, far inside the alert range of 16, so range cannot explain why the local goblin
    // declines.
    VLLogMobileActor* pLocalsEnemy = mobile("goblin", 5.0f, 9.0f, RACE_2);
    ASSERT_TRUE(pLocal && pLocalsEnemy);
    EXPECT_FLOAT_EQ(pLocal->alertRange(), 16.0f);
    EXPECT_FALSE(pLocal->helpsAllies());
    EXPECT_FALSE(pLocal->wantsToEngage(*pLocalsEnemy, true));
}

// Index 0 is the plain goblin, 1 the chief and 2 the lord. A gain is cut at 299 when it would
// carry the actor past the next level, or when the lord's place is taken, and the upgrade itself
// happens as an event.
TEST_F(EngageTest, ExperienceUpgradesOneLevelAtATimeAndOneLordPerClassAndRace)
{
    VLLogMobileActor* pGoblin = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pRival = mobile("goblin", 14.0f, 10.0f, RACE_1);
    ASSERT_TRUE(pGoblin && pRival);
    ASSERT_TRUE(pGoblin->canUpgrade());
    VLLogScore& score = VLLogScenario::instance().raceScore(1);
    pGoblin->addExperiencePoints(100);
    // The sum would be 310 but is held at 299, one short of the 300 at which a goblin becomes a
    // lord.
    pGoblin->addExperiencePoints(210);
    EXPECT_EQ(pGoblin->experience(), 299);
    // The gain only schedules the upgrade, so the new class and hit points appear once the due
    // events have run.
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(pGoblin->physicalData().name(), "goblin_chief");
    EXPECT_EQ(pGoblin->upgradeIndex(), 1u);
    EXPECT_EQ(pGoblin->maxHitPoints(), 40);
    EXPECT_EQ(pGoblin->experience(), 299);
    EXPECT_EQ(score.chiefUpgrades(), 1);

    // From 0 to 400 in one gain: one level, then the next point the second.
    pRival->addExperiencePoints(400);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(pRival->experience(), 299);
    EXPECT_EQ(pRival->upgradeIndex(), 1u);
    // 299 + 1 = 300 makes this goblin the race's only lord and blocks the other one.
    pRival->addExperiencePoints(1);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(pRival->physicalData().name(), "goblin_lord");
    EXPECT_EQ(pRival->upgradeIndex(), 2u);

    pGoblin->addExperiencePoints(1);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(pGoblin->upgradeIndex(), 1u) << "the race has its lord";
    EXPECT_EQ(pGoblin->experience(), 299);
    EXPECT_EQ(score.lordUpgrades(), 1);
    // Both goblins became chiefs on the way, and the rival's later step to lord does not lower
    // this count.
    EXPECT_EQ(score.chiefUpgrades(), 2);

    // Killing the lord frees its place, but only once the dead actor has been deleted. The pointer
    // must not be used after that.
    pRival->takeDamage(1000, RACE_2, true);
    SimManager::instance().deleteDeadActors();
    // The same single point that was refused before now counts, and takes the chief from 299 to
    // 300.
    pGoblin->addExperiencePoints(1);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(pGoblin->physicalData().name(), "goblin_lord");
    EXPECT_EQ(pGoblin->experience(), 300);
    // The score counts upgrades made, not living lords, so the dead one is still included.
    EXPECT_EQ(score.lordUpgrades(), 2);
    // No class lies above the lord.
    EXPECT_FALSE(pGoblin->canUpgrade());

    // Where the race is driven elsewhere experience grows and nothing upgrades.
    VLLogMobileActor* pRemote = mobile("goblin", 6.0f, 10.0f, RACE_2);
    ASSERT_TRUE(pRemote);
    // The race becomes remote after its goblin exists and before the gain, so the gain is handled
    // as that of a remote actor.
    makeRaceTwoRemote();
    pRemote->addExperiencePoints(400);
    SimManager::instance().executeDueEvents();
    // The same gain of 400 that was cut to 299 for the rival is kept whole here.
    EXPECT_EQ(pRemote->experience(), 400);
    EXPECT_EQ(pRemote->upgradeIndex(), 0u);
}
