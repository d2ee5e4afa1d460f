/*
 * Keeps one parsed mesh file in memory and answers requests from it. Both findMesh and buildModel
 * go through load first, so asking for another path replaces the held file for all users of the
 * single instance. What they read belongs to that file, and a mesh pointer should not be kept
 * across a load of a different path.
 */
#include "render/meshfilecache.hpp"

#include "render/meshid.hpp"
#include "render/modelmeshset.hpp"
#include "render/tqmfile.hpp"
#include "render/tqmreader.hpp"

#include <fstream>
#include <map>
#include <ostream>
#include <string_view>
#include <vector>

RenMeshFileCache& RenMeshFileCache::instance()
{
    static RenMeshFileCache cache;
    return cache;
}

RenMeshFileCache::RenMeshFileCache() = default;
RenMeshFileCache::~RenMeshFileCache() = default;

void RenMeshFileCache::load(const SysPathName& path)
{
    // A held file is not read again, so changes made to it on disk stay unseen until another path
    // has been loaded.
    if (pFile_ && path_ == path)
        return;
    // The old file is dropped before the new one is read; any status but READ therefore leaves no
    // file and an empty path.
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

void RenMeshFileCache::buildModel(const SysPathName& path, RenModelMeshSet& set)
{
    load(path);
    if (!pFile_)
        return;
    const ctl_vector<TqmMeshHandle>& meshes = pFile_->meshes();
    auto view = [](const string& text) { return std::string_view(text.c_str(), text.size()); };

    // The meshes naming each parent, in file order; top-level meshes are nobody's children.
    std::map<std::string_view, std::vector<std::size_t>> childrenOf;
    std::vector<bool> placed(meshes.size(), false);
    std::vector<std::size_t> pending;
    // Pushed last to first, because pending is a stack: the first top-level mesh of the file is
    // then popped first.
    for (std::size_t i = meshes.size(); i-- > 0;)
    {
        const TqmMesh& mesh = meshes[i].mesh();
        if (mesh.parentName().empty())
        {
            placed[i] = true;
            pending.push_back(i);
        }
    }
    // The map's keys are views into the mesh names, not copies, so the held file must stay in
    // place for the whole walk.
    for (std::size_t i = 0; i < meshes.size(); ++i)
        if (!placed[i])
            childrenOf[view(meshes[i].mesh().parentName())].push_back(i);

    // Pre-order, without recursion: a chain of parents may be as long as the file.
    while (!pending.empty())
    {
        // For A, B (parent A), C (parent A), D (parent B) and top-level E in file order, the
        // meshes are added as A, B, D, C, E with child counts 2, 1, 0, 0, 0.
        const std::size_t index = pending.back();
        pending.pop_back();
        const TqmMesh& mesh = meshes[index].mesh();
        std::vector<std::size_t> children;
        const auto found = childrenOf.find(view(mesh.name()));
        if (found != childrenOf.end())
            for (std::size_t child : found->second)
                if (!placed[child])
                {
                    // Marked when claimed, not when popped, so that no other mesh of the same name
                    // can claim the child too and the count given to the set matches the children
                    // that follow.
                    placed[child] = true;
                    children.push_back(child);
                }
        const MexVec3& translation = mesh.transform().translation;
        const MexTransform3d transform(mesh.transform().rotation,
                                       MexPoint3d(translation.x(), translation.y(), translation.z()));
        set.add(transform, static_cast<std::uint32_t>(children.size()), RenMeshId(path, mesh.name(), 1.0));
        for (std::size_t i = children.size(); i-- > 0;)
            pending.push_back(children[i]);
    }
}

std::ostream& operator<<(std::ostream& out, const RenMeshFileCache& cache)
{
    out << "RenMeshFileCache " << cache.path_;
    if (cache.pFile_)
        out << " meshes " << cache.pFile_->meshes().size();
    return out;
}
