#pragma once
// The headless device a render benchmark draws on, its settings kept in a folder of the
// temporary directory so that the machine's own stay untouched.

#include "render/device.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>

inline std::unique_ptr<RenDevice> makeBenchDevice(const char* settingsFolder, int width, int height)
{
    const std::filesystem::path config = std::filesystem::temp_directory_path() / settingsFolder;
    std::filesystem::create_directories(config);
    setenv("VELMORA2_CONFIG_DIR", config.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return std::make_unique<RenDevice>(nullptr, true, width, height);
}
