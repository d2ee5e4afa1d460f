/*
 * Gives goals their defaults, no fixed target point and nothing printed, and streams any goal
 * through its own print.
 */
#include "navigation/destination.hpp"

#include <ostream>

NavDestination::~NavDestination() = default;

bool NavDestination::targetPoint(MexPoint3d& /*point*/) const { return false; }

void NavDestination::print(std::ostream& /*out*/) const {}

std::ostream& operator<<(std::ostream& out, const NavDestination& destination)
{
    destination.print(out);
    return out;
}
