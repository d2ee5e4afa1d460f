#pragma once
// W4dMeshObject: a visual of levels of detail, each a mesh instance with a switch distance, kept
// in a W4dMeshLODTable that copies share until they are cloned. Distances are stored squared, so
// that choosing a level needs no square root: a level is drawn while the squared camera distance
// is below its value.

#include "containers/countedptr.hpp"
#include "containers/intrusivecountedptr.hpp"
#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "world/physicalobject.hpp"

#include <cstdint>

class RenUVTransform;

class W4dMeshLODTable
{
public:
    using Instances = ctl_pvector<RenMeshInstance>;
    using Distances = ctl_vector<float>;

    // Level i takes instance i and distance i; the distances are at least as many.
    W4dMeshLODTable(const Instances& instances, const Distances& distances);
    W4dMeshLODTable(RenMeshInstance* pInstance, float distance);
    // A table read back: no levels and a count of 0 until a counted pointer takes it.
    explicit W4dMeshLODTable(PerConstructor) {}
    static const char* perClassName() { return "W4dMeshLODTable"; }
    friend void perWrite(PerOstream&, const W4dMeshLODTable&);
    friend void perRead(PerIstream&, W4dMeshLODTable&);
    // The same distances with each level's instance cloned.
    W4dMeshLODTable(const W4dMeshLODTable& other);
    W4dMeshLODTable& operator=(const W4dMeshLODTable&) = delete;
    virtual ~W4dMeshLODTable();

    std::uint32_t nLevels() const { return std::uint32_t(levels_.size()); }
    // No range check.
    RenMeshInstance& meshInstance(std::uint32_t level) const { return *levels_[level].pMeshInstance; }
    float distance(std::uint32_t level) const;
    float squaredDistance(std::uint32_t level) const { return levels_[level].squaredDistance; }
    // The first min(n, nLevels) levels get new distances; surplus levels go from the end.
    void distances(const Distances& distances);
    // Replaces the instance and the distance of a level.
    void level(std::uint32_t index, RenMeshInstance* pInstance, float distance);
    // The first level whose squared distance is above the query.
    bool levelForDistance(float squaredDistance, RenMeshInstance** ppInstance, std::uint32_t* pLevel) const;
    void applyUVTransform(const CtlCountedPtr<RenUVTransform>& transform, std::uint32_t highestLevel);

    void addReference() { ++references_; }
    std::uint32_t removeReference() { return --references_; }

private:
public:
    struct MeshData
    {
        RenMeshInstance* pMeshInstance = nullptr;
        float squaredDistance = 0.0f;
        static const char* perClassName() { return "MeshData"; }
        friend void perWrite(PerOstream&, const MeshData&);
        friend void perRead(PerIstream&, MeshData&);
    };

private:
    ctl_vector<MeshData> levels_;
    std::uint32_t references_ = 0;
};

class W4dMeshObject : public W4dPhysicalObject
{
public:
    using LODTablePtr = CtlIntrusiveCountedPtr<W4dMeshLODTable>;

    using PerBase = W4dPhysicalObject;

    explicit W4dMeshObject(const LODTablePtr& table);
    explicit W4dMeshObject(PerConstructor);
    ~W4dMeshObject() override;

    W4dPhysicalObject* clone(W4dEntity* pNewOwner) const override;
    std::uint32_t nLevels() const override;
    void overrideMaterials(std::uint32_t level, const CtlCountedPtr<RenMaterialVec>& materials) override;
    CtlCountedPtr<RenMaterialVec> materials(std::uint32_t level) const override;
    float maxVisibleDistance() const override;
    MeshKind meshKind(std::uint32_t level) const override;
    Kind kind() const override { return MESH_OBJECT; }
    const RenMeshInstance& meshInstance(std::uint32_t level) const override;
    RenMeshInstance& meshInstance(std::uint32_t level) override;
    void boundingVolume(RenBoundingVolume* pVolume) override;
    const RenBoundingVolume& boundingVolume() const override;
    // True when the level-0 mesh's own volume serves unscaled; false for an own scaled copy.
    bool updateBoundingVolume() override;
    void render(const W4dCamera& camera, float squaredDistance, W4dEntity& entity) override;
    void renderAtLevel(const W4dCamera& camera, std::uint32_t level, W4dEntity& entity) override;
    bool levelForDistance(float squaredDistance, std::uint32_t& level) const override;
    bool supportsMeshInstanceFlag() const override { return true; }
    void meshInstanceFlag(bool on) override;
    static const char* perClassName() { return "W4dMeshObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void finishCopy() override {}

    const LODTablePtr& lodTable() const { return lodTable_; }
    friend void perWrite(PerOstream&, const W4dMeshObject&);
    friend void perRead(PerIstream&, W4dMeshObject&);

private:
    W4dMeshObject(const W4dMeshObject& other);
    void drawLevel(std::uint32_t level, W4dEntity& entity);

    LODTablePtr lodTable_;
    mutable RenBoundingVolume* pBoundingVolume_ = nullptr;
    mutable bool volumeIsShared_ = false;
};
