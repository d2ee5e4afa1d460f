// The pick-up order: a goblin walks to an object, is stopped once within reach and picks it up at its
// next update; the object's leaving the world ends the order. And the collector a race sends.

#include "game/logic/orders/pickupobjectoperation.hpp"

#include "game/logic/actors/tests/testobject.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/orders/tests/standingorders.hpp"

#include "maths/point3d.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

#include <optional>

using acttest::TestObject;

namespace
{
// Adds loose objects to the standing-orders fixture. Each test places an apple in the world, gives
// a goblin an order for it or looks for a collector, and follows the apple through isInWorld and
// its list of holders.
class PickUpObjectTest : public ordtest::StandingOrdersTest
{
protected:
    void SetUp() override
    {
        StandingOrdersTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
    }

    MexTransform3d ground(float x, float y) const { return MexTransform3d(MexPoint3d(x, y, groundAt(x, y))); }

    // Height is left out and no root is taken, so limits have to be squared as well: a reach of
    // 0.8 is checked as 0.64.
    static float sqrDistance2d(const VLLogActor& actor, const TestObject& object)
    {
        const MexPoint3d a = actor.globalTransform().position();
        const MexPoint3d b = object.position();
        return (a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y());
    }
};
} // namespace

TEST_F(PickUpObjectTest, AGoblinArrivingAtSpeedIsStoppedAndPicksTheObjectUpAtItsNextUpdate)
{
    TestObject apple;
    apple.placeInWorld(ground(15.0f, 5.0f));
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 15.0f, 9.0f);
    pGoblin->giveOrder(new VLLogPickUpObjectOperation(pGoblin, &apple), 0);
    VLLogIStrategyQueue& queue = pGoblin->strategyQueue();
    ASSERT_TRUE(queue.currentOperationIs(VLLogOperationType::PICK_UP_OBJECT));
    EXPECT_TRUE(queue.isDestinationQueued(MexPoint2d(15.0f, 5.0f)));

    // Holds the first moment at which the goblin was seen standing while the apple still lay in
    // the world. It stays empty if the goblin never stops before the pick-up, and the test asserts
    // against that.
    std::optional<double> held;
    // The time limit ends the loop if the apple is never picked up. Steps of 0.05 are needed to
    // catch the short stop between arriving and picking up.
    while (apple.isInWorld() && now_ < 20.0)
    {
        runUntil({pGoblin}, now_ + 0.05);
        if (!held && apple.isInWorld() && !pGoblin->isMoving())
        {
            held = now_;
            EXPECT_LE(sqrDistance2d(*pGoblin, apple), 0.64f) << "stopped within 0.8";
        }
    }
    ASSERT_FALSE(apple.isInWorld());
    ASSERT_TRUE(held.has_value()) << "the goblin arrived at speed";
    // The stop and the pick-up happen in two different updates 0.3 seconds apart, which is six
    // steps of the loop.
    EXPECT_NEAR(now_ - *held, 0.3, 1e-6) << "picked up at the next update";
    EXPECT_EQ(apple.holders, std::vector<VLLogActor*>{pGoblin});
    // The order does not vanish along with the apple; it needs a further update to notice the
    // removal and end.
    runUntil({pGoblin}, now_ + 0.1);
    EXPECT_FALSE(queue.currentOperationIs(VLLogOperationType::PICK_UP_OBJECT)) << "the object's removal ends it";
}

TEST_F(PickUpObjectTest, ANetworkCopyWaitsAtTheObjectForItsDriversPickUp)
{
    TestObject apple;
    apple.placeInWorld(ground(15.0f, 5.0f));
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 15.0f, 9.0f);
    auto* pCopy = new VLLogPickUpObjectOperation(pGoblin, &apple);
    // Must be set before giveOrder, because mode 0 runs the order at once.
    pCopy->setNetworkCopy(true);
    pGoblin->giveOrder(pCopy, 0);
    VLLogIStrategyQueue& queue = pGoblin->strategyQueue();
    // The way is 4 units long, so 8 seconds leave ample time to arrive and then to pick up, if the
    // copy did that by itself.
    runUntil({pGoblin}, now_ + 8.0);
    EXPECT_LE(sqrDistance2d(*pGoblin, apple), 0.64f) << "it walks there";
    EXPECT_TRUE(apple.isInWorld()) << "the pick-up is its driver's";
    EXPECT_TRUE(queue.currentOperationIs(VLLogOperationType::PICK_UP_OBJECT));
    // The driver's type 14 picks the object up here too, which ends the copy.
    apple.pickUp(*pGoblin, true);
    runUntil({pGoblin}, now_ + 0.5);
    EXPECT_FALSE(queue.currentOperationIs(VLLogOperationType::PICK_UP_OBJECT));
}

