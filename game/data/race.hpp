#pragma once
// The race codes of a game's nine race slots (0 the world's, 1 to 8 the players'), their short
// codes ("nr", "r1" to "r8") and the colour markup that switches text to a race's colour.

#include "containers/string.hpp"

#include <iosfwd>
#include <string_view>

enum VLPhysRace : int
{
    NO_RACE = 0,
    RACE_1,
    RACE_2,
    RACE_3,
    RACE_4,
    RACE_5,
    RACE_6,
    RACE_7,
    RACE_8,
    // The number of slots, and the answer for a name that is no race.
    N_RACES
};

std::ostream& operator<<(std::ostream& out, VLPhysRace race);

// Compares without regard to case, over the length of the given name only, with "NO_RACE",
// "RACE_1" ... "RACE_8", "N_RACES" in that order: a leading part of a word matches it.
VLPhysRace raceFromName(std::string_view name);
// "nr", "r1" ... "r8" for races 0 to 8.
const string& raceShortName(VLPhysRace race);
// The inverse, compared without regard to case over the given name's length; N_RACES for none.
VLPhysRace raceFromShortName(std::string_view shortName);
// "<colour:" + short code + ">" for races 0 to 8.
const string& raceColourMarkup(VLPhysRace race);
