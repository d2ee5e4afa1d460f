#pragma once
// The object address as the debug prints show it: "0x" and 16 hexadecimal digits.

#include <cstdint>
#include <cstdio>
#include <ostream>

namespace mexImpl
{
inline std::ostream& printAddress(std::ostream& o, const void* p)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return o << text;
}
} // namespace mexImpl
