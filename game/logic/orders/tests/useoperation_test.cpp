// The way-clear test of a navigation body on the demo level, the use order walking to the nearer
// spot of a usable object and using it, and the opening of a blocked way by a computer wizard.

#include "game/logic/orders/useoperation.hpp"

#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/tests/standingorders.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/data/dataparser.hpp"
#include "maths/vec3.hpp"
#include "navigation/destination.hpp"
#include "navigation/mobileactor.hpp"

#include <fstream>
#include <iterator>

namespace
{
class UseTest : public ordtest::StandingOrdersTest
{
protected:
    void SetUp() override
    {
        StandingOrdersTest::SetUp();
        // The gate is a usable object in the tests' copy of the data.
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string gate = "class gate\n{\n";
        const std::size_t at = text.find(gate);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + gate.size(), "    usable\n    variable_root_name gate\n");
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
        VLPhysDataParser::instance().reload();
    }

    // The shut gate across the gap of the yard's west wall: its wall runs along y, from 13.5 to
    // 16.5, between x 11.7 and 12.3.
    VLLogImmobileActor* gate() { return makeImmobile("gate", RACE_1, 12.0f, 15.0f); }

    // A wizard of a computer player's race.
    VLLogMobileActor* computerWizard(float x, float y)
    {
        VLLogScenarioImpl::instance().race(RACE_2).setType(VLLogRaceType::AI);
        return mobile("wizard_law", RACE_2, x, y, VLLogActor::WIZARD);
    }

    static MexPoint3d point(float x, float y) { return MexPoint3d(x, y, groundAt(x, y)); }
};
} // namespace

TEST_F(UseTest, TheWayClearTestNamesThePostOrTheGateAndTheDistance)
{
    const std::uint32_t gateId = gate()->clientData();
    const struct
    {
        const char* what;
        float fromX, fromY, toX, toY;
        NavMobileActor::WayTest result;
        float distance;
    } cases[] = {
        {"the hall's west post", 2.5f, 11.0f, 2.5f, 14.0f, NavMobileActor::WAY_BLOCKED, 1.2f},
        {"between the posts", 5.0f, 11.0f, 5.0f, 14.0f, NavMobileActor::WAY_CLEAR, 3.0f},
        {"the gate in the gap", 10.5f, 15.0f, 13.5f, 15.0f, NavMobileActor::WAY_BLOCKED_BY_OBJECT, 1.2f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, c.fromX, c.fromY);
        float distance = -1.0f;
        std::uint32_t id = 0;
        EXPECT_EQ(pGoblin->navActor().isWayClear(point(c.toX, c.toY), &distance, &id), c.result);
        EXPECT_NEAR(distance, c.distance, 0.02f);
        if (c.result == NavMobileActor::WAY_BLOCKED_BY_OBJECT)
        {
            EXPECT_EQ(id, gateId);
        }
        delete pGoblin;
    }
}

TEST_F(UseTest, AUserWalksToTheNearerSpotArrivesFacingTheObjectAndUsesIt)
{
    // The chapel over the crate has no obstacles: both spots are reachable.
    VLLogImmobileActor* pChapel = makeImmobile("chapel", RACE_1, 15.0f, 5.0f, "box");
    ASSERT_NE(pChapel->variable(), nullptr);
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 18.0f, 5.5f);
    EXPECT_FALSE(pChapel->isUsed());
    auto* pUse = new VLLogOperationUse(pGoblin, pChapel);
    EXPECT_FALSE(pUse->needsBroadcast()) << "single player";
    pGoblin->giveOrder(pUse, 0);
    EXPECT_TRUE(pGoblin->strategyQueue().currentOperationIs(VLLogOperationType::MOVE_TO));
    MexPoint2d queued;
    EXPECT_FALSE(pGoblin->strategyQueue().destination(&queued)) << "a use order gives no destination";
    EXPECT_EQ(pUse->state(), VLLogOperationUse::MOVING);
    runUntil({pGoblin}, now_ + 6.0);
    // The front spot at the goblin's interaction clearance 0.6 along the chapel's x axis; the
    // destination's re-check moves it clear of the chapel's own clearance.
    EXPECT_LT(distance2d(*pGoblin, 15.6f, 5.0f), 0.6f);
    EXPECT_GT(pGoblin->globalTransform().position().x(), 15.5f) << "on the front side";
    MexVec3 heading;
    pGoblin->globalTransform().xBasis(heading);
    EXPECT_LT(heading.x(), -0.99f) << "facing the chapel";
    EXPECT_TRUE(pChapel->isUsed());
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty());
}

TEST_F(UseTest, EqualDistancesTakeTheBackSpotAndBothBlockedDropTheOrderOfAPlayersCreature)
{
    VLLogImmobileActor* pChapel = makeImmobile("chapel", RACE_1, 15.0f, 5.0f, "box");
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 15.0f, 8.0f);
    pGoblin->giveOrder(new VLLogOperationUse(pGoblin, pChapel), 0);
    ASSERT_TRUE(pGoblin->isMoving());
    MexPoint3d target;
    ASSERT_TRUE(pGoblin->navActor().destination()->targetPoint(target));
    EXPECT_NEAR(target.x(), 14.4f, 1e-4f) << "the back spot";

    // Inside the yard, the chapel outside its west wall: both ways cross the wall.
    VLLogImmobileActor* pOutside = makeImmobile("chapel", RACE_1, 9.0f, 13.0f, "box");
    VLLogMobileActor* pPenned = mobile("goblin", RACE_1, 15.0f, 13.0f);
    pPenned->giveOrder(new VLLogOperationUse(pPenned, pOutside), 0);
    EXPECT_TRUE(pPenned->strategyQueue().isEmpty());
    EXPECT_FALSE(pPenned->isMoving());
}

