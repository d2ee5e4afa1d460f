#pragma once
// VLLogOptionsEntry: one choice of an option block of "data/Options.dat": the string id of its
// display text and its value texts (at least one), in the order of the line.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogOptionsEntry
{
public:
    VLLogOptionsEntry(std::int32_t textId, const ctl_vector<string>& values);

    std::int32_t textId() const { return textId_; }
    const ctl_vector<string>& values() const { return values_; }

    // "textId <id> values <v1> <v2> ..." and a new line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogOptionsEntry& entry);

private:
    std::int32_t textId_;
    ctl_vector<string> values_;
};
