#pragma once
// The per-user runtime folder: the home of the viewer socket and the single-instance lock.
//
// $VELMORA2_RUNTIME_DIR when set; else $XDG_RUNTIME_DIR/velmora2; else /tmp/velmora2-<uid>.
// The last two are created with mode 0700 when missing; a folder found under /tmp is used only
// when it is a real folder (not a link) owned by this user with no access for anyone else.

#include <filesystem>

namespace platform::system
{
// The folder, or an empty path when no private folder can be had.
std::filesystem::path runtimeFolder();
} // namespace platform::system
