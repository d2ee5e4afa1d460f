// The common path of a received order (queue modes 0 to 2 through the minister, mode 3 as the
// front operation's sub-operation) and the order-ended message's removal of the queued orders of
// its command id, on actors of the world with orders that the tests watch.

#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/tests/probeoperation.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/ordermessages.hpp"
#include "game/logic/services/tests/ordersworld.hpp"

#include "game/logic/actors/actor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using logictest::Bytes;
using logictest::bytesOf;
using ordtest::ProbeOperation;

namespace
{
// Gives probe orders straight to the broker's common order path, or sends order-ended messages
// through the receiving path, and reads the result from the goblin's queue and from the list of
// deleted probes. Each probe notes its name in that list when it is deleted, which makes ownership
// visible: an order that is refused, replaced or ended must turn up there. The goblin is of race
// 3, which the client drives.
class ReceivedOrders : public logictest::OrdersWorld
{
protected:
    void SetUp() override
    {
        OrdersWorld::SetUp();
        pGoblin = makeActor("goblin", 3);
    }
    // Makes a heap probe marked as a network copy. The caller passes it on and must not delete it,
    // since the order path or the queue does so. An id whose actor is 0 counts as none and is not
    // set.
    ProbeOperation* probe(const std::string& name, const VLLogCommandId& id = VLLogCommandId())
    {
        auto* pProbe = new ProbeOperation(name, &deleted);
        pProbe->setNetworkCopy(true);
        if (id.actorId() != 0)
            pProbe->setCommandId(id);
        return pProbe;
    }
    Bytes ended(const VLLogCommandId& id)
    {
        VLLogOrderEndedMessage message;
        message.commandId = id;
        VLLogMessageBuffer buffer;
        return bytesOf(vlLogEncode(buffer, message));
    }

    VLLogActor* pGoblin = nullptr;
    // The probes hold a pointer to this list and write to it as they are deleted.
    std::vector<std::string> deleted;
};
} // namespace

TEST_F(ReceivedOrders, ModesZeroToTwoGoToTheQueueAndModeThreeToTheFrontOperation)
{
    VLLogIStrategyQueue& queue = pGoblin->strategyQueue();
    VLLogMessageBroker::giveReceivedOrder(pGoblin, probe("orphan"), 3, false);
    EXPECT_EQ(deleted, std::vector<std::string>{"orphan"}) << "mode 3 with an empty queue drops the order";
    EXPECT_TRUE(queue.isEmpty());

    ProbeOperation* pFirst = probe("first");
    VLLogMessageBroker::giveReceivedOrder(pGoblin, pFirst, 1, false);
    ProbeOperation* pSecond = probe("second");
    VLLogMessageBroker::giveReceivedOrder(pGoblin, pSecond, 1, false);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.front(), pFirst) << "appended behind";
    EXPECT_FALSE(pFirst->isStarted()) << "an appended order waits for the next update";

    // The sub-operation hangs on the first order, not in the queue, so the size stays at 2. The
    // last argument becomes its follow flag.
    ProbeOperation* pSub = probe("sub");
    VLLogMessageBroker::giveReceivedOrder(pGoblin, pSub, 3, true);
    EXPECT_TRUE(pFirst->isStarted()) << "the front operation starts before it takes the sub-operation";
    EXPECT_EQ(pFirst->subOperation(), pSub);
    EXPECT_TRUE(pSub->followUntilDeathOrTermination());
    EXPECT_EQ(queue.size(), 2u);

    // Mode 2 puts the order in front and keeps the two behind it.
    ProbeOperation* pInterrupt = probe("interrupt");
    VLLogMessageBroker::giveReceivedOrder(pGoblin, pInterrupt, 2, false);
    EXPECT_EQ(queue.front(), pInterrupt);
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_FALSE(pInterrupt->followUntilDeathOrTermination());

    // Five names in all: the orphan from the start, then first, second, interrupt and the
    // sub-operation that went with first.
    VLLogMessageBroker::giveReceivedOrder(pGoblin, probe("replace"), 0, false);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(deleted.size(), 5u) << "replacing deletes the three queued orders and the sub-operation";
}

TEST_F(ReceivedOrders, AnOrderEndedRemovesTheQueuedOrdersOfItsCommandIdFromTheirDriverOnly)
{
    const std::uint16_t id = idOf(pGoblin);
    VLLogIStrategyQueue& queue = pGoblin->strategyQueue();
    VLLogMessageBroker::giveReceivedOrder(pGoblin, probe("walk", {id, 11}), 1, false);
    VLLogMessageBroker::giveReceivedOrder(pGoblin, probe("guard", {id, 12}), 1, false);

    receive(host, ended({id, 12}));
    EXPECT_EQ(droppedByLast(), 1u) << "the host does not drive the goblin's race";
    EXPECT_EQ(queue.size(), 2u);

    // The same bytes that the host sent in vain now remove only the order numbered 12; the one
    // numbered 11 stays.
    receive(client, ended({id, 12}));
    EXPECT_EQ(droppedByLast(), 0u);
    EXPECT_EQ(deleted, std::vector<std::string>{"guard"});
    receive(client, ended({id, 13}));
    EXPECT_EQ(queue.size(), 1u) << "no order of that id";
    receive(client, ended({id, 11}));
    EXPECT_TRUE(queue.isEmpty());
}
