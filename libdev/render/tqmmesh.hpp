#pragma once
// One mesh of a mesh description file: its name, the name of its parent mesh (empty for a
// top-level mesh), its transform relative to that parent, its materials and its geometry.

#include "render/tqmrecords.hpp"

#include <iosfwd>

class TqmMesh
{
public:
    TqmMesh() = default;
    TqmMesh(const string& name, const string& parentName, const TqmTransform& transform);

    string& name() { return name_; }
    const string& name() const { return name_; }
    string& parentName() { return parentName_; }
    const string& parentName() const { return parentName_; }
    TqmTransform& transform() { return transform_; }
    const TqmTransform& transform() const { return transform_; }
    ctl_vector<TqmMaterial>& materials() { return materials_; }
    const ctl_vector<TqmMaterial>& materials() const { return materials_; }
    // Unit vectors.
    ctl_vector<MexVec3>& normals() { return normals_; }
    const ctl_vector<MexVec3>& normals() const { return normals_; }
    ctl_vector<TqmVertex>& vertices() { return vertices_; }
    const ctl_vector<TqmVertex>& vertices() const { return vertices_; }
    ctl_vector<TqmFace>& faces() { return faces_; }
    const ctl_vector<TqmFace>& faces() const { return faces_; }
    ctl_vector<TqmFaceGroup>& faceGroups() { return faceGroups_; }
    const ctl_vector<TqmFaceGroup>& faceGroups() const { return faceGroups_; }
    ctl_vector<TqmTTF>& ttfs() { return ttfs_; }
    const ctl_vector<TqmTTF>& ttfs() const { return ttfs_; }
    ctl_vector<TqmSTF>& stfs() { return stfs_; }
    const ctl_vector<TqmSTF>& stfs() const { return stfs_; }

    // Normals, vertices, faces and face groups are all non-empty.
    bool hasFaceGroupGeometry() const;
    bool hasTTFs() const { return !ttfs_.empty(); }
    bool hasSTFs() const { return !stfs_.empty(); }

private:
    string name_;
    string parentName_;
    TqmTransform transform_;
    ctl_vector<TqmMaterial> materials_;
    ctl_vector<MexVec3> normals_;
    ctl_vector<TqmVertex> vertices_;
    ctl_vector<TqmFace> faces_;
    ctl_vector<TqmFaceGroup> faceGroups_;
    ctl_vector<TqmTTF> ttfs_;
    ctl_vector<TqmSTF> stfs_;
};

// Owns one mesh record; copies are deep.
class TqmMeshHandle
{
public:
    explicit TqmMeshHandle(TqmMesh* pMesh);
    TqmMeshHandle(const TqmMeshHandle& other);
    TqmMeshHandle& operator=(const TqmMeshHandle& other);
    TqmMeshHandle(TqmMeshHandle&& other) noexcept;
    TqmMeshHandle& operator=(TqmMeshHandle&& other) noexcept;
    ~TqmMeshHandle();

    TqmMesh& mesh() { return *pMesh_; }
    const TqmMesh& mesh() const { return *pMesh_; }

private:
    TqmMesh* pMesh_;
};

std::ostream& operator<<(std::ostream& out, const TqmMesh& mesh);
std::ostream& operator<<(std::ostream& out, const TqmMeshHandle& handle);
