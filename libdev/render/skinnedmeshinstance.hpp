#pragma once
// One use of a shared skinned mesh: the mesh instance's own settings plus the bone pose, one
// transform a bone relative to its bind pose, turned into one blend matrix a bone at every draw.

#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/skinnedmesh.hpp"

#include "containers/constcountedptr.hpp"
#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"

#include <cstdint>
#include <ostream>

class RenSkinnedMeshInstance : public RenMeshInstance
{
public:
    using PerBase = RenMeshInstance;
    using Transforms = ctl_pvector<MexTransform3d>;

    // Over a new, empty skinned mesh (which the skinned mesh reader fills).
    RenSkinnedMeshInstance();
    explicit RenSkinnedMeshInstance(PerConstructor);
    // A copy starts in the bind pose; the mesh and the override materials are shared.
    RenSkinnedMeshInstance(const RenSkinnedMeshInstance& other);
    ~RenSkinnedMeshInstance() override;

    const RenSkinnedMesh& mesh() const { return *mesh_; }
    // The mesh while it is being built (only its builder writes to it).
    RenSkinnedMesh& meshToBuild() { return *pMeshToBuild_; }
    RenMaterialVec& materials() { return pMeshToBuild_->materials(); }

    bool hasBones() const { return !inverseBindTransforms_.empty(); }
    // The bind transform of every bone; the mesh's bounds follow the root bone's.
    void setBindPose(const Transforms& bindTransforms);
    // The current transform of every bone; returns the bone count.
    std::size_t setBoneTransforms(const Transforms& transforms);
    void boneVolume(std::size_t index, MexPoint3d& low, MexPoint3d& high) const;
    std::int32_t rootBone() const { return rootBone_; }
    void setRootBone(std::int32_t index) { rootBone_ = index; }
    const RenSkinnedMesh::Matrices& blendMatrices() const { return blendMatrices_; }

    bool isSkinned() const override { return true; }
    RenMeshInstance* clone() const override { return new RenSkinnedMeshInstance(*this); }
    void addMaterialsTo(MaterialSet& materials) const override;
    void meshMaterials(std::unique_ptr<RenMaterialVec>& out) const override;
    std::uint16_t nVertices() const override;
    // Nothing is drawn for an alpha or a scale factor not above 0.
    void render(const MexTransform3d& transform) const override;
    const RenBoundingVolume& boundingVolume() const override;

    static const char* perClassName() { return "RenSkinnedMeshInstance"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const RenSkinnedMeshInstance& instance);
    friend void perRead(PerIstream& in, RenSkinnedMeshInstance& instance);

    friend std::ostream& operator<<(std::ostream& out, const RenSkinnedMeshInstance& instance);

private:
    CtlConstCountedPtr<RenSkinnedMesh> mesh_;
    RenSkinnedMesh* pMeshToBuild_ = nullptr;
    Transforms inverseBindTransforms_;
    Transforms boneTransforms_;
    // Refilled at every draw.
    mutable RenSkinnedMesh::Matrices blendMatrices_;
    std::int32_t rootBone_ = -1;
};
