// The attack operation on the demo level: closing in, striking and reloading, the ends of the
// order (the target's death, a change of disposition), the lured kind, rebuilt weapons and the
// markers while the target's body changes, and the mark of the target on the attacker's body.

#include "game/logic/orders/attackoperation.hpp"

#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/tests/fightfixture.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/services/network.hpp"

#include "base/usererror.hpp"
#include "game/data/actor.hpp"
#include "maths/transform3d.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/weaponselector.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using ordtest::FightWorldTest;

namespace
{
// The tests put goblins or archers of races 1 and 2 on the level, give an attack order and let the
// world run until a state is reached or a time has passed. They keep plain pointers to orders that
// the queue deletes, so such a pointer must not be used once its order has ended, been replaced or
// been cleared.
class AttackTest : public FightWorldTest
{
protected:
    void SetUp() override
    {
        FightWorldTest::SetUp();
        // The hostility is set in both directions, so a test can later change one direction and
        // see which of them the order heeds.
        VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    }
};
} // namespace

TEST_F(AttackTest, AGoblinClosesInStrikesWhenInReachThenWaitsForItsClawUntilTheTargetDies)
{
    VLLogMobileActor* pAttacker = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pTarget = mobile("goblin", 18.0f, 10.0f, RACE_2);
    ASSERT_TRUE(pAttacker && pTarget);
    // The id is taken while the target lives. After its death the pointer must not be followed, so
    // the wait below asks for the id instead.
    const std::uint32_t targetId = pTarget->clientData();
    auto* pAttack = new VLLogAttackOperation(pAttacker, pTarget);
    EXPECT_FALSE(pAttack->needsBroadcast()) << "no session";
    ASSERT_TRUE(VLLogIOperationsMinister::tryIssue(pAttacker, pAttack, 0));
    EXPECT_EQ(pAttack->state(), 1) << "the body has the selector";
    EXPECT_EQ(pAttacker->aggressionTarget(), pTarget);
    EXPECT_TRUE(pAttacker->strategyQueue().isAttacking());
    ASSERT_NE(pAttack->motionStrategy(), nullptr);
    // There is one solution for one weapon, the claw at index 0; the archer further down, with two
    // weapons, gets two.
    ASSERT_EQ(pAttack->motionStrategy()->solutions().size(), 1u);
    EXPECT_EQ(pAttack->motionStrategy()->solutions()[0]->priority(), 1001);
    EXPECT_EQ(pAttack->motionStrategy()->solutions()[0]->weaponIndex(), 0);
    EXPECT_DOUBLE_EQ(pAttack->motionStrategy()->interval(), 0.5);

    // The goblins start 8 apart, so the attacker has to walk before state 3, the strike, can come.
    ASSERT_TRUE(runUntil(now_ + 10.0, [&] { return pAttack->state() == 3; })) << "it strikes";
    EXPECT_LT(distance2d(*pAttacker, *pTarget), 1.5f + 0.6f + 0.05f) << "within the claw's reach";
    const double ready = pAttack->nextAttackTime();
    // nextAttackTime() is a point in world time while timeUntilReady() is a duration, so the
    // present time is taken off before they are compared.
    EXPECT_NEAR(ready - worldTimeNow(), pAttacker->weapon(0).timeUntilReady(), 1e-9);
    runUntil(now_ + 0.3);
    // The update answers with the wait until there is something to do. About 0.3 s after the
    // strike that wait is shorter by the time passed, and the state stays at 3 because the claw is
    // not ready for another blow.
    EXPECT_NEAR(pAttack->doUpdate(), ready - worldTimeNow(), 1e-9) << "the time left until the claw is ready";
    EXPECT_EQ(pAttack->state(), 3);

    // The next blows kill it, and its going ends the order.
    pTarget->setHitPoints(1);
    ASSERT_TRUE(runUntil(now_ + 10.0, [&] { return !alive(targetId); }));
    // The extra second gives the attacker time to react to the death. From here on the test asks
    // the attacker and no longer the order, which has ended.
    runUntil(now_ + 1.0);
    EXPECT_TRUE(pAttacker->strategyQueue().isEmpty());
    EXPECT_FALSE(pAttacker->hasAggressionTarget());
    EXPECT_FALSE(pAttacker->weapon(0).hasTarget()) << "weapons let go";
}

