/*
 * Prints a cursor mode by looking its value up in a table ordered as the enumerators are.
 */
#include "game/screens/ingame/cursormode.hpp"

#include <ostream>

std::ostream& operator<<(std::ostream& out, VLGuiCursorMode mode)
{
    static const char* const names[vlGuiBuiltInCursorModeCount] = {
        "DEFAULT_CURSOR", "SELECT_ACTOR",     "ATTACK_ACTOR",     "MOVE_TO",     "CAST_SPELL",
        "OUT_OF_RANGE",   "NOT_ENOUGH_MANA",  "SELECT_GROUP",     "PICK_UP",     "GUARD_ACTOR",
        "USE_ACTOR",      "NO_LINE_OF_SIGHT", "INVALID_LOCATION", "INVALID_MOVE"};
    // The range is tested first because -1 and modes from 14 upward would index outside the table.
    if (mode >= 0 && mode < vlGuiBuiltInCursorModeCount)
        return out << names[mode];
    return out << static_cast<std::int32_t>(mode);
}
