// The counterattack operation on the demo level, given as the mobile actor's counterattack gives
// it (interrupting, with a move-and-turn back appended when the actor was idle): its attack
// sub-operation, the range tests every 4 s by the scanning and alert ranges, and the return.

#include "game/logic/orders/counterattackoperation.hpp"

#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/tests/fightfixture.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/actor.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/mobileactor.hpp"
#include "persistence/persistence.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using ordtest::FightWorldTest;

namespace
{
// The tests share one sequence: SetUp prepares the world, counterattack() gives the order, place()
// shifts the opponent without any walking, and runUntil moves the clock just short of or past the
// next range check. Race 1 being local matters, since the alert range differs between the local
// race and the others.
class CounterattackTest : public FightWorldTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the scenario and the data file changed below must
        // already be there.
        FightWorldTest::SetUp();
        VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
        VLLogScenario::instance().setLocalRace(1);
        // Far sight, so that only the ranges let an opponent go.
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Closed before the same path is opened again for truncation.
        in.close();
        // Both strings are 15 characters long, and the loop ends because the new text no longer
        // contains the old.
        for (std::size_t at = text.find("sight_radius 10"); at != std::string::npos; at = text.find("sight_radius 10"))
            text.replace(at, 15, "sight_radius 40");
        // The stream is a temporary that closes at the end of this statement, so reload() below
        // reads the complete file.
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
        VLPhysDataParser::instance().reload();
    }

    // As the mobile actor's counterattack gives it.
    static VLLogCounterattackOperation* counterattack(VLLogMobileActor* pActor, VLLogActor* pOpponent,
                                                      std::int32_t kind)
    {
        // Read before the order is given, because the order makes the actor busy. It also means
        // the way back is queued even when the order ends at once.
        const bool idle = pActor->isIdle();
        auto* pOrder = new VLLogCounterattackOperation(pActor, pOpponent, kind);
        pActor->giveOrder(pOrder, 2);
        // The flag is true for kind 1, the SOS response, and shows later as the return kind
        // FROM_SOS_RESPONSE.
        if (idle)
            pActor->queueReturnTo(pOpponent->globalTransform().position(), kind == 1);
        // The order may already have ended here, so a caller may use the pointer only while it
        // knows the order is still queued.
        return pOrder;
    }

    // The actor stands at (x, y) at once.
    static void place(VLLogMobileActor* pActor, float x, float y)
    {
        pActor->physicalActor().entity().globalTransform(MexTransform3d(MexPoint3d(x, y, groundAt(x, y))));
        // This follows the move of the entity, since the navigation actor takes its position from
        // there.
        pActor->navActor().synchroniseWithEntity();
    }
};
} // namespace

// The opponent starts 5 away, inside the scanning range of 10, and is then put 11 away. The order
// must survive until the check at 4 s and be gone shortly after it.
TEST_F(CounterattackTest, AnAutoAttackRunsAnAttackAndLetsGoOfAnOpponentOutOfScanRangeOnlyAtTheNextCheck)
{
    VLLogMobileActor* pGoblin = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pOpponent = mobile("goblin", 15.0f, 10.0f, RACE_2);
    EXPECT_FLOAT_EQ(pGoblin->scanRange(), 10.0f);
    auto* pOrder = counterattack(pGoblin, pOpponent, VLLogCounterattackOperation::AUTO_ATTACK);
    ASSERT_EQ(pGoblin->strategyQueue().size(), 2u);
    EXPECT_EQ(pGoblin->strategyQueue().front(), pOrder);
    ASSERT_TRUE(pOrder->hasSubOperation());
    auto* pAttack = dynamic_cast<VLLogAttackOperation*>(pOrder->subOperation());
    ASSERT_NE(pAttack, nullptr);
    EXPECT_EQ(pAttack->target(), pOpponent);
    EXPECT_EQ(pAttack->kind(), VLLogAttackOperation::ORDINARY);
    EXPECT_TRUE(pAttack->isStarted());
    // The clock has not moved since the order was given, so the next check lies exactly 4 s ahead.
    EXPECT_DOUBLE_EQ(pOrder->nextRangeCheck(), now_ + 4.0) << "the first test fell at the start";
    EXPECT_TRUE(pGoblin->strategyQueue().isAttacking());
    std::ostringstream text;
    pOrder->print(text);
    EXPECT_EQ(text.str(), "VLLogCounterattackOperation [Auto attack]\n");

    // Out of range but held still: kept until the check 4 s after the start.
    const double started = now_;
    // From x 10 to x 21 is 11, one more than the scanning range.
    place(pOpponent, 21.0f, 10.0f);
    // Without the hold the goblin would chase and could be back within 10 before the check falls
    // due.
    pGoblin->holdMotion(20.0);
    EXPECT_FALSE(pGoblin->isInScanRange(*pOpponent));
    runUntil(started + 3.9);
    EXPECT_EQ(pGoblin->strategyQueue().front(), pOrder);
    // The check is due at 4 s, and the extra second leaves room for the update that acts on it.
    runUntil(started + 5.05);
    ASSERT_EQ(pGoblin->strategyQueue().size(), 1u) << "the attack went with it";
    EXPECT_TRUE(pGoblin->strategyQueue().currentOperationIs(VLLogOperationType::MOVE_AND_TURN));
    // Ending the order must also release the target from the actor and from its weapon, or it
    // would go on fighting.
    EXPECT_FALSE(pGoblin->hasAggressionTarget());
    EXPECT_FALSE(pGoblin->weapon(0).hasTarget());
}

