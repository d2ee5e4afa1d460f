#pragma once
// The single-instance guard, in place of a named system mutex: a lock file of that name in the
// runtime folder, held with flock for the rest of the process (the descriptor is never closed, so
// the lock goes when the process ends, however it ends).

#include <string_view>

namespace platform::system
{
// True when this process now holds the named lock; false when another holder has it or no runtime
// folder (or lock file) can be had.
bool holdInstanceLock(std::string_view name);
} // namespace platform::system
