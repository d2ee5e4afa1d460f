#pragma once
// The layouts of the spell and enchantment messages: casts at an actor (type 24), at a point (25)
// and on a corpse (26), enchantments added (39), added for a race (40), fear (41) and morph (42)
// added, an enchantment removed (43), and a tornado's catch (51). The broker's senders and
// receivers (spellmessages.cpp) write and read them here.
//
// Widened, both peers being ours: the enchantment code travels whole in the u32 at offset 7 (the
// magic eye of race n is 12 + n, up to 20) and the spell index of types 39 to 42 as a u16 at
// offset 11, as in the casts; the fields after it sit one byte later. Type 43's byte 11 is 0.
//
// Writing fails (nothing is sent) and reading fails the reader for a world id of 4,900 or more or 0,
// a spell index the spell data do not hold, a code outside 1 to 20, a race outside 0 to 8, a fear
// point that is not finite, a catch of more than 30 records in one message, and a record whose
// flags are not 0 or 1 or whose point runs past the end of the message.

#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/messagetypes.hpp"

#include "maths/point3d.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

class VLLogActor;
class VLLogCorpse;

// Types 24 to 26.
struct VLLogCastRecord
{
    std::uint32_t caster = 0;
    // The target actor (24) or the corpse's world id (26).
    std::uint32_t target = 0;
    // The target point (25).
    MexPoint3d point;
    std::uint32_t spellIndex = 0;
};

// Types 39 to 43.
struct VLLogEnchantmentRecord
{
    // The wizard for 42.
    std::uint32_t actor = 0;
    std::int32_t code = 0;
    // 39 to 42.
    std::uint32_t spellIndex = 0;
    // 40: the enchanting race.
    std::int32_t race = 0;
    // 41: the point the actor flees from.
    float x = 0.0f;
    float y = 0.0f;
    // 42: the mobile actor whose form the wizard takes.
    std::uint32_t formActor = 0;
};

// One actor of a tornado's catch, with the point it is carried to when it has one.
struct VLLogCaughtActor
{
    std::uint32_t id = 0;
    bool hasPoint = false;
    MexPoint3d point;
};

// One type 51 message: the tornado's centre and caster's race, and at most 30 caught actors.
struct VLLogTornadoCatchRecord
{
    static constexpr std::size_t maximumCaught = 30;

    MexPoint3d centre;
    std::int32_t race = 0;
    std::size_t count = 0;
    std::array<VLLogCaughtActor, maximumCaught> caught{};
};

// What a received cast asks of the caster's spell: at the actor (24), at the point (25) or on the
// corpse (26).
struct VLLogReceivedCast
{
    VLLogMessageType type = VLLogMessageType::CAST_AT_ACTOR;
    VLLogActor* pTarget = nullptr;
    MexPoint3d point;
    VLLogCorpse* pCorpse = nullptr;
};

// The highest enchantment code: the magic eye of race 8.
inline constexpr std::int32_t vlLogHighestEnchantmentCode = 20;
// The longest type 51: 30 records that all carry a point.
inline constexpr std::size_t vlLogLongestTornadoCatch = 17 + VLLogTornadoCatchRecord::maximumCaught * 12;

VLLogMessageWriter vlLogWriteCast(VLLogMessageBuffer& buffer, VLLogMessageType type, const VLLogCastRecord& record);
VLLogMessageWriter vlLogWriteEnchantment(VLLogMessageBuffer& buffer, VLLogMessageType type,
                                         const VLLogEnchantmentRecord& record);
// One message of the count caught actors from pCaught on (at most 30).
VLLogMessageWriter vlLogWriteTornadoCatch(VLLogMessageBuffer& buffer, const MexPoint3d& centre, std::int32_t race,
                                          const VLLogCaughtActor* pCaught, std::size_t count);

// The payload of a message of the type (its envelope already read); false when the reader failed.
bool vlLogReadCast(VLLogMessageReader& in, VLLogMessageType type, VLLogCastRecord& record);
bool vlLogReadEnchantment(VLLogMessageReader& in, VLLogMessageType type, VLLogEnchantmentRecord& record);
bool vlLogReadTornadoCatch(VLLogMessageReader& in, VLLogTornadoCatchRecord& record);
