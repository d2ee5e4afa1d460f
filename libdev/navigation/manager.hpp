#pragma once
// NavManager: the navigation space of one battle, through which the game logic creates, moves and
// finds what navigation knows about. It owns the terrain and race relations given to it and the
// logic callbacks installed in it; every operation forwards to its NavManagerImpl.

#include "containers/pvector.hpp"

#include <cstdint>
#include <iosfwd>

class MexCircle2d;
class MexPoint3d;
class NavClearanceTable;
class NavLogicCallbacks;
class NavManagerImpl;
class NavObstacle;
class NavObstacleFilter;
class NavRaceRelations;
class NavTerrain;

class NavManager
{
public:
    // The grid gets a level more while the larger side of the terrain's extent, halved per
    // level, is above the leaf size, and at most 7 levels.
    NavManager(NavTerrain* pTerrain, NavRaceRelations* pRaces, float leafSize, bool networkGame);
    ~NavManager();

    NavManager(const NavManager&) = delete;
    NavManager& operator=(const NavManager&) = delete;

    // One navigation step.
    void update();

    NavTerrain& terrain() const;
    NavRaceRelations& raceRelations() const;
    NavClearanceTable& clearanceTable() const;
    // Takes ownership; the previous callbacks are deleted.
    void setLogicCallbacks(NavLogicCallbacks* pCallbacks);
    bool isInteriorLevel() const;

    void setLookaheadTime(double seconds);
    void setCircleObstacleThreshold(float threshold);
    void setBarrierObstacleThreshold(float threshold);
    void setGroupSeparationThreshold(float threshold);
    void setMoveOutOfWayThreshold(float threshold);
    void setMoveOutOfWayWaitTime(double seconds);
    void setOffScreenLosInterval(double seconds);
    void setOnScreenLosInterval(double seconds);
    void setFluidAttributes(std::uint32_t attributes);

    bool isUnderCover(const MexPoint3d& point) const;
    // The handles of the enabled ordinary obstacles that meet the circle and that pExclude (when
    // given) does not match, each once.
    void obstaclesInCircle(const MexCircle2d& circle, const NavObstacleFilter* pExclude,
                           ctl_pvector<NavObstacle>& out) const;

    NavManagerImpl& impl() const { return *pImpl_; }

private:
    NavManagerImpl* pImpl_;
};

std::ostream& operator<<(std::ostream& out, const NavManager& space);
