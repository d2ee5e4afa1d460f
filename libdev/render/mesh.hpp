#pragma once

// Static geometry: a range of vertices in a vertex store, the triangles that use them grouped by
// material (one group per material, in the order the materials were first used), camera-facing
// and spinning polygons of the same object, a name and a bounding volume. Meshes are built in
// memory (create, then add vertices, triangles, lines and polygons) or from a mesh file, shared
// through counted pointers, and drawn by mesh instances.

#include "containers/countedptr.hpp"
#include "containers/min_memory_vector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <memory>

class MexTransform3d;
class PerIstream;
class PerOstream;
class RenBoundingVolume;
class RenITriList;
class RenIVertexDataSubSet;
class RenMaterial;
class RenMaterialVec;
class RenMesh;
class RenModelMeshSet;
class RenScale;
class RenSpinTFPolygon;
class RenTTFPolygon;
class RenUVTransform;
class SysPathName;
class TqmMesh;

// One vertex of a mesh, by its index counted from the mesh's first vertex.
class RenMeshVertex
{
public:
    RenMeshVertex(RenMesh* pMesh, std::uint16_t index) : pMesh_(pMesh), index_(index) {}

    std::uint16_t index() const { return index_; }

    MexPoint3d position() const;
    // Marks the mesh's bounds out of date.
    void setPosition(const MexPoint3d& position);
    MexVec3 normal() const;
    void setNormal(const MexVec3& normal);
    MexPoint2d uv() const;
    void setUV(const MexPoint2d& uv);

    bool operator==(const RenMeshVertex& other) const { return pMesh_ == other.pMesh_ && index_ == other.index_; }

private:
    std::uint16_t storeIndex() const;

    RenMesh* pMesh_;
    std::uint16_t index_;
};

class RenMesh
{
public:
    RenMesh();
    explicit RenMesh(PerConstructor);
    RenMesh(const RenMesh&) = delete;
    RenMesh& operator=(const RenMesh&) = delete;
    virtual ~RenMesh();

    static void create(CtlCountedPtr<RenMesh>& out);
    // A mesh that shares nothing with the source: its vertices (numbered alike) in a vertex data
    // of their own on the current device, its groups with the same materials and flags, copies
    // of its polygons, its name. Editing either leaves the other as it is.
    static void createCopy(CtlCountedPtr<RenMesh>& out, const RenMesh& source);
    // The named mesh of a mesh file at the scale; null when it cannot be read.
    static void load(CtlCountedPtr<RenMesh>& out, const SysPathName& path, const string& meshName, double scale);
    // The tree of a model's mesh file (the path with the extension "tqm"), converted to the
    // program's axes from the caller's import conventions when it set some, else the file's.
    static void loadFromFile(const SysPathName& path, RenModelMeshSet& set);
    // Fills an empty mesh from a parsed mesh of the file the mesh-file cache holds; false, with
    // nothing added, when a reference of the record lies outside its list.
    bool buildFromTqm(const TqmMesh& mesh);

    // A matching vertex of the store is reused.
    RenMeshVertex addVertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv);
    // Normal (0, 0, 1).
    RenMeshVertex addVertex(const MexPoint3d& position, const MexPoint2d& uv);
    void addTriangle(const RenMeshVertex& a, const RenMeshVertex& b, const RenMeshVertex& c,
                     const RenMaterial& material);
    // Two thin crossed quads, seen from both sides; nothing for equal end points.
    void addLine(const MexPoint3d& from, const MexPoint3d& to, const RenMaterial& material);
    // Each keeps a copy of the polygon.
    void addTTF(const RenTTFPolygon& polygon);
    void addSTF(const RenSpinTFPolygon& polygon);
    // Takes the polygon itself.
    void addSTF(std::unique_ptr<RenSpinTFPolygon> pPolygon);

    std::uint16_t nVertices() const;
    // The triangles of the groups (polygons not counted).
    std::uint32_t nTriangles() const;
    RenMeshVertex vertex(std::uint16_t index);
    const RenIVertexDataSubSet* vertexData() const { return pVertices_; }
    std::size_t nTriGroups() const { return triGroups_.size(); }
    const RenITriList& triGroup(std::size_t index) const { return *triGroups_[index]; }

    std::uint16_t nTTFs() const { return static_cast<std::uint16_t>(ttfs_.size()); }
    const RenTTFPolygon& ttf(std::uint16_t index) const { return *ttfs_[index]; }
    RenTTFPolygon& ttf(std::uint16_t index) { return *ttfs_[index]; }
    std::uint16_t nSTFs() const { return static_cast<std::uint16_t>(stfs_.size()); }
    const RenSpinTFPolygon& stf(std::uint16_t index) const { return *stfs_[index]; }
    RenSpinTFPolygon& stf(std::uint16_t index) { return *stfs_[index]; }

    // The material of every group, then of every polygon, then of every spinning polygon: the
    // order in which override materials are used.
    void materials(std::unique_ptr<RenMaterialVec>& out) const;

    // Recomputed first when a vertex or polygon changed.
    const RenBoundingVolume& boundingVolume() const;

    void setName(const string& name) { name_ = name; }
    const string& name() const { return name_; }

    // Positions of the mesh's vertices; per triangle 3 and its indices from the first vertex;
    // per triangle its material. Gives the triangle count.
    std::uint32_t collectTriangles(ctl_vector<MexPoint3d>& positions, ctl_vector<int>& polygons,
                                   ctl_vector<RenMaterial>& materials) const;

    // The UV transform may be null.
    void render(const MexTransform3d& transform, const RenUVTransform* pUVTransform, float alpha,
                bool receivesGlobalTexture) const;
    void render(const MexTransform3d& transform, const RenScale& scale, const RenUVTransform* pUVTransform,
                float alpha, bool receivesGlobalTexture) const;
    void render(const MexTransform3d& transform, const RenMaterialVec& overrideMaterials,
                const RenUVTransform* pUVTransform, float alpha, bool receivesGlobalTexture) const;
    void render(const MexTransform3d& transform, const RenMaterialVec& overrideMaterials, const RenScale& scale,
                const RenUVTransform* pUVTransform, float alpha, bool receivesGlobalTexture) const;

    static const char* perClassName() { return "RenMesh"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const RenMesh& mesh);
    friend void perRead(PerIstream& in, RenMesh& mesh);

    friend std::ostream& operator<<(std::ostream& out, const RenMesh& mesh);

private:
    friend class RenMeshVertex;

    void createVertexDataIfMissing();
    void markBoundsOutOfDate() { boundsOutOfDate_ = true; }
    void updateBounds() const;
    void renderImpl(const MexTransform3d& transform, const RenScale* pScale, const RenMaterialVec* pOverrides,
                    const RenUVTransform* pUVTransform, float alpha, bool receivesGlobalTexture) const;

    ctl_min_memory_vector<RenITriList*> triGroups_;
    ctl_min_memory_vector<RenTTFPolygon*> ttfs_;
    ctl_min_memory_vector<RenSpinTFPolygon*> stfs_;
    string name_;
    RenIVertexDataSubSet* pVertices_ = nullptr;
    RenBoundingVolume* pBoundingVolume_;
    mutable bool boundsOutOfDate_ = false;
};
