#pragma once
// Numbers of the navigation data files, read as the C library's atof and atol read them: the
// longest leading number, 0 when the text does not begin with one, in the "C" locale. An
// integer beyond the signed 32-bit range takes the nearest limit.

#include <cstdint>
#include <string_view>

double navLeadingReal(std::string_view text);
std::int32_t navLeadingInteger(std::string_view text);