TEST_F(AttackTest, AChangedDispositionEndsTheAttackAtTheNextUpdate)
{
    VLLogMobileActor* pAttacker = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pTarget = mobile("goblin", 18.0f, 10.0f, RACE_2);
    pAttacker->giveOrder(new VLLogAttackOperation(pAttacker, pTarget), 0);
    runUntil(now_ + 1.0);
    EXPECT_TRUE(pAttacker->strategyQueue().isAttacking());

    // The target's race turning neutral changes nothing: the attacker's race's disposition counts.
    VLLogScenario::instance().setDisposition(2, 1, Disposition::NEUTRAL);
    runUntil(now_ + 1.5);
    EXPECT_TRUE(pAttacker->strategyQueue().isAttacking()) << "its own race's disposition is unchanged";
    VLLogScenario::instance().setDisposition(1, 2, Disposition::NEUTRAL);
    // Making the update due now lets a single step decide; otherwise the attacker could go on
    // until its next planned update.
    pAttacker->setNextUpdateTime(now_);
    step();
    EXPECT_TRUE(pAttacker->strategyQueue().isEmpty());
    // Ending the order must also halt the body, which was still on its way to the target.
    EXPECT_FALSE(pAttacker->navActor().isMoving());
}

TEST_F(AttackTest, AnAttackerTakenByAnActorCallbackGivesUpAtTheNextUpdate)
{
    VLLogMobileActor* pAttacker = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pTarget = mobile("goblin", 18.0f, 10.0f, RACE_2);
    auto* pAttack = new VLLogAttackOperation(pAttacker, pTarget);
    pAttacker->giveOrder(pAttack, 0);
    runUntil(now_ + 0.5);
    ASSERT_TRUE(pAttacker->strategyQueue().isAttacking());
    // For targetCheck(), true means that the attack must be given up. The same call is made before
    // and after the callback is added, so the callback alone turns the answer.
    EXPECT_FALSE(pAttack->targetCheck());
    ordtest::Watcher watcher;
    pAttacker->addActorCallback(&watcher);
    EXPECT_TRUE(pAttack->targetCheck());
    // Adding the callback does not itself empty the queue here; the order ends when an update runs
    // the check, so one is made due at once.
    pAttacker->setNextUpdateTime(now_);
    step();
    EXPECT_TRUE(pAttacker->strategyQueue().isEmpty());
    EXPECT_FALSE(pAttacker->hasAggressionTarget());
    // The watcher lives on the stack and the attacker outlasts this function, so it has to be
    // taken off before it goes out of scope.
    pAttacker->removeActorCallback(&watcher);
}

TEST_F(AttackTest, ALuredAttackHoldsActivityTwoAndRemadeWeaponsRebuildTheSelector)
{
    VLLogMobileActor* pAttacker = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pTarget = mobile("goblin", 18.0f, 10.0f, RACE_2);
    auto* pAttack = new VLLogAttackOperation(pAttacker, pTarget, VLLogAttackOperation::LURED);
    // The activity is already set by the constructor, before the order is given to the attacker.
    EXPECT_EQ(pAttacker->activity(), VLLogActivityCode::ATTACKING) << "when made";
    pAttacker->giveOrder(pAttack, 2);
    const NavWeaponSelector* pFirst = pAttack->motionStrategy();
    ASSERT_NE(pFirst, nullptr);

    pAttacker->deleteWeapons();
    // The order lives on without a selector between the two calls. Code that runs in this gap must
    // ask hasMotionStrategy() before it uses motionStrategy().
    EXPECT_FALSE(pAttack->hasMotionStrategy()) << "code 10 releases it";
    pAttacker->buildWeapons();
    ASSERT_TRUE(pAttack->hasMotionStrategy()) << "code 9 builds it again";
    EXPECT_EQ(pAttack->motionStrategy()->solutions().size(), 1u);
    EXPECT_TRUE(pAttacker->weapon(0).hasTarget());
    // The state falls back to 0 and not to 1, the state in which the body has the selector. The
    // rebuilt one still has to be handed over before the attack goes on.
    EXPECT_EQ(pAttack->state(), 0);
    runUntil(now_ + 10.0, [&] { return pAttack->state() == 3; });
    EXPECT_EQ(pAttack->state(), 3) << "and the new claw strikes";

    // Clearing deletes the order, and its going resets the activity, so pAttack must not be used
    // after this line.
    pAttacker->strategyQueue().clear();
    EXPECT_EQ(pAttacker->activity(), VLLogActivityCode::NONE) << "cleared when deleted";
}

