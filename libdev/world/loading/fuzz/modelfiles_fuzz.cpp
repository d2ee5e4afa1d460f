// The model file readers chosen by extension: the input read as a level-of-detail file when its
// first byte is even, else as a composite description file, with the demo's mesh files beside it.

#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entity.hpp"
#include "world/loading/entityfilereader.hpp"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        const std::filesystem::path models = fuzzsupport::demoDir() / "models";
        for (const char* name : {"cube.tqm", "goblin.tqm", "goblin_burn.tqm", "shadow.tqm", "shadow.lod"})
            std::filesystem::copy_file(models / name, fuzzsupport::workDir() / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const char* name = pData[0] % 2 == 0 ? "model.lod" : "model.cdf";
    const std::string path = fuzzsupport::writeInput(name, pData + 1, size - 1);
    W4dEntity entity;
    W4dEntityFileReader reader;
    reader.readFile(&entity, SysPathName(path), string());
    // The cached meshes go with each input: they must not outlive the texture store at exit.
    RenMeshManager::clear();
    return 0;
}
