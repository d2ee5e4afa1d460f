// Received move-to orders on a creature driven from the other computer: the copy is a move from
// the network with the received destination, tolerance and place-of-power mark, appended behind
// the orders the creature has with mode 1, and dropped with mode 3 when its queue is empty.

#include "game/logic/services/ordermessages.hpp"
#include "game/logic/services/tests/movingworld.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"

#include <gtest/gtest.h>

using logictest::Bytes;
using logictest::bytesOf;

namespace
{
// Encodes move-to orders into raw message bytes and hands them to the world's broker as if the
// host or the client had sent them, then inspects the goblin's queue. The cases share one goblin
// of race 3 and build on each other: an empty queue, one order, a second behind it, then a
// sub-operation. Each order has its own sequence number, so a check can tell by command id which
// copy it found.
Bytes moveTo(std::uint16_t actor, std::uint16_t sequence, float x, std::uint32_t mode)
{
    VLLogMoveToMessage order;
    order.actorId = actor;
    order.destination = MexPoint3d(x, 10.0f, 0.0f);
    order.tolerance = 0.25f;
    order.commandId = VLLogCommandId(actor, sequence);
    order.mode = mode;
    order.ontoPlaceOfPower = true;
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogEncode(buffer, order));
}

class ReceivedMoves : public logictest::MovingWorld
{
};
} // namespace

TEST_F(ReceivedMoves, ACopyIsAppendedWithModeOneAndDroppedWithModeThreeOnAnEmptyQueue)
{
    VLLogMobileActor* pGoblin = makeCreature("goblin", 301, 10.0f, 10.0f, 3);
    ASSERT_NE(pGoblin, nullptr);
    VLLogIStrategyQueue& queue = pGoblin->strategyQueue();

    // The drop counter stays 0 because the message itself is accepted; only the order it carries
    // finds no front operation.
    receive(client, moveTo(301, 1, 20.0f, 3));
    EXPECT_EQ(droppedByLast(), 0u);
    EXPECT_TRUE(queue.isEmpty()) << "no front operation to take it";

    receive(client, moveTo(301, 2, 20.0f, 0));
    ASSERT_EQ(queue.size(), 1u);
    // The mode word is 0xFFFFFFF9: the low two bits give 1, append, and bit 2 is clear.
    receive(client, moveTo(301, 3, 25.0f, 1 | 0xFFFFFFF8u));
    ASSERT_EQ(queue.size(), 2u);
    const auto* pFirst = dynamic_cast<const VLLogMoveToOperation*>(queue.front());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->commandId(), VLLogCommandId(301, 2)) << "the appended move waits behind (bits 3-31 not examined)";
    EXPECT_TRUE(pFirst->isNetworkCopy());
    EXPECT_TRUE(pFirst->isFromNetwork());
    EXPECT_FALSE(pFirst->needsBroadcast());
    EXPECT_FLOAT_EQ(pFirst->tolerance(), 0.25f);
    EXPECT_TRUE(pFirst->ontoPlaceOfPower());
    EXPECT_FLOAT_EQ(pFirst->destination().x(), 20.0f);
    EXPECT_FALSE(pFirst->followUntilDeathOrTermination());

    // The mode word is 7: the low two bits give 3, and bit 2 sets the follow flag on the
    // sub-operation, so the queue stays at two.
    receive(client, moveTo(301, 4, 28.0f, 3 | 4));
    ASSERT_EQ(queue.size(), 2u) << "mode 3 goes to the front operation";
    const VLLogOperation* pSub = queue.front()->subOperation();
    ASSERT_NE(pSub, nullptr);
    EXPECT_EQ(pSub->commandId(), VLLogCommandId(301, 4));
    EXPECT_TRUE(pSub->followUntilDeathOrTermination()) << "bit 2 of the mode word";

    // Mode 0 would replace the whole queue if it were taken, so a size still at 2 shows the
    // refusal.
    receive(host, moveTo(301, 5, 28.0f, 0));
    EXPECT_EQ(droppedByLast(), 1u) << "the host does not drive the goblin's race";
    EXPECT_EQ(queue.size(), 2u);
}