// Each case begins with the opponent 2 away, so the check at the start passes, and then moves it
// half a unit inside or outside the alert range. All four distances exceed the scanning range, so
// the two kept orders show that an SOS response does not use that range.
TEST_F(CounterattackTest, AnSOSResponseChasesToTheAlertRangeOfTheRace)
{
    struct Case
    {
        VLPhysRace race;
        float distance;
        bool kept;
    };
    // The scanning range is 10: the local race's alert range is 16, another's 24.
    for (const Case c : {Case{RACE_1, 15.5f, true}, Case{RACE_1, 16.5f, false}, Case{RACE_2, 23.5f, true},
                         Case{RACE_2, 24.5f, false}})
    {
        const VLPhysRace other = c.race == RACE_1 ? RACE_2 : RACE_1;
        VLLogMobileActor* pGoblin = mobile("goblin", 10.0f, 10.0f, c.race);
        VLLogMobileActor* pOpponent = mobile("goblin", 12.0f, 10.0f, other);
        EXPECT_FLOAT_EQ(pGoblin->alertRange(), c.race == RACE_1 ? 16.0f : 24.0f);
        auto* pOrder = counterattack(pGoblin, pOpponent, VLLogCounterattackOperation::SOS_RESPONSE);
        EXPECT_EQ(pGoblin->strategyQueue().size(), 2u);
        const double started = now_;
        place(pOpponent, 10.0f + c.distance, 10.0f);
        pGoblin->holdMotion(20.0);
        runUntil(started + 5.05);
        // Only the pointer is compared, because in the dropped cases the order must not be used
        // any more.
        EXPECT_EQ(pGoblin->strategyQueue().front() == pOrder, c.kept) << c.race << ' ' << c.distance;
        if (!c.kept)
        {
            auto* pBack = dynamic_cast<VLLogMoveAndTurnOperation*>(pGoblin->strategyQueue().front());
            ASSERT_NE(pBack, nullptr);
            EXPECT_EQ(pBack->returnKind(), VLLogMoveAndTurnOperation::FROM_SOS_RESPONSE);
        }
        // The next case puts its own pair near the same spot, so this one has to go first.
        delete pGoblin;
        delete pOpponent;
    }
}

// The range runs from the actor's planned destination to the place where the target stands now, so
// the test is not symmetric between two actors.
TEST_F(CounterattackTest, TheRangeIsMeasuredFromThePlannedDestinationAndItsEdgeIsInside)
{
    VLLogMobileActor* pGoblin = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pNear = mobile("goblin", 20.0f, 10.0f, RACE_2);
    EXPECT_TRUE(pGoblin->isInScanRange(*pNear)) << "exactly 10 away";
    EXPECT_FALSE(pGoblin->isInRangeOf(*pNear, 9.99f));
    // The goblin has not walked yet, but its destination at x 4 already counts: 20 - 4 = 16,
    // beyond the scanning range of 10 and exactly on the alert range of 16.
    pGoblin->giveOrder(new VLLogMoveToOperation(pGoblin, MexPoint3d(4.0f, 10.0f, 0.0f), false, -1.0f), 0);
    EXPECT_FALSE(pGoblin->isInScanRange(*pNear)) << "from where it is going";
    EXPECT_TRUE(pGoblin->isInAlertRange(*pNear));
    // In this direction the goblin is the target, so its present x of 10 counts and not its
    // destination: 20 - 10 = 10.
    EXPECT_TRUE(pNear->isInRangeOf(*pGoblin, 10.0f)) << "the target is where it stands";
}

