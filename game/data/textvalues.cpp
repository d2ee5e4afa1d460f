/*
 * Makes case-converted copies of words and reads the number at the front of a word. Both number
 * readings walk over an optional sign and digits and stop at the first character that does not
 * fit, so they never fail: without a usable digit they give 0.
 */
#include "game/data/textvalues.hpp"

#include "utility/textutilities.hpp"

#include <cctype>
#include <limits>

namespace
{
bool isDigit(char c)
{
    // The cast is needed because isdigit is undefined for negative values, which a plain char can
    // hold.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::size_t skipDigits(std::string_view text, std::size_t i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}
} // namespace

string vlPhysUpperCased(std::string_view word)
{
    string copy(word);
    utlToUpper(copy);
    return copy;
}

string vlPhysLowerCased(std::string_view word)
{
    string copy(word);
    utlToLower(copy);
    return copy;
}

std::int32_t vlPhysLeadingInt(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // One above the largest int, the magnitude of the smallest one. Digits stop being added once
    // the value reaches it, so the 64-bit value cannot overflow however long the text is.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && isDigit(text[i]); ++i)
        if (value < limit)
            value = value * 10 + (text[i] - '0');
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

double vlPhysLeadingDouble(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t integerEnd = skipDigits(text, i);
    std::size_t end = integerEnd;
    bool anyDigit = integerEnd > i;
    if (end < text.size() && text[end] == '.')
    {
        const std::size_t fractionEnd = skipDigits(text, end + 1);
        anyDigit = anyDigit || fractionEnd > end + 1;
        end = fractionEnd;
    }
    // Catches a lone sign or dot, and words such as "inf".
    if (!anyDigit)
        return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E'))
    {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        const std::size_t exponentEnd = skipDigits(text, exponent);
        // An exponent counts only with digits: "2e" stays 2, while "1e+1z" is cut to "1e+1" and
        // gives 10.
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    double value = 0.0;
    return utlStringToDouble(text.substr(0, end), &value) ? value : 0.0;
}
