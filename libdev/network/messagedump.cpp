/*
 * Writes a message as readable text in one pass: bytes 65 and 0 give "0:65 A 1:0 ? ".
 */
#include "network/messagedump.hpp"

#include <ostream>

void netDumpMessage(std::ostream& out, const std::uint8_t* pBytes, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        // Without the cast the stream would print the byte as a character.
        out << i << ":" << static_cast<unsigned>(pBytes[i]) << " ";
        const std::uint8_t c = pBytes[i];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            out << static_cast<char>(pBytes[i]) << " ";
        else
            out << "? ";
    }
    out << "\n";
}
