/*
 * Keeps a list of pointers to burn data and steps it. While update runs, add and remove only note
 * their requests; afterwards the same two methods, called with the flag down, carry them out. The
 * manager deletes none of the data.
 */
#include "game/logic/actors/burnmanager.hpp"

#include "game/logic/actors/actorburndata.hpp"

#include <algorithm>

namespace
{
constexpr std::size_t firstBurningGrowth = 50;
constexpr std::size_t firstPendingGrowth = 10;
} // namespace

VLLogBurnManager& VLLogBurnManager::instance()
{
    static VLLogBurnManager manager;
    return manager;
}

VLLogBurnManager::VLLogBurnManager()
{
    burning_.setPendingReserve(firstBurningGrowth);
    pendingRemovals_.setPendingReserve(firstPendingGrowth);
    pendingAdditions_.setPendingReserve(firstPendingGrowth);
}

void VLLogBurnManager::add(VLLogActorBurnData* pData)
{
    (updating_ ? pendingAdditions_ : burning_).push_back(pData);
}

void VLLogBurnManager::remove(VLLogActorBurnData* pData)
{
    // An entry removed during the pass stays listed, so it is still stepped if its turn has not
    // come.
    if (updating_)
    {
        pendingRemovals_.push_back(pData);
        return;
    }
    const auto it = std::find(burning_.begin(), burning_.end(), pData);
    if (it != burning_.end())
        burning_.erase(it);
}

bool VLLogBurnManager::contains(const VLLogActorBurnData* pData) const
{
    return std::find(burning_.begin(), burning_.end(), pData) != burning_.end();
}

void VLLogBurnManager::update()
{
    updating_ = true;
    // Additions wait, so the list does not grow under the pass.
    for (VLLogActorBurnData* pData : burning_)
        pData->update();
    // Must fall before the loops below, or remove and add would queue the requests again.
    updating_ = false;
    for (VLLogActorBurnData* pData : pendingRemovals_)
        remove(pData);
    for (VLLogActorBurnData* pData : pendingAdditions_)
        add(pData);
    pendingRemovals_.clear();
    pendingAdditions_.clear();
}

void VLLogBurnManager::clear()
{
    burning_.clear();
    pendingRemovals_.clear();
}
