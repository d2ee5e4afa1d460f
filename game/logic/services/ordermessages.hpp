#pragma once
// The order messages: an order given to an actor of a race driven here (pick up, attack, move to,
// follow, move and turn, counterattack, eat a corpse) goes to every other computer with a command
// id, and the order-ended message (type 21) tells them when it has ended and where the actor then
// stood. Each message is a plain record with its exact wire form (offsets from the start of the
// message, the envelope being bytes 0 to 4):
//
//   13 pick up          21 bytes: 5 actor, 7 point, 13 command id, 17 mode
//   18 attack           17 bytes: 5 attacker, 7 target, 9 command id, 13 mode
//   19 move to          26 bytes: 5 actor, 7 destination, 13 f32 tolerance, 17 command id, 21 mode,
//                                 25 u8 onto a place of power
//   20 follow           21 bytes: 5 actor, 7 followed, 9 command id, 13 mode, 17 u32 bit 0 the flag
//   21 order ended   10/20 bytes: 5 command id, 9 u8 1 when the position follows, 10 point,
//                                 16 f32 heading (radians)
//   30 move and turn    39 bytes: 5 actor, 7 position, 13 second flag, 17 third flag, 21 face point,
//                                 27 first flag, 31 command id, 35 mode
//   38 counterattack    21 bytes: 5 actor, 7 attacker, 9 u32 value, 13 command id, 17 mode
//   48 eat a corpse     17 bytes: 5 actor, 7 corpse, 9 command id, 13 mode
//
// Actors are u16 world ids, points MexCompressedPoint3d, the command id the ordered actor's world
// id and a running counter (two u16), the mode word bits 0-1 the queue mode and bit 2 "follow until
// death or termination" (bits 3-31 are written 0 and not examined). Reading fails (and the receiver
// drops the message) when a field lies beyond the message, a float is not finite or a 0-or-1 byte
// holds something else.

#include "game/logic/orders/commandid.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/messagetypes.hpp"

#include "maths/point3d.hpp"

#include <cstdint>

// The mode word.
namespace vllogordermode
{
inline constexpr std::uint32_t queueModeBits = 0x3;
inline constexpr std::uint32_t followUntilDeathBit = 0x4;
// Give the order to the actor's current operation as its sub-operation.
inline constexpr std::uint32_t SUB_OPERATION = 3;

inline constexpr std::uint32_t queueMode(std::uint32_t word) { return word & queueModeBits; }
inline constexpr bool followsUntilDeath(std::uint32_t word) { return (word & followUntilDeathBit) != 0; }
} // namespace vllogordermode

struct VLLogPickUpMessage
{
    static constexpr VLLogMessageType type = VLLogMessageType::PICK_UP;
    std::uint16_t actorId = 0;
    MexPoint3d point;
    VLLogCommandId commandId;
    std::uint32_t mode = 0;

    void write(VLLogMessageWriter& out) const;
    void read(VLLogMessageReader& in);
};

struct VLLogAttackMessage
{
    static constexpr VLLogMessageType type = VLLogMessageType::ATTACK;
    std::uint16_t actorId = 0;
    std::uint16_t targetId = 0;
    VLLogCommandId commandId;
    std::uint32_t mode = 0;

    void write(VLLogMessageWriter& out) const;
    void read(VLLogMessageReader& in);
};

struct VLLogMoveToMessage
{
    static constexpr VLLogMessageType type = VLLogMessageType::MOVE_TO;
    std::uint16_t actorId = 0;
    MexPoint3d destination;
    float tolerance = 0.0f;
    VLLogCommandId commandId;
    std::uint32_t mode = 0;
    bool ontoPlaceOfPower = false;

    void write(VLLogMessageWriter& out) const;
    void read(VLLogMessageReader& in);
};

struct VLLogFollowMessage
{
    static constexpr VLLogMessageType type = VLLogMessageType::FOLLOW;
    std::uint16_t actorId = 0;
    std::uint16_t targetId = 0;
    VLLogCommandId commandId;
    std::uint32_t mode = 0;
    // Bit 0 of its word; bits 1-31 are written 0 and not examined.
    bool flag = false;

    void write(VLLogMessageWriter& out) const;
    void read(VLLogMessageReader& in);
};

struct VLLogOrderEndedMessage
{
    static constexpr VLLogMessageType type = VLLogMessageType::ORDER_ENDED;
    VLLogCommandId commandId;
    // Without it the message ends after its flag (10 bytes).
    bool hasFinalPosition = false;
    MexPoint3d position;
    float heading = 0.0f;

    void write(VLLogMessageWriter& out) const;
    void read(VLLogMessageReader& in);
};

struct VLLogMoveAndTurnMessage
{
    static constexpr VLLogMessageType type = VLLogMessageType::MOVE_AND_TURN;
    std::uint16_t actorId = 0;
    MexPoint3d position;
    MexPoint3d facePoint;
    // Carried unchanged: the operation gives them their meaning.
    std::uint32_t firstFlag = 0;
    std::uint32_t secondFlag = 0;
    std::uint32_t thirdFlag = 0;
    VLLogCommandId commandId;
    std::uint32_t mode = 0;

    void write(VLLogMessageWriter& out) const;
    void read(VLLogMessageReader& in);
};

struct VLLogCounterattackMessage
{
    static constexpr VLLogMessageType type = VLLogMessageType::COUNTERATTACK;
    std::uint16_t actorId = 0;
    std::uint16_t attackerId = 0;
    // Carried unchanged, as the operation holds it.
    std::uint32_t value = 0;
    VLLogCommandId commandId;
    std::uint32_t mode = 0;

    void write(VLLogMessageWriter& out) const;
    void read(VLLogMessageReader& in);
};

struct VLLogEatCorpseMessage
{
    static constexpr VLLogMessageType type = VLLogMessageType::EAT_CORPSE;
    std::uint16_t actorId = 0;
    std::uint16_t corpseId = 0;
    VLLogCommandId commandId;
    std::uint32_t mode = 0;

    void write(VLLogMessageWriter& out) const;
    void read(VLLogMessageReader& in);
};

// The message in the buffer, envelope first; the writer tells its length and whether it fitted.
template <typename Message>
VLLogMessageWriter vlLogEncode(VLLogMessageBuffer& buffer, const Message& message)
{
    VLLogMessageWriter out(buffer, Message::type);
    message.write(out);
    return out;
}

// The message's fields, read from the payload on; false when the reader failed.
template <typename Message>
bool vlLogDecode(const std::uint8_t* pBytes, std::size_t length, Message& message)
{
    VLLogMessageReader in(pBytes, length);
    message.read(in);
    return in.ok();
}
