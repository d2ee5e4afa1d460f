#pragma once
// The per-user folders the game writes at run time, never inside its (read-only) game root:
// - dataFolder: what the player keeps (saved games, screenshots):
//   $VELMORA2_DATA_DIR; else $XDG_DATA_HOME/velmora2; else ~/.local/share/velmora2.
// - cacheFolder: what the game can make again (caches, the load-step timings):
//   $VELMORA2_CACHE_DIR; else $XDG_CACHE_HOME/velmora2; else ~/.cache/velmora2.
// A relative XDG folder is ignored, as the XDG rules say. Missing folders of the chosen path are
// made with mode 0700; an existing one is used as it is.

#include <filesystem>

namespace platform::system
{
// The folder, or an empty path when it cannot be had (no home, no permission).
std::filesystem::path dataFolder();
std::filesystem::path cacheFolder();
} // namespace platform::system
