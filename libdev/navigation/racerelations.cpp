/*
 * Starts each race off sharing sight with itself alone, and keeps two sight radii that can only
 * grow.
 */
#include "navigation/racerelations.hpp"

#include <ostream>

NavRaceRelations::NavRaceRelations()
{
    // Entry r gets bit r alone: race 3 starts as 0x8 with a count of 1.
    for (std::int32_t race = 0; race <= NavRaceMask::maxRace; ++race)
        entries_[static_cast<std::size_t>(race)] = NavRaceMask(1u << race);
}

NavRaceRelations::~NavRaceRelations() = default;

void NavRaceRelations::raiseMobileSightRadius(float radius)
{
    // The stored radius starts at 0, so a negative radius is ignored as well as a smaller one.
    if (radius > largestMobileSightRadius_)
        largestMobileSightRadius_ = radius;
}

void NavRaceRelations::raiseImmobileSightRadius(float radius)
{
    if (radius > largestImmobileSightRadius_)
        largestImmobileSightRadius_ = radius;
}

std::ostream& operator<<(std::ostream& out, const NavRaceRelations& relations)
{
    out << "NavRaceRelations present " << relations.presentRaces() << " sight radii "
        << relations.largestMobileSightRadius() << " " << relations.largestImmobileSightRadius() << "\n";
    for (std::int32_t race = 0; race <= NavRaceMask::maxRace; ++race)
        out << "  " << race << ": " << relations.entry(race) << "\n";
    return out;
}
