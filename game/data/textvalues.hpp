#pragma once
// Readings of the words of the small data files: case-converted copies, and the lenient number
// readings (the leading part of a token that forms a number, as the classic C conversions read
// it, in the "C" locale whatever the program's locale).

#include "containers/string.hpp"

#include <cstdint>
#include <string_view>

string vlPhysUpperCased(std::string_view word);
string vlPhysLowerCased(std::string_view word);

// An optional sign and the leading digits; 0 when there are none. Beyond the 32-bit range the
// value takes the nearest limit.
std::int32_t vlPhysLeadingInt(std::string_view text);
// An optional sign, digits with at most one '.', and an exponent; 0 when no digit leads.
double vlPhysLeadingDouble(std::string_view text);
