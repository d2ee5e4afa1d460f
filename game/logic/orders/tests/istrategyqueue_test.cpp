// The strategy queue and the actor's orders: intake by mode, the update loop, cancellation by
// command id, acceptance, freezing and the saved form.

#include "game/logic/orders/istrategyqueue.hpp"

#include "game/logic/actors/bedestroyedanimation.hpp"
#include "game/logic/actors/tests/actorfixture.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/operationwithtarget.hpp"
#include "game/logic/orders/tests/probeoperation.hpp"

#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"

#include <gtest/gtest.h>

#include <sstream>

using acttest::ActorWorldTest;
using ordtest::ProbeOperation;

namespace
{
// Each test starts with its own goblin and an empty deletion log. The probes are raw pointers that
// a queue takes over and deletes, so the tests check who was dropped, and in what order, through
// the names in the log.
class OrdersTest : public ActorWorldTest
{
protected:
    void SetUp() override
    {
        ActorWorldTest::SetUp();
        // The saved-queue test reads an order of this class back from bytes. SetUp runs before
        // each test, so the same registration is repeated within one process.
        Persistence::instance().registerClass<VLLogBeDestroyedAnimation>();
        pActor_ = make("goblin");
    }

    // The caller gets a bare pointer and gives up ownership by handing it to a queue, an actor or
    // the minister. After that the pointer may be read only while the order is still held. The
    // answer is what an update returns while the probe runs.
    ProbeOperation* probe(const std::string& name, double answer = 1.0)
    {
        return new ProbeOperation(name, &deleted_, answer);
    }

    acttest::TestActor* pActor_ = nullptr;
    // Probes keep the address of this vector and add their name when deleted, so it must outlive
    // them.
    std::vector<std::string> deleted_;
};
} // namespace

