/*
 * Keeps the levels of detail of a mesh as a list of owned mesh instances with squared switch
 * distances, and picks the one to draw for a given distance. Distances come in plain, are squared
 * on entry and compared squared, so a lookup needs no root. Whatever replaces or drops a level
 * deletes its instance, since the list entries do not free what they point to. Indices are mostly
 * unchecked and left to the caller.
 */
#include "world/meshlodtable.hpp"

#include "containers/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "render/meshinstance.hpp"
#include "render/uvtransform.hpp"

#include <algorithm>
#include <cmath>

// The instances are freed here and not by MeshData, whose entries are copied freely when the
// vector grows.
W4dMeshLODTableImpl::~W4dMeshLODTableImpl()
{
    for (W4dMeshLODTable::MeshData& level : levels_)
        delete level.pMeshInstance;
}

W4dMeshLODTable::W4dMeshLODTable(const ctl_vector<RenMeshInstance*>& instances, const ctl_vector<float>& distances)
    : pImpl_(new W4dMeshLODTableImpl())
{
    Levels& levels_ = pImpl_->levels_;
    levels_.reserve(instances.size());
    for (std::size_t i = 0; i < instances.size(); ++i)
    {
        // An instance without a distance gets 0, which no squared distance is below, so it is kept
        // but never selected.
        const float d = i < distances.size() ? distances[i] : 0.0f;
        levels_.emplace_back(instances[i], d * d);
    }
}

W4dMeshLODTable::W4dMeshLODTable(RenMeshInstance* pInstance, float distance) : pImpl_(new W4dMeshLODTableImpl())
{
    pImpl_->levels_.emplace_back(pInstance, distance * distance);
}

// The reference count starts at 0 again, and a level without an instance stays without one.
W4dMeshLODTable::W4dMeshLODTable(const W4dMeshLODTable& other) : pImpl_(new W4dMeshLODTableImpl())
{
    Levels& levels_ = pImpl_->levels_;
    levels_.reserve(other.pImpl_->levels_.size());
    for (const MeshData& level : other.pImpl_->levels_)
        levels_.emplace_back(level.pMeshInstance ? level.pMeshInstance->clone() : nullptr, level.squaredDistance);
}

W4dMeshLODTable::W4dMeshLODTable(PerConstructor) : pImpl_(new W4dMeshLODTableImpl())
{
}

W4dMeshLODTable::~W4dMeshLODTable()
{
    delete pImpl_;
}

std::uint32_t W4dMeshLODTable::nLevels() const
{
    return static_cast<std::uint32_t>(pImpl_->levels_.size());
}

// The index must be in range and the level must hold an instance; hasMeshInstance tests both.
RenMeshInstance& W4dMeshLODTable::meshInstance(std::uint32_t level) const
{
    return *pImpl_->levels_[level].pMeshInstance;
}

bool W4dMeshLODTable::hasMeshInstance(std::uint32_t level) const
{
    return level < pImpl_->levels_.size() && pImpl_->levels_[level].pMeshInstance;
}

float W4dMeshLODTable::distance(std::uint32_t level) const
{
    return std::sqrt(pImpl_->levels_[level].squaredDistance);
}

void W4dMeshLODTable::distances(const ctl_vector<float>& distances)
{
    Levels& levels_ = pImpl_->levels_;
    const std::size_t n = std::min(distances.size(), levels_.size());
    for (std::size_t i = 0; i < n; ++i)
        levels_[i].squaredDistance = distances[i] * distances[i];
    // An empty list of distances therefore leaves a table without levels.
    while (levels_.size() > n)
    {
        delete levels_.back().pMeshInstance;
        levels_.pop_back();
    }
}

// The old instance is deleted first, so the one passed in must not be the one already stored.
void W4dMeshLODTable::level(std::uint32_t index, RenMeshInstance* pInstance, float distance)
{
    MeshData& level = pImpl_->levels_[index];
    delete level.pMeshInstance;
    level.pMeshInstance = pInstance;
    level.squaredDistance = distance * distance;
}

void W4dMeshLODTable::replaceMeshInstance(std::uint32_t index, RenMeshInstance* pInstance)
{
    MeshData& level = pImpl_->levels_[index];
    delete level.pMeshInstance;
    level.pMeshInstance = pInstance;
}

bool W4dMeshLODTable::levelForDistance(float squaredDistance, RenMeshInstance** ppInstance,
                                       std::uint32_t* pLevel) const
{
    const Levels& levels_ = pImpl_->levels_;
    // With distances 10 and 50 the stored values are 100 and 2500: a query of 400 finds level 1,
    // and 2500 finds none, the comparison being strict. A level without an instance is passed over
    // for the next one that reaches far enough.
    for (std::uint32_t i = 0; i < levels_.size(); ++i)
        if (levels_[i].squaredDistance > squaredDistance && levels_[i].pMeshInstance)
        {
            *ppInstance = levels_[i].pMeshInstance;
            *pLevel = i;
            return true;
        }
    return false;
}

void W4dMeshLODTable::applyUVTransform(const CtlCountedPtr<RenUVTransform>& transform, std::uint32_t maxLevel)
{
    Levels& levels_ = pImpl_->levels_;
    // Without this return, nLevels() - 1 would wrap round to a huge index.
    if (levels_.empty())
        return;
    const std::uint32_t last = std::min(maxLevel, nLevels() - 1);
    for (std::uint32_t i = 0; i <= last; ++i)
        if (levels_[i].pMeshInstance)
            levels_[i].pMeshInstance->setUVTransform(transform);
}

void perWrite(PerOstream& out, const W4dMeshLODTable::MeshData& level)
{
    out << static_cast<const RenMeshInstance*>(level.pMeshInstance);
    out << level.squaredDistance;
}

void perRead(PerIstream& in, W4dMeshLODTable::MeshData& level)
{
    perReadOwnedPointer(in, level.pMeshInstance);
    in >> level.squaredDistance;
}

void perWrite(PerOstream& out, const W4dMeshLODTableImpl& impl)
{
    out << impl.levels_;
}

void perRead(PerIstream& in, W4dMeshLODTableImpl& impl)
{
    in >> impl.levels_;
}

void perWrite(PerOstream& out, const W4dMeshLODTable& table)
{
    out << static_cast<const W4dMeshLODTableImpl*>(table.pImpl_);
}

void perRead(PerIstream& in, W4dMeshLODTable& table)
{
    delete table.pImpl_;
    // Cleared so that no deleted pointer is left while the new one is read.
    table.pImpl_ = nullptr;
    perReadOwnedPointer(in, table.pImpl_);
    // The other methods use pImpl_ unchecked, so a stream holding none gives an empty table.
    if (!table.pImpl_)
        table.pImpl_ = new W4dMeshLODTableImpl();
}
