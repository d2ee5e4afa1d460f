#pragma once

#include <cstdint>
#include <iomanip>
#include <ostream>

namespace ctl_impl
{
// "name 0x<address> start" or "... end", the frame of every debug print.
inline void printFrame(std::ostream& out, const char* name, const void* address, const char* what)
{
    const std::ios_base::fmtflags flags = out.flags();
    out << name << " 0x" << std::hex << std::setw(16) << std::setfill('0')
        << reinterpret_cast<std::uintptr_t>(address) << ' ' << what << '\n';
    out.flags(flags);
    out.fill(' ');
}
} // namespace ctl_impl
