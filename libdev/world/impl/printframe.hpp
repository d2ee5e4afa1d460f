#pragma once
// The frame of the scene graph's debug prints: "Start <class> <address>" and
// "End   <class> <address>", each on a line of its own.

#include "base/debugprint.hpp"

#include <ostream>
#include <string_view>

namespace w4dimpl
{
inline void printStart(std::ostream& out, std::string_view className, const void* pObject)
{
    out << "Start " << className << ' ';
    baseWriteAddress(out, pObject);
    out << '\n';
}

inline void printEnd(std::ostream& out, std::string_view className, const void* pObject)
{
    out << "End   " << className << ' ';
    baseWriteAddress(out, pObject);
    out << '\n';
}
} // namespace w4dimpl
