/*
 * Builds a text by replacing numbered markers with argument strings, and formats plain numbers as
 * text. The constructors copy the text and, when given arguments, run substitute() over it once;
 * after that the text stays as it is. substitute() relies on markerAt() to recognise a complete
 * marker, and leaves incomplete ones in the text as ordinary characters.
 */
#include "utility/mappedstring.hpp"

#include "containers/impl/elements.hpp"

#include <cstdio>
#include <ostream>

namespace
{
constexpr char MARKER = 27;

// When a complete marker starts at i: its length and its number (saturated).
bool markerAt(const string& text, std::size_t i, std::size_t& length, std::size_t& number)
{
    const std::size_t n = text.size();
    if (text[i] != MARKER || i + 1 >= n || text[i + 1] < '1' || text[i + 1] > '9')
        return false;
    number = 0;
    std::size_t j = i + 1;
    // Beyond 100000 the number stops growing, so a long row of digits cannot overflow, yet all
    // digits still count towards the marker's length.
    for (; j < n && text[j] >= '0' && text[j] <= '9'; ++j)
        number = number > 100000 ? number : number * 10 + static_cast<std::size_t>(text[j] - '0');
    if (j >= n || text[j] != MARKER)
        return false;
    // For the byte 27, "12" and the byte 27 at i = 0, j stops at 3: the length is 4 and the number
    // 12.
    length = j + 1 - i;
    return true;
}
} // namespace

UtlMappedString::UtlMappedString(std::string_view text) : pImpl_(new string(text))
{
}

UtlMappedString::UtlMappedString(std::string_view text, const string& argument) : pImpl_(new string(text))
{
    ctl_vector<string> arguments;
    arguments.push_back(argument);
    substitute(arguments);
}

UtlMappedString::UtlMappedString(std::string_view text, const ctl_vector<string>& arguments)
    : pImpl_(new string(text))
{
    substitute(arguments);
}

// Pure virtual, but a body is still needed because the destructors of derived classes call it.
UtlMappedString::~UtlMappedString()
{
    delete pImpl_;
}

void UtlMappedString::substitute(const ctl_vector<string>& arguments)
{
    string& text = *pImpl_;
    std::size_t replacements = 0;
    std::size_t i = 0;
    while (i < text.size())
    {
        std::size_t length = 0;
        std::size_t number = 0;
        if (!markerAt(text, i, length, number))
        {
            ++i;
            continue;
        }
        // i stays where it is after the removal, so the inserted argument, or the text that moved
        // up, is examined next. The size checked below no longer includes the marker.
        text.erase(i, length);
        if (number >= 1 && number <= arguments.size() && replacements < MAX_REPLACEMENTS &&
            text.size() + arguments[number - 1].size() <= MAX_LENGTH)
        {
            text.insert(i, arguments[number - 1]);
            ++replacements;
        }
    }
}

std::ostream& operator<<(std::ostream& o, const UtlMappedString& mapped)
{
    ctl_impl::printFrame(o, "UtlMappedString", &mapped, "start");
    char address[24];
    std::snprintf(address, sizeof address, "0x%016llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(mapped.pImpl_)));
    o << "pImpl_ " << address << '\n';
    ctl_impl::printFrame(o, "UtlMappedString", &mapped, "end");
    return o;
}

namespace
{
string formatted(const char* format, auto value)
{
    char text[512];
    // The format must fit the type of the value. The longest result, the largest double with six
    // decimals, has fewer than 320 characters and is not cut.
    std::snprintf(text, sizeof text, format, value);
    return string(text);
}
} // namespace

string utlIntToString(int value)
{
    return formatted("%d", value);
}

string utlLongToString(long value)
{
    return formatted("%ld", value);
}

string utlUnsignedLongToString(unsigned long value)
{
    return formatted("%lu", value);
}

string utlFloatToString(float value)
{
    return formatted("%lf", static_cast<double>(value));
}

string utlDoubleToString(double value)
{
    return formatted("%lf", value);
}
