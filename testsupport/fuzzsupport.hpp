#pragma once
// What every fuzz harness shares: a fresh temporary folder per process (settings, runtime folder,
// the user's data and cache folders and the working folder inside it, as the test main makes
// them, removed at exit) and the input written to a file there for the readers that take a path.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzzsupport
{
// Makes the folder on the first call and works in it; the working folder.
const std::filesystem::path& workDir();
// The demo game root of the source tree.
std::filesystem::path demoDir();
// Copies a folder of the demo game root (as "sounds") into the working folder once, for readers
// that name files inside the game root.
void copyDemoFolder(std::string_view folder);
// Keeps the graphics libraries that SDL opens and closes mapped, so that the leak suppressions of
// their allocations apply at exit (harnesses that make a device call it first).
void keepGraphicsLibrariesLoaded();
// Writes the input to <work>/<name> (replacing it) and returns the name, relative to the work folder.
std::string writeInput(std::string_view name, const std::uint8_t* pData, std::size_t size);
} // namespace fuzzsupport
