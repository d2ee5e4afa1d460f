#include "world/meshobject.hpp"

#include "maths/alignedbox3d.hpp"
#include "maths/sphere3d.hpp"
#include "render/boundingvolume.hpp"
#include "render/materialvec.hpp"
#include "render/meshinstance.hpp"
#include "render/scale.hpp"
#include "render/uvtransform.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/entityscale.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <cmath>

// Level table

W4dMeshLODTable::W4dMeshLODTable(const Instances& instances, const Distances& distances)
{
    levels_.reserve(instances.size());
    for (std::size_t i = 0; i < instances.size(); ++i)
        levels_.push_back(MeshData{instances[i], distances[i] * distances[i]});
}

W4dMeshLODTable::W4dMeshLODTable(RenMeshInstance* pInstance, float distance)
{
    levels_.push_back(MeshData{pInstance, distance * distance});
}

W4dMeshLODTable::W4dMeshLODTable(const W4dMeshLODTable& other)
{
    levels_.reserve(other.levels_.size());
    for (const MeshData& level : other.levels_)
        levels_.push_back(MeshData{level.pMeshInstance->clone(), level.squaredDistance});
}

W4dMeshLODTable::~W4dMeshLODTable()
{
    for (MeshData& level : levels_)
        delete level.pMeshInstance;
}

float W4dMeshLODTable::distance(std::uint32_t level) const
{
    return std::sqrt(levels_[level].squaredDistance);
}

void W4dMeshLODTable::distances(const Distances& distances)
{
    const std::size_t n = std::min<std::size_t>(distances.size(), levels_.size());
    for (std::size_t i = 0; i < n; ++i)
        levels_[i].squaredDistance = distances[i] * distances[i];
    while (levels_.size() > n)
    {
        delete levels_.back().pMeshInstance;
        levels_.pop_back();
    }
}

void W4dMeshLODTable::level(std::uint32_t index, RenMeshInstance* pInstance, float distance)
{
    MeshData& level = levels_[index];
    if (level.pMeshInstance != pInstance)
        delete level.pMeshInstance;
    level.pMeshInstance = pInstance;
    level.squaredDistance = distance * distance;
}

bool W4dMeshLODTable::levelForDistance(float squaredDistance, RenMeshInstance** ppInstance,
                                       std::uint32_t* pLevel) const
{
    for (std::uint32_t i = 0; i < levels_.size(); ++i)
        if (levels_[i].squaredDistance > squaredDistance)
        {
            *ppInstance = levels_[i].pMeshInstance;
            *pLevel = i;
            return true;
        }
    return false;
}

void W4dMeshLODTable::applyUVTransform(const CtlCountedPtr<RenUVTransform>& transform, std::uint32_t highestLevel)
{
    if (levels_.empty())
        return;
    const std::uint32_t last = std::min<std::uint32_t>(highestLevel, nLevels() - 1);
    for (std::uint32_t i = 0; i <= last; ++i)
        levels_[i].pMeshInstance->setUVTransform(transform);
}

// Mesh object

W4dMeshObject::W4dMeshObject(const LODTablePtr& table) : W4dPhysicalObject(0, true), lodTable_(table)
{
}

W4dMeshObject::W4dMeshObject(PerConstructor) : W4dPhysicalObject(PerConstructor{})
{
}

W4dMeshObject::W4dMeshObject(const W4dMeshObject& other)
    : W4dPhysicalObject(other), lodTable_(new W4dMeshLODTable(*other.lodTable_))
{
}

W4dMeshObject::~W4dMeshObject()
{
    if (!volumeIsShared_)
        delete pBoundingVolume_;
}

W4dPhysicalObject* W4dMeshObject::clone(W4dEntity*) const
{
    return new W4dMeshObject(*this);
}

std::uint32_t W4dMeshObject::nLevels() const
{
    return lodTable_->nLevels();
}

void W4dMeshObject::overrideMaterials(std::uint32_t level, const CtlCountedPtr<RenMaterialVec>& materials)
{
    lodTable_->meshInstance(level).setMaterialOverride(materials);
}

