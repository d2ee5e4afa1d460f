#include "render/mesh.hpp"

#include "render/vertexstore.hpp"

#include "system/pathname.hpp"

namespace
{
// "tqm" is added to a path without an extension; any other extension is dropped.
SysPathName meshFilePath(const SysPathName& path)
{
    SysPathName filePath(path);
    if (!filePath.hasExtension())
        filePath.setExtension("tqm");
    else if (!(filePath.extension() == "tqm"))
        filePath.setExtension("");
    return filePath;
}
} // namespace

void RenMesh::load(CtlCountedPtr<RenMesh>& out, const SysPathName& path, const string&, double)
{
    out.reset();
    const SysPathName filePath = meshFilePath(path);
    // The meshes of one file share one vertex store: a new file starts new stores.
    static SysPathName previous;
    if (!(filePath == previous))
    {
        renVertexStores().resetAll();
        previous = filePath;
    }
    if (!filePath.existsAsFile())
        return;
    // Building the named mesh from the file's records is the mesh-file reader's part.
}
