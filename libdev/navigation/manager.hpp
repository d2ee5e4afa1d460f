#pragma once
// NavManager: the navigation space of one battle, through which the game logic creates, moves and
// finds what navigation knows about. It owns the terrain and race relations given to it and the
// logic callbacks installed in it; every operation forwards to its NavManagerImpl.

#include "navigation/racerelations.hpp"

#include "containers/pvector.hpp"

#include <cstdint>
#include <iosfwd>

class MexCircle2d;
class MexPoint3d;
class MexVec2;
class NavClearanceTable;
class NavLogicCallbacks;
class NavManagerImpl;
class NavMobileActor;
class NavObstacle;
class NavObstacleFilter;
class NavRaceFilter;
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

    // The actors whose circle of clearance (interaction clearance when asked) touches the
    // circle, appended in the grid's visiting order; the count appended. The filter (when given)
    // names the actors left out.
    std::size_t actorsInCircle(const MexCircle2d& circle, bool useInteractionClearance,
                               ctl_pvector<NavMobileActor>& out) const;
    std::size_t actorsInCircle(const MexCircle2d& circle, bool useInteractionClearance, const NavRaceFilter* pExclude,
                               ctl_pvector<NavMobileActor>& out) const;
    // The logic objects of those actors and of the entities of the obstacles in the circle,
    // each entity once; a filter that matches nothing is not applied.
    std::size_t objectsInCircle(const MexCircle2d& circle, bool useInteractionClearance,
                                const NavRaceFilter* pActorExclude, const NavObstacleFilter* pObstacleExclude,
                                ctl_vector<NavLogicObject>& out) const;

    bool isUnderCover(const MexPoint3d& point) const;
    // Where the blocker could step so that the blocked actor gets by along the unit direction
    // from where it stands: the spot on the ground (raised by the blocker's altitude while it
    // flies); false when the blocker is not in the way or has nowhere to go.
    bool stepAsidePoint(const NavMobileActor& blocked, const NavMobileActor& blocker, const MexVec2& direction,
                        MexPoint3d& out) const;
    // The handles of the enabled ordinary obstacles that meet the circle and that pExclude (when
    // given) does not match, each once.
    void obstaclesInCircle(const MexCircle2d& circle, const NavObstacleFilter* pExclude,
                           ctl_pvector<NavObstacle>& out) const;

    // Network game: the navigation-space packet of the actors driven here that changed, and the
    // targets of the copies named in one received (length: the body's bytes).
    std::uint32_t writeSyncPacket(std::uint8_t* buffer, std::uint32_t capacity, double lead);
    bool readSyncPacket(const std::uint8_t* body, std::size_t length);

    NavManagerImpl& impl() const { return *pImpl_; }

private:
    NavManagerImpl* pImpl_;
};

std::ostream& operator<<(std::ostream& out, const NavManager& space);