TEST_F(UseTest, AComputerWizardIsSentToUseTheBlockingGateUnlessItIsExcludedOrInUse)
{
    VLLogImmobileActor* pGate = gate();
    VLLogMobileActor* pWizard = computerWizard(10.5f, 15.0f);
    ASSERT_TRUE(pWizard->isAIWizard());
    const MexPoint3d beyond = point(13.5f, 15.0f);
    EXPECT_FALSE(VLLogOperationUse::useBlockingObject(pWizard, point(9.0f, 13.0f), nullptr)) << "a clear way";
    EXPECT_FALSE(VLLogOperationUse::useBlockingObject(pWizard, beyond, pGate)) << "the order's own object";

    auto* pMove = new VLLogMoveToOperation(pWizard, beyond, false, -1.0f);
    pWizard->giveOrder(pMove, 0);
    EXPECT_TRUE(VLLogOperationUse::useBlockingObject(pWizard, beyond, nullptr));
    VLLogIStrategyQueue& queue = pWizard->strategyQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_TRUE(queue.currentOperationIs(VLLogOperationType::MOVE_TO));
    EXPECT_EQ(queue.currentTarget(), pGate);
    EXPECT_TRUE(pWizard->isThinkDelayed());
    EXPECT_FALSE(pMove->isStarted()) << "interrupted";

    pGate->use();
    ASSERT_TRUE(pGate->isUsed());
    EXPECT_FALSE(VLLogOperationUse::useBlockingObject(pWizard, beyond, nullptr)) << "in use now";
}

TEST_F(UseTest, AComputerWizardsFailedAttackOrFollowUsesTheBlockingGateACreatureGivesUp)
{
    gate();
    VLLogMobileActor* pWizard = computerWizard(9.0f, 15.0f);
    VLLogMobileActor* pBeyond = mobile("goblin", RACE_1, 15.0f, 15.0f);
    VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    VLLogIStrategyQueue& queue = pWizard->strategyQueue();

    auto* pFollow = new VLLogFollowOperation(pWizard, pBeyond, true);
    pWizard->giveOrder(pFollow, 0);
    ASSERT_EQ(queue.front(), pFollow);
    pFollow->failed(pWizard->navActor());
    EXPECT_FALSE(pFollow->isFinished());
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_TRUE(queue.currentOperationIs(VLLogOperationType::MOVE_TO)) << "the use order first";
    EXPECT_FALSE(pFollow->isStarted());

    queue.clear();
    auto* pAttack = new VLLogAttackOperation(pWizard, pBeyond);
    pWizard->giveOrder(pAttack, 0);
    ASSERT_EQ(queue.front(), pAttack);
    pAttack->failed(pWizard->navActor());
    EXPECT_FALSE(pAttack->isFinished());
    EXPECT_EQ(queue.size(), 2u);

    // A creature has no such way out.
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_2, 9.0f, 16.5f);
    VLLogAttackOperation blocked(pGoblin, pBeyond);
    blocked.failed(pGoblin->navActor());
    EXPECT_TRUE(blocked.isFinished());
    EXPECT_TRUE(pGoblin->strategyQueue().isEmpty()) << "no use order";
}

TEST_F(UseTest, AComputerWizardBlockedByTheGateUsesItFromTheNearerSpotAndItsMoveResumes)
{
    VLLogImmobileActor* pGate = gate();
    VLLogMobileActor* pWizard = computerWizard(9.0f, 15.0f);
    auto* pMove = new VLLogMoveToOperation(pWizard, point(15.0f, 15.0f), false, -1.0f);
    pWizard->giveOrder(pMove, 0);
    // The walk ends at the shut gate.
    pMove->failed(pWizard->navActor());
    VLLogIStrategyQueue& queue = pWizard->strategyQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_TRUE(queue.currentOperationIs(VLLogOperationType::MOVE_TO));
    EXPECT_EQ(queue.currentTarget(), pGate);
    EXPECT_EQ(pMove->pathSize(), 1u) << "the destination is kept";

    while (!pGate->isUsed() && now_ < 25.0)
        runUntil({pWizard}, now_ + 0.05);
    ASSERT_TRUE(pGate->isUsed());
    // The back spot, 0.8 west of the gate's centre, nearer than the front one past the gate; the
    // destination's re-check keeps the wizard's clearance off the gate.
    EXPECT_LT(distance2d(*pWizard, 11.2f, 15.0f), 0.4f);
    EXPECT_LT(pWizard->globalTransform().position().x(), 11.25f);
    MexVec3 heading;
    pWizard->globalTransform().xBasis(heading);
    EXPECT_GT(heading.x(), 0.99f) << "facing the gate";
    runUntil({pWizard}, now_ + 0.5);
    EXPECT_EQ(queue.front(), pMove);
    EXPECT_TRUE(pMove->isStarted()) << "the move resumes";
}
