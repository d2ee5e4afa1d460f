#pragma once
// A mesh whose vertices follow the bones of a skeleton through vertex blending. The skinned
// mesh reader fills it with source vertices (position, normal, uv, up to four bone influences),
// per-material faces and materials, then builds it against the skeleton's parent indices: per
// material a list of vertex sets, each of one blend kind (one, two or four matrices a vertex),
// with the faces grouped by the exact bones their vertices use (a palette of world matrices per
// group). Shared by every instance made from it; drawn with one matrix per bone.

#include "render/colour.hpp"

#include "containers/min_memory_vector.hpp"
#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/constructor.hpp"
#include "platform/gfx/types.hpp"

#include <cstdint>
#include <memory>
#include <ostream>

class MexTransform3d;
class PerIstream;
class PerOstream;
class RenBoundingVolume;
class RenIDevice;
class RenITriList;
class RenIVertexDataBase;
class RenMaterial;
class RenMaterialVec;
class RenScale;
class RenUVTransform;

struct RenSkinnedVertexRecord
{
    struct Influence
    {
        std::uint8_t bone = 0;
        float weight = 0.0f;
    };

    MexPoint3d position;
    MexVec3 normal;
    MexPoint2d uv;
    std::uint8_t nInfluences = 0;
    RenColour colour = RenColour::white();
    bool hasColour = false; // the colour differs from white
    Influence influences[4];
};

struct RenSkinnedFace
{
    std::uint16_t vertex[3] = {0, 0, 0};
    std::uint8_t material = 0;
};

struct RenSkinnedBoneVolume
{
    MexPoint3d low;
    MexPoint3d high;

    static const char* perClassName() { return "RenSkinnedBoneVolume"; }
    friend void perWrite(PerOstream& out, const RenSkinnedBoneVolume& volume);
    friend void perRead(PerIstream& in, RenSkinnedBoneVolume& volume);
};

// Faces of one palette: the bones whose matrices become world matrices 0 to n - 1.
struct RenSkinnedBlendGroup
{
    RenSkinnedBlendGroup() = default;
    ~RenSkinnedBlendGroup();
    RenSkinnedBlendGroup(const RenSkinnedBlendGroup&) = delete;
    RenSkinnedBlendGroup& operator=(const RenSkinnedBlendGroup&) = delete;

    RenITriList* pTriList = nullptr; // owned
    std::uint32_t paletteLength = 0;
    std::uint8_t palette[8] = {};
};

struct RenSkinnedVertexSet
{
    RenSkinnedVertexSet();
    ~RenSkinnedVertexSet();
    RenSkinnedVertexSet(const RenSkinnedVertexSet&) = delete;
    RenSkinnedVertexSet& operator=(const RenSkinnedVertexSet&) = delete;

    RenIVertexDataBase* pVertices_ = nullptr; // owned; null for a set without vertex data
    ctl_pvector<RenSkinnedBlendGroup> blendGroups_; // owned
    std::int32_t blendState_ = -1;
    std::uint32_t nMatrices_ = 0;
    bool softwareProcessing_ = false;
};

class RenSkinnedMesh
{
public:
    using VertexSets = ctl_pvector<RenSkinnedVertexSet>;
    using Matrices = ctl_pvector<platform::gfx::Matrix>;

    RenSkinnedMesh();
    explicit RenSkinnedMesh(PerConstructor);
    virtual ~RenSkinnedMesh();
    RenSkinnedMesh(const RenSkinnedMesh&) = delete;
    RenSkinnedMesh& operator=(const RenSkinnedMesh&) = delete;

    // Building, in the reader's order of use.
    void setName(const string& name) { name_ = name; }
    const string& name() const { return name_; }
    void reserveVertices(std::size_t n);
    void addVertex(const RenSkinnedVertexRecord& record);
    void createFaceLists();
    void addFace(const RenSkinnedFace& face);
    RenMaterialVec& materials() { return *pMaterials_; }
    const RenMaterialVec& materials() const { return *pMaterials_; }
    void copyMaterials(std::unique_ptr<RenMaterialVec>& out) const;
    std::size_t nMaterials() const;
    // The number of source vertex records (0 once they are gone).
    std::uint16_t nVertices() const;
    // Finishes the mesh against the skeleton: the parent of every bone (0xFFFFFFFF for none).
    void build(const ctl_vector<std::uint32_t>& boneParents);
    bool isBuilt() const { return built_; }

    // Draws with one matrix per bone; the materials pair with the vertex set lists one for one.
    void render(const Matrices& blendMatrices, const RenMaterialVec& materials, const RenUVTransform* pUVTransform,
                const MexTransform3d& transform, const RenScale& scale, float alpha, bool receivesGlobalTexture) const;
    // One deferred entry of the alpha-sorted list.
    void renderDeferred(RenIDevice* pDevice, const VertexSets& sets, const Matrices& blendMatrices,
                        const RenMaterial& material, bool receivesGlobalTexture) const;

    // The bounding volume about the root bone's bind position, from the source vertices.
    void computeBounds(const MexTransform3d& rootBindTransform);
    const RenBoundingVolume& boundingVolume() const { return *pBoundingVolume_; }
    // (0, 0, 0) twice for an index past the last bone.
    void boneVolume(std::size_t index, MexPoint3d& low, MexPoint3d& high) const;
    std::size_t nBones() const { return boneParents_.size(); }

    const ctl_pvector<VertexSets>& vertexSetLists() const { return vertexSetLists_; }

    static const char* perClassName() { return "RenSkinnedMesh"; }
    virtual const void* perMostDerivedAddress() const { return this; }
    // Writing drops the source vertices and faces (the built form is what is kept).
    friend void perWrite(PerOstream& out, const RenSkinnedMesh& mesh);
    friend void perRead(PerIstream& in, RenSkinnedMesh& mesh);

    friend std::ostream& operator<<(std::ostream& out, const RenSkinnedMesh& mesh);

private:
    using Faces = ctl_vector<RenSkinnedFace>;

    void computeBoneVolumes();
    void buildMaterial(const Faces& faces, VertexSets& sets) const;
    bool runPass(Faces& remaining, std::uint32_t d, bool hardware, bool indexed, VertexSets& sets) const;
    RenSkinnedVertexSet* buildVertexSet(const Faces& faces, std::uint32_t kind, bool hardware) const;
    void drawSets(RenIDevice* pDevice, const VertexSets& sets, const Matrices& blendMatrices,
                  const RenMaterial& material, bool receivesGlobalTexture, bool deferred) const;
    void deleteSourceData();

    bool built_ = false;
    ctl_vector<RenSkinnedVertexRecord>* pVertexRecords_ = nullptr;
    ctl_pvector<Faces>* pFaceLists_ = nullptr;
    string name_;
    ctl_vector<std::uint32_t> boneParents_;
    RenMaterialVec* pMaterials_;
    RenBoundingVolume* pBoundingVolume_;
    ctl_min_memory_vector<RenSkinnedBoneVolume> boneVolumes_;
    ctl_pvector<VertexSets> vertexSetLists_;
};
