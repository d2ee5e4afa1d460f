#include "navigation/impl/managerimpl.hpp"

#include "navigation/grid.hpp"
#include "navigation/gridcircle.hpp"
#include "navigation/logiccallbacks.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/terrain.hpp"

#include "maths/point3d.hpp"
#include "simulation/manager.hpp"
#include "utility/attributemaskset.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <ostream>

NavManagerImpl::NavManagerImpl(NavManager* pFacade, NavTerrain* pTerrain, NavRaceRelations* pRaces, float cellSize,
                               bool networkGame)
    : pTerrain_(pTerrain),
      pHeightRegions_(std::make_unique<ctl_pvector<NavGridCircle>>()),
      pFacade_(pFacade),
      pRaceRelations_(pRaces)
{
    pHeightRegions_->reserve(4);
    if (networkGame)
        pSync_ = std::make_unique<SyncState>();
    interiorAttribute_ = W4dManager::instance().attributeMaskSet().mask("interior");

    const MexAlignedBox2d box = pTerrain_->extent();
    const float width = box.xMax() - box.xMin();
    const float height = box.yMax() - box.yMin();
    pGrid_ = std::make_unique<NavSpaceGrid>(gridLevels(width, height, cellSize), box.xMin(), box.yMin(), width, height);

    pTerrain_->space(this);
}

NavManagerImpl::~NavManagerImpl()
{
    // Each region takes itself out of the vector as it goes.
    while (!pHeightRegions_->empty())
        delete pHeightRegions_->back();
    delete pTerrain_;
    pTerrain_ = nullptr;
    pSync_.reset();
    pHeightRegions_.reset();
    delete pLogicCallbacks_;
    delete pRaceRelations_;
    pGrid_.reset();
}

std::int32_t NavManagerImpl::gridLevels(float width, float height, float cellSize)
{
    float larger = height > width ? height : width;
    std::int32_t levels = 1;
    while (larger > cellSize && levels < maxGridLevels)
    {
        larger *= 0.5f;
        ++levels;
    }
    return levels;
}

void NavManagerImpl::update()
{
    SimManager::instance().executeDueEvents();
}

void NavManagerImpl::addHeightRegion(NavGridCircle* pRegion)
{
    pHeightRegions_->push_back(pRegion);
}

void NavManagerImpl::removeHeightRegion(NavGridCircle* pRegion)
{
    const auto at = std::find(pHeightRegions_->begin(), pHeightRegions_->end(), pRegion);
    if (at != pHeightRegions_->end())
        pHeightRegions_->erase(at);
}

bool NavManagerImpl::isUnderCover(const MexPoint3d& /*point*/) const
{
    // The roofs and overhangs of the obstacles come with the obstacles of the space.
    return wholeLevelInterior_;
}

void NavManagerImpl::setLogicCallbacks(NavLogicCallbacks* pCallbacks)
{
    if (pCallbacks == pLogicCallbacks_)
        return;
    delete pLogicCallbacks_;
    pLogicCallbacks_ = pCallbacks;
}

MexAlignedBox2d NavManagerImpl::terrainBounds() const
{
    return pTerrain_->extent();
}

std::uint32_t NavManagerImpl::advanceSerial(std::uint32_t& counter)
{
    ++counter;
    return counter == 0 ? 1u : counter;
}

std::ostream& operator<<(std::ostream& out, const NavManagerImpl& space)
{
    out << "NavManagerImpl start\n"
        << "  lookahead " << space.lookaheadTime() << " circle threshold " << space.circleObstacleThreshold()
        << " barrier threshold " << space.barrierObstacleThreshold() << " group separation "
        << space.groupSeparationThreshold() << "\n"
        << "  move out of way " << space.moveOutOfWayThreshold() << " wait " << space.moveOutOfWayWaitTime()
        << " escape factor " << space.rangeChaseEscapeFactor() << " evade cosine " << space.maxMajorEvadeCosine()
        << " local intersects " << space.maxLocalIntersectsPerIteration() << "\n"
        << "  line of sight " << space.onScreenLosInterval() << " / " << space.offScreenLosInterval()
        << " fluids 0x" << std::hex << space.fluidAttributes() << " interior 0x" << space.interiorAttribute()
        << std::dec << (space.wholeLevelInterior() ? " whole level interior" : "") << "\n"
        << "  " << space.clearanceTable() << "\n"
        << "  height regions " << space.heightRegions().size() << (space.sync() ? " network game" : "") << "\n"
        << "  " << space.grid() << "NavManagerImpl end";
    return out;
}
