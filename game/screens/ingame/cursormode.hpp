#pragma once
// VLGuiCursorMode: the battle's built-in cursor modes, the codes that resources and cursor-mode
// sources answer. Modes added at run time take the values from 14 upward, so a mode is carried as
// an int; -1 stands for no mode shown.

#include <cstdint>
#include <iosfwd>

enum VLGuiCursorMode : std::int32_t
{
    DEFAULT_CURSOR = 0,
    SELECT_ACTOR = 1,
    ATTACK_ACTOR = 2,
    MOVE_TO = 3,
    CAST_SPELL = 4,
    OUT_OF_RANGE = 5,
    NOT_ENOUGH_MANA = 6,
    SELECT_GROUP = 7,
    PICK_UP = 8,
    GUARD_ACTOR = 9,
    USE_ACTOR = 10,
    NO_LINE_OF_SIGHT = 11,
    INVALID_LOCATION = 12,
    INVALID_MOVE = 13
};

inline constexpr std::int32_t vlGuiBuiltInCursorModeCount = 14;

// "SELECT_ACTOR" for 1 and so on; the number for a mode outside the built-in ones.
std::ostream& operator<<(std::ostream& out, VLGuiCursorMode mode);
