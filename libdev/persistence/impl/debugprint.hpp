#pragma once
// The house debug print's frame lines, and an address as the print shows it.

#include "containers/impl/elements.hpp"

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
    ctl_impl::printFrame(o, className, p, "start");
    return o;
}

inline std::ostream& end(std::ostream& o, const char* className, const void* p)
{
    ctl_impl::printFrame(o, className, p, "end");
    return o;
}
} // namespace perdebug
