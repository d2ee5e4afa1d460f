#pragma once
// The single-instance guard, in place of a named system mutex: a lock file of that name in the
// runtime folder, held with flock for the rest of the process. A clean end removes the file; after
// any other end the lock goes with the process and the file left behind is taken over.

#include <string_view>

namespace platform::system
{
// True when this process now holds the named lock; false when another holder has it or no runtime
// folder (or lock file) can be had.
bool holdInstanceLock(std::string_view name);
// Removes the lock file this process holds and lets the lock go; nothing when it holds none.
void releaseInstanceLock(std::string_view name);
} // namespace platform::system
