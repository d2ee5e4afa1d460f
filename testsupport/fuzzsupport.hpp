#pragma once
// What every fuzz harness shares: a fresh temporary folder per process (settings, runtime folder
// and the working folder inside it, as the test main makes them, removed at exit) and the input
// written to a file there for the readers that take a path.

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
// Writes the input to <work>/<name> (replacing it) and returns the name, relative to the work folder.
std::string writeInput(std::string_view name, const std::uint8_t* pData, std::size_t size);
} // namespace fuzzsupport
