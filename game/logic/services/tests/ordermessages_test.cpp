// The order messages' wire form, and who may send them: each order's bytes where the layout puts
// them, read back whole; one byte short, a float that is not finite or a flag byte out of range
// is dropped; an order comes only from the driver of the ordered actor, whose id its command id
// must hold.

#include "game/logic/services/ordermessages.hpp"
#include "game/logic/services/tests/ordersworld.hpp"

#include "game/logic/actors/actor.hpp"

#include "network/network.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using logictest::Bytes;
using logictest::bytesOf;

namespace
{
// Lies on the wire as 02 01 04 03: the actor id, then the sequence, each low byte first. The
// orders below use the same actor id, as a command id must name its own actor.
const VLLogCommandId commandId{0x0102, 0x0304};
// Hundredths in two bytes each, low byte first, with 0x8000 added to z: 1.5 is 150 = 0x0096, and
// -1.0 is 32768 - 100 = 0x7F9C.
const MexPoint3d pointP(1.5f, 2.25f, -1.0f);  // 96 00 E1 00 9C 7F
// 10.0 is 1000 = 0x03E8, 20.0 is 2000 = 0x07D0, and z 3.0 is 32768 + 300 = 0x812C.
const MexPoint3d pointQ(10.0f, 20.0f, 3.0f); // E8 03 D0 07 2C 81

// One message in three forms. Both encoded and reencoded are held against the same hand-written
// bytes, so a mistake shared by encoder and decoder cannot cancel itself out.
struct GoldenCase
{
    std::string name;
    Bytes encoded;
    // Decoded and encoded again.
    Bytes reencoded;
    Bytes expected;
};

// Encoding the decoded message again compares every field that travels without needing an equality
// operator on the message types. Message must be default-constructible.
template <typename Message>
GoldenCase golden(std::string name, const Message& message, Bytes expected)
{
    VLLogMessageBuffer buffer;
    const Bytes encoded = bytesOf(vlLogEncode(buffer, message));
    Message decoded;
    Bytes reencoded;
    // If the decoder refuses the bytes, reencoded stays empty and the comparison in the test fails
    // under the case's name.
    if (vlLogDecode(encoded.data(), encoded.size(), decoded))
        reencoded = bytesOf(vlLogEncode(buffer, decoded));
    return {std::move(name), encoded, reencoded, std::move(expected)};
}

// Ids, points and flags are given unlike values where they could be confused, so that two fields
// changing places alters the bytes.
std::vector<GoldenCase> goldenCases()
{
    VLLogMoveToMessage moveTo;
    moveTo.actorId = 0x0102;
    moveTo.destination = pointQ;
    moveTo.tolerance = 0.5f;
    moveTo.commandId = commandId;
    moveTo.mode = 1;
    moveTo.ontoPlaceOfPower = true;
    // The mode is left at its default and goes out as four zero bytes. The flag follows it and,
    // though a bool, also takes four bytes: 1, 0, 0, 0.
    VLLogFollowMessage follow;
    follow.actorId = 0x0102;
    follow.targetId = 0x0506;
    follow.commandId = commandId;
    follow.flag = true;
    VLLogOrderEndedMessage ended;
    ended.commandId = commandId;
    // The position adds ten bytes to the plain form's ten: six for the point and four for the
    // heading, where 1.0 is 0, 0, 0x80, 0x3F.
    VLLogOrderEndedMessage endedAt = ended;
    endedAt.hasFinalPosition = true;
    endedAt.position = pointQ;
    endedAt.heading = 1.0f;
    // The wire order differs from the order of the fields. After the position come the second and
    // third flags, then the face point, and only then the first flag; the values 0x11, 0x22 and
    // 0x33 make that visible.
    VLLogMoveAndTurnMessage moveAndTurn;
    moveAndTurn.actorId = 0x0102;
    moveAndTurn.position = pointP;
    moveAndTurn.facePoint = pointQ;
    moveAndTurn.firstFlag = 0x11;
    moveAndTurn.secondFlag = 0x22;
    moveAndTurn.thirdFlag = 0x33;
    moveAndTurn.commandId = commandId;
    moveAndTurn.mode = 2;
    return {
        golden("pick up", VLLogPickUpMessage{0x0102, pointP, commandId, 1},
               {0, 13, 0, 0, 0, 0x02, 0x01, 0x96, 0, 0xE1, 0, 0x9C, 0x7F, 0x02, 0x01, 0x04, 0x03, 1, 0, 0, 0}),
        golden("attack", VLLogAttackMessage{0x0102, 0x0506, commandId, 6},
               {0, 18, 0, 0, 0, 0x02, 0x01, 0x06, 0x05, 0x02, 0x01, 0x04, 0x03, 6, 0, 0, 0}),
        golden("move to", moveTo,
               {0, 19, 0, 0, 0, 0x02, 0x01, 0xE8, 0x03, 0xD0, 0x07, 0x2C, 0x81, 0, 0, 0, 0x3F, 0x02, 0x01, 0x04, 0x03,
                1, 0, 0, 0, 1}),
        golden("follow", follow,
               {0, 20, 0, 0, 0, 0x02, 0x01, 0x06, 0x05, 0x02, 0x01, 0x04, 0x03, 0, 0, 0, 0, 1, 0, 0, 0}),
        golden("order ended", ended, {0, 21, 0, 0, 0, 0x02, 0x01, 0x04, 0x03, 0}),
        golden("order ended at a position", endedAt,
               {0, 21, 0, 0, 0, 0x02, 0x01, 0x04, 0x03, 1, 0xE8, 0x03, 0xD0, 0x07, 0x2C, 0x81, 0, 0, 0x80, 0x3F}),
        golden("move and turn", moveAndTurn,
               {0,    30, 0, 0, 0, 0x02, 0x01, 0x96, 0,    0xE1, 0,    0x9C, 0x7F, 0x22, 0, 0, 0, 0x33, 0, 0,
                0,    0xE8, 0x03, 0xD0, 0x07, 0x2C, 0x81, 0x11, 0, 0, 0, 0x02, 0x01, 0x04, 0x03, 2, 0, 0, 0}),
        golden("counterattack", VLLogCounterattackMessage{0x0102, 0x0506, 0x0A0B0C0D, commandId, 0},
               {0, 38, 0, 0, 0, 0x02, 0x01, 0x06, 0x05, 0x0D, 0x0C, 0x0B, 0x0A, 0x02, 0x01, 0x04, 0x03, 0, 0, 0, 0}),
        golden("eat a corpse", VLLogEatCorpseMessage{0x0102, 0x0708, commandId, 1},
               {0, 48, 0, 0, 0, 0x02, 0x01, 0x08, 0x07, 0x02, 0x01, 0x04, 0x03, 1, 0, 0, 0}),
    };
}

class OrderCodec : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(logictest::hostSession()); }
    // Closed after each test so that the next one can host a session of its own.
    void TearDown() override { NetNetwork::instance().closeSession(); }
};
} // namespace

