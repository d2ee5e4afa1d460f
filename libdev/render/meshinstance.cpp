/*
 * Keeps the settings of one use of a shared mesh and turns them into a single draw call. The base
 * class owns its scale outright and shares the UV transform and override materials through counted
 * pointers; the fixed subclass adds the mesh and picks the matching draw overload. Loading goes
 * through the mesh manager, with the scaling put on the instance and not on the mesh. Streaming
 * handles the base part first, then the mesh and the override, so writing and reading must keep
 * the same order.
 */
#include "render/meshinstance.hpp"

#include "render/boundingvolume.hpp"
#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "render/scale.hpp"
#include "render/uvunitytransform.hpp"

#include "maths/transform3d.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"

#include <cmath>
#include <ostream>

namespace
{
// Made at the first call and kept alive by the static's own reference, so instances without a
// transform of their own share one object.
const CtlCountedPtr<RenUVTransform>& sharedUnityTransform()
{
    static const CtlCountedPtr<RenUVTransform> unity(new RenUVUnityTransform());
    return unity;
}

// The materials with every key of the map replaced; empty when none was.
CtlCountedPtr<RenMaterialVec> substituted(std::unique_ptr<RenMaterialVec> materials,
                                          const RenMeshInstance::MaterialMap& substitutes)
{
    bool replaced = false;
    // The list is edited in place, so materials keep their positions. With the map A to B, the
    // list A, C, A becomes B, C, B. A replaced entry is not looked up again: with A to B and B to
    // C, an A ends as B.
    for (RenMaterial& material : *materials)
    {
        const auto found = substitutes.find(material);
        if (found != substitutes.end())
        {
            material = found->second;
            replaced = true;
        }
    }
    return replaced ? CtlCountedPtr<RenMaterialVec>(materials.release()) : CtlCountedPtr<RenMaterialVec>();
}
} // namespace

RenMeshInstance::RenMeshInstance() : uvTransform_(sharedUnityTransform())
{
}

// The transform is set here too, so that it is not empty before perRead fills the instance.
RenMeshInstance::RenMeshInstance(PerConstructor) : uvTransform_(sharedUnityTransform())
{
}

// The copy needs a scale of its own because each destructor deletes its pScale_; pSavedScale_ is
// not copied and starts null.
RenMeshInstance::RenMeshInstance(const RenMeshInstance& other)
    : materialOverride_(other.materialOverride_), receivesGlobalTexture_(other.receivesGlobalTexture_),
      uvTransform_(other.uvTransform_), pScale_(other.pScale_ ? new RenScale(*other.pScale_) : nullptr),
      alpha_(other.alpha_)
{
}

void RenMeshInstance::setUVTransform(const CtlCountedPtr<RenUVTransform>& transform)
{
    uvTransform_ = transform.isSet() ? transform : sharedUnityTransform();
}

void perWrite(PerOstream& out, const RenMeshInstance& instance)
{
    out << instance.uvTransform_;
    // Written as a pointer, since an unscaled instance has none; perRead allows for a null coming
    // back.
    out << static_cast<const RenScale*>(instance.pScale_);
    out << instance.alpha_;
    out << instance.receivesGlobalTexture_;
}

void perRead(PerIstream& in, RenMeshInstance& instance)
{
    in >> instance.uvTransform_;
    if (!instance.uvTransform_.isSet())
        instance.uvTransform_ = sharedUnityTransform();
    delete instance.pScale_;
    // Cleared before the read, so that an exception from it does not leave the destructor a
    // pointer already deleted.
    instance.pScale_ = nullptr;
    perReadOwnedPointer(in, instance.pScale_);
    // A scale comes back with the flags of a new one: the factors read decide them.
    if (instance.pScale_)
        instance.pScale_->recomputeFlags();
    in >> instance.alpha_;
    in >> instance.receivesGlobalTexture_;
}

RenMeshInstance::~RenMeshInstance()
{
    delete pScale_;
}

void RenMeshInstance::setScale(const RenScale& scale)
{
    // Assigning into the existing scale keeps pointers obtained from scale() valid; only the first
    // call allocates.
    if (pScale_)
        *pScale_ = scale;
    else
        pScale_ = new RenScale(scale);
}

void RenMeshInstance::renderScaled(const MexTransform3d& transform, const RenScale& scale)
{
    RenScale combined(scale);
    if (pScale_)
        combined.multiply(*pScale_, scale);
    // The virtual render takes no scale and reads it from the instance, so the combined one is
    // swapped in for the call. An own factor of 2 and a given 3 draw at 6. The own pointer, null
    // included, must be back before combined leaves the stack, because the destructor deletes
    // pScale_.
    pSavedScale_ = pScale_;
    pScale_ = &combined;
    render(transform);
    pScale_ = pSavedScale_;
    pSavedScale_ = nullptr;
}

// Starts from the materials meshMaterials delivers, not from the earlier override, so calls do not
// add up. For a fixed mesh with material A, a call with A to B and then one with B to C finds no
// key the second time and leaves no override.
void RenMeshInstance::substituteMaterials(const MaterialMap& substitutes)
{
    materialOverride_.reset();
    std::unique_ptr<RenMaterialVec> materials;
    meshMaterials(materials);
    materialOverride_ = substituted(std::move(materials), substitutes);
}

