/*
 * Draws an object through a table of levels of detail and keeps its bounding volume. A distance is
 * turned into a level by the table, and the level is drawn with the entity's plan, scale and
 * global transform. The table may be held by several objects, so a change made to its instances
 * shows in all of them; clone and useOwnMesh make a separate table. The volume is either borrowed
 * from the level-0 instance or owned, which volumeIsShared_ records, and it is built when first
 * asked for.
 */
#include "world/meshobject.hpp"

#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/intrusivecountedptr.hpp"
#include "persistence/persistence.hpp"
#include "render/boundingvolume.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/scale.hpp"
#include "render/uvtransform.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/entityscale.hpp"
#include "world/manager.hpp"
#include "world/impl/planneddraw.hpp"
#include "world/meshlodtable.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

W4dMeshObject::W4dMeshObject(const LODTablePtr& table) : W4dPhysicalObject(0, true), lodTable_(table)
{
}

W4dMeshObject::W4dMeshObject(PerConstructor constructor) : W4dPhysicalObject(constructor)
{
}

W4dMeshObject::~W4dMeshObject()
{
    releaseVolume();
}

// Only an owned volume is deleted, as a borrowed one belongs to the mesh. The null pointer left
// behind makes boundingVolume() build a new one on the next request.
void W4dMeshObject::releaseVolume()
{
    if (!volumeIsShared_)
        delete pBoundingVolume_;
    pBoundingVolume_ = nullptr;
    volumeIsShared_ = false;
}

// The copy gets cloned instances, so later overrides on it leave this object alone. The volume is
// not carried over: the copy works out its own from its level 0.
W4dPhysicalObject* W4dMeshObject::clone(W4dEntity*) const
{
    W4dMeshObject* pCopy = new W4dMeshObject(LODTablePtr(new W4dMeshLODTable(*lodTable_)));
    pCopy->notSolid(notSolid());
    pCopy->renderable(isRenderable());
    return pCopy;
}

RenMesh* W4dMeshObject::useOwnMesh(std::uint32_t level)
{
    // Turning skinned instances away here is what makes the cast below valid.
    if (level >= nLevels() || !lodTable_->hasMeshInstance(level) || lodTable_->meshInstance(level).isSkinned())
        return nullptr;
    const auto& instance = static_cast<const RenFixedMeshInstance&>(lodTable_->meshInstance(level));
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::createCopy(mesh, instance.mesh());
    // Built before the table is exchanged, because letting go of the old table may destroy the
    // instance being copied.
    RenFixedMeshInstance* pOwn = new RenFixedMeshInstance(instance, mesh);
    // The table may be another object's too: this one takes a copy of it first.
    lodTable_ = LODTablePtr(new W4dMeshLODTable(*lodTable_));
    lodTable_->replaceMeshInstance(level, pOwn);
    // A borrowed volume still points to what the former table held, so it has to be taken again
    // from the new one.
    updateBoundingVolume();
    return &*mesh;
}

std::uint32_t W4dMeshObject::nLevels() const
{
    return lodTable_.isSet() ? lodTable_->nLevels() : 0;
}

// The override is stored in the table's instance, so each object holding the same table is drawn
// with it.
void W4dMeshObject::overrideMaterials(std::uint32_t level, const CtlCountedPtr<RenMaterialVec>& materials)
{
    lodTable_->meshInstance(level).setMaterialOverride(materials);
}

// An override is returned itself, shared with the instance; otherwise the caller gets a newly made
// set.
CtlCountedPtr<RenMaterialVec> W4dMeshObject::materials(std::uint32_t level) const
{
    const RenMeshInstance& instance = lodTable_->meshInstance(level);
    if (instance.materialOverride().isSet())
        return instance.materialOverride();
    std::unique_ptr<RenMaterialVec> pMaterials;
    instance.meshMaterials(pMaterials);
    return CtlCountedPtr<RenMaterialVec>(pMaterials.release());
}

