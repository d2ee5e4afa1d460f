/*
 * Fills a new table with three sizes in the ascending order it must keep, and prints a table
 * without ending the line.
 */
#include "navigation/clearancetable.hpp"

#include <ostream>

NavClearanceTable::NavClearanceTable()
{
    sizes_.push_back(0.5f);
    sizes_.push_back(1.0f);
    sizes_.push_back(2.0f);
}

std::ostream& operator<<(std::ostream& out, const NavClearanceTable& table)
{
    out << "NavClearanceTable sizes";
    for (const float size : table.sizes())
        out << " " << size;
    return out << " tallest actor " << table.tallestActor();
}
