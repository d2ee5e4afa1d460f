/*
 * Derives the side axis from the forwards and up axes and the handedness once, in the constructor;
 * comparison and printing then read the stored fields.
 */
#include "maths/axisconventions.hpp"

#include <cstdlib>
#include <ostream>

MexAxisConventions::MexAxisConventions() : MexAxisConventions(1, 3, 1) {}

MexAxisConventions::MexAxisConventions(std::int32_t forwards, std::int32_t up, std::int32_t leftHanded)
    : forwards_(forwards), up_(up), leftHanded_(leftHanded)
{
    const std::int32_t f = std::abs(forwards);
    const std::int32_t u = std::abs(up);
    // Holds for the axis pairs (2, 1), (3, 2) and (1, 3), whose third axis is f % 3 + 1. The
    // default 1, 3, 1 gives axis 2 with sign +1, so side is +2.
    const bool anticyclic = f == u + 1 || u == f + 2;
    const std::int32_t axis = ((f + (anticyclic ? 0 : 1)) % 3) + 1;
    std::int32_t sign = (forwards < 0 ? -1 : 1) * (up < 0 ? -1 : 1);
    if (!anticyclic)
        sign = -sign;
    if (!leftHanded)
        sign = -sign;
    side_ = sign * axis;
}

bool MexAxisConventions::operator==(const MexAxisConventions& other) const
{
    return forwards_ == other.forwards_ && up_ == other.up_ && side_ == other.side_
           && leftHanded_ == other.leftHanded_;
}

std::ostream& operator<<(std::ostream& o, const MexAxisConventions& c)
{
    return o << "forwards " << c.forwards() << " up " << c.up() << " side " << c.side() << " left-handed "
             << c.leftHanded();
}
