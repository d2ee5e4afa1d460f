#pragma once
// Pieces of the debug print every class has: "<class> 0x<address> start" ... "<class> 0x<address> end".

#include <iosfwd>
#include <string_view>

// "0x" and the address in sixteen hexadecimal digits.
void baseWriteAddress(std::ostream& out, const void* pObject);
// One line: the class name, a blank, the address, a blank and "start" or "end".
void baseWriteDebugStart(std::ostream& out, std::string_view className, const void* pObject);
void baseWriteDebugEnd(std::ostream& out, std::string_view className, const void* pObject);
