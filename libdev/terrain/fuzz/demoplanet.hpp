#pragma once
// The demo planet in the harness's working folder: its level description, tile models and
// textures, the grass mesh they share, and a scene to build levels into.

#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <filesystem>

inline W4dScene* fuzzDemoPlanetScene(bool withPreProcessedFolder)
{
    namespace fs = std::filesystem;
    SysMetaFile::setUseMetaFile(false);
    const fs::path work = fuzzsupport::workDir();
    fs::create_directories(work / "models/planets");
    if (withPreProcessedFolder)
        fs::create_directories(work / "pdata");
    fs::copy_file(fuzzsupport::demoDir() / "models/ground.tqm", work / "models/ground.tqm",
                  fs::copy_options::overwrite_existing);
    fs::copy(fuzzsupport::demoDir() / "models/planets/greenvale", work / "models/planets/greenvale",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return new W4dScene(new W4dRoot(1));
}
