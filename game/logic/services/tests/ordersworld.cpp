/*
 * Plays the receiving computer without a second process. SetUp hosts a session, then gives race 1
 * to the local player and race 3 to an invented id, host + 1. Messages go straight to the broker,
 * and receive keeps the rise in its drop count for droppedByLast.
 */
#include "game/logic/services/tests/ordersworld.hpp"

#include "game/logic/actors/actor.hpp"

#include "network/network.hpp"

namespace logictest
{
void OrdersWorld::SetUp()
{
    scntest::WorldTest::SetUp();
    ASSERT_TRUE(hostSession());
    host = NetNetwork::instance().localPlayerId();
    client = host + 1;
    broker.setRacesOfPlayer(host, VLLogMessageBroker::raceBit(1));
    broker.setRacesOfPlayer(client, VLLogMessageBroker::raceBit(3));
}

void OrdersWorld::TearDown()
{
    scntest::WorldTest::TearDown();
    NetNetwork::instance().closeSession();
}

void OrdersWorld::receive(std::uint32_t sender, const Bytes& message)
{
    const std::uint32_t before = broker.droppedCount();
    broker.messageReceived(sender, message.data(), static_cast<std::uint32_t>(message.size()));
    lastDropped_ = broker.droppedCount() - before;
}

std::uint16_t OrdersWorld::idOf(const VLLogActor* pActor)
{
    // Actor ids take two bytes in the messages, so only the low 16 bits are kept.
    return static_cast<std::uint16_t>(pActor->clientData());
}
} // namespace logictest
