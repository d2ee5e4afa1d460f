#include "render/meshfilecache.hpp"

#include "render/tqmfile.hpp"
#include "render/tqmreader.hpp"

#include <fstream>
#include <ostream>

RenMeshFileCache& RenMeshFileCache::instance()
{
    static RenMeshFileCache cache;
    return cache;
}

RenMeshFileCache::RenMeshFileCache() = default;
RenMeshFileCache::~RenMeshFileCache() = default;

void RenMeshFileCache::load(const SysPathName& path)
{
    if (pFile_ && path_ == path)
        return;
    pFile_.reset();
    path_ = SysPathName();

    std::ifstream in(path.realPath(), std::ios::binary);
    TqmReadResult result = tqmRead(in);
    if (result.status() == TqmReadResult::READ)
    {
        pFile_ = result.takeFile();
        path_ = path;
    }
}

const TqmMesh* RenMeshFileCache::findMesh(const SysPathName& path, std::string_view meshName)
{
    load(path);
    if (!pFile_)
        return nullptr;
    for (const TqmMeshHandle& handle : pFile_->meshes())
        if (std::string_view(handle.mesh().name().c_str(), handle.mesh().name().size()) == meshName)
            return &handle.mesh();
    return nullptr;
}

std::ostream& operator<<(std::ostream& out, const RenMeshFileCache& cache)
{
    out << "RenMeshFileCache " << cache.path_;
    if (cache.pFile_)
        out << " meshes " << cache.pFile_->meshes().size();
    return out;
}