// The markers of an attack and a follow, each first and queued, are the demo's models: none stands
// in without a model (which the user errors would name).
TEST_F(AttackTest, TheMarkersOfAttacksAndFollowsAreTheDemosModels)
{
    VLLogMobileActor* pActor = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pEnemy = mobile("goblin", 18.0f, 10.0f, RACE_2);
    VLLogMobileActor* pFriend = mobile("goblin", 10.0f, 16.0f, RACE_1);
    ASSERT_TRUE(pActor && pEnemy && pFriend);
    std::ostringstream errors;
    BaseUserError::instance().setStream(&errors);
    // The count is shared by the whole program, so the test compares it with its value at the
    // start instead of with zero.
    const std::uint32_t before = BaseUserError::instance().totalErrorCount();
    // Two passes give both kinds of order a turn at the front and a turn behind, which covers four
    // marker models.
    for (const bool attackFirst : {true, false})
    {
        VLLogOperation* pAttack = new VLLogAttackOperation(pActor, pEnemy);
        VLLogOperation* pFollow = new VLLogFollowOperation(pActor, pFriend, false);
        pActor->giveOrder(attackFirst ? pAttack : pFollow, 0);
        // The 1 puts this order behind the one given with 0, so both are in the queue when the
        // markers are shown.
        pActor->giveOrder(attackFirst ? pFollow : pAttack, 1);
        pActor->showOrderWaypoints();
        const std::string first = attackFirst ? "attack" : "follow";
        const std::string queued = attackFirst ? "follow" : "attack";
        const VLLogOperation& front = attackFirst ? *pAttack : *pFollow;
        const VLLogOperation& behind = attackFirst ? *pFollow : *pAttack;
        ASSERT_TRUE(front.hasWaypoint() && behind.hasWaypoint()) << first;
        // With the attack first the names are "waypointnextattackcircle" at the front and
        // "waypointfollowcircle" behind; the second pass exchanges the two words.
        EXPECT_EQ(front.waypointMarker()->name().text(), "waypointnext" + first + "circle");
        EXPECT_EQ(behind.waypointMarker()->name().text(), "waypoint" + queued + "circle");
        pActor->hideOrderWaypoints();
        pActor->strategyQueue().clear();
    }
    // The stream is a local object, so it is detached before it goes out of scope. Its text is
    // kept to explain a failed count.
    BaseUserError::instance().setStream(nullptr);
    EXPECT_EQ(BaseUserError::instance().totalErrorCount(), before) << errors.str();
}

