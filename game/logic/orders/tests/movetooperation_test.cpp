// The move-to operation on the demo level: arriving, giving up, resuming after an interrupt, its
// markers and its saved form; and the turn animation of a mobile actor.

#include "game/logic/orders/movetooperation.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/mobilefixture.hpp"
#include "game/logic/actors/turnanimation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/tests/probeoperation.hpp"
#include "game/logic/scenario/navcallbacks.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/physpersistence.hpp"

#include "game/data/axismarker.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/vec2.hpp"
#include "navigation/destination.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using acttest::MobileWorldTest;

namespace
{
// Drives a small world by hand: the tests give orders to goblins, move the clock on with runUntil
// or at, and read the result from the body's place and the strategy queue. Time stands still
// between those calls, so checks made right after giveOrder see what the order did at once.
class MoveToTest : public MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        // savedAndRead rebuilds an actor together with its queued orders, so the two kinds of
        // order that these tests save are registered for reading back.
        Persistence::instance().registerClass<VLLogMoveToOperation>();
        Persistence::instance().registerClass<VLLogTurnAnimation>();
        W4dEntityRepository::instance().load(
            SysPathName((testsupport::demoDir() / "models/waypoints.enf").string()), true);
    }

    // Steps navigation and the actor's due updates at 20 frames a second until the time.
    void runUntil(VLLogMobileActor* pActor, double until)
    {
        // The loop passes `until` by up to one step, because now_ grows by 0.05 until it is no
        // longer below it. Tests therefore compute later times from now_ and not from the value
        // they passed.
        NavManager& space = VLLogScenario::instance().navigation();
        while (now_ < until)
        {
            now_ += 0.05;
            // The clock is set first, so that navigation and the actor's orders both work with the
            // new time. Navigation then moves the body, and the order's update sees where it has
            // got to.
            at(now_);
            space.update();
            // The actor is updated only when due, and its answer is the number of seconds to wait:
            // an answer of 0.3 at 10.05 makes it due again at 10.35. This overwrites a next update
            // time that was set during the update itself.
            if (pActor->nextUpdateTime() <= now_)
                pActor->setNextUpdateTime(now_ + pActor->update(0.0, 0));
        }
    }

    static float distance2d(const VLLogActor& actor, float x, float y)
    {
        MexPoint2d position;
        actor.position2d(&position);
        return std::hypot(position.x() - x, position.y() - y);
    }

    // The actor saved with its orders, deleted, and read back into the world; its bytes too.
    VLLogMobileActor* savedAndRead(VLLogMobileActor* pActor, std::string* pBytes)
    {
        *pBytes = acttest::saved(static_cast<const VLLogActor*>(pActor));
        // The original is gone before its bytes are read, so pActor dangles from here on. Callers
        // go on with the returned actor and the orders in its queue.
        delete pActor;
        // Both persistence registries are emptied before the load and completed after it, the
        // physical one first. The actor is handed back only once finishLoad has run.
        VLLogPersistence::instance().clearLoadRegistrations();
        VLPhysPersistence::instance().clear();
        VLLogActor* pRead = nullptr;
        EXPECT_EQ(acttest::load(*pBytes, pRead), "");
        VLPhysPersistence::instance().fixUp();
        VLLogPersistence::instance().finishLoad();
        // The cast gives null when nothing was read or when the actor is of another kind, which is
        // why callers assert the result before using it.
        return dynamic_cast<VLLogMobileActor*>(pRead);
    }

    // World time in seconds. Starting at 10 leaves room for a moment in the past: now_ - 1.0 is 9
    // in the give-up test.
    double now_ = 10.0;
};