TEST_F(OrderCodec, EachOrderLiesWhereItsLayoutPutsItReadsBackWholeAndOneByteShortIsDropped)
{
    logictest::TestBroker broker;
    const std::uint32_t host = NetNetwork::instance().localPlayerId();
    // The broker's count only grows, so this runs along with it: each shortened message must add
    // exactly one.
    std::uint32_t dropped = 0;
    for (const GoldenCase& c : goldenCases())
    {
        EXPECT_EQ(c.encoded, c.expected) << c.name;
        EXPECT_EQ(c.reencoded, c.expected) << c.name << ": read back";
        // For the plain order-ended message the byte cut off is the position flag itself; in the
        // other cases the cut falls in the last field.
        Bytes shorter(c.expected.begin(), c.expected.end() - 1);
        broker.messageReceived(host, shorter.data(), static_cast<std::uint32_t>(shorter.size()));
        EXPECT_EQ(broker.droppedCount(), ++dropped) << c.name << " one byte short";
    }
}

namespace
{
// Sends orders as the host or as the client and looks at the drop count. OrdersWorld has given
// race 1 to the host and race 3 to the client, so the actors' races decide who may order them.
class OrderAuthority : public logictest::OrdersWorld
{
protected:
    void SetUp() override
    {
        // First, because the world and the session have to exist before actors are made.
        OrdersWorld::SetUp();
        mine = idOf(makeActor("goblin", 1));
        theirs = idOf(makeActor("goblin", 3));
        tower = idOf(makeActor("tower", 3));
    }

    // The ordered actor and the one named in the command id are separate arguments, so that a case
    // can make them disagree.
    Bytes moveTo(std::uint16_t actor, std::uint16_t named, float tolerance = 0.5f, std::uint8_t onto = 0)
    {
        VLLogMoveToMessage order;
        order.actorId = actor;
        order.destination = pointQ;
        order.tolerance = tolerance;
        order.commandId = {named, 7};
        VLLogMessageBuffer buffer;
        Bytes bytes = bytesOf(vlLogEncode(buffer, order));
        // Written into the finished bytes because the message's own field is a bool and cannot
        // carry a 2. Index 25 is the last of 26 bytes: 5 of header, 2 actor, 6 point, 4 tolerance,
        // 4 command id, 4 mode, then this one.
        bytes[25] = onto;
        return bytes;
    }
    template <typename Message>
    Bytes encoded(const Message& message)
    {
        VLLogMessageBuffer buffer;
        return bytesOf(vlLogEncode(buffer, message));
    }
    Bytes ended(std::uint16_t actor, std::uint8_t flag, float heading = 0.0f)
    {
        VLLogOrderEndedMessage message;
        message.commandId = {actor, 7};
        message.hasFinalPosition = true;
        message.position = pointQ;
        message.heading = heading;
        Bytes bytes = encoded(message);
        // Index 9 follows the 5 header bytes and the 4 of the command id. The message is encoded
        // with its position, so a flag of 1 leaves it well formed and a 2 spoils only this byte.
        bytes[9] = flag;
        return bytes;
    }

