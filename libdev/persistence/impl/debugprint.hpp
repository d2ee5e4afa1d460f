#pragma once
// The opening and closing lines of the house debug print: the class name, a blank, the object's
// address and " start" or " end".

#include <cstdint>
#include <cstdio>
#include <ostream>

namespace perdebug
{
inline std::ostream& address(std::ostream& o, const void* p)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return o << text;
}

inline std::ostream& start(std::ostream& o, const char* className, const void* p)
{
    o << className << ' ';
    return address(o, p) << " start\n";
}

inline std::ostream& end(std::ostream& o, const char* className, const void* p)
{
    o << className << ' ';
    return address(o, p) << " end\n";
}
} // namespace perdebug
