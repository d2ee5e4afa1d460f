// The move-and-turn order: its delay, its return kinds and the stand-still order, arriving facing
// the point; the turning angle and the turn to face an actor.

#include "game/logic/orders/moveandturnoperation.hpp"

#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/tests/standingorders.hpp"

#include "maths/vec3.hpp"

#include <numbers>

namespace
{
using MoveAndTurnTest = ordtest::StandingOrdersTest;

// The point is returned by value, so it still tells where the actor stood after the actor has
// moved.
MexPoint3d positionOf(const VLLogActor& actor)
{
    return actor.globalTransform().position();
}
} // namespace

TEST_F(MoveAndTurnTest, ADelayAnswersTheTimeLeftAndAFacePointOnThePositionEndsItWhileWaiting)
{
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 15.0f, 5.0f);
    const MexPoint3d here = positionOf(*pGoblin);
    // The goal is the actor's own position, so there is nothing to walk, and the delay of 1.5
    // seconds holds back the turn toward a point one unit along x.
    auto* pWait = new VLLogMoveAndTurnOperation(pGoblin, here, MexPoint3d(16.0f, 5.0f, here.z()), 0, 1.5);
    pGoblin->giveOrder(pWait, 0);
    EXPECT_EQ(pWait->state(), 2) << "waiting";
    EXPECT_NEAR(pWait->startTime(), now_ + 1.5, 1e-9);
    // Half a second of the 1.5 has passed, so the update answers 1.0 and the actor need not be
    // updated sooner.
    at(now_ + 0.5);
    EXPECT_NEAR(pGoblin->updateOrders(), 1.0, 1e-9) << "the time left";

    // The face point is the actor's own position and gives no direction to turn to. The order ends
    // in the update that mode 0 runs at once, without waiting out its delay. It also replaces the
    // waiting order, whose pointer is dead from here.
    pGoblin->giveOrder(new VLLogMoveAndTurnOperation(pGoblin, here, here, 0, 1.5), 0);
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty()) << "ended at its first update";
}

TEST_F(MoveAndTurnTest, WithoutADelayTheActorWalksThereAndArrivesFacingThePoint)
{
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 15.0f, 5.0f);
    const MexPoint3d to(17.0f, 5.0f, groundAt(17.0f, 5.0f));
    // The walk runs along +x while the face point lies four units to the +y side of the goal. The
    // final heading can therefore come only from the turn, not from the walk.
    auto* pTurn = new VLLogMoveAndTurnOperation(pGoblin, to, MexPoint3d(17.0f, 9.0f, to.z()), 0, 0.0);
    pGoblin->giveOrder(pTurn, 0);
    EXPECT_EQ(pTurn->state(), 0) << "on the way";
    MexPoint2d queued;
    ASSERT_TRUE(pGoblin->strategyQueue().destination(&queued));
    EXPECT_EQ(queued, MexPoint2d(17.0f, 5.0f));
    runUntil({pGoblin}, now_ + 6.0);
    EXPECT_LT(distance2d(*pGoblin, 17.0f, 5.0f), 0.05f);
    MexVec3 heading;
    pGoblin->globalTransform().xBasis(heading);
    // The x axis of the transform is the way the actor faces. A y part above 0.99 puts it within
    // about 8 degrees of +y.
    EXPECT_GT(heading.y(), 0.99f) << "facing +y";
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());
}

