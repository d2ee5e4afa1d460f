#include "world/meshlodtable.hpp"

#include "containers/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "render/meshinstance.hpp"
#include "render/uvtransform.hpp"

#include <algorithm>
#include <cmath>

W4dMeshLODTable::W4dMeshLODTable(const ctl_vector<RenMeshInstance*>& instances, const ctl_vector<float>& distances)
{
    levels_.reserve(instances.size());
    for (std::size_t i = 0; i < instances.size(); ++i)
    {
        const float d = i < distances.size() ? distances[i] : 0.0f;
        levels_.emplace_back(instances[i], d * d);
    }
}

W4dMeshLODTable::W4dMeshLODTable(RenMeshInstance* pInstance, float distance)
{
    levels_.emplace_back(pInstance, distance * distance);
}

W4dMeshLODTable::W4dMeshLODTable(const W4dMeshLODTable& other)
{
    levels_.reserve(other.levels_.size());
    for (const MeshData& level : other.levels_)
        levels_.emplace_back(level.pMeshInstance ? level.pMeshInstance->clone() : nullptr, level.squaredDistance);
}

W4dMeshLODTable::W4dMeshLODTable(PerConstructor)
{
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

void W4dMeshLODTable::distances(const ctl_vector<float>& distances)
{
    const std::size_t n = std::min(distances.size(), levels_.size());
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
    delete level.pMeshInstance;
    level.pMeshInstance = pInstance;
    level.squaredDistance = distance * distance;
}

bool W4dMeshLODTable::levelForDistance(float squaredDistance, RenMeshInstance** ppInstance,
                                       std::uint32_t* pLevel) const
{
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

void perWrite(PerOstream& out, const W4dMeshLODTable& table)
{
    out << table.levels_;
}

void perRead(PerIstream& in, W4dMeshLODTable& table)
{
    for (W4dMeshLODTable::MeshData& level : table.levels_)
        delete level.pMeshInstance;
    in >> table.levels_;
}
