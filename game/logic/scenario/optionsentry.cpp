/*
 * Holds one choice of the options table with its own copy of the values, and prints it as a single
 * line.
 */
#include "game/logic/scenario/optionsentry.hpp"

#include <ostream>

VLLogOptionsEntry::VLLogOptionsEntry(std::int32_t textId, const ctl_vector<string>& values)
    : textId_(textId), values_(values)
{
}

std::ostream& operator<<(std::ostream& out, const VLLogOptionsEntry& entry)
{
    out << "textId " << entry.textId_ << " values";
    for (const string& value : entry.values_)
        out << ' ' << value;
    return out << '\n';
}
