// The eat-corpse order: the corpse sends the most hurt carrion eater near it, which walks there
// and heals while it eats, until whole or until the corpse has gone; its saved form.

#include "game/logic/orders/eatcorpseoperation.hpp"

#include "game/logic/actors/corpse.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/orders/tests/standingorders.hpp"

#include "game/data/entityplans.hpp"
#include "simulation/manager.hpp"

namespace
{
// Tests get their corpse by killing a goblin and advancing the clock until the body lies. They
// then either let the corpse choose and send an eater, or give the eating order directly.
class EatCorpseTest : public ordtest::StandingOrdersTest
{
protected:
    // A goblin of race 2 killed at (x, y): its corpse, lying.
    VLLogCorpse& corpseAt(float x, float y)
    {
        VLLogMobileActor* pDead = mobile("goblin", RACE_2, x, y);
        pDead->takeDamage(pDead->hitPoints(), RACE_3, false);
        EXPECT_TRUE(pDead->hasCorpse());
        // The corpse outlives its actor, so the reference is taken before the dead actor is
        // deleted and stays usable afterwards.
        VLLogCorpse& corpse = pDead->corpse();
        SimManager::instance().deleteDeadActors();
        // The fall needs time: the clock is moved on first, and the update then finds the corpse
        // lying.
        now_ += 2.0;
        at(now_);
        corpse.update(0.01, 0);
        EXPECT_TRUE(corpse.isLying());
        return corpse;
    }
};
} // namespace

// Seven points are missing and each meal gives two, so the last one has to stop at the maximum and
// not overshoot by one.
TEST_F(EatCorpseTest, AHurtGoblinIsSentEatsTwoHitPointsAnUpdateUntilWholeThenStandsStill)
{
    VLLogMobileActor* pEater = mobile("goblin", RACE_1, 16.0f, 5.0f);
    VLLogCorpse& corpse = corpseAt(15.0f, 5.0f);
    pEater->setHitPoints(pEater->maxHitPoints() - 7);
    ASSERT_TRUE(pEater->canEatCorpse());
    ASSERT_TRUE(pEater->canEat());
    W4dEntityAnimation* pEating = nullptr;
    ASSERT_TRUE(findEntityPlan(*pEater->pEntity(), "EatCorpse", &pEating)) << "the demo goblin eats";
    EXPECT_EQ(corpse.chooseEater(), pEater);
    // Updating the corpse is what sends the eater; the test gives no order itself.
    corpse.update(0.01, 0);
    VLLogIStrategyQueue& queue = pEater->strategyQueue();
    ASSERT_TRUE(queue.currentOperationIs(VLLogOperationType::EAT_CORPSE));
    ASSERT_EQ(queue.size(), 2u) << "a stand-still order behind it";
    const auto& eat = dynamic_cast<const VLLogEatCorpseOperation&>(*queue.front());
    EXPECT_EQ(eat.corpse(), &corpse);
    EXPECT_FALSE(pEater->canEatCorpse()) << "eating already";
    EXPECT_TRUE(queue.isDestinationQueued(MexPoint2d(corpse.position().x(), corpse.position().y())));

    // The limit of 20 s makes a goblin that never arrives fail the test instead of looping for
    // ever.
    while (!eat.isEating() && now_ < 20.0)
        runUntil({pEater}, now_ + 0.05);
    ASSERT_TRUE(eat.isEating());
    // Read once eating has begun, so the half second below measures a single gain of two.
    const std::int32_t before = pEater->hitPoints();
    runUntil({pEater}, now_ + 0.5);
    EXPECT_EQ(pEater->hitPoints(), before + 2);
    runUntil({pEater}, now_ + 3.0);
    EXPECT_EQ(pEater->damageTaken(), 0);
    EXPECT_FALSE(queue.currentOperationIs(VLLogOperationType::EAT_CORPSE)) << "whole again";
}

