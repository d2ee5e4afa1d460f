/*
 * Writes the start and end lines of debug prints, both built on baseWriteAddress.
 */
#include "base/debugprint.hpp"

#include <cstdint>
#include <cstdio>
#include <ostream>

void baseWriteAddress(std::ostream& out, const void* pObject)
{
    // Holds "0x", sixteen digits and the terminator, 19 bytes in all. The zero padding gives
    // addresses one width.
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pObject)));
    out << text;
}

void baseWriteDebugStart(std::ostream& out, std::string_view className, const void* pObject)
{
    out << className << ' ';
    baseWriteAddress(out, pObject);
    out << " start" << std::endl;
}

void baseWriteDebugEnd(std::ostream& out, std::string_view className, const void* pObject)
{
    out << className << ' ';
    baseWriteAddress(out, pObject);
    out << " end" << std::endl;
}