// Looks at the direct children only and answers the first match, or null when there is none. The
// marker test relies on the null to show that a queued marker has no arrow.
const W4dEntity* childNamed(const W4dEntity& parent, const char* name)
{
    for (const W4dEntity* pChild = parent.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (pChild->name().text() == name)
            return pChild;
    return nullptr;
}

// Counts direct children only, adding 1 for each child that is an axis marker. One that hangs on
// the arrow is not counted for the circle, so the marker test asks for each of them separately.
int axisMarkersOn(const W4dEntity& entity)
{
    int count = 0;
    for (const W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        count += dynamic_cast<const VLPhysAxisMarker*>(pChild) != nullptr;
    return count;
}
} // namespace

// The order goes through the operations minister here, where the other tests call giveOrder. The
// checks before runUntil cover the queue's answers while no time has passed, those after it the
// arrival.
TEST_F(MoveToTest, AGoblinSentAlongEndsWithinTheToleranceAndTheOrderGoes)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    ASSERT_NE(pGoblin, nullptr);
    MexPoint2d planned;
    EXPECT_FALSE(pGoblin->plannedDestination(&planned));
    pGoblin->position2d(&planned);
    EXPECT_EQ(planned, MexPoint2d(10.0f, 10.0f)) << "no move order: where it stands";
    auto* pMove = new VLLogMoveToOperation(pGoblin, MexPoint3d(30.0f, 10.0f, groundAt(30.0f, 10.0f)), false, -1.0f);
    EXPECT_TRUE(pMove->needsBroadcast());
    EXPECT_TRUE(VLLogIOperationsMinister::tryIssue(pGoblin, pMove, 0));
    EXPECT_TRUE(pGoblin->isMoving());
    MexPoint2d queued;
    EXPECT_TRUE(pGoblin->strategyQueue().destination(&queued));
    EXPECT_EQ(queued, MexPoint2d(30.0f, 10.0f));
    // Destinations are compared with a small allowance: 0.00005 off on both axes still counts as
    // the same point, 0.001 off on one axis does not.
    EXPECT_TRUE(pGoblin->strategyQueue().isDestinationQueued(MexPoint2d(30.00005f, 9.99995f)));
    EXPECT_FALSE(pGoblin->strategyQueue().isDestinationQueued(MexPoint2d(30.001f, 10.0f)));
    EXPECT_TRUE(pGoblin->plannedDestination(&planned));
    EXPECT_EQ(planned, MexPoint2d(30.0f, 10.0f));
    // With a move in force position2d answers the order's destination. The body itself has not
    // left x = 10, since neither the clock nor navigation has been stepped.
    pGoblin->position2d(&planned);
    EXPECT_EQ(planned, MexPoint2d(30.0f, 10.0f)) << "the zones are those of where it is going";
    // The way is 20 units long, so 15 seconds suffice for any average speed above about 1.33 units
    // a second.
    runUntil(pGoblin, now_ + 15.0);
    EXPECT_LT(distance2d(*pGoblin, 30.0f, 10.0f), 0.01f);
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());
    EXPECT_FALSE(pGoblin->isMoving());
}

// Mode 0 runs the order inside giveOrder, so no separate update is needed to see it end.
TEST_F(MoveToTest, APastGiveUpTimeEndsTheMoveAtItsFirstUpdate)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    auto* pMove = new VLLogMoveToOperation(pGoblin, MexPoint3d(30.0f, 10.0f, 0.0f), false, -1.0f);
    // This is 9 against a world time of 10, and it must be set before giveOrder because the first
    // run already looks at it. Afterwards the queue is empty, and pMove is not touched again.
    pMove->setGiveUpTime(now_ - 1.0);
    pGoblin->giveOrder(pMove, 0);
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());
    EXPECT_FALSE(pGoblin->isMoving()) << "the body is stopped and cleared";
}

// A probe order plays the interrupt, since the test can hold it open and end it at a chosen
// moment. The move stays in the queue meanwhile and needs no second giveOrder.
TEST_F(MoveToTest, AnInterruptedMoveResumesToItsPathPoint)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    auto* pMove = new VLLogMoveToOperation(pGoblin, MexPoint3d(20.0f, 14.0f, 0.0f), false, 0.5f);
    pGoblin->giveOrder(pMove, 0);
    runUntil(pGoblin, now_ + 1.0);
    std::vector<std::string> deleted;
    auto* pPause = new ordtest::ProbeOperation("pause", &deleted);
    // Mode 2 puts the new order in front of the running one. The move is stopped, not removed, so
    // pMove stays valid and can be asked for its state.
    pGoblin->giveOrder(pPause, 2);
    EXPECT_FALSE(pMove->isStarted());
    EXPECT_FALSE(pGoblin->isMoving());
    pPause->done = true;
    // Four steps are enough for the pause to end and the move behind it to start again. The
    // deletion log shows that the ended pause was deleted, so pPause must not be used below.
    runUntil(pGoblin, now_ + 0.2);
    ASSERT_EQ(deleted, std::vector<std::string>{"pause"});
    EXPECT_TRUE(pMove->isStarted());
    ASSERT_TRUE(pGoblin->isMoving());
    MexPoint3d target;
    // Asks navigation rather than the order, which shows that the restarted move has really handed
    // its path point to the body again.
    ASSERT_TRUE(pGoblin->navActor().destination()->targetPoint(target));
    EXPECT_FLOAT_EQ(target.x(), 20.0f);
    EXPECT_FLOAT_EQ(target.y(), 14.0f);
    runUntil(pGoblin, now_ + 10.0);
    // This move was given a tolerance of 0.5, so the goblin may stop that far from the point,
    // unlike the 0.01 expected in the first test.
    EXPECT_LT(distance2d(*pGoblin, 20.0f, 14.0f), 0.5f);
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());
}