TEST_F(OrdersTest, AppendAndInterruptKeepTheQueueAndReplaceDeletesIt)
{
    at(0.0);
    VLLogIStrategyQueue queue(pActor_);
    EXPECT_DOUBLE_EQ(queue.update(), 2.0) << "an empty queue";
    // The last user order time starts at -100, so at time 0 exactly 100 seconds have passed: 100
    // is less than 100.5 but not less than 100.
    EXPECT_TRUE(queue.hadUserOrderWithin(100.5));
    EXPECT_FALSE(queue.hadUserOrderWithin(100.0)) << "less than, not at most";

    ProbeOperation* pA = probe("A", 1.25);
    queue.replaceOrders(pA);
    EXPECT_DOUBLE_EQ(queue.update(), 1.25);
    EXPECT_EQ(pA->starts, 1);

    at(5.0);
    ProbeOperation* pB = probe("B");
    pB->markAsUserOrder();
    // B goes in behind A, and only a user order that reaches the front by being given there moves
    // the time, which therefore stays at its starting value.
    queue.appendOrder(pB);
    EXPECT_DOUBLE_EQ(queue.lastUserOrderTime(), -100.0) << "a user order behind others leaves the time";

    ProbeOperation* pC = probe("C", 0.5);
    pC->markAsUserOrder();
    // The interrupt puts C in front, so the queue is now C, A, B. A is stopped but stays alive
    // behind it.
    queue.interruptWith(pC);
    EXPECT_DOUBLE_EQ(queue.lastUserOrderTime(), 5.0);
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.front(), pC);
    EXPECT_FALSE(pA->isStarted()) << "interrupted, not removed";
    EXPECT_TRUE(queue.currentIsUserOrder());

    EXPECT_DOUBLE_EQ(queue.update(), 0.5);
    // C ends inside its next update. The queue deletes it and goes straight on to A, so the call
    // returns A's 1.25 and not C's 0.5.
    pC->finishInUpdate = true;
    EXPECT_DOUBLE_EQ(queue.update(), 1.25) << "A follows C in the same call";
    EXPECT_EQ(pA->starts, 2) << "an interrupted order starts again";
    EXPECT_EQ(deleted_, std::vector<std::string>{"C"});
    EXPECT_EQ(queue.size(), 2u);

    // Replacing deletes the old orders from front to back, A and then B, which the log shows after
    // the earlier C.
    queue.replaceOrders(probe("D"));
    EXPECT_EQ(deleted_, (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(queue.size(), 1u);
}

TEST_F(OrdersTest, AnOrderVoidBeforeItStartsIsDroppedWithoutStarting)
{
    VLLogIStrategyQueue queue(pActor_);
    ProbeOperation* pVoid = probe("void");
    // The probe is already finished when the queue first looks at it, so the queue has to test for
    // the end before it starts an order.
    pVoid->done = true;
    queue.appendOrder(pVoid);
    ProbeOperation* pNext = probe("next", 0.3);
    queue.appendOrder(pNext);
    // The update deletes the probe, so its start count cannot be read through the pointer
    // afterwards. The probe writes it here as it goes, and -1 would remain if it were never
    // deleted.
    int voidStarts = -1;
    pVoid->pStartsAtDeletion = &voidStarts;
    EXPECT_DOUBLE_EQ(queue.update(), 0.3);
    EXPECT_EQ(voidStarts, 0);
    EXPECT_EQ(deleted_, std::vector<std::string>{"void"});
    EXPECT_EQ(pNext->starts, 1);
    EXPECT_EQ(queue.size(), 1u);
}

TEST_F(OrdersTest, CancellingByCommandIdRemovesTheOrderOrStopsTheParentOfTheSubOperation)
{
    VLLogIStrategyQueue queue(pActor_);
    ProbeOperation* pParent = probe("parent", 0.7);
    ProbeOperation* pQueued = probe("queued");
    pQueued->setCommandId(VLLogCommandId(5, 2));
    queue.appendOrder(pParent);
    queue.appendOrder(pQueued);
    // Only the front order is started. The parent must be running here so that the cancellation
    // below can be seen to stop it.
    queue.update();
    ProbeOperation* pSub = probe("sub");
    pSub->setCommandId(VLLogCommandId(5, 1));
    // The parent owns its sub-operation from here on. The queue holds two orders still, and the
    // sub-operation is reached only through the parent.
    pParent->setSubOperation(pSub);

    queue.cancelByCommandId(VLLogCommandId(5, 9));
    EXPECT_EQ(queue.size(), 2u) << "an id that matches nothing changes nothing";
    EXPECT_TRUE(pParent->hasSubOperation());

    // This id belongs to the sub-operation, not to an order in the queue. The sub-operation is
    // deleted, while the parent is stopped and keeps its place, so the next update starts it a
    // second time.
    queue.cancelByCommandId(VLLogCommandId(5, 1));
    EXPECT_EQ(deleted_, std::vector<std::string>{"sub"});
    EXPECT_EQ(queue.front(), pParent) << "the parent stays queued";
    EXPECT_FALSE(pParent->isStarted());
    EXPECT_DOUBLE_EQ(queue.update(), 0.7);
    EXPECT_EQ(pParent->starts, 2) << "restarted at the next update";

    // This id matches an order behind the front, which is deleted from the middle of the queue
    // without touching the running parent.
    queue.cancelByCommandId(VLLogCommandId(5, 2));
    EXPECT_EQ(deleted_, (std::vector<std::string>{"sub", "queued"}));
    EXPECT_EQ(queue.size(), 1u);
}

TEST_F(OrdersTest, WaypointsShowTheFrontAsCurrentAndTheOthersAsQueued)
{
    VLLogIStrategyQueue queue(pActor_);
    ProbeOperation* pFirst = probe("first");
    ProbeOperation* pSecond = probe("second");
    pFirst->pMarkerParent = pDomain_.get();
    pSecond->pMarkerParent = pDomain_.get();
    queue.appendOrder(pFirst);
    queue.appendOrder(pSecond);
    queue.showAllWaypoints();
    // Kind 0 marks the order at the front and kind 1 an order waiting behind it.
    EXPECT_EQ(pFirst->lastMarkerKind, 0);
    EXPECT_EQ(pSecond->lastMarkerKind, 1);
    queue.hideAllWaypoints();
    EXPECT_FALSE(pFirst->hasWaypoint());
    EXPECT_FALSE(pSecond->hasWaypoint());

    // The second order's markers add up to three: one for the first showing, one for this showing
    // after the hide, and one of kind 0 when the first order ends and it moves to the front. The
    // first probe is deleted in that update and must not be read after it.
    queue.showAllWaypoints();
    pFirst->finishInUpdate = true;
    queue.update();
    EXPECT_EQ(pSecond->lastMarkerKind, 0) << "the new front's marker becomes the current one";
    EXPECT_EQ(pSecond->markersMade, 3);
}

TEST_F(OrdersTest, ModeOneWaitsForTheNextUpdateWhichGivingTheOrderBringsForward)
{
    at(20.0);
    pActor_->setNextUpdateTime(30.0);
    ProbeOperation* pOrder = probe("order", 0.4);
    // Mode 1 appends without running anything. It pulls the actor's next update from 30 back to
    // the present time, 20, so the order does not wait ten more seconds.
    pActor_->giveOrder(pOrder, 1);
    EXPECT_EQ(pOrder->starts, 0);
    EXPECT_DOUBLE_EQ(pActor_->nextUpdateTime(), 20.0);
    EXPECT_DOUBLE_EQ(pActor_->update(0.0, 0), 0.4);
    EXPECT_EQ(pOrder->starts, 1);

    ProbeOperation* pNow = probe("now", 0.6);
    // Mode 2 puts the order in front and updates the queue within the call, which stops the order
    // that was running.
    pActor_->giveOrder(pNow, 2);
    EXPECT_EQ(pNow->starts, 1) << "an interrupt runs at once";
    EXPECT_FALSE(pOrder->isStarted());
    // Mode 0 deletes all that was queued, front first: the interrupting order and then the one it
    // had pushed back.
    pActor_->giveOrder(probe("replacing"), 0);
    EXPECT_EQ(deleted_, (std::vector<std::string>{"now", "order"}));
}

TEST_F(OrdersTest, OrdersAreRefusedByTheDeadTheBusyAndAnUnknownMode)
{
    struct Case
    {
        const char* what;
        VLLogActivityCode activity;
        bool dead;
        bool uninterruptible;
        // The expected answer of both tryIssue and acceptsOrders, which have to agree in each row.
        bool accepted;
    };
    // An order can be refused for three separate reasons: the activity, a queued order that must
    // run to its end, or death. Flinching is an activity that does not block.
    const Case cases[] = {
        {"no activity", VLLogActivityCode::NONE, false, false, true},
        {"flinching", VLLogActivityCode::FLINCHING, false, false, true},
        {"attacking", VLLogActivityCode::ATTACKING, false, false, false},
        {"stone", VLLogActivityCode::STONE, false, false, false},
        {"an order to the end", VLLogActivityCode::NONE, false, true, false},
        {"dead", VLLogActivityCode::NONE, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new actor for each row keeps the activity, orders or death of one row out of the next.
        acttest::TestActor* pActor = make("goblin");
        pActor->setActivity(c.activity);
        if (c.uninterruptible)
        {
            ProbeOperation* pFirst = probe("first");
            pFirst->setFollowUntilDeathOrTermination(true);
            pActor->giveOrder(pFirst, 0);
        }
        if (c.dead)
            pActor->markDead();
        // Names logged before the offer, for instance while the previous row's actor was torn
        // down, must not count below.
        deleted_.clear();
        // A refused order is deleted by the minister itself, so a caller must not use or delete it
        // after a false answer.
        const bool given = VLLogIOperationsMinister::tryIssue(pActor, probe("offered"), 1);
        EXPECT_EQ(given, c.accepted);
        EXPECT_EQ(pActor->acceptsOrders(), c.accepted);
        EXPECT_EQ(deleted_.size(), c.accepted ? 0u : 1u);
        pActor->releaseActivities();
        delete pActor;
    }

    // The minister's unconditional issue still stops at death; modes beyond 2 give nothing.
    pActor_->setActivity(VLLogActivityCode::ATTACKING);
    // The attacking activity would make tryIssue refuse, but issue skips that test and the order
    // is queued.
    VLLogIOperationsMinister::issue(pActor_, probe("copy"), 1);
    EXPECT_EQ(pActor_->strategyQueue().size(), 1u);
    deleted_.clear();
    // The actor has taken the order over even when the mode is outside 0 to 2, so it deletes it
    // and leaves the queue as it was.
    for (std::int32_t mode : {3, -1, 7})
        pActor_->giveOrder(probe("bad mode"), mode);
    EXPECT_EQ(deleted_.size(), 3u);
    EXPECT_EQ(pActor_->strategyQueue().size(), 1u);
    pActor_->markDead();
    // Mode 0 would normally clear the queue. On a dead actor the new order is deleted before that,
    // so the earlier one survives.
    VLLogIOperationsMinister::issue(pActor_, probe("late"), 0);
    EXPECT_EQ(deleted_.back(), "late");
    EXPECT_EQ(pActor_->strategyQueue().size(), 1u);
}

TEST_F(OrdersTest, AFrozenActorKeepsItsOrdersAndThawingStopsThem)
{
    ProbeOperation* pOrder = probe("order", 0.8);
    // Mode 0 starts the order and gives it its first update at once. That is the single update
    // counted further down, after the frozen actor's own update.
    pActor_->giveOrder(pOrder, 0);
    ASSERT_TRUE(pOrder->isStarted());
    pActor_->setSelectionState(VLLogSelection::PERMANENT_SELECTED);
    pActor_->setFrozen(true);
    // The 0.5 is the frozen actor's own answer. The order would have answered 0.8, but its update
    // is not reached.
    EXPECT_DOUBLE_EQ(pActor_->update(0.0, 0), 0.5);
    EXPECT_FALSE(pActor_->isIdle());
    EXPECT_FALSE(pActor_->hasHealthBar()) << "a frozen selected actor shows no health bar";
    EXPECT_EQ(pOrder->updates, 1);
    // Thawing stops the front order without removing it, so the next update starts it from the
    // beginning and its start count becomes 2.
    pActor_->setFrozen(false);
    EXPECT_FALSE(pOrder->isStarted()) << "stopped";
    EXPECT_EQ(pActor_->strategyQueue().size(), 1u) << "but kept";
    EXPECT_TRUE(pActor_->hasHealthBar());
    EXPECT_DOUBLE_EQ(pActor_->update(0.0, 0), 0.8);
    EXPECT_EQ(pOrder->starts, 2);
}

TEST_F(OrdersTest, ASavedQueueReadsBackItsOrdersNotStarted)
{
    at(3.0);
    // Without an actor: a saved actor is read only into a level.
    VLLogIStrategyQueue queue(nullptr);
    auto* pAnimation = new VLLogBeDestroyedAnimation(nullptr);
    pAnimation->markAsUserOrder();
    pAnimation->setCommandId(VLLogCommandId(4, 77));
    pAnimation->setFollowUntilDeathOrTermination(true);
    queue.replaceOrders(pAnimation);
    // The order must be running when it is saved, otherwise reading it back as not started would
    // prove nothing.
    queue.update();
    ASSERT_TRUE(pAnimation->isStarted());

    VLLogIStrategyQueue* pRead = nullptr;
    const std::string bytes = acttest::saved(&queue);
    // The load answers with an error text, empty on success, and hands over a new queue that the
    // test has to delete.
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    ASSERT_EQ(pRead->size(), 1u);
    const VLLogOperation& read = *pRead->front();
    EXPECT_EQ(read.type(), VLLogOperationType::ANIMATION);
    EXPECT_FALSE(read.isStarted());
    EXPECT_TRUE(read.isUserOrder());
    EXPECT_TRUE(read.followUntilDeathOrTermination());
    EXPECT_TRUE(read.hasCommandId());
    EXPECT_EQ(read.commandId(), VLLogCommandId(4, 77));
    EXPECT_DOUBLE_EQ(read.creationTime(), 3.0);
    // The time of the last user order is saved with the queue. It is 3.0 because the order was
    // marked as the user's before it was put in front at that time.
    EXPECT_DOUBLE_EQ(pRead->lastUserOrderTime(), 3.0);
    // The first queue was saved with a running order and this one with a stopped order. Equal
    // bytes mean that the started state leaves no trace in the saved form.
    EXPECT_EQ(acttest::saved(pRead), bytes);
    delete pRead;

    // Cut anywhere, the read fails and keeps no operation.
    for (std::size_t cut = 1; cut < bytes.size(); cut += 7)
    {
        VLLogIStrategyQueue* pCut = nullptr;
        EXPECT_NE(acttest::load(bytes.substr(0, cut), pCut), "") << cut;
        // A failed load may leave either no queue or an empty one. Both are accepted, and deleting
        // a null pointer does nothing.
        if (pCut)
        {
            EXPECT_TRUE(pCut->isEmpty()) << cut;
        }
        delete pCut;
    }
}

TEST_F(OrdersTest, TheDebugPrintShowsTheFrontOrderAndItsCommandId)
{
    VLLogIStrategyQueue queue(pActor_);
    ProbeOperation* pOrder = probe("front");
    pOrder->setCommandId(VLLogCommandId(1, 42));
    queue.appendOrder(pOrder);
    std::ostringstream text;
    queue.print(text);
    // Only the second number of the command id is printed, 42 here, and the 1 before it is left
    // out.
    EXPECT_EQ(text.str(), "Operations on queue: 1\nCurrent op being implemented:(command id 42)\nprobe front\n");
}

namespace
{
// An attack order on the target that never reaches its goal on its own.
class ProbeAttack : public VLLogOperationWithTarget
{
public:
    ProbeAttack(VLLogActor* pActor, VLLogActor* pTarget)
        : VLLogOperationWithTarget(VLLogOperationType::ATTACK, pActor, pTarget)
    {
    }
    void print(std::ostream& out) const override { out << "attack\n"; }
    double doUpdate() override { return 1.0; }
    void doFinish() override {}
    bool needsBroadcast() const override { return false; }
    void broadcast(std::int32_t) override {}
    // Answering false keeps the order unfinished while it has its target, so in the tests below
    // only the loss of the target ends it.
    bool targetCheck() override { return false; }
};
} // namespace

TEST_F(OrdersTest, AnOrderWithATargetEndsWhenTheTargetGoes)
{
    acttest::TestActor* pTarget = make("wolf", RACE_2);
    auto* pAttack = new ProbeAttack(pActor_, pTarget);
    pActor_->giveOrder(pAttack, 0);
    const VLLogIStrategyQueue& queue = pActor_->strategyQueue();
    EXPECT_TRUE(queue.isAttacking());
    EXPECT_EQ(queue.currentTarget(), pTarget);
    EXPECT_TRUE(queue.isAttackingActor(*pTarget));
    EXPECT_FALSE(queue.isAttackingActor(*pActor_));

    // The order lets go of the target as soon as the target is destroyed, but it stays in the
    // queue until the next update. That is why it can still be read just below.
    delete pTarget;
    EXPECT_FALSE(pAttack->hasTarget());
    EXPECT_FALSE(queue.isAttacking());
    EXPECT_EQ(queue.currentTarget(), nullptr);
    // The 2.0 is the answer of an empty queue, where the running attack would have given 1.0.
    EXPECT_DOUBLE_EQ(pActor_->update(0.0, 0), 2.0) << "dropped at the next update, nothing left to run";
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(OrdersTest, ANetworkCopyWithATargetEndsOnlyWithItsTarget)
{
    acttest::TestActor* pTarget = make("wolf", RACE_2);
    // This order is never given to a queue, so the test keeps ownership and deletes it itself.
    auto* pAttack = new ProbeAttack(pActor_, pTarget);
    pAttack->setNetworkCopy(true);
    EXPECT_FALSE(pAttack->doIsFinished());
    // The target is still alive here, so the order has to stop observing it on its own, which the
    // observer count then confirms.
    pAttack->dropTarget();
    EXPECT_TRUE(pAttack->doIsFinished());
    delete pAttack;
    EXPECT_EQ(pTarget->nObservers(), 0u) << "a dropped target is not watched";
    delete pTarget;
}
