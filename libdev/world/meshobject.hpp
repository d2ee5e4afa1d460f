#pragma once
// W4dMeshObject: a visual of levels of detail, each a mesh instance with a switch distance, kept
// in a W4dMeshLODTable shared between copies of a prototype.

#include "containers/intrusivecountedptr.hpp"
#include "world/physicalobject.hpp"

class RenMesh;
class W4dMeshLODTable;

class W4dMeshObject : public W4dPhysicalObject
{
public:
    using PerBase = W4dPhysicalObject;
    using LODTablePtr = CtlIntrusiveCountedPtr<W4dMeshLODTable>;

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
    // True when the volume is the level-0 mesh's own (unscaled).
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

    // The level's instance drawing a copy of its mesh that no other object draws
    // (RenMesh::createCopy), so that its vertices may be edited: the instance's scale, alpha, UV
    // transform and override materials stay, the table becomes this object's own and the volume
    // follows the copy. Null, with nothing changed, for a level without a fixed mesh.
    RenMesh* useOwnMesh(std::uint32_t level);

    const LODTablePtr& lodTable() const { return lodTable_; }
    bool volumeIsShared() const { return volumeIsShared_; }

    friend void perWrite(PerOstream&, const W4dMeshObject&);
    friend void perRead(PerIstream&, W4dMeshObject&);

private:
    void drawLevel(std::uint32_t level, W4dEntity& entity);
    void releaseVolume();

    LODTablePtr lodTable_;
    mutable RenBoundingVolume* pBoundingVolume_ = nullptr;
    mutable bool volumeIsShared_ = false;
};
