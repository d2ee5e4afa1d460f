#include "network/guid.hpp"

#include <cstdio>
#include <ostream>

namespace
{
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of the digits text[from, from + count); false when one is not hexadecimal.
bool hexValue(std::string_view text, std::size_t from, std::size_t count, std::uint32_t* pValue)
{
    std::uint32_t value = 0;
    for (std::size_t i = from; i < from + count; ++i)
    {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    *pValue = value;
    return true;
}
} // namespace

bool netReadGuid(std::string_view text, NetGuid* pGuid)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    NetGuid guid;
    std::uint32_t v = 0;
    if (!hexValue(text, 0, 8, &v))
        return false;
    guid.data1 = v;
    if (!hexValue(text, 9, 4, &v))
        return false;
    guid.data2 = static_cast<std::uint16_t>(v);
    if (!hexValue(text, 14, 4, &v))
        return false;
    guid.data3 = static_cast<std::uint16_t>(v);
    // The fourth group gives bytes 0 and 1, the fifth bytes 2 to 7.
    const std::size_t starts[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (std::size_t i = 0; i < 8; ++i)
    {
        if (!hexValue(text, starts[i], 2, &v))
            return false;
        guid.data4[i] = static_cast<std::uint8_t>(v);
    }
    *pGuid = guid;
    return true;
}

std::string netGuidText(const NetGuid& g)
{
    char text[64];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%0X%0X%0X%0X%0X%0X%0X%0X}", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

std::ostream& netPrintGuid(std::ostream& out, const NetGuid& guid) { return out << netGuidText(guid); }
