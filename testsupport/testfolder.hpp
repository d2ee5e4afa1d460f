#pragma once
// Paths every test program may rely on. The test main makes a fresh temporary folder per
// test process, sets VELMORA2_CONFIG_DIR, VELMORA2_RUNTIME_DIR, VELMORA2_DATA_DIR and
// VELMORA2_CACHE_DIR inside it and works in it.

#include <filesystem>
#include <string>

namespace testsupport
{
// The fresh folder of this test process (the parent of the working folder).
std::filesystem::path testRoot();
// The working folder (the current directory when the test starts).
std::filesystem::path workDir();
// The source tree and its demo game root.
std::filesystem::path sourceDir();
std::filesystem::path demoDir();
// The build folder, and its game root: demo/'s content with the packed archive "VL2.met" beside it.
std::filesystem::path buildDir();
std::filesystem::path gameRootDir();
// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& contents);
} // namespace testsupport
