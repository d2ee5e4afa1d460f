/*
 * Keeps the lists of a grid cell through three shared templates, to add, remove and count, each of
 * which copes with a list not yet made. The add and remove methods only choose the list and, when
 * adding, its first capacity. Teardown does more: it notifies the sight targets still listed, then
 * hands each remaining obstacle to releaseFromCell.
 */
#include "navigation/gridcell.hpp"

#include "navigation/immobilesight.hpp"
#include "navigation/spacebody.hpp"

#include <algorithm>
#include <ostream>

namespace
{
template <typename T>
void addTo(std::unique_ptr<ctl_vector<T*>>& pList, T* pItem, std::size_t capacity)
{
    if (!pList)
    {
        pList = std::make_unique<ctl_vector<T*>>();
        pList->reserve(capacity);
    }
    // Duplicates are not looked for: an item added twice is listed twice and needs two removals.
    pList->push_back(pItem);
}

template <typename T>
void removeFrom(const std::unique_ptr<ctl_vector<T*>>& pList, T* pItem)
{
    if (!pList)
        return;
    const auto at = std::find(pList->begin(), pList->end(), pItem);
    // Only the first match goes. An emptied list stays allocated, so its accessor then returns an
    // empty list rather than null.
    if (at != pList->end())
        pList->erase(at);
}

template <typename T>
std::size_t sizeOf(const ctl_vector<T*>* pList)
{
    return pList ? pList->size() : 0;
}
} // namespace

NavGridCell::NavGridCell() = default;
NavGridCell::~NavGridCell()
{
    // This loop walks the live list, so forgetCell must not call removeSightTarget on this cell:
    // erasing would invalidate the iteration.
    if (pSightTargets_)
        for (NavImmobileSight* pTarget : *pSightTargets_)
            pTarget->forgetCell();
    // The grid going first deletes the obstacles that only it still holds.
    if (!pObstacles_)
        return;
    // The release works from a copy with the member already null, so a removeObstacle call
    // arriving meanwhile finds no list and cannot disturb the loop.
    const ctl_vector<NavObstacleBody*> obstacles = *pObstacles_;
    pObstacles_.reset();
    for (NavObstacleBody* pObstacle : obstacles)
        NavObstacleBody::releaseFromCell(pObstacle);
}

void NavGridCell::addActor(NavMobileActorImpl* pActor) { addTo(pActors_, pActor, 4); }
void NavGridCell::removeActor(NavMobileActorImpl* pActor) { removeFrom(pActors_, pActor); }
void NavGridCell::addSightTarget(NavImmobileSight* pTarget) { addTo(pSightTargets_, pTarget, 1); }
void NavGridCell::removeSightTarget(NavImmobileSight* pTarget) { removeFrom(pSightTargets_, pTarget); }
void NavGridCell::addObstacle(NavObstacleBody* pObstacle) { addTo(pObstacles_, pObstacle, 4); }
void NavGridCell::removeObstacle(NavObstacleBody* pObstacle) { removeFrom(pObstacles_, pObstacle); }
void NavGridCell::addAvoidanceArea(NavAvoidanceAreaBody* pArea) { addTo(pAvoidanceAreas_, pArea, 1); }
void NavGridCell::removeAvoidanceArea(NavAvoidanceAreaBody* pArea) { removeFrom(pAvoidanceAreas_, pArea); }
void NavGridCell::addBeacon(NavBeacon* pBeacon) { addTo(pBeacons_, pBeacon, 2); }
void NavGridCell::removeBeacon(NavBeacon* pBeacon) { removeFrom(pBeacons_, pBeacon); }
void NavGridCell::addBump(NavGridCircle* pBump) { addTo(pBumps_, pBump, 1); }
void NavGridCell::removeBump(NavGridCircle* pBump) { removeFrom(pBumps_, pBump); }

std::ostream& operator<<(std::ostream& out, const NavGridCell& cell)
{
    return out << "NavGridCell actors " << sizeOf(cell.actors()) << " sight targets " << sizeOf(cell.sightTargets())
               << " obstacles " << sizeOf(cell.obstacles()) << " areas " << sizeOf(cell.avoidanceAreas())
               << " beacons " << sizeOf(cell.beacons()) << " bumps " << sizeOf(cell.bumps())
               << (cell.fluid() ? " fluid" : "");
}