CtlCountedPtr<RenMaterialVec> W4dMeshObject::materials(std::uint32_t level) const
{
    const RenMeshInstance& instance = lodTable_->meshInstance(level);
    if (instance.materialOverride().isSet())
        return instance.materialOverride();
    std::unique_ptr<RenMaterialVec> pMaterials;
    instance.meshMaterials(pMaterials);
    return CtlCountedPtr<RenMaterialVec>(pMaterials.release());
}

float W4dMeshObject::maxVisibleDistance() const
{
    const std::uint32_t n = lodTable_->nLevels();
    return n == 0 ? 0.0f : lodTable_->distance(n - 1);
}

W4dPhysicalObject::MeshKind W4dMeshObject::meshKind(std::uint32_t level) const
{
    if (level >= lodTable_->nLevels())
        return NO_MESH;
    return lodTable_->meshInstance(level).isSkinned() ? SKINNED_MESH : FIXED_MESH;
}

const RenMeshInstance& W4dMeshObject::meshInstance(std::uint32_t level) const
{
    return lodTable_->meshInstance(level);
}

RenMeshInstance& W4dMeshObject::meshInstance(std::uint32_t level)
{
    return lodTable_->meshInstance(level);
}

void W4dMeshObject::boundingVolume(RenBoundingVolume* pVolume)
{
    if (!volumeIsShared_)
        delete pBoundingVolume_;
    pBoundingVolume_ = pVolume;
    volumeIsShared_ = false;
}

const RenBoundingVolume& W4dMeshObject::boundingVolume() const
{
    if (!pBoundingVolume_)
        const_cast<W4dMeshObject*>(this)->updateBoundingVolume();
    return *pBoundingVolume_;
}

bool W4dMeshObject::updateBoundingVolume()
{
    const RenMeshInstance& instance = lodTable_->meshInstance(0);
    const RenBoundingVolume& meshVolume = instance.boundingVolume();
    const RenScale* pOwnScale = instance.scale();
    const bool unscaled = (!pOwnScale || pOwnScale->isUnity()) && !entityScale();
    if (unscaled)
    {
        const bool sameKind = pBoundingVolume_ && meshVolume.hasBox2d() == pBoundingVolume_->hasBox2d() &&
                              meshVolume.hasCircle2d() == pBoundingVolume_->hasCircle2d() &&
                              meshVolume.hasSausage() == pBoundingVolume_->hasSausage();
        if (volumeIsShared_ || !pBoundingVolume_ || sameKind)
        {
            if (!volumeIsShared_)
                delete pBoundingVolume_;
            pBoundingVolume_ = const_cast<RenBoundingVolume*>(&meshVolume);
            volumeIsShared_ = true;
            return true;
        }
    }
    RenScale current;
    if (W4dEntityScale* pScale = entityScale(); pScale && pScale->hasScale())
        current = pScale->scale();
    auto scaled = [&](const MexPoint3d& p) {
        MexVec3 v(p.x(), p.y(), p.z());
        if (pOwnScale)
            pOwnScale->applyTo(v);
        current.applyTo(v);
        return MexPoint3d(v.x(), v.y(), v.z());
    };
    MexPoint3d low = scaled(meshVolume.box().minCorner());
    MexPoint3d high = scaled(meshVolume.box().maxCorner());
    const MexPoint3d lowSorted(std::min(low.x(), high.x()), std::min(low.y(), high.y()), std::min(low.z(), high.z()));
    const MexPoint3d highSorted(std::max(low.x(), high.x()), std::max(low.y(), high.y()),
                                std::max(low.z(), high.z()));
    const MexPoint3d centre = scaled(meshVolume.sphere().centre());
    MexVec3 unit(1, 1, 1);
    if (pOwnScale)
        pOwnScale->applyTo(unit);
    current.applyTo(unit);
    const float factor = std::max({std::fabs(unit.x()), std::fabs(unit.y()), std::fabs(unit.z())});
    if (volumeIsShared_ || !pBoundingVolume_)
        pBoundingVolume_ = new RenBasicBoundingVolume();
    pBoundingVolume_->setBox(MexAlignedBox3d(lowSorted, highSorted));
    pBoundingVolume_->setSphere(MexSphere3d(centre, meshVolume.sphere().radius() * factor));
    if (pBoundingVolume_->hasSausage())
        pBoundingVolume_->setSausage(MexSausage3d(MexAlignedBox3d(lowSorted, highSorted)));
    volumeIsShared_ = false;
    return false;
}