// Takes the last level as the farthest, which holds when the distances rise with the level.
float W4dMeshObject::maxVisibleDistance() const
{
    const std::uint32_t n = nLevels();
    return n == 0 ? 0.0f : lodTable_->distance(n - 1);
}

W4dPhysicalObject::MeshKind W4dMeshObject::meshKind(std::uint32_t level) const
{
    return level < nLevels() ? FIXED_MESH : NO_MESH;
}

const RenMeshInstance& W4dMeshObject::meshInstance(std::uint32_t level) const
{
    return lodTable_->meshInstance(level);
}

RenMeshInstance& W4dMeshObject::meshInstance(std::uint32_t level)
{
    return lodTable_->meshInstance(level);
}

// Takes ownership: releaseVolume has cleared the shared mark, so this volume is deleted when it is
// replaced.
void W4dMeshObject::boundingVolume(RenBoundingVolume* pVolume)
{
    releaseVolume();
    pBoundingVolume_ = pVolume;
}

const RenBoundingVolume& W4dMeshObject::boundingVolume() const
{
    if (!pBoundingVolume_)
        const_cast<W4dMeshObject*>(this)->updateBoundingVolume();
    return *pBoundingVolume_;
}

// Borrows the mesh's volume when no scale applies, and otherwise fills an owned one with scaled
// bounds. On each path pBoundingVolume_ ends up set, which boundingVolume() relies on.
bool W4dMeshObject::updateBoundingVolume()
{
    // A table read from damaged data may have no level to take a volume from.
    if (nLevels() == 0 || !lodTable_->hasMeshInstance(0))
    {
        releaseVolume();
        pBoundingVolume_ = new RenBasicBoundingVolume();
        return false;
    }
    const RenMeshInstance& instance = lodTable_->meshInstance(0);
    const RenBoundingVolume& meshVolume = instance.boundingVolume();
    const bool instanceScaled = instance.scale() && !instance.scale()->isUnity();
    const W4dEntityScale* pEntityScale = entityScale();
    if (!instanceScaled && !pEntityScale)
    {
        // An owned volume with other shapes than the mesh's is not given up for the borrowed one;
        // it is kept and refilled below.
        const bool sameKind = !pBoundingVolume_ || volumeIsShared_ ||
                              (pBoundingVolume_->hasBox2d() == meshVolume.hasBox2d() &&
                               pBoundingVolume_->hasCircle2d() == meshVolume.hasCircle2d() &&
                               pBoundingVolume_->hasSausage() == meshVolume.hasSausage());
        if (sameKind)
        {
            releaseVolume();
            pBoundingVolume_ = const_cast<RenBoundingVolume*>(&meshVolume);
            volumeIsShared_ = true;
            return true;
        }
    }
    // The instance's scale comes first, then the entity's; either may be absent.
    auto scaled = [&](MexVec3 v) {
        if (instance.scale())
            instance.scale()->applyTo(v);
        if (pEntityScale)
            pEntityScale->scale().applyTo(v);
        return v;
    };
    const MexPoint3d& low = meshVolume.box().minCorner();
    const MexPoint3d& high = meshVolume.box().maxCorner();
    const MexVec3 min = scaled(MexVec3(low.x(), low.y(), low.z()));
    const MexVec3 max = scaled(MexVec3(high.x(), high.y(), high.z()));
    const MexPoint3d& centre = meshVolume.sphere().centre();
    const MexVec3 c = scaled(MexVec3(centre.x(), centre.y(), centre.z()));
    const MexVec3 unit = scaled(MexVec3(1.0f, 1.0f, 1.0f));
    // The sphere must still enclose the mesh under uneven scaling, so the largest axis factor
    // counts: factors 1, 2 and -3 turn a radius of 2 into 6.
    const float factor = std::max({std::fabs(unit.x()), std::fabs(unit.y()), std::fabs(unit.z())});
    // A borrowed volume must not be written to, since it is the mesh's own; it is dropped without
    // deletion and a new one takes its place.
    if (volumeIsShared_ || !pBoundingVolume_)
    {
        pBoundingVolume_ = new RenBasicBoundingVolume();
        volumeIsShared_ = false;
    }
    // A negative factor swaps the corners: x from -1 to 3 under a factor of -2 gives 2 and -6,
    // which are put back in order as -6 to 2.
    const MexAlignedBox3d box(MexPoint3d(std::min(min.x(), max.x()), std::min(min.y(), max.y()), std::min(min.z(), max.z())),
                              MexPoint3d(std::max(min.x(), max.x()), std::max(min.y(), max.y()), std::max(min.z(), max.z())));
    pBoundingVolume_->setBox(box);
    pBoundingVolume_->setSphere(MexSphere3d(MexPoint3d(c.x(), c.y(), c.z()), meshVolume.sphere().radius() * factor));
    if (pBoundingVolume_->hasSausage())
        pBoundingVolume_->setSausage(MexSausage3d(box));
    return false;
}

