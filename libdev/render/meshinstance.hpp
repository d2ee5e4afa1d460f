#pragma once

// One use of a shared mesh in the scene: what may differ between uses of the same mesh (a
// scale, an alpha, a UV transform, whether the global texture is applied, and override
// materials that replace the mesh's own one for one). RenFixedMeshInstance draws a RenMesh.

#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"

#include "containers/constcountedptr.hpp"
#include "containers/countedptr.hpp"
#include "containers/string.hpp"
#include "persistence/constructor.hpp"
#include "utility/property.hpp"

#include <iosfwd>
#include <map>
#include <memory>
#include <set>

class MexTransform3d;
class PerIstream;
class PerOstream;
class RenBoundingVolume;
class RenScale;
class RenUVTransform;
class SysPathName;

class RenMeshInstance
{
public:
    using MaterialSet = std::set<RenMaterial>;
    using MaterialMap = std::map<RenMaterial, RenMaterial>;

    virtual bool isSkinned() const = 0;
    virtual RenMeshInstance* clone() const = 0;
    virtual ~RenMeshInstance();
    // Adds every material of the mesh; materials already in the set stay as they are.
    virtual void addMaterialsTo(MaterialSet& materials) const = 0;
    // Overrides the mesh's materials that are keys of the map; no override when none is.
    virtual void substituteMaterials(const MaterialMap& substitutes);
    virtual const CtlCountedPtr<RenMaterialVec>& materialOverride() const { return materialOverride_; }
    virtual void setMaterialOverride(const CtlCountedPtr<RenMaterialVec>& materials) { materialOverride_ = materials; }
    virtual void meshMaterials(std::unique_ptr<RenMaterialVec>& out) const = 0;
    virtual std::uint16_t nVertices() const = 0;
    virtual void render(const MexTransform3d& transform) const = 0;
    virtual const RenBoundingVolume& boundingVolume() const = 0;

    static const char* perClassName() { return "RenMeshInstance"; }
    virtual const char* perMostDerivedClassName() const = 0;
    virtual const void* perMostDerivedAddress() const = 0;

    // Null when the instance is not scaled.
    const RenScale* scale() const { return pScale_; }
    void setScale(const RenScale& scale);
    float alpha() const { return alpha_; }
    void setAlpha(float alpha) { alpha_ = alpha; }
    bool receivesGlobalTexture() const { return receivesGlobalTexture_.value(); }
    void setReceivesGlobalTexture(bool on) { receivesGlobalTexture_ = on; }

    // Never empty: an empty pointer sets the shared unity transform.
    const CtlCountedPtr<RenUVTransform>& uvTransform() const { return uvTransform_; }
    void setUVTransform(const CtlCountedPtr<RenUVTransform>& transform);

    // Draws with the instance's scale times the given one; the instance keeps its own scale.
    void renderScaled(const MexTransform3d& transform, const RenScale& scale);

    friend void perWrite(PerOstream& out, const RenMeshInstance& instance);
    friend void perRead(PerIstream& in, RenMeshInstance& instance);

protected:
    RenMeshInstance();
    explicit RenMeshInstance(PerConstructor);
    // The scale is copied, the UV transform and the override materials shared.
    RenMeshInstance(const RenMeshInstance& other);
    RenMeshInstance& operator=(const RenMeshInstance&) = delete;

    void printBase(std::ostream& out) const;

    // Drawn in place of the mesh's own materials when set.
    CtlCountedPtr<RenMaterialVec> materialOverride_;

private:
    UtlProperty<bool> receivesGlobalTexture_{false};
    CtlCountedPtr<RenUVTransform> uvTransform_;
    RenScale* pScale_ = nullptr;
    float alpha_ = 1.0f;
    // The instance's own scale while renderScaled draws with a combined one.
    RenScale* pSavedScale_ = nullptr;
};

class RenFixedMeshInstance : public RenMeshInstance
{
public:
    using PerBase = RenMeshInstance;

    explicit RenFixedMeshInstance(const CtlCountedPtr<RenMesh>& mesh);
    explicit RenFixedMeshInstance(PerConstructor);
    // Shares the mesh and the override materials.
    RenFixedMeshInstance(const RenFixedMeshInstance& other);
    // The other's copy drawing the given mesh instead.
    RenFixedMeshInstance(const RenFixedMeshInstance& other, const CtlCountedPtr<RenMesh>& mesh);
    ~RenFixedMeshInstance() override;

    // The mesh of the file at scale 1, drawn at the given scale; null when it cannot be read.
    static RenFixedMeshInstance* load(const SysPathName& path, const string& meshName, double scale);

    const RenMesh& mesh() const { return *mesh_; }
    CtlConstCountedPtr<RenMesh> meshPtr() const { return mesh_; }

    bool isSkinned() const override { return false; }
    RenMeshInstance* clone() const override { return new RenFixedMeshInstance(*this); }
    void addMaterialsTo(MaterialSet& materials) const override;
    void meshMaterials(std::unique_ptr<RenMaterialVec>& out) const override;
    std::uint16_t nVertices() const override;
    // Nothing is drawn for an alpha or a scale factor not above 0.
    void render(const MexTransform3d& transform) const override;
    const RenBoundingVolume& boundingVolume() const override;

    static const char* perClassName() { return "RenFixedMeshInstance"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const RenFixedMeshInstance& instance);
    friend void perRead(PerIstream& in, RenFixedMeshInstance& instance);

    friend std::ostream& operator<<(std::ostream& out, const RenFixedMeshInstance& instance);

private:
    CtlConstCountedPtr<RenMesh> mesh_;
};
