// The mesh description (.tqm) reader: the input is a mesh file, read as the game reads a model,
// every mesh of the file built into a model's mesh set for the device.

#include "render/mesh.hpp"
#include "render/meshfilecache.hpp"
#include "render/modelmeshset.hpp"

#include "renderfuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    renderfuzz::device();
    const std::string name = fuzzsupport::writeInput("model.tqm", pData, size);
    // The cache holds the last file read by its path: let go of the last input first.
    RenMeshFileCache::instance().load(SysPathName("none.tqm"));
    RenModelMeshSet set;
    RenMesh::loadFromFile(SysPathName(name), set);
    return 0;
}
