#pragma once
// W4dPhysicalObject: the visual part of an entity, at most one per entity: a mesh object, a
// skinned object or piece, or a particle emitter. It chooses its level of detail from the
// squared camera distance and draws itself; the entity asks it for its bounding volume, its
// levels and its mesh instances, and, when the entity dies, how long its visual must outlive it.

#include "containers/countedptr.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>

class PerIstream;
class PerOstream;
class RenBoundingVolume;
class RenMaterialVec;
class RenMeshInstance;
class W4dCamera;
class W4dEntity;
class W4dEntityPlan;
class W4dEntityScale;

class W4dPhysicalObject
{
public:
    enum Kind
    {
        PARTICLE_EMITTER = 0,
        MESH_OBJECT = 1,
        SKINNED_OBJECT = 2
    };
    // meshKind of a level.
    enum MeshKind
    {
        NO_MESH = 0,
        FIXED_MESH = 1,
        SKINNED_MESH = 2
    };

    virtual ~W4dPhysicalObject();

    // A copy for a copy of the entity; pNewOwner will hold it.
    virtual W4dPhysicalObject* clone(W4dEntity* pNewOwner) const = 0;
    virtual std::uint32_t nLevels() const = 0;
    virtual void overrideMaterials(std::uint32_t level, const CtlCountedPtr<RenMaterialVec>& materials) = 0;
    virtual CtlCountedPtr<RenMaterialVec> materials(std::uint32_t level) const = 0;
    // Not squared.
    virtual float maxVisibleDistance() const = 0;
    // Seconds the visual must survive its entity's deletion.
    virtual double remainingLifeAfterDeath() const;
    virtual MeshKind meshKind(std::uint32_t level) const;
    virtual Kind kind() const = 0;
    // The base gives a shared mesh instance on no mesh.
    virtual const RenMeshInstance& meshInstance(std::uint32_t level) const;
    virtual RenMeshInstance& meshInstance(std::uint32_t level);
    // Takes ownership.
    virtual void boundingVolume(RenBoundingVolume* pVolume) = 0;
    virtual const RenBoundingVolume& boundingVolume() const = 0;
    virtual bool updateBoundingVolume() = 0;
    virtual void render(const W4dCamera& camera, float squaredDistance, W4dEntity& entity) = 0;
    virtual void renderAtLevel(const W4dCamera& camera, std::uint32_t level, W4dEntity& entity) = 0;
    virtual bool levelForDistance(float squaredDistance, std::uint32_t& level) const = 0;
    virtual bool supportsMeshInstanceFlag() const;
    virtual void meshInstanceFlag(bool on);
    static const char* perClassName() { return "W4dPhysicalObject"; }
    virtual const char* perMostDerivedClassName() const = 0;
    virtual const void* perMostDerivedAddress() const = 0;
    // Run on every link's object after a composite has been copied.
    virtual void finishCopy() = 0;

    std::uint32_t notSolid() const { return notSolid_; }
    void notSolid(std::uint32_t value) { notSolid_ = value; }
    bool isSolid() const { return notSolid_ == 0; }
    W4dEntityPlan* entityPlan() const { return pEntityPlan_; }
    void entityPlan(W4dEntityPlan* pPlan) { pEntityPlan_ = pPlan; }
    W4dEntityScale* entityScale() const { return pEntityScale_; }
    void entityScale(W4dEntityScale* pScale) { pEntityScale_ = pScale; }
    bool isRenderable() const { return renderable_; }
    void renderable(bool on) { renderable_ = on; }

    friend void perWrite(PerOstream&, const W4dPhysicalObject&);
    friend void perRead(PerIstream&, W4dPhysicalObject&);

protected:
    W4dPhysicalObject(std::uint32_t notSolid, bool renderable);
    explicit W4dPhysicalObject(PerConstructor) {}
    // The copy shares nothing with its entity until it is attached.
    W4dPhysicalObject(const W4dPhysicalObject& other);
    W4dPhysicalObject& operator=(const W4dPhysicalObject&) = delete;

private:
    std::uint32_t notSolid_ = 0;
    W4dEntityPlan* pEntityPlan_ = nullptr;
    W4dEntityScale* pEntityScale_ = nullptr;
    bool renderable_ = true;
};
