// Received move-and-turn and eat-corpse orders on creatures driven from the other computer: the
// copies carry the return kind and the delay of the three flags, and the corpse named by its id.

#include "game/logic/services/ordermessages.hpp"
#include "game/logic/services/tests/movingworld.hpp"

#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/eatcorpseoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/orders/useoperation.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <gtest/gtest.h>

#include <bit>

using logictest::Bytes;
using logictest::bytesOf;

namespace
{
// Sends encoded turn and corpse orders from the client for creatures of race 3 and compares the
// copies in their queues with the fields sent. The last test goes the other way: it gives orders
// to creatures of race 1, driven here, and checks which of them get a command id. The template
// serves each message type that has an encoder, so a test fills in a plain struct and passes it
// on.
template <class Message>
Bytes encoded(const Message& message)
{
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogEncode(buffer, message));
}

class ReceivedTurns : public logictest::MovingWorld
{
};
} // namespace

TEST_F(ReceivedTurns, AMoveAndTurnCopyTakesItsReturnKindAndDelayFromTheFlags)
{
    VLLogMobileActor* pGoblin = makeCreature("goblin", 301, 10.0f, 10.0f, 3);
    ASSERT_NE(pGoblin, nullptr);
    VLLogMoveAndTurnMessage order;
    order.actorId = 301;
    order.position = MexPoint3d(12.0f, 10.0f, 0.0f);
    order.facePoint = MexPoint3d(12.0f, 14.0f, 0.0f);
    // The first flag is the return kind; 2 also makes the queue report a return from an SOS
    // response.
    order.firstFlag = 2;
    // The delay travels as the bit pattern of a float in a 32-bit word, so it is copied bit by
    // bit. Converting the value would send the integer 1 instead.
    order.secondFlag = std::bit_cast<std::uint32_t>(1.5f);
    order.commandId = VLLogCommandId(301, 1);
    order.mode = 0;
    receive(client, encoded(order));
    EXPECT_EQ(droppedByLast(), 0u);
    VLLogIStrategyQueue& queue = pGoblin->strategyQueue();
    ASSERT_EQ(queue.size(), 1u);
    const auto* pCopy = dynamic_cast<const VLLogMoveAndTurnOperation*>(queue.front());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_TRUE(pCopy->isNetworkCopy());
    EXPECT_EQ(pCopy->commandId(), VLLogCommandId(301, 1));
    EXPECT_EQ(pCopy->returnKind(), 2);
    EXPECT_TRUE(queue.isReturningFromSOSResponse());
    EXPECT_DOUBLE_EQ(pCopy->delay(), 1.5);
    EXPECT_EQ(pCopy->facePoint(), order.facePoint);

    // The order is otherwise the same and still has mode 0, so the new copy replaces the first.
    // The front is read again below, as the old pointer no longer stands for a queued order.
    order.secondFlag = std::bit_cast<std::uint32_t>(-1.0f);
    order.commandId = VLLogCommandId(301, 2);
    receive(client, encoded(order));
    pCopy = dynamic_cast<const VLLogMoveAndTurnOperation*>(queue.front());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_DOUBLE_EQ(pCopy->delay(), 0.0) << "no negative delay";
}

TEST_F(ReceivedTurns, AnEatCorpseCopyWatchesTheCorpseItsIdNames)
{
    VLLogMobileActor* pDead = makeCreature("goblin", 302, 12.0f, 10.0f, 1);
    VLLogMobileActor* pEater = makeCreature("goblin", 303, 10.0f, 10.0f, 3);
    ASSERT_NE(pDead, nullptr);
    ASSERT_NE(pEater, nullptr);
    pDead->takeDamage(pDead->hitPoints(), RACE_2, true);
    ASSERT_TRUE(pDead->hasCorpse());
    // Taken before the dead are swept out; the test uses the corpse from here on and does not
    // touch the dead actor again.
    VLLogCorpse* pCorpse = &pDead->corpse();
    SimManager::instance().deleteDeadActors();
    // Past its "Dying": lying.
    at(SimManager::instance().simTime().time() + 2.0);
    pCorpse->update(0.01, 0);
    ASSERT_TRUE(pCorpse->isLying());
    // A whole eater's order would end at once.
    pEater->setHitPoints(pEater->maxHitPoints() - 5);

    VLLogEatCorpseMessage order;
    order.actorId = 303;
    // The corpse goes by the id of the actor that died, 302.
    order.corpseId = 302;
    order.commandId = VLLogCommandId(303, 1);
    receive(client, encoded(order));
    ASSERT_EQ(pEater->strategyQueue().size(), 1u);
    auto* pCopy = dynamic_cast<VLLogEatCorpseOperation*>(pEater->strategyQueue().front());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_TRUE(pCopy->isNetworkCopy());
    EXPECT_EQ(pCopy->corpse(), pCorpse);
    // Once its updates stop, the next sweep removes the corpse. The order is still queued and must
    // have let go of it by then.
    pCorpse->stopUpdates();
    SimManager::instance().deleteDeadActors();
    EXPECT_FALSE(pCopy->hasCorpse());
}

TEST_F(ReceivedTurns, OrdersOfADrivenCreatureTakeACommandIdAndAUseOrderNone)
{
    VLLogMobileActor* pGoblin = makeCreature("goblin", 304, 10.0f, 10.0f, 1);
    ASSERT_NE(pGoblin, nullptr);
    // Race 1 is driven on this computer, which is the condition for its orders to be numbered
    // here.
    ASSERT_TRUE(pGoblin->isNetworkDriver());
    pGoblin->queueReturnTo(MexPoint3d(12.0f, 10.0f, 0.0f), true);
    const VLLogOperation* pReturn = pGoblin->strategyQueue().front();
    ASSERT_NE(pReturn, nullptr);
    EXPECT_TRUE(pReturn->hasCommandId()) << "sent as type 30";
    EXPECT_EQ(pReturn->commandId().actorId(), 304);

    VLLogMobileActor* pUser = makeCreature("goblin", 305, 14.0f, 10.0f, 1);
    // The order asks to be broadcast, yet gets no command id when it is given, so the wish alone
    // does not number an order.
    auto* pUse = new VLLogOperationUse(pUser, pGoblin);
    EXPECT_TRUE(pUse->needsBroadcast());
    pUser->giveOrder(pUse, 1);
    EXPECT_FALSE(pUse->hasCommandId()) << "never sent";
}