bool W4dMeshObject::levelForDistance(float squaredDistance, std::uint32_t& level) const
{
    RenMeshInstance* pInstance = nullptr;
    return lodTable_->levelForDistance(squaredDistance, &pInstance, &level);
}

void W4dMeshObject::render(const W4dCamera&, float squaredDistance, W4dEntity& entity)
{
    entity.globalTransform();
    RenMeshInstance* pInstance = nullptr;
    std::uint32_t level = 0;
    if (lodTable_->levelForDistance(squaredDistance, &pInstance, &level))
        drawLevel(level, entity);
}

void W4dMeshObject::renderAtLevel(const W4dCamera&, std::uint32_t level, W4dEntity& entity)
{
    if (level < lodTable_->nLevels())
        drawLevel(level, entity);
}

void W4dMeshObject::drawLevel(std::uint32_t level, W4dEntity& entity)
{
    RenMeshInstance& instance = lodTable_->meshInstance(level);
    CtlCountedPtr<RenMaterialVec> savedOverride;
    bool restoreOverride = false;
    float savedAlpha = 1.0f;
    bool restoreAlpha = false;

    W4dEntityPlan* pPlan = entityPlan();
    if (pPlan && pPlan->hasImplementation())
    {
        W4dManager& manager = W4dManager::instance();
        const double time = manager.time();
        const bool frozen = manager.isFrozen();
        const std::uint32_t frame = manager.frameNumber();
        std::uint32_t nObsolete = 0;

        if (pPlan->hasMaterialPlan())
        {
            CtlCountedPtr<RenMaterialVec> materials;
            if (pPlan->material(time, level, &materials, &nObsolete) == W4dEntityPlan::EVALUATED)
            {
                savedOverride = instance.materialOverride();
                instance.setMaterialOverride(materials);
                restoreOverride = true;
            }
            if (nObsolete > 0 && !frozen)
                pPlan->dropFinishedMaterialPlans(nObsolete);
        }
        std::uint32_t* stamps = pPlan->updateStamps();
        if (pPlan->hasUVPlan() && stamps[W4dEntityPlan::UV_STAMP] != frame)
        {
            CtlCountedPtr<RenUVTransform> transform;
            std::uint32_t maxLOD = 0;
            nObsolete = 0;
            if (pPlan->uvTransform(time, level, &transform, &maxLOD, &nObsolete) == W4dEntityPlan::EVALUATED)
            {
                if (nObsolete == 0 || frozen)
                    instance.setUVTransform(transform);
                else
                {
                    lodTable_->applyUVTransform(transform, maxLOD);
                    pPlan->dropFinishedUVPlans(nObsolete);
                }
            }
            stamps[W4dEntityPlan::UV_STAMP] = frame;
        }
        if (pPlan->hasMeshPlan() && stamps[W4dEntityPlan::MESH_STAMP] != frame)
        {
            float alpha = 1.0f;
            std::uint32_t maxLOD = 0;
            nObsolete = 0;
            if (pPlan->meshAlpha(time, level, &alpha, &maxLOD, &nObsolete) == W4dEntityPlan::EVALUATED)
            {
                savedAlpha = instance.alpha();
                instance.setAlpha(alpha);
                restoreAlpha = true;
            }
            if (nObsolete > 0 && !frozen)
                pPlan->dropFinishedMeshPlans(nObsolete);
            stamps[W4dEntityPlan::MESH_STAMP] = frame;
        }
    }

    const MexTransform3d& global = entity.globalTransform();
    if (entityScale())
        instance.renderScaled(global, entity.scale());
    else
        instance.render(global);

    if (restoreOverride)
        instance.setMaterialOverride(savedOverride);
    if (restoreAlpha)
        instance.setAlpha(savedAlpha);
}

void W4dMeshObject::meshInstanceFlag(bool)
{
    // The renderer's instances draw two-pass materials as their materials say; nothing to pass.
}
