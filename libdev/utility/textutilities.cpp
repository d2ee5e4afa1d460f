/*
 * Converts text to numbers, tests the shape of tokens, changes case and passes information texts
 * to the global reporters. Both readers of doubles first measure the decimal number with one
 * shared scanner, and only then let the C library convert a copy of it. The strict conversions
 * write the result only when they succeed, so a caller's value survives a failure. Characters are
 * classified by fixed ASCII ranges, which keeps the outcome independent of the program's locale.
 */
#include "utility/textutilities.hpp"

#include "base/progressreporter.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace
{
// Compares with the ASCII range instead of calling std::isdigit, which must not be given a
// negative char.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// White space in the sense of the classic character classes.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Created at the first call and kept until the program ends, so callers must not free it. The
// initialisation of a local static runs once even when several threads arrive together.
locale_t classicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The length of the longest leading decimal number: [+-] digits [. digits] or [+-] . digits,
// then an optional exponent (a letter of the given ones, [+-], digits); 0 when there is none.
std::size_t decimalPrefixLength(std::string_view text, std::string_view exponentLetters)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counts digits on both sides of the point together, so "7." and ".5" are numbers and "." is
    // not.
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.')
    {
        std::size_t j = i + 1;
        while (j < text.size() && isDigit(text[j]))
            ++j, ++digits;
        if (digits > 0)
            i = j;
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && exponentLetters.find(text[i]) != std::string_view::npos)
    {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        // The exponent counts only if at least one digit follows. For "2e+" j ends where it
        // started, i stays at 1, and the prefix is just "2".
        const std::size_t exponentStart = j;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        if (j > exponentStart)
            i = j;
    }
    return i;
}

// The whole text is one decimal number, with an exponent letter e, E, d or D.
bool isDecimalFloat(std::string_view text)
{
    return !text.empty() && decimalPrefixLength(text, "eEdD") == text.size();
}
} // namespace

void utlToUpper(string& text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

void utlToLower(string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

bool utlStringToDouble(std::string_view text, double* pResult)
{
    if (text.empty())
    {
        *pResult = 0.0;
        return true;
    }
    // The shape is checked first because strtod by itself would skip leading white space and take
    // "inf" or hexadecimal digits.
    if (!isDecimalFloat(text))
        return false;
    // The copy supplies the terminating null that a string_view does not promise, and can be
    // altered: "1.5d3" becomes "1.5e3", since strtod does not know d as an exponent letter.
    string copy(text);
    for (char& c : copy)
        if (c == 'd' || c == 'D')
            c = 'e';
    *pResult = strtod_l(copy.c_str(), nullptr, classicLocale());
    return true;
}

double utlLeadingDecimal(std::string_view text)
{
    const std::size_t length = decimalPrefixLength(text, "eE");
    if (length == 0)
        return 0.0;
    // Cutting at the measured length matters: given all of "0x10", strtod would read 16, while the
    // prefix "0" gives 0.
    const string copy(text.substr(0, length));
    return strtod_l(copy.c_str(), nullptr, classicLocale());
}

std::int32_t utlLeadingInteger(std::string_view text)
{
    const bool negative = !text.empty() && text[0] == '-';
    std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // The magnitude stops growing one past the largest value.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t magnitude = 0;
    // Cutting at every digit keeps the magnitude at 2147483648 or less, so the next multiplication
    // by 10 cannot overflow 64 bits however long the text is.
    for (; i < text.size() && isDigit(text[i]); ++i)
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), limit);
    // The limit is one more than the largest value because the negative side reaches one further:
    // "-99999999999" becomes -2147483648, while the same digits without a sign are cut to
    // 2147483647.
    return static_cast<std::int32_t>(negative ? -magnitude : std::min(magnitude, limit - 1));
}