// The level is written only when one is found, so callers must test the result before using it.
bool W4dMeshObject::levelForDistance(float squaredDistance, std::uint32_t& level) const
{
    RenMeshInstance* pInstance = nullptr;
    return lodTable_.isSet() && lodTable_->levelForDistance(squaredDistance, &pInstance, &level);
}

void W4dMeshObject::render(const W4dCamera&, float squaredDistance, W4dEntity& entity)
{
    entity.globalTransform();
    std::uint32_t level = 0;
    if (levelForDistance(squaredDistance, level))
        drawLevel(level, entity);
}

// The given level is drawn whatever its switch distance; one past the end draws nothing.
void W4dMeshObject::renderAtLevel(const W4dCamera&, std::uint32_t level, W4dEntity& entity)
{
    if (level < nLevels())
        drawLevel(level, entity);
}

void W4dMeshObject::drawLevel(std::uint32_t level, W4dEntity& entity)
{
    w4dimpl::drawLevelWithPlans(*lodTable_, level, entityPlan(), entityScale(), entity.globalTransform());
}

void W4dMeshObject::meshInstanceFlag(bool on)
{
    for (std::uint32_t level = 0; level < nLevels(); ++level)
        lodTable_->meshInstance(level).setReceivesGlobalTexture(on);
}

void perWrite(PerOstream& out, const W4dMeshObject& object)
{
    out << static_cast<const W4dPhysicalObject&>(object);
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, &object.lodTable_, "W4dMeshObjectImpl");
    out << object.lodTable_;
    // perRead expects the table, this mark and the volume in the same order.
    out << object.volumeIsShared_;
    // A shared volume is the mesh's own: stored as none and taken from the mesh again.
    out << static_cast<const RenBoundingVolume*>(object.volumeIsShared_ ? nullptr : object.pBoundingVolume_);
    persistence.writeObjectPost(out, &object.lodTable_, "W4dMeshObjectImpl");
}

void perRead(PerIstream& in, W4dMeshObject& object)
{
    in >> static_cast<W4dPhysicalObject&>(object);
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &object.lodTable_, "W4dMeshObjectImpl", perTypeKey<W4dMeshObject>());
    in >> object.lodTable_;
    // Read only to move past it: a volume that was shared is stored as null, and boundingVolume()
    // then borrows or builds one again.
    bool shared = false;
    in >> shared;
    object.releaseVolume();
    perReadOwnedPointer(in, object.pBoundingVolume_);
    persistence.readObjectPost(in, &object.lodTable_, "W4dMeshObjectImpl");
    // The other methods use the table mostly unchecked, so an object without one is refused here.
    // A stream that has already failed keeps its first error.
    if (!object.lodTable_.isSet() && !in.failed())
        in.fail("a mesh object without its levels");
}
