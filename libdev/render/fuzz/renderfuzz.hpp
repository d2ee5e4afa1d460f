#pragma once
// What the renderer's harnesses share: the working folder, data files read from disk, and for the
// readers that load textures, one headless device for the whole run with the demo textures on
// the search path.

#include "render/device.hpp"
#include "render/texmanager.hpp"

#include "containers/vector.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>
#include <memory>

namespace renderfuzz
{
inline void useDiskFiles()
{
    fuzzsupport::workDir();
    SysMetaFile::setUseMetaFile(false);
    // A folder among the names a file may include or name.
    std::filesystem::create_directories(fuzzsupport::workDir() / "data");
}

inline RenDevice& device()
{
    static RenDevice* pDevice = [] {
        useDiskFiles();
        fuzzsupport::keepGraphicsLibrariesLoaded();
        // Never destroyed: textures of the readers' caches outlive the run.
        auto* pMade = new RenDevice(nullptr, true, 64, 48);
        const std::filesystem::path demo = fuzzsupport::demoDir();
        ctl_vector<SysPathName> paths;
        for (const std::filesystem::path& folder :
             {demo / "models" / "textures", demo / "models" / "gui" / "cursors", demo / "models" / "fow", demo})
            paths.push_back(SysPathName(folder.string()));
        RenTexManager::instance().setSearchPaths(paths);
        return pMade;
    }();
    return *pDevice;
}
} // namespace renderfuzz
