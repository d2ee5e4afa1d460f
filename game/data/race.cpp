/*
 * Converts race codes to and from their long names, short codes and colour markup. Each table is
 * indexed by the race code itself, so the order of the tables must follow the enumeration. Both
 * name searches run upwards and return the first match, which decides what an abbreviated name
 * means.
 */
#include "game/data/race.hpp"

#include <array>
#include <cctype>
#include <ostream>

namespace
{
// One entry more than there are slots, since N_RACES itself can be printed and matched.
constexpr std::array<const char*, N_RACES + 1> raceNames = {"NO_RACE", "RACE_1", "RACE_2", "RACE_3", "RACE_4",
                                                            "RACE_5",  "RACE_6", "RACE_7", "RACE_8", "N_RACES"};

// The word starts with the whole name, letters compared without regard to case.
bool isLeadingPartOf(std::string_view name, std::string_view word)
{
    if (name.size() > word.size())
        return false;
    // The casts matter because tolower is undefined for negative char values.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

bool isSlot(VLPhysRace race)
{
    return race >= NO_RACE && race < N_RACES;
}

const std::array<string, N_RACES>& shortNames()
{
    static const std::array<string, N_RACES> names = {"nr", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"};
    return names;
}
} // namespace

std::ostream& operator<<(std::ostream& out, VLPhysRace race)
{
    if (race >= NO_RACE && race <= N_RACES)
        out << raceNames[race];
    else
        out << "Unknown race code " << static_cast<int>(race) << std::endl;
    return out;
}

// The order settles short names: "n" gives NO_RACE, "n_" gives N_RACES and "race_" gives RACE_1.
// An empty name matches the first word and gives NO_RACE.
VLPhysRace raceFromName(std::string_view name)
{
    for (int race = NO_RACE; race <= N_RACES; ++race)
        if (isLeadingPartOf(name, raceNames[race]))
            return static_cast<VLPhysRace>(race);
    return N_RACES;
}

const string& raceShortName(VLPhysRace race)
{
    // Callers pass slots; anything else gets the world's code rather than a read past the table.
    return shortNames()[isSlot(race) ? race : NO_RACE];
}

// "r" gives RACE_1 and an empty text NO_RACE, while "r12" is longer than every code and gives
// N_RACES.
VLPhysRace raceFromShortName(std::string_view shortName)
{
    for (int race = NO_RACE; race < N_RACES; ++race)
        if (isLeadingPartOf(shortName, shortNames()[race]))
            return static_cast<VLPhysRace>(race);
    return N_RACES;
}

const string& raceColourMarkup(VLPhysRace race)
{
    // Built once, on the first call, so the returned references stay valid; race 3 gives
    // "<colour:r3>".
    static const std::array<string, N_RACES> markup = [] {
        std::array<string, N_RACES> texts;
        for (int r = NO_RACE; r < N_RACES; ++r)
        {
            texts[r] = "<colour:";
            texts[r] += shortNames()[r];
            texts[r] += ">";
        }
        return texts;
    }();
    return markup[isSlot(race) ? race : NO_RACE];
}
