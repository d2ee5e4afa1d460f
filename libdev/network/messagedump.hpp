#pragma once
// The debug dump of a message's bytes: per byte "index:value" and the byte as a character when it is
// a letter or digit, else "?", each entry followed by a blank; a newline ends the dump.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

void netDumpMessage(std::ostream& out, const std::uint8_t* pBytes, std::size_t length);
