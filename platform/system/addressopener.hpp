#pragma once
// Opening a web address with the desktop's opener, in place of the shell's "open" verb.
//
// - The opener is "xdg-open", found on the PATH and started directly (posix_spawnp, never through a
//   shell) with the address as its one argument and this process's environment.
// - Only web addresses are handed over: one beginning "http://" or "https://" (in any case). The
//   opener starts whatever handler matches, local files and programs included, so anything else is
//   refused without starting it.
// - The call waits for the opener: the address was accepted when it exits with status 0. No opener
//   on the PATH, a non-zero status or an end by a signal is a failure.

#include <string_view>

namespace platform::system
{
// True when the opener accepted the address.
bool openAddress(std::string_view address);
} // namespace platform::system