TEST_F(MoveAndTurnTest, ReturnKindsAnswerTheQueueAndTheStandStillOrderFacesOneUnitAhead)
{
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 15.0f, 5.0f);
    VLLogIStrategyQueue& queue = pGoblin->strategyQueue();
    pGoblin->queueReturnTo(MexPoint3d(18.0f, 5.0f, 0.0f), true);
    // No return kind checked here is -1, so a call that left the variable alone would show.
    std::int32_t kind = -1;
    ASSERT_TRUE(queue.currentReturnKind(&kind));
    EXPECT_EQ(kind, 2);
    EXPECT_TRUE(queue.isReturningFromSOSResponse());
    EXPECT_TRUE(queue.isOnReturnMove());
    EXPECT_TRUE(pGoblin->isIdle()) << "returning to its post counts as idle";
    // The qualified call bypasses the mobile actor's own rule and asks the base class, for which a
    // queued return is not idle.
    EXPECT_FALSE(pGoblin->VLLogActor::isIdle());
    queue.clear();

    pGoblin->queueReturnTo(MexPoint3d(18.0f, 5.0f, 0.0f), false);
    ASSERT_TRUE(queue.currentReturnKind(&kind));
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(queue.isReturningFromSOSResponse());
    queue.clear();

    pGoblin->queueStandStill();
    ASSERT_EQ(queue.size(), 1u);
    const auto& still = dynamic_cast<const VLLogMoveAndTurnOperation&>(*queue.front());
    EXPECT_EQ(still.returnKind(), 3);
    const MexPoint3d here = positionOf(*pGoblin);
    MexVec3 ahead;
    pGoblin->globalTransform().xBasis(ahead);
    // The stand-still order takes the actor's position plus its facing axis, so turning to that
    // point keeps the present heading.
    EXPECT_NEAR(still.facePoint().x(), here.x() + ahead.x(), 1e-5f);
    EXPECT_NEAR(still.facePoint().y(), here.y() + ahead.y(), 1e-5f);
    EXPECT_TRUE(pGoblin->isIdle());
}

TEST_F(MoveAndTurnTest, TheTurningAngleAndTheTurnToFaceBeyondAQuarterTurn)
{
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 15.0f, 5.0f);
    const MexTransform3d& frame = pGoblin->globalTransform();
    // Points are given in the goblin's own frame, x ahead and y to the side, and turned into world
    // points. The expected angles then do not depend on how the goblin was placed.
    const auto inFrame = [&frame](float x, float y, float z)
    {
        MexPoint3d p(x, y, z);
        frame.transform(p);
        return p;
    };
    // This is pi / 4, or 45 degrees, the angle to a point one unit ahead and one to the side. It
    // is positive toward +y and negative toward -y.
    const float quarter = std::numbers::pi_v<float> / 4.0f;
    EXPECT_FLOAT_EQ(facingPointToward(*pGoblin, inFrame(0.0f, 0.0f, 3.0f)), 0.0f) << "straight above";
    EXPECT_NEAR(facingPointToward(*pGoblin, inFrame(1.0f, 1.0f, 0.0f)), quarter, 1e-5f);
    EXPECT_NEAR(facingPointToward(*pGoblin, inFrame(1.0f, -1.0f, 0.0f)), -quarter, 1e-5f);

    // The stand-still order, of return kind 3, serves as a marker: if it is still in front after
    // faceTarget, the orders were kept.
    pGoblin->queueStandStill();
    VLLogIStrategyQueue& queue = pGoblin->strategyQueue();
    // Ahead and a little to the side: the orders stay.
    const MexPoint3d ahead = inFrame(3.0f, 1.0f, 0.0f);
    // Three ahead and one to the side is an angle of about 18 degrees.
    VLLogMobileActor* pAhead = mobile("goblin", RACE_2, ahead.x(), ahead.y());
    pGoblin->faceTarget(pAhead);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(dynamic_cast<const VLLogMoveAndTurnOperation&>(*queue.front()).returnKind(), 3);
    // Behind it: a turn on the spot replaces them.
    const MexPoint3d behind = inFrame(-3.0f, 0.5f, 0.0f);
    // Three behind and half a unit to the side is about 171 degrees, so the goblin has to turn.
    VLLogMobileActor* pNear = mobile("goblin", RACE_2, behind.x(), behind.y());
    pGoblin->faceTarget(pNear);
    // The size is still one because the turn took the place of the stand-still order and was not
    // added to it. Kind 0 shows that it is not a return.
    ASSERT_EQ(queue.size(), 1u);
    const auto& turn = dynamic_cast<const VLLogMoveAndTurnOperation&>(*queue.front());
    EXPECT_EQ(turn.returnKind(), 0);
    EXPECT_NEAR(turn.facePoint().x(), positionOf(*pNear).x(), 1e-5f);
}