// The queue is saved as counterattack, return, attack. Both actors are deleted before loading, so
// whatever the read orders point at must come from the saved bytes.
TEST_F(CounterattackTest, SavedOrdersReadBackNotStartedWithTheirKindsTimesAndTargets)
{
    Persistence::instance().registerClass<VLLogAttackOperation>();
    Persistence::instance().registerClass<VLLogCounterattackOperation>();
    Persistence::instance().registerClass<VLLogMoveAndTurnOperation>();
    VLLogMobileActor* pGoblin = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pOpponent = mobile("goblin", 13.0f, 10.0f, RACE_1);
    auto* pOrder = counterattack(pGoblin, pOpponent, VLLogCounterattackOperation::SOS_RESPONSE);
    // Set before the attack is made, because the attack is expected to remember it after the load.
    pGoblin->setOccupiesPlaceOfPower(true);
    auto* pAttack = new VLLogAttackOperation(pGoblin, pOpponent, VLLogAttackOperation::ORDINARY);
    // Mode 1 puts the attack behind the orders already queued, unlike the interrupting mode 2.
    pGoblin->giveOrder(pAttack, 1);
    ASSERT_EQ(pGoblin->strategyQueue().size(), 3u);
    const double check = pOrder->nextRangeCheck();
    const std::uint32_t goblinId = pGoblin->clientData();
    const std::uint32_t opponentId = pOpponent->clientData();

    // Saved through the base class pointer, the same type that the load reads into.
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    pGoblin->strategyQueue().clear();
    delete pGoblin;
    delete pOpponent;
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    // Links between loaded objects are completed only after the whole stream is read, so targets
    // are examined after both of these calls.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    ASSERT_EQ(pRead->clientData(), goblinId);
    VLLogIStrategyQueue& queue = pRead->strategyQueue();
    ASSERT_EQ(queue.size(), 3u);
    auto* pReadOrder = dynamic_cast<VLLogCounterattackOperation*>(queue.front());
    ASSERT_NE(pReadOrder, nullptr);
    EXPECT_FALSE(pReadOrder->isStarted());
    EXPECT_FALSE(pReadOrder->hasSubOperation());
    EXPECT_EQ(pReadOrder->kind(), VLLogCounterattackOperation::SOS_RESPONSE);
    // The time of the next check is kept as it was, so loading does not grant the order another 4
    // s.
    EXPECT_DOUBLE_EQ(pReadOrder->nextRangeCheck(), check);
    EXPECT_EQ(pReadOrder->counterattacker(), pRead);
    ASSERT_TRUE(pReadOrder->hasTarget());
    EXPECT_EQ(pReadOrder->target()->clientData(), opponentId);
    // Behind it the return, then the attack.
    pReadOrder->setFinished();
    queue.dropFinished();
    EXPECT_TRUE(queue.currentOperationIs(VLLogOperationType::MOVE_AND_TURN));
    queue.front()->setFinished();
    queue.dropFinished();
    auto* pReadAttack = dynamic_cast<VLLogAttackOperation*>(queue.front());
    ASSERT_NE(pReadAttack, nullptr);
    EXPECT_EQ(pReadAttack->attacker(), pRead);
    EXPECT_EQ(pReadAttack->kind(), VLLogAttackOperation::ORDINARY);
    EXPECT_TRUE(pReadAttack->startedOnPlaceOfPower());
    EXPECT_EQ(pReadAttack->state(), 0);
    EXPECT_FALSE(pReadAttack->hasMotionStrategy());
    EXPECT_EQ(pReadAttack->target()->clientData(), opponentId);
    // No time passes here; the update alone starts the attack.
    pRead->update(0.0, 0);
    EXPECT_EQ(pReadAttack->state(), 1) << "it starts afresh at the next update";
    EXPECT_TRUE(pReadAttack->hasMotionStrategy());
    // The notification reaches the attack only if it is registered with the loaded attacker, and
    // losing its motion strategy is the visible sign.
    pRead->notifyObservers(1, VLLogActor::WEAPONS_DELETED);
    EXPECT_FALSE(pReadAttack->hasMotionStrategy()) << "it observes its attacker again after the load";
    delete &VLLogScenarioImpl::instance().actor(opponentId);
    deleteWithProcess(pRead);
}

// The opponent is 3 away and an enemy, so the callback is what stops the attack. The last part
// repeats the order without it.
TEST_F(CounterattackTest, AnActorHeldByACallbackStartsNoAttackAndItsCounterattackEnds)
{
    VLLogMobileActor* pGoblin = mobile("goblin", 10.0f, 10.0f, RACE_1);
    VLLogMobileActor* pOpponent = mobile("goblin", 13.0f, 10.0f, RACE_2);
    ordtest::Watcher watcher;
    pGoblin->addActorCallback(&watcher);
    {
        // This order lives on the stack and is started by hand, outside the queue, so its state
        // can be read after it has refused to attack.
        VLLogCounterattackOperation held(pGoblin, pOpponent, VLLogCounterattackOperation::AUTO_ATTACK);
        held.start();
        EXPECT_FALSE(held.hasSubOperation());
        // A true result from targetCheck() means that the target is to be let go.
        EXPECT_TRUE(held.targetCheck()) << "within range and seen, yet held";
    }
    // Given as the counterattack gives it, the order ends at once: only the way back is left.
    counterattack(pGoblin, pOpponent, VLLogCounterattackOperation::AUTO_ATTACK);
    EXPECT_TRUE(pGoblin->strategyQueue().currentOperationIs(VLLogOperationType::MOVE_AND_TURN));
    EXPECT_FALSE(pGoblin->strategyQueue().isAttacking());
    EXPECT_FALSE(pGoblin->hasAggressionTarget());

    pGoblin->removeActorCallback(&watcher);
    // The queue is emptied so that the actor is idle again and the next order starts from the same
    // state as the first.
    pGoblin->strategyQueue().clear();
    auto* pOrder = counterattack(pGoblin, pOpponent, VLLogCounterattackOperation::AUTO_ATTACK);
    EXPECT_TRUE(pOrder->hasSubOperation());
    EXPECT_FALSE(pOrder->targetCheck());
}
