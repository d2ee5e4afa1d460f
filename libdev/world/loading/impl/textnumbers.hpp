#pragma once
// Numbers of the level-of-detail and composite files, read as their longest leading number in
// the "C" locale: a text that does not start with a number is 0.

#include <charconv>
#include <cstdint>
#include <string_view>

namespace w4dloading
{
inline double leadingDouble(std::string_view text)
{
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    double value = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0.0;
    return value;
}

inline float leadingFloat(std::string_view text)
{
    return float(leadingDouble(text));
}
} // namespace w4dloading