TEST_F(EatCorpseTest, ANetworkCopyEatsOnScreenAndLeavesTheHitPointsToItsDriver)
{
    VLLogMobileActor* pEater = mobile("goblin", RACE_1, 16.0f, 5.0f);
    VLLogCorpse& corpse = corpseAt(15.0f, 5.0f);
    pEater->setHitPoints(pEater->maxHitPoints() - 7);
    auto* pCopy = new VLLogEatCorpseOperation(pEater, &corpse);
    // Marked before it is given, so the order never runs as one that heals.
    pCopy->setNetworkCopy(true);
    pEater->giveOrder(pCopy, 0);
    while (!pCopy->isEating() && now_ < 20.0)
        runUntil({pEater}, now_ + 0.05);
    ASSERT_TRUE(pCopy->isEating());
    // A second is ample time for an ordinary order to heal at least once.
    runUntil({pEater}, now_ + 1.0);
    EXPECT_EQ(pEater->damageTaken(), 7) << "the driver's heal comes by its type 6";
}

// The first choice shows that need outweighs distance: the goblin 4 away lacks 10 points and is
// taken before the one 1 away that lacks 3.
TEST_F(EatCorpseTest, TheMostHurtEaterIsSentAndTheOrderEndsWhenTheCorpseGoes)
{
    VLLogMobileActor* pLittle = mobile("goblin", RACE_1, 16.0f, 5.0f);
    VLLogMobileActor* pMuch = mobile("goblin", RACE_1, 19.0f, 5.0f);
    VLLogCorpse& corpse = corpseAt(15.0f, 5.0f);
    pLittle->setHitPoints(pLittle->maxHitPoints() - 3);
    pMuch->setHitPoints(pMuch->maxHitPoints() - 10);
    EXPECT_EQ(corpse.chooseEater(), pMuch);
    pMuch->setHitPoints(pMuch->maxHitPoints() - 3);
    EXPECT_EQ(corpse.chooseEater(), pLittle) << "equal losses: the quicker";

    // Given directly, with no stand-still order behind it, so the queue can become empty once the
    // corpse has gone.
    pLittle->giveOrder(new VLLogEatCorpseOperation(pLittle, &corpse), 0);
    ASSERT_TRUE(pLittle->strategyQueue().currentOperationIs(VLLogOperationType::EAT_CORPSE));
    // The corpse is removed by this pair of calls, and the reference must not be used after them.
    corpse.stopUpdates();
    SimManager::instance().deleteDeadActors();
    runUntil({pLittle}, now_ + 0.6);
    EXPECT_TRUE(pLittle->strategyQueue().isEmpty());
}

TEST_F(EatCorpseTest, OnlyAHurtActorFreeToActByItselfMayGoAndEatACorpse)
{
    struct Case
    {
        const char* what;
        std::int32_t short_;
        // Lambdas without captures convert to this plain function pointer, so every case can carry
        // its own change.
        void (*change)(VLLogMobileActor&);
        bool canEat;
    };
    const Case cases[] = {
        {"whole", 0, [](VLLogMobileActor&) {}, false},
        {"hurt", 1, [](VLLogMobileActor&) {}, true},
        {"on a place of power", 1, [](VLLogMobileActor& a) { a.setOccupiesPlaceOfPower(true); }, false},
        {"thinking later", 1, [](VLLogMobileActor& a) { a.setNextThinkDelay(5.0); }, false},
        {"just ordered by the player", 1,
         [](VLLogMobileActor& a)
         {
             // The turn leads to the goblin's own position, so only the mark as a user order makes
             // the difference.
             auto* pTurn = new VLLogMoveAndTurnOperation(&a, a.globalTransform().position(),
                                                         a.globalTransform().position(), 0, 30.0);
             pTurn->markAsUserOrder();
             a.giveOrder(pTurn, 0);
         },
         false},
    };
    float x = 3.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each goblin stands 1.5 further along, from x 4.5 to 10.5, so that they do not overlap.
        VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, x += 1.5f, 3.0f);
        pGoblin->setHitPoints(pGoblin->maxHitPoints() - c.short_);
        c.change(*pGoblin);
        EXPECT_EQ(pGoblin->canEatCorpse(), c.canEat);
    }
}
