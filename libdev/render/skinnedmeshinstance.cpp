/*
 * Places one skinned mesh in the world: it turns a skeleton's current bone transforms into one
 * blend matrix per bone and hands these to the mesh to draw. The bind pose comes first and is
 * stored inverted, each new pose is then combined with it, and rendering adds scale and the
 * instance transform. The mesh is shared between copies, while the three per-bone lists belong to
 * the instance and run in parallel, index i meaning the same bone in each.
 */
#include "render/skinnedmeshinstance.hpp"

#include "render/boundingvolume.hpp"
#include "render/materialvec.hpp"
#include "render/scale.hpp"

#include "maths/transform3d.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"

#include "platform/system/frameshares.hpp"

#include <cstring>

namespace gfx = platform::gfx;

namespace
{
// Clearing after the deletes leaves no dangling pointers, so perRead can refill the same lists.
template <class T>
void deleteAll(ctl_pvector<T>& pointers)
{
    for (T* p : pointers)
        delete p;
    pointers.clear();
}
} // namespace

RenSkinnedMeshInstance::RenSkinnedMeshInstance() : pMeshToBuild_(new RenSkinnedMesh)
{
    // mesh_ gives const access only; pMeshToBuild_ is a second, writable pointer to the same
    // object and is not deleted by the destructor.
    mesh_ = CtlConstCountedPtr<RenSkinnedMesh>(pMeshToBuild_);
}

// Creates no mesh, unlike the default constructor; perRead supplies it.
RenSkinnedMeshInstance::RenSkinnedMeshInstance(PerConstructor constructor) : RenMeshInstance(constructor) {}

RenSkinnedMeshInstance::RenSkinnedMeshInstance(const RenSkinnedMeshInstance& other)
    : RenMeshInstance(other), mesh_(other.mesh_), pMeshToBuild_(other.pMeshToBuild_), rootBone_(other.rootBone_)
{
    // The inverse bind pose is copied, but the current pose is not: the copy needs its own
    // setBoneTransforms call.
    for (const MexTransform3d* pInverse : other.inverseBindTransforms_)
    {
        inverseBindTransforms_.push_back(new MexTransform3d(*pInverse));
        boneTransforms_.push_back(new MexTransform3d);
        blendMatrices_.push_back(new gfx::Matrix(gfx::Matrix::identity()));
    }
}

RenSkinnedMeshInstance::~RenSkinnedMeshInstance()
{
    deleteAll(inverseBindTransforms_);
    deleteAll(boneTransforms_);
    deleteAll(blendMatrices_);
}

// Appends one entry per bone to all three lists, keeping their lengths equal.
void RenSkinnedMeshInstance::setBindPose(const Transforms& bindTransforms)
{
    for (const MexTransform3d* pBind : bindTransforms)
    {
        MexTransform3d* pInverse = new MexTransform3d;
        pBind->invert(*pInverse);
        inverseBindTransforms_.push_back(pInverse);
        boneTransforms_.push_back(new MexTransform3d);
        blendMatrices_.push_back(new gfx::Matrix(gfx::Matrix::identity()));
    }
    // Bounds need the root bone's bind transform, so rootBone_ must be set before this call; a
    // negative or too large index skips them.
    if (rootBone_ >= 0 && std::size_t(rootBone_) < bindTransforms.size())
        pMeshToBuild_->computeBounds(*bindTransforms[std::size_t(rootBone_)]);
}

// Returns the number of bones held, not the number updated. With 32 bones and 30 transforms, bones
// 0 to 29 change, 30 and 31 keep their last values, and the result is 32.
std::size_t RenSkinnedMeshInstance::setBoneTransforms(const Transforms& transforms)
{
    const std::size_t n = std::min(transforms.size(), boneTransforms_.size());
    for (std::size_t i = 0; i < n; ++i)
        transforms[i]->transform(*inverseBindTransforms_[i], *boneTransforms_[i]);
    // A bone standing in its bind pose yields the identity here, leaving its vertices unmoved.
    return boneTransforms_.size();
}

void RenSkinnedMeshInstance::boneVolume(std::size_t index, MexPoint3d& low, MexPoint3d& high) const
{
    mesh_->boneVolume(index, low, high);
}

// Reports the mesh's own materials, even while an override is set.
void RenSkinnedMeshInstance::addMaterialsTo(MaterialSet& materials) const
{
    for (const RenMaterial& material : mesh_->materials())
        materials.insert(material);
}

