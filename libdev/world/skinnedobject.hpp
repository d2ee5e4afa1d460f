#pragma once
// Skinned models: a composite whose links are the bones of one skinned mesh. The link that
// carries the skin holds a W4dSkinnedObject, which draws the mesh once with the composite's global
// transform after turning the links' current local transforms into bone transforms (bone i takes
// link i). Every other bone link holds a W4dPhysicalSkinnedObject: it draws nothing but gives the
// link the box of its bone's vertices, so that culling, picking and line tests work per bone.
//
// A copy of a skinned object stays pending from `clone` until `finishCopy` or the first operation
// that needs it: it then takes over the pieces copied with it and its composite.

#include "containers/intrusivecountedptr.hpp"
#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "world/physicalobject.hpp"

#include <cstdint>

class MexPoint3d;
class MexTransform3d;
class W4dMeshLODTable;
class W4dPhysicalSkinnedObject;
class W4dSkinnedObjectImpl;

class W4dSkinnedObject : public W4dPhysicalObject
{
public:
    using PerBase = W4dPhysicalObject;
    using LODTablePtr = CtlIntrusiveCountedPtr<W4dMeshLODTable>;
    using BoneIds = ctl_vector<std::int32_t>;

    // Each level's instance is a skinned mesh instance.
    W4dSkinnedObject(W4dEntity* pComposite, std::uint32_t skinId, const BoneIds& boneIds, const LODTablePtr& table);
    explicit W4dSkinnedObject(PerConstructor);
    ~W4dSkinnedObject() override;

    W4dPhysicalObject* clone(W4dEntity* pNewOwner) const override;
    std::uint32_t nLevels() const override;
    void overrideMaterials(std::uint32_t level, const CtlCountedPtr<RenMaterialVec>& materials) override;
    CtlCountedPtr<RenMaterialVec> materials(std::uint32_t level) const override;
    float maxVisibleDistance() const override;
    MeshKind meshKind(std::uint32_t level) const override;
    Kind kind() const override { return SKINNED_OBJECT; }
    const RenMeshInstance& meshInstance(std::uint32_t level) const override;
    RenMeshInstance& meshInstance(std::uint32_t level) override;
    void boundingVolume(RenBoundingVolume* pVolume) override;
    const RenBoundingVolume& boundingVolume() const override;
    bool updateBoundingVolume() override;
    void render(const W4dCamera& camera, float squaredDistance, W4dEntity& entity) override;
    void renderAtLevel(const W4dCamera& camera, std::uint32_t level, W4dEntity& entity) override;
    bool levelForDistance(float squaredDistance, std::uint32_t& level) const override;
    bool supportsMeshInstanceFlag() const override { return true; }
    void meshInstanceFlag(bool on) override;
    double remainingLifeAfterDeath() const override { return 0.0; }
    static const char* perClassName() { return "W4dSkinnedObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void finishCopy() override;

    // The rest-pose box of the bone's vertices in the level-0 mesh.
    void boneBounds(std::uint32_t boneId, MexPoint3d* pMin, MexPoint3d* pMax) const;
    // The skin's own bone's box; zero when the skin id is not a bone.
    void skinBoneBounds(MexPoint3d* pMin, MexPoint3d* pMax) const;
    void addPiece(W4dPhysicalSkinnedObject* pPiece);

    std::uint32_t skinId() const;
    // The composite whose links are the bones (binds a pending copy first).
    W4dEntity* composite() const;
    // The bone transforms of the last computation, by link index.
    const ctl_pvector<MexTransform3d>& boneTransforms() const;
    // Recomputes the bone transforms from the links' current local transforms.
    void updateBoneTransforms();

    friend void perWrite(PerOstream&, const W4dSkinnedObject&);
    friend void perRead(PerIstream&, W4dSkinnedObject&);

private:
    friend class W4dSkinnedObjectImpl;
    void bind() const;

    W4dSkinnedObjectImpl* pImpl_ = nullptr;
};

class W4dPhysicalSkinnedObject : public W4dPhysicalObject
{
public:
    using PerBase = W4dPhysicalObject;

    W4dPhysicalSkinnedObject(W4dSkinnedObject* pSkinnedObject, std::uint32_t skinId, std::uint32_t boneId);
    explicit W4dPhysicalSkinnedObject(PerConstructor);
    ~W4dPhysicalSkinnedObject() override;

    W4dPhysicalObject* clone(W4dEntity* pNewOwner) const override;
    std::uint32_t nLevels() const override;
    void overrideMaterials(std::uint32_t level, const CtlCountedPtr<RenMaterialVec>& materials) override;
    CtlCountedPtr<RenMaterialVec> materials(std::uint32_t level) const override;
    float maxVisibleDistance() const override;
    MeshKind meshKind(std::uint32_t) const override { return SKINNED_MESH; }
    Kind kind() const override { return SKINNED_OBJECT; }
    const RenMeshInstance& meshInstance(std::uint32_t level) const override;
    RenMeshInstance& meshInstance(std::uint32_t level) override;
    void boundingVolume(RenBoundingVolume* pVolume) override;
    const RenBoundingVolume& boundingVolume() const override;
    bool updateBoundingVolume() override;
    void render(const W4dCamera&, float, W4dEntity&) override {}
    void renderAtLevel(const W4dCamera&, std::uint32_t, W4dEntity&) override {}
    bool levelForDistance(float, std::uint32_t&) const override { return false; }
    bool supportsMeshInstanceFlag() const override { return false; }
    double remainingLifeAfterDeath() const override { return 0.0; }
    static const char* perClassName() { return "W4dPhysicalSkinnedObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    void finishCopy() override {}

    W4dSkinnedObject* skinnedObject() const { return pSkinnedObject_; }
    void skinnedObject(W4dSkinnedObject* pObject) { pSkinnedObject_ = pObject; }
    std::uint32_t skinId() const { return skinId_; }
    std::uint32_t boneId() const { return boneId_; }

    friend void perWrite(PerOstream&, const W4dPhysicalSkinnedObject&);
    friend void perRead(PerIstream&, W4dPhysicalSkinnedObject&);

private:
    W4dSkinnedObject* pSkinnedObject_ = nullptr;
    std::uint32_t skinId_ = 0;
    std::uint32_t boneId_ = 0;
    RenBoundingVolume* pBoundingVolume_ = nullptr;
};
