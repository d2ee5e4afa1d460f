#pragma once

// The process-wide cache of meshes read from mesh files: every request for the same mesh of the
// same file at the same scale yields the same mesh. A mesh that cannot be read is cached as a
// null pointer and not asked for again until the cache is cleared.

#include "render/meshid.hpp"

#include "containers/countedptr.hpp"

#include <iosfwd>
#include <map>
#include <utility>

class RenMesh;

using RenMeshCacheEntry = std::pair<const RenMeshId, CtlCountedPtr<RenMesh>>;

class RenMeshManager
{
public:
    static RenMeshManager& instance();

    static void loadMesh(CtlCountedPtr<RenMesh>& out, const SysPathName& path, const string& meshName, double scale);
    // Drops the singleton's references; meshes held elsewhere live on.
    static void clear();

    RenMeshManager(const RenMeshManager&) = delete;
    RenMeshManager& operator=(const RenMeshManager&) = delete;
    virtual ~RenMeshManager();

    // The cached pointer, or the result of create cached first.
    virtual CtlCountedPtr<RenMesh> get(const RenMeshId& id);
    // Makes the mesh of an id not in the cache: the id's mesh of its file, at its scale.
    virtual CtlCountedPtr<RenMesh> create(const RenMeshId& id);

    void eraseAll() { cache_.clear(); }
    std::size_t nEntries() const { return cache_.size(); }

    friend std::ostream& operator<<(std::ostream& out, const RenMeshManager& manager);

protected:
    RenMeshManager();

private:
    std::map<RenMeshId, CtlCountedPtr<RenMesh>> cache_;
};
