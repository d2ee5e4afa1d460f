/*
 * Works out the test paths from the environment at each call, so a changed variable counts from
 * the next call on. The other folders are joined onto the root, source or build folder without a
 * check that they exist. Two helpers move whole files as raw bytes.
 */
#include "testsupport/testfolder.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport
{
namespace
{
std::filesystem::path fromEnv(const char* name, const std::filesystem::path& fallback)
{
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value && *value ? std::filesystem::path(value) : fallback;
}
} // namespace

std::filesystem::path testRoot()
{
    return fromEnv("VL2_TEST_ROOT", std::filesystem::temp_directory_path());
}

std::filesystem::path workDir()
{
    return testRoot() / "work";
}

std::filesystem::path sourceDir()
{
    return fromEnv("VL2_SOURCE_DIR", std::filesystem::path(VL2_SOURCE_DIR_DEFAULT));
}

std::filesystem::path demoDir()
{
    return sourceDir() / "demo";
}

std::filesystem::path buildDir()
{
    return fromEnv("VL2_BUILD_DIR", std::filesystem::path(VL2_BUILD_DIR_DEFAULT));
}

std::filesystem::path gameRootDir()
{
    return buildDir() / "gameroot";
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& contents)
{
    // A bare name such as a.txt has no parent to create.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}
} // namespace testsupport