TEST_F(AttackTest, TheMarkerGoesWhileTheTargetChangesItsBodyAndComesBackOnlyForAPermanentSelection)
{
    VLLogMobileActor* pAttacker = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pTarget = mobile("goblin", 18.0f, 10.0f, RACE_2);
    auto* pAttack = new VLLogAttackOperation(pAttacker, pTarget);
    pAttacker->giveOrder(pAttack, 0);
    pAttacker->showOrderWaypoints();
    ASSERT_TRUE(pAttack->hasWaypoint());
    const W4dEntity* pMarker = pAttack->waypointMarker();
    // The marker hangs on the target's body entity. That is why it cannot stay while the body is
    // exchanged and has to be made anew on the next one.
    EXPECT_EQ(pMarker->pParent(), &pTarget->physicalActor().entity()) << "it follows the target";
    EXPECT_GT(pMarker->globalTransform().position().z(), pTarget->physicalActor().entity().globalTransform().position().z());

    // The two pairs are the codes sent before and after a change of body, and both kinds must
    // behave alike.
    for (const auto& [before, after] : {std::pair{14, 15}, std::pair{17, 18}})
    {
        pAttacker->setSelectionState(VLLogSelection::NOT_SELECTED);
        // The marker is shown again for each pass, so that the first code has one to take away.
        pAttacker->showOrderWaypoints();
        // The test sends the codes itself and no body is really exchanged, so it checks the
        // order's answer to them and nothing else.
        pTarget->notifyObservers(1, before);
        EXPECT_FALSE(pAttack->hasWaypoint()) << before;
        pTarget->notifyObservers(1, after);
        EXPECT_FALSE(pAttack->hasWaypoint()) << after << " without a permanent selection";
        pAttacker->setSelectionState(VLLogSelection::PERMANENT_SELECTED);
        pTarget->notifyObservers(1, before);
        pTarget->notifyObservers(1, after);
        EXPECT_TRUE(pAttack->hasWaypoint()) << after;
        EXPECT_TRUE(pAttack->hasMotionStrategy()) << "rebuilt for the new body";
    }
    std::ostringstream text;
    pAttack->print(text);
    // The comparison stops at the member's name, so what is printed from there on is left open.
    EXPECT_EQ(text.str().substr(0, text.str().find("pMotionStrategy_")),
              "VLLogAttackOperation:\nAttacking VLLogMobileActor\n[DOES have motion strategy and weapons lock.]\n"
              "VLLogAttackOperationImpl Ready to move or attack\n");
}

TEST_F(AttackTest, AnArcherShootsFromWhereItStandsAndBacksOffFromATargetInsideItsMinimumRange)
{
    struct Case
    {
        float gap;
        bool movesAway;
    };
    // The goblin's race is driven elsewhere, so it neither fights back nor follows the archer.
    VLLogNetwork::instance().setLocalRace(RACE_2, false);
    // At a gap of 10 the archer can shoot at once; at 1 the goblin stands inside the bow's minimum
    // range and the archer has to step back first.
    for (const Case c : {Case{10.0f, false}, Case{1.0f, true}})
    {
        VLLogMobileActor* pArcher = mobile("archer", 10.0f, 10.0f, RACE_1);
        VLLogMobileActor* pGoblin = mobile("goblin", 10.0f + c.gap, 10.0f, RACE_2);
        ASSERT_TRUE(pArcher && pGoblin);
        ASSERT_EQ(pArcher->weaponCount(), 2u) << "bow and claw";
        auto* pAttack = new VLLogAttackOperation(pArcher, pGoblin);
        pArcher->giveOrder(pAttack, 0);
        ASSERT_TRUE(pAttack->hasMotionStrategy());
        EXPECT_EQ(pAttack->motionStrategy()->solutions().size(), 2u);
        const MexPoint3d start = pArcher->globalTransform().position();
        ASSERT_TRUE(runUntil(now_ + 10.0, [&] { return pAttack->state() == 3; })) << c.gap;
        ASSERT_TRUE(pAttack->motionStrategy()->hasChosen());
        // Both weapons have a solution, but the bow at index 0 must be chosen even for the near
        // goblin: the archer makes room instead of changing to the claw.
        EXPECT_EQ(pAttack->motionStrategy()->chosen().weaponIndex(), 0) << "the bow, " << c.gap;
        EXPECT_EQ(pAttack->motionStrategy()->chosen().priority(), 1001);
        const float moved = start.euclideanDistance(pArcher->globalTransform().position());
        if (c.movesAway)
        {
            // The gap must grow from 1 to at least 2. As the goblin does not follow, the archer
            // has to cover that ground itself.
            EXPECT_GE(distance2d(*pArcher, *pGoblin), 2.0f) << "beyond the bow's minimum range";
            EXPECT_GT(moved, 0.5f);
        }
        else
            EXPECT_LT(moved, 0.05f) << "from where it stands";
        // The queue is cleared while both actors still exist. Then the pair is removed, since the
        // next case puts its own archer on the same spot.
        pArcher->strategyQueue().clear();
        delete pArcher;
        delete pGoblin;
    }
    // The network object is shared between tests, so the race is made local again for those that
    // follow.
    VLLogNetwork::instance().setLocalRace(RACE_2, true);
}