bool utlStringToLong(std::string_view text, std::int32_t* pResult, int base)
{
    if (text.empty())
    {
        *pResult = 0;
        return true;
    }
    // strtoll would silently skip white space in front. White space at the end is caught below,
    // because the conversion stops before it.
    if (isSpace(text.front()))
        return false;
    const string copy(text);
    char* pEnd = nullptr;
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), &pEnd, base);
    // Fails when characters are left over, as in "12a", or when nothing was converted, as in "-",
    // where the end pointer stays at the start.
    if (pEnd != copy.c_str() + copy.size() || pEnd == copy.c_str())
        return false;
    // strtoll cuts at the limits of long long by itself, so even a number of 23 digits arrives
    // here as a large value with the right sign and is then cut to 32 bits.
    if (value > std::numeric_limits<std::int32_t>::max())
        *pResult = std::numeric_limits<std::int32_t>::max();
    else if (value < std::numeric_limits<std::int32_t>::min())
        *pResult = std::numeric_limits<std::int32_t>::min();
    else
        *pResult = static_cast<std::int32_t>(value);
    return true;
}

bool utlStringToUnsigned(std::string_view text, std::uint32_t* pResult, int base)
{
    if (text.empty())
    {
        *pResult = 0;
        return true;
    }
    if (isSpace(text.front()))
        return false;
    // The magnitude is read as 32 bits; a minus sign then negates it in 32 bits.
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+')
        text.remove_prefix(1);
    // With the sign removed, strtoull would still accept white space or a second sign, so "- 1"
    // and "+-1" are refused here. Letters may come first because bases above 10 use them as
    // digits.
    if (text.empty() || !(isDigit(text.front()) || isLetter(text.front())))
        return false;
    const string copy(text);
    char* pEnd = nullptr;
    // strtoull sets errno on overflow but does not clear it otherwise; an ERANGE left from earlier
    // would make a good value take the limit below.
    errno = 0;
    const unsigned long long magnitude = std::strtoull(copy.c_str(), &pEnd, base);
    if (pEnd != copy.c_str() + copy.size() || pEnd == copy.c_str())
        return false;
    // The limit applies before the sign: "-4294967296" gives 4294967295, not 0.
    if (errno == ERANGE || magnitude > std::numeric_limits<std::uint32_t>::max())
        *pResult = std::numeric_limits<std::uint32_t>::max();
    else
    {
        // Negation is unsigned and wraps: "-1" gives 0 - 1 = 4294967295.
        const auto value = static_cast<std::uint32_t>(magnitude);
        *pResult = negative ? static_cast<std::uint32_t>(0u - value) : value;
    }
    return true;
}

bool utlIsIdentifier(std::string_view text)
{
    if (text.empty() || !(isLetter(text.front()) || text.front() == '_'))
        return false;
    // The text is known to hold a character, so substr(1) cannot throw; for "_" it is empty and
    // the loop accepts it.
    for (char c : text.substr(1))
        if (!(isLetter(c) || isDigit(c) || c == '_'))
            return false;
    return true;
}

bool utlIsDecimal(std::string_view text)
{
    if (text.empty() || !(text.front() == '+' || text.front() == '-' || isDigit(text.front())))
        return false;
    bool point = false;
    for (std::size_t i = 1; i < text.size(); ++i)
    {
        if (isDigit(text[i]))
            continue;
        // Refuses a character other than a point, a second point as in "1.2.3", and a point at the
        // end as in "3.".
        if (text[i] != '.' || point || i + 1 == text.size())
            return false;
        point = true;
    }
    return true;
}

void utlReportInformation(const char* pText)
{
    if (hasErrorReporter())
        errorReporter().information(pText, 0);
}

void utlReportInformationLevel1(const char* pText)
{
    if (hasErrorReporter())
        errorReporter().information(pText, 1);
}

void utlReportInformationLevel2(const char* pText)
{
    if (hasErrorReporter())
        errorReporter().information(pText, 2);
}

void utlProgressInformationLevel5(const char* pText)
{
    // Asks for the progress reporter, which is set apart from the error reporter, so either may be
    // present without the other.
    if (hasCurrentProgressReporter())
        currentProgressReporter().information(pText, 5);
}

void utlProgressInformationLevel6(const char* pText)
{
    if (hasCurrentProgressReporter())
        currentProgressReporter().information(pText, 6);
}
