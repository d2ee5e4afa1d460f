#pragma once
// The house debug print's frame lines, and an address as the print shows it.

#include "base/debugprint.hpp"

#include <ostream>

namespace perdebug
{
inline std::ostream& address(std::ostream& o, const void* p)
{
    baseWriteAddress(o, p);
    return o;
}

inline std::ostream& start(std::ostream& o, const char* className, const void* p)
{
    baseWriteDebugStart(o, className, p);
    return o;
}

inline std::ostream& end(std::ostream& o, const char* className, const void* p)
{
    baseWriteDebugEnd(o, className, p);
    return o;
}
} // namespace perdebug