// The mark is the target's id on the attacker's body, and it must follow the order through its
// whole life: set at the start, moved by a replacement, and cleared when the target goes or the
// order is deleted.
TEST_F(AttackTest, TheAttackersBodyMarksItsTargetWhileTheOrderHoldsIt)
{
    VLLogMobileActor* pAttacker = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pTarget = mobile("goblin", 18.0f, 10.0f, RACE_2);
    VLLogMobileActor* pOther = mobile("goblin", 10.0f, 18.0f, RACE_2);
    ASSERT_TRUE(pAttacker && pTarget && pOther);
    const NavMobileActorImpl& body = pAttacker->navActor().impl();
    EXPECT_FALSE(body.hasIgnoredSubject());

    pAttacker->giveOrder(new VLLogAttackOperation(pAttacker, pTarget), 0);
    ASSERT_TRUE(body.hasIgnoredSubject()) << "marked when the order starts";
    EXPECT_EQ(body.ignoredSubject(), pTarget->clientData());

    // A replaced order clears its mark and the new one marks its own target.
    pAttacker->giveOrder(new VLLogAttackOperation(pAttacker, pOther), 0);
    ASSERT_TRUE(body.hasIgnoredSubject());
    EXPECT_EQ(body.ignoredSubject(), pOther->clientData());

    delete pOther;
    EXPECT_FALSE(body.hasIgnoredSubject()) << "a target that goes takes the mark with it";
    // A new order sets the mark again, so that the next check has something to clear.
    pAttacker->giveOrder(new VLLogAttackOperation(pAttacker, pTarget), 0);
    pAttacker->strategyQueue().clear();
    EXPECT_FALSE(body.hasIgnoredSubject()) << "a deleted order clears it";
}

TEST_F(AttackTest, AnArcherThatItsFasterTargetIsAttackingFightsInsteadOfBackingOff)
{
    // The goblin (2.0) is faster than the archer (2.2) can outrun at the escape factor 0.75. Its
    // race is driven elsewhere: its copy of the order marks the archer on its body here.
    VLLogNetwork::instance().setLocalRace(RACE_2, false);
    // The numbers work out as 2.2 * 0.75 = 1.65, less than the goblin's 2.0. The gap of 1 is the
    // one at which the archer backed off in the earlier test; the goblin's attack order is what
    // differs.
    VLLogMobileActor* pArcher = mobile("archer", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pGoblin = mobile("goblin", 11.0f, 10.0f, RACE_2);
    ASSERT_TRUE(pArcher && pGoblin);
    auto* pCopy = new VLLogAttackOperation(pGoblin, pArcher);
    // The flag is set before the order is issued, so the order already counts as a copy when it
    // starts.
    pCopy->setNetworkCopy(true);
    VLLogIOperationsMinister::issue(pGoblin, pCopy, 0);
    auto* pAttack = new VLLogAttackOperation(pArcher, pGoblin);
    pArcher->giveOrder(pAttack, 0);
    const MexPoint3d start = pArcher->globalTransform().position();
    ASSERT_TRUE(runUntil(now_ + 10.0, [&] { return pAttack->state() == 3; }));
    ASSERT_TRUE(pAttack->motionStrategy()->hasChosen());
    EXPECT_EQ(pAttack->motionStrategy()->chosen().weaponIndex(), 1) << "the claw, not the bow";
    // In the earlier test the archer moved more than 0.5 to use its bow; staying below that shows
    // that it stood its ground.
    EXPECT_LT(start.euclideanDistance(pArcher->globalTransform().position()), 0.5f);
    pArcher->strategyQueue().clear();
    pGoblin->strategyQueue().clear();
    VLLogNetwork::instance().setLocalRace(RACE_2, true);
}
