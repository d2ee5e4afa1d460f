#include "render/mesh.hpp"

#include "maths/conventionsconverter.hpp"
#include "maths/coordsystem.hpp"
#include "render/importconventions.hpp"
#include "render/meshfilecache.hpp"
#include "render/meshimportscale.hpp"
#include "render/modelmeshset.hpp"
#include "render/tqmfile.hpp"
#include "render/vertexstore.hpp"

#include "system/pathname.hpp"

#include <strings.h>

namespace
{
// "tqm" is added to a path without an extension; any other extension is dropped. The extension
// compares without regard to case, as the files themselves are found.
SysPathName meshFilePath(const SysPathName& path)
{
    SysPathName filePath(path);
    if (!filePath.hasExtension())
        filePath.setExtension("tqm");
    else if (strcasecmp(filePath.extension().c_str(), "tqm") != 0)
        filePath.setExtension("");
    return filePath;
}

// Multiplies the pending import scale by a factor until it ends.
class ImportScaleScope
{
public:
    explicit ImportScaleScope(double factor)
        : wasSet_(RenMeshImportScale::instance().isSet()), previous_(RenMeshImportScale::instance().value())
    {
        RenMeshImportScale::instance().set((wasSet_ ? previous_ : 1.0) * factor);
    }
    ~ImportScaleScope()
    {
        RenMeshImportScale& scale = RenMeshImportScale::instance();
        scale.set(previous_);
        if (!wasSet_)
            scale.clear();
    }
    ImportScaleScope(const ImportScaleScope&) = delete;
    ImportScaleScope& operator=(const ImportScaleScope&) = delete;

private:
    bool wasSet_;
    double previous_;
};
} // namespace

void RenMesh::load(CtlCountedPtr<RenMesh>& out, const SysPathName& path, const string& meshName, double scale)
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
    const ImportScaleScope importScale(scale);
    if (!filePath.existsAsFile())
        return;
    const TqmMesh* pParsed = RenMeshFileCache::instance().findMesh(filePath, meshName);
    if (!pParsed)
        return;
    CtlCountedPtr<RenMesh> mesh;
    create(mesh);
    if (!mesh->buildFromTqm(*pParsed))
        return;
    mesh->setName(meshName);
    mesh->markBoundsOutOfDate();
    out = mesh;
}

void RenMesh::loadFromFile(const SysPathName& path, RenModelMeshSet& set)
{
    SysPathName filePath(path);
    filePath.setExtension("tqm");
    RenImportConventionsScope conventions;
    if (filePath.existsAsFile())
    {
        // A caller's own conventions win over the file's.
        if (!renImportConventionsOverridden())
        {
            RenMeshFileCache& cache = RenMeshFileCache::instance();
            cache.load(filePath);
            if (cache.file())
                conventions.set(cache.file()->conventions());
        }
        RenMeshFileCache::instance().buildModel(filePath, set);
    }
    set.convertConventions(
        MexConventionsConverter(renImportConventionsCurrent(), MexCoordSystem::instance().conventions()));
}
