#pragma once
// The demo's texture folder, copies of it, and the texture manager set to search one folder alone.

#include "render/texmanager.hpp"

#include "containers/vector.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <filesystem>
#include <string>

namespace rentest
{
inline std::string demoTextures()
{
    return (testsupport::demoDir() / "models" / "textures").string();
}

// A fresh copy of the demo's textures in the folder, for tests that change or add files.
inline void copyDemoTextures(const std::string& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::copy(demoTextures(), folder);
}

inline RenTexManager& searchTexturesIn(const std::string& folder)
{
    ctl_vector<SysPathName> paths;
    paths.push_back(SysPathName(folder));
    RenTexManager& manager = RenTexManager::instance();
    manager.setSearchPaths(paths);
    return manager;
}

inline void searchDemoTextures()
{
    searchTexturesIn(demoTextures());
}
} // namespace rentest
