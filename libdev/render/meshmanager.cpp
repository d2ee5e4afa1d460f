/*
 * Serves meshes from one map keyed by file path, mesh name and scale, and loads a mesh the first
 * time its id is asked for. The static functions forward to the singleton, where get looks up the
 * id and calls the virtual create on a miss.
 */
#include "render/meshmanager.hpp"

#include "render/materialmanager.hpp"
#include "render/mesh.hpp"
#include "render/texmanager.hpp"

#include <ostream>

// The cached meshes hold materials and textures: their managers are made first, so that they
// are destroyed after this one at exit.
RenMeshManager::RenMeshManager()
{
    RenMaterialManager::instance();
    RenTexManager::instance();
}

RenMeshManager::~RenMeshManager() = default;

RenMeshManager& RenMeshManager::instance()
{
    static RenMeshManager manager;
    return manager;
}

void RenMeshManager::loadMesh(CtlCountedPtr<RenMesh>& out, const SysPathName& path, const string& meshName,
                              double scale)
{
    // Replaces whatever the caller's pointer held, with null when the mesh could not be loaded.
    out = instance().get(RenMeshId(path, meshName, scale));
}

void RenMeshManager::clear()
{
    instance().eraseAll();
}

CtlCountedPtr<RenMesh> RenMeshManager::get(const RenMeshId& id)
{
    const auto found = cache_.find(id);
    // Finding the entry is what counts, not its pointer: a null one is returned as it is, without
    // another load.
    if (found != cache_.end())
        return found->second;
    CtlCountedPtr<RenMesh> mesh = create(id);
    // Stored only after create returns, so an exception from it leaves no entry and the next
    // request tries again.
    cache_.emplace(id, mesh);
    return mesh;
}

CtlCountedPtr<RenMesh> RenMeshManager::create(const RenMeshId& id)
{
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::load(mesh, id.path(), id.fullMeshName(), id.scale());
    return mesh;
}

std::ostream& operator<<(std::ostream& out, const RenMeshManager& manager)
{
    out << "RenMeshManager start" << std::endl;
    for (const RenMeshCacheEntry& entry : manager.cache_)
        out << entry.first << (entry.second.isSet() ? " loaded" : " not loaded") << std::endl;
    out << "RenMeshManager end" << std::endl;
    return out;
}