TEST_F(MoveToTest, MarkersStandAtTheDestinationWithAxisMarkersAsTheFirstReadSaid)
{
    // The value has to be in place before the first showWaypoint. It is switched to "no" once that
    // marker exists, and the second marker must still carry an axis marker.
    SysRegistry::instance().setStringValue("in game options", "display waypoint axis markers", "yes",
                                           SysRegistry::CURRENT_USER);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    const float ground = groundAt(16.0f, 12.0f);
    // The operation lives on the stack and is never given to the goblin, so no queue owns it.
    // Markers can be shown without the order having started.
    VLLogMoveToOperation move(pGoblin, MexPoint3d(16.0f, 12.0f, ground), false, -1.0f);
    move.showWaypoint(0);
    ASSERT_TRUE(move.hasWaypoint());
    SysRegistry::instance().setStringValue("in game options", "display waypoint axis markers", "no",
                                           SysRegistry::CURRENT_USER);
    const W4dEntity* pCircle = move.waypointMarker();
    ASSERT_NE(pCircle, nullptr);
    EXPECT_EQ(pCircle->name().text(), "waypointnextmovecircle");
    const MexPoint3d at = pCircle->globalTransform().position();
    EXPECT_FLOAT_EQ(at.x(), 16.0f);
    EXPECT_FLOAT_EQ(at.y(), 12.0f);
    // The circle floats 0.01 above the ground and the arrow 1.0 above the circle, hence 1.01 in
    // the check on the arrow.
    EXPECT_NEAR(at.z(), ground + 0.01f, 1e-4f);
    const W4dEntity* pArrow = childNamed(*pCircle, "waypointmovearrow");
    ASSERT_NE(pArrow, nullptr);
    EXPECT_NEAR(pArrow->globalTransform().position().z(), ground + 1.01f, 1e-4f);
    EXPECT_EQ(axisMarkersOn(*pCircle), 1);
    EXPECT_EQ(axisMarkersOn(*pArrow), 1);

    // Changing from kind 0 to kind 1 replaces the marker, so pCircle and pArrow must not be used
    // after this call. Kind 0 has the "next" circle with an arrow, kind 1 a plain circle without
    // one.
    move.showWaypoint(1);
    const W4dEntity* pQueued = move.waypointMarker();
    ASSERT_NE(pQueued, nullptr);
    EXPECT_EQ(pQueued->name().text(), "waypointmovecircle");
    EXPECT_EQ(pQueued->pFirstChild() ? axisMarkersOn(*pQueued) : 0, 1)
        << "a later change of the setting is not read again";
    EXPECT_EQ(childNamed(*pQueued, "waypointmovearrow"), nullptr);
    move.removeWaypoint();
    EXPECT_FALSE(move.hasWaypoint());
}

TEST_F(MoveToTest, ALoadedMoveIsNotStartedKeepsItsDestinationAndIsNeverSent)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    auto* pMove = new VLLogMoveToOperation(pGoblin, MexPoint3d(24.0f, 18.0f, 0.0f), false, 0.25f);
    // The time lies far beyond the clock's 10, so the order cannot give up before it is saved.
    pMove->setGiveUpTime(99.0);
    pMove->setOntoPlaceOfPower(true);
    pGoblin->giveOrder(pMove, 0);
    // The order must be running when it is saved. Otherwise finding it not started after the load
    // would prove nothing.
    ASSERT_TRUE(pMove->isStarted());

    std::string bytes;
    VLLogMobileActor* pBack = savedAndRead(pGoblin, &bytes);
    ASSERT_NE(pBack, nullptr);
    ASSERT_EQ(pBack->strategyQueue().size(), 1u);
    auto* pRead = dynamic_cast<VLLogMoveToOperation*>(pBack->strategyQueue().front());
    ASSERT_NE(pRead, nullptr);
    EXPECT_FALSE(pRead->isStarted());
    EXPECT_EQ(pRead->type(), VLLogOperationType::MOVE_TO);
    // The order read back has to point to the newly read goblin, because the one it was made for
    // has been deleted.
    EXPECT_EQ(pRead->actor(), pBack);
    EXPECT_EQ(pRead->destination(), MexPoint3d(24.0f, 18.0f, 0.0f));
    EXPECT_EQ(pRead->pathSize(), 1u);
    EXPECT_FLOAT_EQ(pRead->tolerance(), 0.25f);
    EXPECT_DOUBLE_EQ(pRead->giveUpTime(), 99.0);
    EXPECT_TRUE(pRead->ontoPlaceOfPower());
    EXPECT_FALSE(pRead->needsBroadcast()) << "a loaded move is never sent";
    // Saving the loaded actor again must give the same number of bytes; only the length is
    // compared, not the content.
    EXPECT_EQ(acttest::saved(static_cast<const VLLogActor*>(pBack)).size(), bytes.size());
    pBack->update(0.0, 0);
    EXPECT_TRUE(pRead->isStarted()) << "it starts afresh at the next update";
    EXPECT_TRUE(pBack->isMoving());
    deleteWithProcess(pBack);
}