void RenSkinnedMeshInstance::meshMaterials(std::unique_ptr<RenMaterialVec>& out) const
{
    mesh_->copyMaterials(out);
}

std::uint16_t RenSkinnedMeshInstance::nVertices() const
{
    return mesh_->nVertices();
}

void RenSkinnedMeshInstance::render(const MexTransform3d& transform) const
{
    static const RenScale unity;
    const RenScale& s = scale() ? *scale() : unity;
    // Written as negated comparisons so that a NaN alpha or scale also draws nothing.
    if (!(alpha() > 0) || !(s.x() > 0 && s.y() > 0 && s.z() > 0))
        return;
    const platform::system::FrameShareScope share(platform::system::FrameShare::animation);
    for (std::size_t i = 0; i < boneTransforms_.size(); ++i)
    {
        MexTransform3d bone = *boneTransforms_[i];
        // Only the bone's offset is scaled here, before the instance transform is applied, so the
        // instance's own position stays unscaled. At scale 2 on each axis, an offset of (1, 2, 0)
        // becomes (2, 4, 0).
        if (!s.unityFlag())
        {
            const MexPoint3d p = bone.position();
            bone.setPosition(MexPoint3d(p.x() * s.x(), p.y() * s.y(), p.z() * s.z()));
        }
        MexTransform3d combined;
        transform.transform(bone, combined);
        float m[16];
        combined.matrix4x4(m);
        // Overwritten on every draw, even though the method is const, because the list holds
        // pointers.
        gfx::Matrix& out = *blendMatrices_[i];
        std::memcpy(&out.m[0][0], m, sizeof m);
        s.applyToRows(out);
    }
    const platform::system::FrameShareScope drawing(platform::system::FrameShare::traversal);
    // An override must match the mesh's materials in count and order, since they pair with its
    // vertex set lists.
    const RenMaterialVec& materials = materialOverride_.isSet() ? *materialOverride_ : mesh_->materials();
    mesh_->render(blendMatrices_, materials, &*uvTransform(), transform, s, alpha(), receivesGlobalTexture());
}

const RenBoundingVolume& RenSkinnedMeshInstance::boundingVolume() const
{
    return mesh_->boundingVolume();
}

// The field order must match perRead. Blend matrices are left out because render recomputes them.
void perWrite(PerOstream& out, const RenSkinnedMeshInstance& instance)
{
    out << static_cast<const RenMeshInstance&>(instance);
    out << instance.mesh_ << instance.materialOverride_;
    out << instance.inverseBindTransforms_ << instance.boneTransforms_;
    out << std::uint32_t(instance.rootBone_);
}

void perRead(PerIstream& in, RenSkinnedMeshInstance& instance)
{
    in >> static_cast<RenMeshInstance&>(instance);
    in >> instance.mesh_ >> instance.materialOverride_;
    // The lists own their elements, so the old ones are freed before new ones are read.
    deleteAll(instance.inverseBindTransforms_);
    deleteAll(instance.boneTransforms_);
    deleteAll(instance.blendMatrices_);
    in >> instance.inverseBindTransforms_ >> instance.boneTransforms_;
    std::uint32_t root = 0;
    in >> root;
    // Undoes the unsigned cast in perWrite: -1 is stored as 0xFFFFFFFF and comes back as -1.
    instance.rootBone_ = std::int32_t(root);
    instance.pMeshToBuild_ = instance.mesh_.isSet() ? const_cast<RenSkinnedMesh*>(&*instance.mesh_) : nullptr;
    // Restores one matrix per bone, which render needs to write into.
    for (std::size_t i = 0; i < instance.boneTransforms_.size(); ++i)
        instance.blendMatrices_.push_back(new gfx::Matrix(gfx::Matrix::identity()));
}

// Requires a mesh to be set, as it is dereferenced without a test.
std::ostream& operator<<(std::ostream& out, const RenSkinnedMeshInstance& instance)
{
    out << "RenSkinnedMeshInstance start" << std::endl;
    instance.printBase(out);
    out << *instance.mesh_ << std::endl << instance.boneTransforms_.size() << " bones, root " << instance.rootBone_
        << std::endl;
    if (instance.materialOverride_.isSet())
        out << *instance.materialOverride_;
    out << "RenSkinnedMeshInstance end" << std::endl;
    return out;
}