void RenMeshInstance::printBase(std::ostream& out) const
{
    out << "alpha " << alpha_ << " receives global texture " << receivesGlobalTexture_.value() << std::endl;
    if (pScale_)
        out << *pScale_;
}

RenFixedMeshInstance::RenFixedMeshInstance(const CtlCountedPtr<RenMesh>& mesh)
{
    mesh_.shareHolder(mesh.holder());
}

RenFixedMeshInstance::RenFixedMeshInstance(PerConstructor constructor) : RenMeshInstance(constructor)
{
}

RenFixedMeshInstance::RenFixedMeshInstance(const RenFixedMeshInstance& other)
    : RenMeshInstance(other), mesh_(other.mesh_)
{
}

// The base copy brings the other's override materials along, so they are drawn on the given mesh
// too.
RenFixedMeshInstance::RenFixedMeshInstance(const RenFixedMeshInstance& other, const CtlCountedPtr<RenMesh>& mesh)
    : RenMeshInstance(other)
{
    mesh_.shareHolder(mesh.holder());
}

RenFixedMeshInstance::~RenFixedMeshInstance() = default;

RenFixedMeshInstance* RenFixedMeshInstance::load(const SysPathName& path, const string& meshName, double scale)
{
    CtlCountedPtr<RenMesh> mesh;
    // Requested at scale 1 whatever the caller's scale, so that uses at different scales share one
    // cache entry.
    RenMeshManager::loadMesh(mesh, path, meshName, 1.0);
    if (!mesh.isSet())
        return nullptr;
    RenFixedMeshInstance* pInstance = new RenFixedMeshInstance(mesh);
    // A scale within 0.0001 of 1 counts as unscaled: 1.00005 leaves scale() null, and 2.5 stores
    // 2.5 on all three axes.
    if (std::fabs(scale - 1.0) >= 0.0001)
    {
        RenScale uniform;
        const float factor = static_cast<float>(scale);
        uniform.x(factor);
        uniform.y(factor);
        uniform.z(factor);
        uniform.uniformFlag(true);
        uniform.unityFlag(uniform.isUnity());
        pInstance->setScale(uniform);
    }
    return pInstance;
}

// Collects the mesh's own materials; an override is not looked at.
void RenFixedMeshInstance::addMaterialsTo(MaterialSet& materials) const
{
    std::unique_ptr<RenMaterialVec> own;
    mesh_->materials(own);
    for (const RenMaterial& material : *own)
        materials.insert(material);
}

void RenFixedMeshInstance::meshMaterials(std::unique_ptr<RenMaterialVec>& out) const
{
    mesh_->materials(out);
}

std::uint16_t RenFixedMeshInstance::nVertices() const
{
    return mesh_->nVertices();
}

void RenFixedMeshInstance::render(const MexTransform3d& transform) const
{
    // The negated comparison also stops a NaN alpha, which "alpha() <= 0" would let through. The
    // scale test below works the same way for each factor.
    if (!(alpha() > 0))
        return;
    const RenScale* pScale = scale();
    if (pScale && !(pScale->x() > 0 && pScale->y() > 0 && pScale->z() > 0))
        return;
    const RenUVTransform* pUVTransform = &*uvTransform();
    const bool global = receivesGlobalTexture();
    // The override and the scale are independent, which gives four draw overloads; an unscaled
    // instance takes one without a scale argument.
    if (materialOverride_.isSet())
    {
        if (pScale)
            mesh_->render(transform, *materialOverride_, *pScale, pUVTransform, alpha(), global);
        else
            mesh_->render(transform, *materialOverride_, pUVTransform, alpha(), global);
    }
    else if (pScale)
        mesh_->render(transform, *pScale, pUVTransform, alpha(), global);
    else
        mesh_->render(transform, pUVTransform, alpha(), global);
}

void perWrite(PerOstream& out, const RenFixedMeshInstance& instance)
{
    out << static_cast<const RenMeshInstance&>(instance);
    out << instance.mesh_ << instance.materialOverride_;
}

void perRead(PerIstream& in, RenFixedMeshInstance& instance)
{
    in >> static_cast<RenMeshInstance&>(instance);
    in >> instance.mesh_ >> instance.materialOverride_;
}

// The mesh's volume as it is: the instance's scale is not applied, so a caller that needs the
// drawn size must apply it.
const RenBoundingVolume& RenFixedMeshInstance::boundingVolume() const
{
    return mesh_->boundingVolume();
}

std::ostream& operator<<(std::ostream& out, const RenFixedMeshInstance& instance)
{
    out << "RenFixedMeshInstance start" << std::endl;
    instance.printBase(out);
    // The mesh is tested here because an instance made for reading has none until perRead; the
    // other methods dereference it untested.
    if (instance.mesh_.isSet())
        out << "mesh " << instance.mesh_->name() << std::endl;
    if (instance.materialOverride_.isSet())
        out << *instance.materialOverride_;
    out << "RenFixedMeshInstance end" << std::endl;
    return out;
}
