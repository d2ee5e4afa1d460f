#pragma once
// The logic messages between the computers of a network game. Every one starts with the envelope:
// byte 0 holds 0 (a logic message; the GUI's carry 1 and the network layer's own 0xFF), offset 1 the
// u32 type; the payload follows from offset 5. Little-endian, packed.

#include <cstddef>
#include <cstdint>

enum class VLLogMessageType : std::uint32_t
{
    CREATE_WIZARD = 0,
    REQUEST_WIZARD = 1,
    ACTOR_POSITION = 2,
    CREATE_MOBILE_ACTOR = 3,
    REQUEST_MOBILE_ACTOR = 4,
    ACTOR_DAMAGED = 5,
    HIT_POINTS = 6,
    MANA = 7,
    CREATE_FOOD = 8,
    CREATE_ENCHANTED_ITEM = 9,
    CREATE_CAMPAIGN_ARTIFACT = 10,
    CREATE_MANA_SPRITE = 11,
    CREATE_INGREDIENT = 12,
    PICK_UP = 13,
    PICKED_UP = 14,
    MANA_TO_MASTER = 15,
    PLACE_OF_POWER_RELEASED = 16,
    PLACE_OF_POWER_OCCUPIED = 17,
    ATTACK = 18,
    MOVE_TO = 19,
    FOLLOW = 20,
    ORDER_ENDED = 21,
    CREATE_IMMOBILE_ACTOR = 22,
    REQUEST_IMMOBILE_ACTOR = 23,
    CAST_AT_ACTOR = 24,
    CAST_AT_LOCATION = 25,
    CAST_AT_CORPSE = 26,
    CORPSE_GONE = 27,
    BEHAVIOUR_TARGET_SET = 28,
    BEHAVIOUR_TARGET_CLEARED = 29,
    MOVE_AND_TURN = 30,
    NAVIGATION_SPACE = 31,
    WORLD_TIME = 32,
    REQUEST_CHANGE_RACE = 33,
    CHANGE_RACE = 34,
    UNUSED = 35,
    WIZARD_SPELLS = 36,
    DISPOSITION = 37,
    COUNTERATTACK = 38,
    ENCHANTMENT_ADDED = 39,
    RACE_ENCHANTMENT_ADDED = 40,
    FEAR_ADDED = 41,
    MORPH_ADDED = 42,
    ENCHANTMENT_REMOVED = 43,
    HOLD_MOTION_MODE = 44,
    OBJECT_USED = 45,
    OBJECT_GIVEN = 46,
    OBJECT_DROPPED = 47,
    EAT_CORPSE = 48,
    UPGRADED = 49,
    REVIVED = 50,
    TORNADO_CATCH = 51,
    SET_ON_FIRE = 52,
    BURN_EFFECT = 53,
    TRANSFORMATION = 54,
    DAMAGED_FORM = 55,
    ACTIVITY_STARTED = 56,
    ACTIVITY_ENDED = 57,
    BURIED = 58,
    RACE_SCORE = 59,
    DIED = 60,
    RACE_BLOB_COUNT = 61,
    SCORING_SYSTEM = 62,
    // Ours, beyond the catalogue: an immobile actor used (11 bytes: u16 user, 0 for the rules; u16
    // the actor; u16 its replacement, 0 for none made on the sender's computer).
    IMMOBILE_USED = 63
};

inline constexpr std::uint32_t vlLogMessageTypeCount = 64;
inline constexpr std::size_t vlLogEnvelopeLength = 5;
// The network layer carries nothing longer.
inline constexpr std::size_t vlLogMaximumMessageLength = 2048;

// The shortest valid message of a type, envelope included: a type with strings or lists counts an
// empty one (its 0 byte, its count). 0 for a type that is never dispatched: 35 and those above 63.
// Types 39 to 42 carry the spell index in 16 bits and type 36 a 512-bit spell map, both peers being
// ours.
std::uint32_t vlLogMessageMinimumLength(std::uint32_t type);
