#pragma once
// Strict token-to-number conversions of the text readers, in the "C" locale: no leading white
// space, nothing left over, the empty text is 0, a value beyond the range takes the nearest
// limit. d and D are exponent letters; integers take their base from the prefix (0x, 0, else 10).

#include <cstdint>
#include <string_view>

bool utlConvertDouble(std::string_view text, double& result);
bool utlConvertLong(std::string_view text, std::int32_t& result);
bool utlConvertUnsigned(std::string_view text, std::uint32_t& result);
