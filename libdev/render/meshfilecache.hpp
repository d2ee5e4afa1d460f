#pragma once
// The last mesh description file read, kept so that the many requests made while one model is
// read parse its file once. A file that fails to read leaves the cache empty, so the next request
// reads it again. Files are read from disk, never from the packed archive.

#include "system/pathname.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class RenModelMeshSet;
class TqmFile;
class TqmMesh;

class RenMeshFileCache
{
public:
    static RenMeshFileCache& instance();

    // Makes the file of that path the one held (paths compare without regard to case).
    void load(const SysPathName& path);
    // The first mesh of the file, in file order, of exactly that name; null when there is none
    // or the file could not be read.
    const TqmMesh* findMesh(const SysPathName& path, std::string_view meshName);
    // Adds the file's meshes to the set as a tree: each top-level mesh, then under it the meshes
    // naming it as their parent, in file order; meshes whose parent is not in the file are left
    // out. A mesh record is added at most once, so parent names that form a cycle end the
    // descent, and a child is placed under the first of several parents of the same name.
    void buildModel(const SysPathName& path, RenModelMeshSet& set);

    // The held file, null when none.
    const TqmFile* file() const { return pFile_.get(); }
    const SysPathName& path() const { return path_; }

    RenMeshFileCache(const RenMeshFileCache&) = delete;
    RenMeshFileCache& operator=(const RenMeshFileCache&) = delete;

    friend std::ostream& operator<<(std::ostream& out, const RenMeshFileCache& cache);

private:
    RenMeshFileCache();
    ~RenMeshFileCache();

    SysPathName path_;
    std::unique_ptr<TqmFile> pFile_;
};
