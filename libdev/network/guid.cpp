/*
 * Reads GUID text through the platform's session parser and formats GUIDs for printing.
 */
#include "network/guid.hpp"

#include "platform/session/lobby.hpp"

#include <cstdio>
#include <ostream>

bool netReadGuid(std::string_view text, NetGuid* pGuid) { return platform::session::parseGuid(text, pGuid); }

std::string netGuidText(const NetGuid& g)
{
    // The longest text is 37 characters and the terminator, when all eight final bytes take two
    // digits.
    char text[64];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%0X%0X%0X%0X%0X%0X%0X%0X}", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

std::ostream& netPrintGuid(std::ostream& out, const NetGuid& guid) { return out << netGuidText(guid); }
