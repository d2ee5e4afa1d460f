// The order-ended message's final position on a creature whose navigation body is driven from
// the other computer: a copy that stands walks to the received point and turns to the heading,
// with no tolerance, until the latency has passed; one still moving keeps its motion.

#include "game/logic/services/network.hpp"
#include "game/logic/services/ordermessages.hpp"
#include "game/logic/services/tests/movingworld.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "maths/vec2.hpp"
#include "navigation/destination.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/mobileactor.hpp"

#include <gtest/gtest.h>

#include <numbers>

using logictest::Bytes;
using logictest::bytesOf;

namespace
{
// Position and heading are filled in even when atPosition is false; the encoder writes them only
// if the flag is set. bytesOf copies the bytes, so the result outlives the local buffer.
Bytes ended(std::uint16_t actor, std::uint16_t sequence, bool atPosition, const MexPoint3d& position, float heading)
{
    VLLogOrderEndedMessage message;
    message.commandId = VLLogCommandId(actor, sequence);
    message.hasFinalPosition = atPosition;
    message.position = position;
    message.heading = heading;
    VLLogMessageBuffer buffer;
    return bytesOf(vlLogEncode(buffer, message));
}

class OrderEnded : public logictest::MovingWorld
{
};
} // namespace

TEST_F(OrderEnded, AStandingCopyIsSentToTheReceivedPointAndHeadingAndAMovingOneIsLeftAlone)
{
    // Race 3 is driven by the client here, which is why the same kind of message is taken from the
    // client and dropped from the host at the end.
    VLLogMobileActor* pGoblin = makeCreature("goblin", 301, 10.0f, 10.0f, 3);
    ASSERT_NE(pGoblin, nullptr);
    NavMobileActor& body = pGoblin->navActor();
    ASSERT_FALSE(body.isMoving());
    const MexPoint3d first(14.0f, 10.0f, 0.0f);

    receive(client, ended(301, 5, false, first, 0.0f));
    EXPECT_FALSE(body.isMoving()) << "without a position only the queued orders go";

    receive(client, ended(301, 6, true, first, std::numbers::pi_v<float> / 2));
    ASSERT_EQ(droppedByLast(), 0u);
    ASSERT_TRUE(body.isMoving());
    // The cast gives null for any other kind of destination. The pointer is also kept to show
    // further down that the next message did not replace the object.
    const auto* pDestination = dynamic_cast<const NavExplicitDestination*>(&*body.destination());
    ASSERT_NE(pDestination, nullptr);
    EXPECT_FLOAT_EQ(pDestination->requested().x(), 14.0f);
    EXPECT_FLOAT_EQ(pDestination->requested().y(), 10.0f);
    EXPECT_EQ(pDestination->tolerance(), 0.0f);
    EXPECT_TRUE(pDestination->finalHeadingDefined());
    EXPECT_TRUE(pDestination->expires());
    // The expiry is a point in world time, not a duration: now plus the estimated latency.
    EXPECT_NEAR(pDestination->expiryTime(), worldTimeNow() + VLLogNetwork::instance().estimatedLatency(), 1e-3);

    // This comes while the body is still walking to x = 14. Had the message been acted on, a new
    // destination at x = 30 would have taken the place of the first.
    receive(client, ended(301, 7, true, MexPoint3d(30.0f, 10.0f, 0.0f), 0.0f));
    EXPECT_EQ(&*body.destination(), pDestination) << "a copy still moving keeps its motion";

    // Identical in form to the message before it, apart from the sequence, so only the sender can
    // account for the drop.
    receive(host, ended(301, 8, true, MexPoint3d(30.0f, 10.0f, 0.0f), 0.0f));
    EXPECT_EQ(droppedByLast(), 1u) << "only the driver of the goblin's race ends its orders";
}