    // Seen from the host: mine is its own goblin of race 1, while theirs and tower belong to the
    // client's race 3.
    std::uint16_t mine = 0;
    std::uint16_t theirs = 0;
    std::uint16_t tower = 0;
};
} // namespace

TEST_F(OrderAuthority, AnOrderComesFromTheDriverOfItsActorWhoseIdItsCommandIdHolds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // fromClient picks the sender, and dropped is how many messages this single one must add to
    // the count, 0 or 1.
    struct Case
    {
        const char* what;
        bool fromClient;
        Bytes message;
        std::uint32_t dropped;
    };
    const std::uint16_t unknown = 4321;
    // A 0 means only that the message was not counted as dropped, not that an order was carried
    // out. Unknown actors and targets, a missing corpse and the immobile tower all pass with 0.
    // Wrong senders, foreign command ids and malformed values give 1.
    const Case cases[] = {
        {"a move for the client's goblin", true, moveTo(theirs, theirs), 0},
        {"a move for the host's own goblin", true, moveTo(mine, mine), 1},
        {"the host's move for the client's goblin", false, moveTo(theirs, theirs), 1},
        {"a command id naming another actor", true, moveTo(theirs, mine), 1},
        {"a move for an immobile actor", true, moveTo(tower, tower), 0},
        {"a move for an unknown actor", true, moveTo(unknown, unknown), 0},
        {"a tolerance that is not a number", true, moveTo(theirs, theirs, nan), 1},
        {"an infinite tolerance", true, moveTo(theirs, theirs, infinity), 1},
        {"a place-of-power byte of 2", true, moveTo(theirs, theirs, 0.5f, 2), 1},
        {"an attack on any race's actor", true, encoded(VLLogAttackMessage{theirs, mine, {theirs, 1}, 0}), 0},
        {"an attack on an unknown target", true, encoded(VLLogAttackMessage{theirs, unknown, {theirs, 1}, 0}), 0},
        {"an attack by the host's goblin", true, encoded(VLLogAttackMessage{mine, theirs, {mine, 1}, 0}), 1},
        {"a follow", true, encoded(VLLogFollowMessage{theirs, mine, {theirs, 1}, 0, false}), 0},
        {"a follow with a foreign command id", true, encoded(VLLogFollowMessage{theirs, mine, {mine, 1}, 0, false}), 1},
        {"a counterattack", true, encoded(VLLogCounterattackMessage{theirs, mine, 3, {theirs, 1}, 0}), 0},
        {"a counterattack by the tower", true, encoded(VLLogCounterattackMessage{tower, mine, 3, {tower, 1}, 0}), 0},
        {"a counterattack by the host's goblin", true, encoded(VLLogCounterattackMessage{mine, theirs, 3, {mine, 1}, 0}),
         1},
        {"a pick-up where nothing lies", true, encoded(VLLogPickUpMessage{theirs, pointP, {theirs, 1}, 0}), 0},
        {"a pick-up by the host's goblin", true, encoded(VLLogPickUpMessage{mine, pointP, {mine, 1}, 0}), 1},
        {"eating a corpse that is not there", true, encoded(VLLogEatCorpseMessage{theirs, 99, {theirs, 1}, 0}), 0},
        {"eating by the host's goblin", true, encoded(VLLogEatCorpseMessage{mine, 99, {mine, 1}, 0}), 1},
        {"a move and turn", true, encoded(VLLogMoveAndTurnMessage{theirs, pointP, pointQ, 0, 0, 0, {theirs, 1}, 0}), 0},
        {"a move and turn naming another actor", true,
         encoded(VLLogMoveAndTurnMessage{theirs, pointP, pointQ, 0, 0, 0, {tower, 1}, 0}), 1},
        {"the end of the client's order", true, ended(theirs, 1), 0},
        {"the end of the host's order", true, ended(mine, 1), 1},
        {"the end of an unknown actor's order", true, ended(unknown, 1), 0},
        {"an end flag of 2", true, ended(theirs, 2), 1},
        {"an infinite heading", true, ended(theirs, 1, infinity), 1},
    };
    // The cases share one world and one broker, so orders accepted earlier are still in effect for
    // later ones. receive measures each message by the change in the count, not by the total.
    for (const Case& c : cases)
    {
        receive(c.fromClient ? client : host, c.message);
        EXPECT_EQ(droppedByLast(), c.dropped) << c.what;
    }
}
