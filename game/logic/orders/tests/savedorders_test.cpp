// The saved forms of the move-and-turn and eat-corpse orders: a read move-and-turn waits for its
// start time again; a read eat-corpse order watches its read corpse again.

#include "game/logic/actors/corpse.hpp"
#include "game/logic/orders/eatcorpseoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/orders/tests/standingorders.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/physpersistence.hpp"
#include "simulation/manager.hpp"

namespace
{
// Each test saves an actor whose queue holds an order, deletes the original and lets read() bring
// it back; front() then picks the order out of the new actor's queue.
class SavedOrdersTest : public ordtest::StandingOrdersTest
{
protected:
    void SetUp() override
    {
        StandingOrdersTest::SetUp();
        // The classes a load must make here: the actor and the two kinds of order. They are
        // registered before any test reads bytes.
        Persistence::instance().registerClass<VLLogMobileActor>();
        Persistence::instance().registerClass<VLLogMoveAndTurnOperation>();
        Persistence::instance().registerClass<VLLogEatCorpseOperation>();
    }

    // The actor saved with its orders, deleted, and read back into the world.
    static VLLogMobileActor* savedAndRead(VLLogMobileActor* pActor, std::string* pBytes)
    {
        *pBytes = acttest::saved(static_cast<const VLLogActor*>(pActor));
        // The bytes are taken first; then the original goes, so that the read actor does not stand
        // beside its own double.
        delete pActor;
        return read(*pBytes);
    }

    static VLLogMobileActor* read(const std::string& bytes)
    {
        // What an earlier load registered is dropped first, the fix-up follows the load, and
        // finishLoad comes last. The result is null if the bytes hold something other than a
        // mobile actor.
        VLLogPersistence::instance().clearLoadRegistrations();
        VLPhysPersistence::instance().clear();
        VLLogActor* pRead = nullptr;
        EXPECT_EQ(acttest::load(bytes, pRead), "");
        VLPhysPersistence::instance().fixUp();
        VLLogPersistence::instance().finishLoad();
        return dynamic_cast<VLLogMobileActor*>(pRead);
    }

    template <class Operation>
    static Operation* front(VLLogMobileActor& actor)
    {
        return dynamic_cast<Operation*>(actor.strategyQueue().front());
    }
};
} // namespace

TEST_F(SavedOrdersTest, AReadMoveAndTurnWaitsForItsStartTimeAgain)
{
    VLLogMobileActor* pGoblin = mobile("goblin", RACE_1, 15.0f, 5.0f);
    const MexPoint3d to(17.0f, 5.0f, groundAt(17.0f, 5.0f));
    pGoblin->giveOrder(new VLLogMoveAndTurnOperation(pGoblin, to, MexPoint3d(17.0f, 9.0f, 0.0f), 2, 1.5), 0);
    // 2.0 is past the delay of 1.5, so the goblin has left its waiting state (2) for state 0 when
    // it is saved.
    runUntil({pGoblin}, now_ + 2.0);
    ASSERT_EQ(front<VLLogMoveAndTurnOperation>(*pGoblin)->state(), 0) << "set off before the save";

    std::string bytes;
    VLLogMobileActor* pBack = savedAndRead(pGoblin, &bytes);
    ASSERT_NE(pBack, nullptr);
    auto* pRead = front<VLLogMoveAndTurnOperation>(*pBack);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->returnKind(), 2);
    EXPECT_DOUBLE_EQ(pRead->delay(), 1.5);
    EXPECT_EQ(pRead->position(), to);
    // The full 1.5 is due again, though the wait had already ended before the save.
    EXPECT_NEAR(pBack->updateOrders(), 1.5, 1e-9) << "waiting anew from now";
    EXPECT_EQ(pRead->state(), 2);
    EXPECT_FALSE(pBack->isMoving());
    EXPECT_EQ(acttest::saved(static_cast<const VLLogActor*>(pBack)).size(), bytes.size());
    acttest::ActorWorldTest::deleteWithProcess(pBack);
}

TEST_F(SavedOrdersTest, AReadEatCorpseOrderWatchesItsCorpseAgain)
{
    VLLogMobileActor* pDead = mobile("goblin", RACE_2, 15.0f, 5.0f);
    pDead->takeDamage(pDead->hitPoints(), RACE_3, false);
    // The corpse is fetched before deleteDeadActors, after which pDead must not be used.
    VLLogCorpse* pCorpse = &pDead->corpse();
    SimManager::instance().deleteDeadActors();
    // Past its "Dying": lying.
    at(now_ += 2.0);
    pCorpse->update(0.01, 0);
    ASSERT_TRUE(pCorpse->isLying());
    VLLogMobileActor* pEater = mobile("goblin", RACE_1, 18.0f, 5.0f);
    pEater->setHitPoints(pEater->maxHitPoints() - 5);
    pEater->giveOrder(new VLLogEatCorpseOperation(pEater, pCorpse), 0);

    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pEater));
    delete pEater;
    // Eater and corpse both go before the read, so the order's corpse can only have come from the
    // bytes.
    delete pCorpse;
    VLLogMobileActor* pBack = read(bytes);
    ASSERT_NE(pBack, nullptr);
    auto* pRead = front<VLLogEatCorpseOperation>(*pBack);
    ASSERT_NE(pRead, nullptr);
    ASSERT_TRUE(pRead->hasCorpse());
    EXPECT_EQ(pRead->eater(), pBack);
    // Once its updates are stopped, deleteDeadActors takes the corpse away, and the order that
    // loses it counts as finished.
    pRead->corpse()->stopUpdates();
    SimManager::instance().deleteDeadActors();
    EXPECT_FALSE(pRead->hasCorpse()) << "told of its corpse's deletion";
    EXPECT_TRUE(pRead->isFinished());
    acttest::ActorWorldTest::deleteWithProcess(pBack);
}
