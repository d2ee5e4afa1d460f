// The entity description file reader: a file read into a fresh model, with the crate's and the
// goblin's mesh, skin and obstacle files and the goblin's keyframe file beside it.

#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "utility/attributemaskset.hpp"
#include "world/entity.hpp"
#include "world/loading/modelfilereader.hpp"
#include "world/manager.hpp"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        SysMetaFile::setUseMetaFile(false);
        W4dManager::instance().attributeMaskSet().define("fly", 0);
        const std::filesystem::path models = fuzzsupport::demoDir() / "models";
        for (const char* name : {"cube.tqm", "box.nav", "goblin.tqm", "goblin_burn.tqm", "goblin_skin.txt"})
            std::filesystem::copy_file(models / name, fuzzsupport::workDir() / name,
                                       std::filesystem::copy_options::overwrite_existing);
        // The keyframe file that imported animation lines name.
        std::filesystem::copy_file(models / "goblin_walk.xan", fuzzsupport::workDir() / "goblin_walk.xan",
                                   std::filesystem::copy_options::overwrite_existing);
        return true;
    }();
    (void)ready;
    const std::string name = fuzzsupport::writeInput("model.edf", pData, size);
    W4dEntity entity;
    W4dModelFileReader reader;
    reader.read(&entity, SysPathName(name), string("high"));
    // The cached meshes go with each input: they must not outlive the texture store at exit.
    RenMeshManager::clear();
    return 0;
}
