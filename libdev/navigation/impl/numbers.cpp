/*
 * Parses under a "C" locale created once, so the process's own locale cannot change the decimal
 * point. The text is copied because the C functions need a terminating null, which a string_view
 * does not promise.
 */
#include "navigation/impl/numbers.hpp"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace
{
locale_t classicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
} // namespace

double navLeadingReal(std::string_view text)
{
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, classicLocale());
}

std::int32_t navLeadingInteger(std::string_view text)
{
    const std::string copy(text);
    const long long value = strtoll_l(copy.c_str(), nullptr, 10, classicLocale());
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}
