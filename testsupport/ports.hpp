#pragma once
// The session layer's port range of a test or fuzz program, which no other such program on the
// machine holds at the same time.

#include <string>

namespace testsupport
{
// One of 399 ranges of 32 ports from 20000 to 32767 (below the kernel's ephemeral ports, which
// start at 32768), locked through a file named after it until the process ends; its first port, as
// text. A random one when no file can be locked.
std::string reservePortBase();
} // namespace testsupport
