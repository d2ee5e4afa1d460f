#pragma once
// What the scenario records' tests share: the demo data copied into the test's folder (the packed
// archive off), a setting of the scoring option, and saving and loading through persistence
// streams in memory.

#include "persistence/persistence.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scntest
{
using Bytes = std::vector<std::uint8_t>;

// Copies the demo "data" folder into the working folder, with the general data's bonus for
// killing a wizard replaced by the given one, and reads the data from there.
void useDemoData(int wizardKillBonus = 100);
// The same with each pattern of the general data file replaced by its text (each must match).
void useDemoDataWith(const std::vector<std::pair<std::string, std::string>>& replacements);

// Writes the option to the player's "options"/"scoring system" and reads it again.
void setScoringOption(std::uint32_t value);

template <class T>
Bytes saved(const T& value)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << value;
    }
    const std::string text = target.str();
    return Bytes(text.begin(), text.end());
}

// Reads one item into the value; the stream's error text, empty when it read cleanly.
template <class T>
std::string load(const Bytes& bytes, T& value)
{
    std::istringstream source(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    PerIstream in(source);
    in >> value;
    return in.failed() ? std::string(in.errorText()) : std::string();
}

std::string hex(const Bytes& bytes, std::size_t from = 0, std::size_t count = std::string::npos);
} // namespace scntest
