#pragma once
// The test's working folder as a game root with the fog-of-war texture definition, so that the game
// GUI manager builds its display: the demo's definition with its folder when the demo has one, else
// an empty file of that name.

#include "system/pathname.hpp"

#include "testsupport/testfolder.hpp"

#include <filesystem>
#include <string>

inline void makeGameRootWithFogTexture()
{
    const std::filesystem::path demo = testsupport::demoDir();
    const SysPathName definition(std::string_view((demo / "Models/FoW/FoW.gtd").string()));
    if (!definition.existsAsFile())
    {
        testsupport::writeFile("Models/FoW/FoW.gtd", "");
        return;
    }
    const std::filesystem::path folder = definition.realPath().parent_path();
    const std::filesystem::path relative = std::filesystem::relative(folder, demo);
    std::filesystem::create_directories(relative);
    std::filesystem::copy(folder, relative,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}
