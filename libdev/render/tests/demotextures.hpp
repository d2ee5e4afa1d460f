#pragma once
// The demo's texture folder, and the texture manager set to search it alone.

#include "render/texmanager.hpp"

#include "containers/vector.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <string>

namespace rentest
{
inline std::string demoTextures()
{
    return (testsupport::demoDir() / "models" / "textures").string();
}

inline void searchDemoTextures()
{
    ctl_vector<SysPathName> paths;
    paths.push_back(SysPathName(demoTextures()));
    RenTexManager::instance().setSearchPaths(paths);
}
} // namespace rentest
