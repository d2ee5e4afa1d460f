#pragma once
// The screens' benchmarks run in a copy of the build's game root (the demo with its packed archive,
// read through the archive) in a fresh temporary folder, which also holds their settings, data and
// cache folders, as the game names itself in the settings, windowed. VL2_BUILD_DIR names the build.

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"

#include <cstdlib>
#include <filesystem>

namespace benchscreens
{
// Enters the copy; the folder to remove afterwards, empty when none could be made.
inline std::filesystem::path enterGameRootCopy()
{
    namespace fs = std::filesystem;
    char folder[] = "/tmp/vl2bench.XXXXXX";
    if (!mkdtemp(folder))
        return {};
    const fs::path root = fs::path(folder) / "gameroot";
    fs::copy(fs::path(VL2_BUILD_DIR) / "gameroot", root, fs::copy_options::recursive);
    for (const char* name : {"config", "data", "cache"})
        fs::create_directories(fs::path(folder) / name);
    setenv("VELMORA2_CONFIG_DIR", (fs::path(folder) / "config").c_str(), 1);
    setenv("VELMORA2_DATA_DIR", (fs::path(folder) / "data").c_str(), 1);
    setenv("VELMORA2_CACHE_DIR", (fs::path(folder) / "cache").c_str(), 1);
    fs::current_path(root);
    SysMetaFile::setMetaFileName(SysPathName("VL2.met"));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    SysRegistry& registry = SysRegistry::instance();
    registry.setCompanyName("Orvane");
    registry.setProductName("Velmora 2");
    registry.setIntegerValue("display", "windowed mode", 1, SysRegistry::CURRENT_USER);
    return folder;
}

// Leaves the copy and removes the folder.
inline void removeGameRootCopy(const std::filesystem::path& folder)
{
    std::filesystem::current_path(folder.parent_path());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
} // namespace benchscreens