TEST_F(PickUpObjectTest, AnObjectThatLeavesTheWorldEndsTheOrder)
{
    TestObject apple;
    apple.placeInWorld(ground(15.0f, 5.0f));
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 15.0f, 12.0f);
    auto* pOrder = new VLLogPickUpObjectOperation(pGoblin, &apple);
    pGoblin->giveOrder(pOrder, 0);
    // The goblin starts 7 units away and is still walking after half a second, so the removal
    // meets the order on its way.
    runUntil({pGoblin}, now_ + 0.5);
    ASSERT_TRUE(pOrder->hasObject());
    apple.removeFromWorld();
    // The order loses its object as soon as that leaves the world, before any update. The order
    // itself only goes at a later update, and the empty holders show that nothing was picked up.
    EXPECT_FALSE(pOrder->hasObject());
    runUntil({pGoblin}, now_ + 0.5);
    EXPECT_FALSE(pGoblin->strategyQueue().currentOperationIs(VLLogOperationType::PICK_UP_OBJECT));
    EXPECT_TRUE(apple.holders.empty());
}

TEST_F(PickUpObjectTest, AnOrderForAnObjectNotInTheWorldNamesNoDestination)
{
    // As while a load places its objects one by one: the first placed looks through the queues.
    TestObject apple;
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 15.0f, 12.0f);
    // Declared after the apple, so it is destroyed before it. It is never given to the goblin;
    // only its answer about the position is tested.
    const VLLogPickUpObjectOperation order(pGoblin, &apple);
    MexPoint2d at;
    EXPECT_FALSE(order.objectPosition(&at));
    apple.placeInWorld(ground(15.0f, 5.0f));
    ASSERT_TRUE(order.objectPosition(&at));
    EXPECT_FLOAT_EQ(at.y(), 5.0f);
}

TEST_F(PickUpObjectTest, TheRaceSendsItsNearestFreeCollectorWithAClearLine)
{
    TestObject apple;
    apple.placeInWorld(ground(15.0f, 5.0f));
    VLLogMobileActor* pNear = mobile("goblin", RACE_1, 15.0f, 8.0f);
    VLLogMobileActor* pFar = mobile("goblin", RACE_1, 15.0f, 11.0f);
    // This goblin is nearest of all, at distance 1, but belongs to the other race and must not be
    // chosen.
    mobile("goblin", RACE_2, 16.0f, 5.0f);
    VLLogMobileActor* pFound = nullptr;
    ASSERT_TRUE(VLLogAIHelper::collectorNear(RACE_1, apple, 10.0f, &pFound));
    EXPECT_EQ(pFound, pNear) << "at 3 rather than 6";
    // A failed search also sets the result to null, so the goblin found before does not linger in
    // pFound.
    EXPECT_FALSE(VLLogAIHelper::collectorNear(RACE_1, apple, 2.0f, &pFound)) << "none within 2";
    EXPECT_EQ(pFound, nullptr);

    // The nearer one busy (waiting to turn on the spot): the other.
    const MexPoint3d here = pNear->globalTransform().position();
    const MexPoint3d ahead(here.x() + 1.0f, here.y(), here.z());
    pNear->giveOrder(new VLLogMoveAndTurnOperation(pNear, here, ahead, 0, 30.0), 0);
    ASSERT_FALSE(pNear->isIdle());
    ASSERT_TRUE(VLLogAIHelper::collectorNear(RACE_1, apple, 10.0f, &pFound));
    EXPECT_EQ(pFound, pFar);

    // A tall stone between the object and the other goblin.
    NavCircleObstacle stone(VLLogScenario::instance().navigation(), 15.0f, 9.5f, 0.6f, 0.0f, 6.0f, MexTransform3d(), 0);
    EXPECT_FALSE(VLLogAIHelper::collectorNear(RACE_1, apple, 10.0f, &pFound)) << "on a blocked line none";
}
