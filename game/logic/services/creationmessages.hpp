#pragma once
// The layouts of the actor creation messages: wizards (types 0 and 1), mobile actors (3 and 4),
// immobile actors (22 and 23), objects placed in the world (8 to 12), a wizard's spells (36) and an
// actor's position (2, which nothing sends). The broker's senders and receivers
// (creationmessages.cpp) write and read them here.
//
// Writing saturates hit points and mana to 0 .. 32,767 and fails (nothing is sent) for a world id
// of 4,900 or more, a race outside 0 to 8, a class the game data lack or a text that does not fit.
// Reading fails the reader for the same ranges, a value above 32,767, an axis that is not finite or
// a name without its 0 byte within the message; a creation (0, 3, 22, 8 to 12) needs an id above 0.
//
// Type 23 (ours): the id field, which the other requests leave 0, names the used immobile actor
// whose replacement is asked for; 0 for any other request.
//
// Type 36 carries a 512-bit spell map, bit i in byte 7 + i / 8 at bit i mod 8: 71 bytes. Reading
// clears the bits of indexes the spell data store does not hold.

#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/messagetypes.hpp"

#include "containers/string.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <bitset>
#include <cstdint>

// Spell indexes 0 to 511.
using VLLogSpellMap = std::bitset<512>;

// Types 0, 1, 3, 4, 22 and 23.
struct VLLogActorCreationRecord
{
    // 0 in a request (1, 4, 23).
    std::uint32_t id = 0;
    string className;
    std::int32_t race = 0;
    MexTransform3d transform;
    std::int32_t hitPoints = 0;
    std::int32_t maxHitPoints = 0;
    // Wizards (0 and 1).
    std::int32_t mana = 0;
    std::int32_t maxMana = 0;
    // Other actors (3, 4, 22, 23): passed unchanged to the actor's constructor.
    std::uint32_t creationFlag = 0;
    // Type 23: the used actor whose replacement this is, 0 for none.
    std::uint32_t usedActorId = 0;
};

// Types 8 to 12: food, an enchanted item, a campaign artifact, a mana sprite (11), an ingredient.
struct VLLogObjectPlacementRecord
{
    MexTransform3d transform;
    std::uint32_t id = 0;
    // The object's type name (not type 11).
    string typeName;
    // The mana sprite's two flags (type 11 only).
    std::uint8_t flag1 = 0;
    std::uint8_t flag2 = 0;
};

// Type 36.
struct VLLogWizardSpellsRecord
{
    std::uint32_t id = 0;
    VLLogSpellMap spells;
};

// Type 2.
struct VLLogActorPositionRecord
{
    std::uint32_t id = 0;
    MexPoint3d position;
};

// The type's layout into the buffer; the writer tells whether it may be sent.
VLLogMessageWriter vlLogWriteActorCreation(VLLogMessageBuffer& buffer, VLLogMessageType type,
                                           const VLLogActorCreationRecord& record);
VLLogMessageWriter vlLogWriteObjectPlacement(VLLogMessageBuffer& buffer, VLLogMessageType type,
                                             const VLLogObjectPlacementRecord& record);
VLLogMessageWriter vlLogWriteWizardSpells(VLLogMessageBuffer& buffer, const VLLogWizardSpellsRecord& record);
VLLogMessageWriter vlLogWriteActorPosition(VLLogMessageBuffer& buffer, const VLLogActorPositionRecord& record);

// The payload of a message of the type (its envelope already read); false when the reader failed.
bool vlLogReadActorCreation(VLLogMessageReader& in, VLLogMessageType type, VLLogActorCreationRecord& record);
bool vlLogReadObjectPlacement(VLLogMessageReader& in, VLLogMessageType type, VLLogObjectPlacementRecord& record);
bool vlLogReadWizardSpells(VLLogMessageReader& in, VLLogWizardSpellsRecord& record);
bool vlLogReadActorPosition(VLLogMessageReader& in, VLLogActorPositionRecord& record);

// Whether the type is a request (1, 4, 23) or a wizard's layout (0, 1).
bool vlLogIsCreationRequest(VLLogMessageType type);
bool vlLogIsWizardCreation(VLLogMessageType type);
