#pragma once
// The layouts of the actor state messages: damage (type 5), hit points (6), mana (7), race changes
// (33, 34), upgrades (49), revival as the upgrade class (50), burning (52, 53), transformation
// (54), the damaged form (55), activities (56, 57), burial (58) and death (60). The broker's
// senders and receivers (actorstatemessages.cpp) write and read them here.
//
// Writing saturates hit points and mana to the i16 range and times to their 16-bit fields (seconds
// times 256, truncated toward zero); it fails (nothing is sent) for a world id of 4,900 or more, a
// time that is not finite, a race outside 0 to 8 or an activity code outside 0 to 8. Reading fails
// the reader for the same ranges, a transformation flag other than 0 and 1 and an effect name
// without its 0 byte within the message.

#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/messagetypes.hpp"

#include "containers/string.hpp"
#include "maths/point3d.hpp"

#include <cstdint>

// Type 5.
struct VLLogActorDamageRecord
{
    std::uint32_t victim = 0;
    // 0 for none.
    std::uint32_t attacker = 0;
    // The victim's hit points after the damage.
    std::int32_t hitPoints = 0;
    bool ignoresDamage = false;
    std::int32_t attackingRace = 0;
};

// Types 6, 7, 33, 34, 49, 54, 55, 56, 57, 58 and 60: an actor and one value (none for 55 and 60):
// hit points (6), mana (7), a race (33, 34, 58), the upgrade index (49), 1 transformed or 0
// reverted (54), an activity code (56, 57).
struct VLLogActorValueRecord
{
    std::uint32_t id = 0;
    std::int32_t value = 0;
};

// Type 50.
struct VLLogRevivedRecord
{
    std::uint32_t id = 0;
    MexPoint3d position;
    std::uint32_t upgradeIndex = 0;
};

// Types 52 (set on fire, a request to the computer that drives the actor) and 53 (the burn effect).
struct VLLogBurnRecord
{
    std::uint32_t id = 0;
    // Seconds, carried as 1/256ths.
    double firstTime = 0.0;
    // Type 52: whole seconds in a byte; type 53: seconds as 1/256ths.
    double secondTime = 0.0;
    // Type 52: the small signed value; type 53: the value, truncated into a byte.
    std::int32_t value = 0;
    MexPoint3d point;
    // Type 52 only.
    std::uint32_t count = 0;
    string effectName;
};

VLLogMessageWriter vlLogWriteActorDamage(VLLogMessageBuffer& buffer, const VLLogActorDamageRecord& record);
VLLogMessageWriter vlLogWriteActorValue(VLLogMessageBuffer& buffer, VLLogMessageType type,
                                        const VLLogActorValueRecord& record);
VLLogMessageWriter vlLogWriteRevived(VLLogMessageBuffer& buffer, const VLLogRevivedRecord& record);
VLLogMessageWriter vlLogWriteBurn(VLLogMessageBuffer& buffer, VLLogMessageType type, const VLLogBurnRecord& record);

// The payload of a message of the type (its envelope already read); false when the reader failed.
bool vlLogReadActorDamage(VLLogMessageReader& in, VLLogActorDamageRecord& record);
bool vlLogReadActorValue(VLLogMessageReader& in, VLLogMessageType type, VLLogActorValueRecord& record);
bool vlLogReadRevived(VLLogMessageReader& in, VLLogRevivedRecord& record);
bool vlLogReadBurn(VLLogMessageReader& in, VLLogMessageType type, VLLogBurnRecord& record);
