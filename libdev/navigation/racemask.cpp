/*
 * Keeps the bit count of a race mask in step with its bits and walks the set bits from low to
 * high.
 */
#include "navigation/racemask.hpp"

#include <bit>
#include <ostream>

void NavRaceMask::remove(const NavRaceMask& other)
{
    mask &= ~other.mask;
    recount();
}

void NavRaceMask::recount()
{
    count = static_cast<std::uint32_t>(std::popcount(mask));
}

std::ostream& operator<<(std::ostream& out, const NavRaceMask& mask)
{
    return out << "NavRaceMask 0x" << std::hex << mask.mask << std::dec << " (" << mask.count << " races)";
}

NavRaceIterator::NavRaceIterator(const NavRaceMask& mask) : mask_(mask.mask)
{
    skipUnset();
}

void NavRaceIterator::next()
{
    ++race_;
    skipUnset();
}

void NavRaceIterator::skipUnset()
{
    // The bound is tested first, so the shift stays below 32; an empty mask ends at 32, which
    // finished() reports.
    while (race_ <= NavRaceMask::maxRace && !((mask_ >> race_) & 1u))
        ++race_;
}
