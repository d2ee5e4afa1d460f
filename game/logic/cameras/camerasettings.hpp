#pragma once
// The camera values of the registry section "in game options" (current user).

#include "containers/string.hpp"

#include <cstdint>
#include <string_view>

// The text, empty when missing.
string vlLogCameraSettingText(std::string_view name);
// The text as a decimal number in the "C" locale: its longest leading number, 0 for an empty text
// or one that does not start with a number.
double vlLogCameraSettingNumber(std::string_view text);
// The numeric value, 0 when missing.
std::uint32_t vlLogCameraSettingInteger(std::string_view name);
