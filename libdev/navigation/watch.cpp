/*
 * Prints a watch's interval and last check time, and holds its destructor's definition.
 */
#include "navigation/watch.hpp"

#include <ostream>

NavWatch::~NavWatch() = default;

std::ostream& operator<<(std::ostream& out, const NavWatch& watch)
{
    return out << "NavWatch interval " << watch.interval() << " last check " << watch.lastCheck();
}