// A quarter turn at speed 2 takes (pi / 2) / 2, about 0.785 seconds, and a negative angle still
// gives a positive time. The turn therefore ends between the updates at 0.78 and 0.79.
TEST_F(MoveToTest, ATurnLastsTheClassTurnTimeOfWorldTime)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    auto* pTurn = new VLLogTurnAnimation(pGoblin, MexRadians(-std::numbers::pi_v<float> / 2.0f));
    const double start = now_;
    pGoblin->giveOrder(pTurn, 0);
    ASSERT_TRUE(pTurn->isStarted());
    EXPECT_NEAR(pTurn->endTime(), start + std::numbers::pi / 4.0, 1e-6) << "speed 2";
    at(start + 0.78);
    pGoblin->update(0.0, 0);
    EXPECT_FALSE(pGoblin->strategyQueue().isEmpty());
    at(start + 0.79);
    pGoblin->update(0.0, 0);
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());

    // A negligible angle finishes at the first update after its start.
    auto* pTiny = new VLLogTurnAnimation(pGoblin, MexRadians(0.00005f));
    // The turn would last 0.000025 seconds, yet it is still queued after giveOrder because the
    // clock has not moved. The update 0.01 seconds later ends it.
    pGoblin->giveOrder(pTiny, 0);
    EXPECT_FALSE(pGoblin->strategyQueue().isEmpty());
    at(start + 0.8);
    pGoblin->update(0.0, 0);
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());
}

TEST_F(MoveToTest, AQueuedTurnWaitsAndASavedTurnReadsBackNotStarted)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    auto* pTurn = new VLLogTurnAnimation(pGoblin, MexRadians(1.0f));
    // Pushes the next update out to 15, so that the check for now_ below can only hold if
    // giveOrder brought it forward.
    pGoblin->setNextUpdateTime(now_ + 5.0);
    pGoblin->giveOrder(pTurn, 1);
    EXPECT_FALSE(pTurn->isStarted()) << "mode 1 does not run the order";
    EXPECT_FALSE(pTurn->doIsFinished()) << "a queued animation is not over before it starts";
    EXPECT_DOUBLE_EQ(pGoblin->nextUpdateTime(), now_);

    // The clock still stands at 10 and a turn of 1 radian at speed 2 lasts half a second, so the
    // turn starts here without ending and is still queued when the goblin is saved.
    pGoblin->update(0.0, 0);
    EXPECT_TRUE(pTurn->isStarted()) << "the next update, brought forward to now, starts it";

    std::string bytes;
    VLLogMobileActor* pBack = savedAndRead(pGoblin, &bytes);
    ASSERT_NE(pBack, nullptr);
    ASSERT_EQ(pBack->strategyQueue().size(), 1u);
    auto* pRead = dynamic_cast<VLLogTurnAnimation*>(pBack->strategyQueue().front());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->type(), VLLogOperationType::ANIMATION);
    EXPECT_EQ(pRead->constructionArgument(), 1);
    EXPECT_FLOAT_EQ(pRead->angle().asScalar(), 1.0f);
    EXPECT_EQ(pRead->actor(), pBack);
    EXPECT_FALSE(pRead->isStarted());
    deleteWithProcess(pBack);
}

TEST_F(MoveToTest, NavigationMovesAnIdleFriendlyBlockerAsideForFiveSeconds)
{
    VLLogMobileActor* pWalker = makeMobile("goblin", 10.0f, 10.0f);
    VLLogMobileActor* pBlocker = makeMobile("goblin", 11.0f, 10.0f);
    VLLogNavCallbacks callbacks;
    // The blocker stands one unit ahead in the walking direction. The answer is "still blocked"
    // because it has only just been ordered away and has not moved yet.
    const auto resolution = callbacks.resolveBlockage(pWalker->clientData(), {pBlocker->clientData()},
                                                      {MexVec2(1.0f, 0.0f)});
    EXPECT_EQ(resolution, NavLogicCallbacks::RESOLVED_STILL_BLOCKED);
    auto* pAside = dynamic_cast<VLLogMoveToOperation*>(pBlocker->strategyQueue().front());
    ASSERT_NE(pAside, nullptr);
    EXPECT_DOUBLE_EQ(pAside->giveUpTime(), now_ + 5.0) << "world time";
    EXPECT_TRUE(pWalker->strategyQueue().isEmpty());

    // A blocker with orders is not idle: nothing is arranged, and it is not moved aside either.
    EXPECT_EQ(callbacks.resolveBlockage(pWalker->clientData(), {pBlocker->clientData()}, {MexVec2(1.0f, 0.0f)}),
              NavLogicCallbacks::NOT_RESOLVED);
    EXPECT_FALSE(callbacks.moveActorAside(static_cast<std::uint16_t>(pBlocker->clientData()),
                                          MexPoint3d(14.0f, 14.0f, 0.0f)));
    // The walker is accepted because it is idle: neither call to resolveBlockage gave it an order.
    // An id without an actor is refused further down.
    EXPECT_TRUE(callbacks.moveActorAside(static_cast<std::uint16_t>(pWalker->clientData()),
                                         MexPoint3d(14.0f, 14.0f, 0.0f)));
    MexPoint2d destination;
    ASSERT_TRUE(pWalker->strategyQueue().destination(&destination));
    EXPECT_EQ(destination, MexPoint2d(14.0f, 14.0f));
    EXPECT_FALSE(callbacks.moveActorAside(4321, MexPoint3d(14.0f, 14.0f, 0.0f))) << "no actor";
}

// The same blockage is put twice, first with an immune enemy and then with a vulnerable one, so
// immunity alone accounts for the different answers.
TEST_F(MoveToTest, AnEnemyBlockerIsNotMovedAsideButAttackedUnlessImmune)
{
    VLLogMobileActor* pWalker = makeMobile("goblin", 10.0f, 10.0f);
    VLLogMobileActor* pEnemy = makeMobile("goblin", 11.0f, 10.0f, RACE_2);
    VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    VLLogNavCallbacks callbacks;
    // Immune until 11 while the clock shows 10. Setting it to 0 later puts the end in the past,
    // and then the walker, not the enemy, receives an order.
    pEnemy->setImmuneUntil(now_ + 1.0);
    EXPECT_EQ(callbacks.resolveBlockage(pWalker->clientData(), {pEnemy->clientData()}, {MexVec2(1.0f, 0.0f)}),
              NavLogicCallbacks::NOT_RESOLVED);
    EXPECT_TRUE(pWalker->strategyQueue().isEmpty());
    pEnemy->setImmuneUntil(0.0);
    EXPECT_EQ(callbacks.resolveBlockage(pWalker->clientData(), {pEnemy->clientData()}, {MexVec2(1.0f, 0.0f)}),
              NavLogicCallbacks::RESOLVED);
    EXPECT_TRUE(pEnemy->strategyQueue().isEmpty());
    EXPECT_TRUE(pWalker->strategyQueue().currentOperationIs(VLLogOperationType::ATTACK));
    EXPECT_EQ(pWalker->strategyQueue().currentTarget(), pEnemy);
}

TEST_F(MoveToTest, AFrozenWalkerStopsKeepsItsMoveAndGoesOnAfterThawing)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 10.0f);
    auto* pMove = new VLLogMoveToOperation(pGoblin, MexPoint3d(30.0f, 10.0f, 0.0f), false, -1.0f);
    pGoblin->giveOrder(pMove, 0);
    runUntil(pGoblin, now_ + 1.0);
    pGoblin->setFrozen(true);
    MexPoint2d frozenAt;
    pGoblin->position2d(&frozenAt);
    // Called by hand with no time passing, so the freeze takes effect before navigation is stepped
    // again. A frozen actor answers 0.5, that is, it asks to be updated twice a second.
    EXPECT_DOUBLE_EQ(pGoblin->update(0.0, 0), 0.5);
    runUntil(pGoblin, now_ + 1.0);
    EXPECT_LT(distance2d(*pGoblin, frozenAt.x(), frozenAt.y()), 0.001f) << "the body stands";
    EXPECT_FALSE(pGoblin->isIdle());
    pGoblin->setFrozen(false);
    // This is read before another update has run, so it shows the state the freeze left behind:
    // the same order object in front, stopped. The next due update starts it again.
    EXPECT_FALSE(pMove->isStarted()) << "stopped";
    EXPECT_EQ(pGoblin->strategyQueue().front(), pMove) << "but kept";
    runUntil(pGoblin, now_ + 15.0);
    EXPECT_LT(distance2d(*pGoblin, 30.0f, 10.0f), 0.01f);
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());
}
