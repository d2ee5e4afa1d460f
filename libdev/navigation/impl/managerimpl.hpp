#pragma once
// NavManagerImpl: the state behind NavManager: the tuning values, the clearance table, the
// registries of what lives in the space, its grid and the objects handed to it. It owns the
// terrain, the race relations, the logic callbacks, the grid and the network state; what
// registers with it registers itself and unregisters when destroyed.

#include "navigation/clearancetable.hpp"
#include "navigation/racerelations.hpp"

#include "containers/list.hpp"
#include "containers/pvector.hpp"
#include "maths/alignedbox2d.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class MexCircle2d;
class NavAvoidanceAreaBody;
class NavBallisticBody;
class MexPoint2d;
class MexPoint3d;
class MexLine3d;
class NavBeaconGraph;
class NavObstacle;
class NavObstacleBody;
class NavObstacleFilter;
class NavFogOfWarHandler;
class NavImmobileSight;
class NavGridCircle;
class NavLogicCallbacks;
class NavManager;
class NavMobileActor;
class NavMobileActorImpl;
class NavMoveAsideRegistry;
class NavRaceFilter;
class NavRaceRelations;
class NavRegionWatcher;
class NavSpaceGrid;
class NavSweepWave;
class NavTerrain;
class RenColour;
class W4dCustom;

class NavManagerImpl
{
public:
    // The state of the navigation-space packets of a network game.
    struct SyncState
    {
        // The last lead received or sent.
        double lead = 0.3;
        // Where the next packet's pass over the actors starts.
        std::size_t cursor = 0;
    };

    static constexpr std::int32_t maxGridLevels = 7;
    // Bytes before the records of a navigation-space packet.
    static constexpr std::uint32_t syncHeaderSize = 18;
    // Seconds of real time for each beacon graph's route searches in one update.
    static constexpr double routeBudgetPerFrame = 0.004;

    NavManagerImpl(NavManager* pFacade, NavTerrain* pTerrain, NavRaceRelations* pRaces, float cellSize,
                   bool networkGame);
    ~NavManagerImpl();

    NavManagerImpl(const NavManagerImpl&) = delete;
    NavManagerImpl& operator=(const NavManagerImpl&) = delete;

    // The number of grid levels for an extent: a level more while the larger side, halved per
    // level, is above the cell size, and at most 7.
    static std::int32_t gridLevels(float width, float height, float cellSize);

    void update();

    // Each region registers itself once and unregisters when destroyed.
    void addHeightRegion(NavGridCircle* pRegion);
    void removeHeightRegion(NavGridCircle* pRegion);
    const ctl_pvector<NavGridCircle>& heightRegions() const { return *pHeightRegions_; }

    // Each area registers itself once and unregisters when destroyed.
    void addAvoidanceArea(NavAvoidanceAreaBody* pArea);
    void removeAvoidanceArea(NavAvoidanceAreaBody* pArea);
    const ctl_pvector<NavAvoidanceAreaBody>& avoidanceAreas() const { return avoidanceAreas_; }
    // The nearest a detour vertex may be to the actor: the largest clearance when the last area
    // was made.
    float minDetourDistance() const { return minDetourDistance_; }
    void minDetourDistance(float distance) { minDetourDistance_ = distance; }

    // Appends, each once, the areas of the finest cells under the circle that keep the actor out
    // on its way to its route follower's current target and overlap the circle; the count.
    std::size_t avoidanceAreasNear(const MexPoint2d& point, float radius, const NavMobileActorImpl& actor,
                                   ctl_pvector<NavAvoidanceAreaBody>& out) const;
    // The first area that keeps the actor out and that its disc meets on the straight way to the
    // point; false for a point no farther than the actor's clearance.
    bool firstAvoidanceAreaOnWay(const NavMobileActorImpl& actor, const MexPoint2d& point,
                                 NavAvoidanceAreaBody*& pArea) const;

    // Each body registers itself once and unregisters when destroyed; registering raises the
    // largest clearances to the body's, which nothing lowers or raises later.
    void addMobileActor(NavMobileActorImpl* pBody);
    void removeMobileActor(NavMobileActorImpl* pBody);
    // In registration order.
    const ctl_pvector<NavMobileActorImpl>& mobileActors() const { return mobileActors_; }

    // Appends, in the grid's visiting order, the actors whose clearance circle (interaction
    // clearance when asked) touches the circle and that pExclude (when given) does not match;
    // the count appended.
    std::size_t actorsInCircle(const MexCircle2d& circle, bool useInteractionClearance, const NavRaceFilter* pExclude,
                               ctl_pvector<NavMobileActor>& out) const;
    // Appends the actors whose interaction disc overlaps the box and that pExclude does not match;
    // the cells walked cover the box grown by the largest clearance asked for.
    std::size_t actorsInBox(const MexAlignedBox2d& box, bool useInteractionClearance, const NavRaceFilter* pExclude,
                            ctl_pvector<NavMobileActor>& out) const;
    // The actor whose cylinder the segment enters first and the distance along it.
    bool nearestActorOnSegment(const MexLine3d& segment, const NavRaceFilter* pExclude, NavMobileActorImpl*& pActor,
                               float& distance) const;
    // Appends the logic objects of those actors, then of the entities of the obstacles meeting
    // the circle (each entity once, none without client data); the count appended.
    std::size_t objectsInCircle(const MexCircle2d& circle, bool useInteractionClearance,
                                const NavRaceFilter* pActorExclude, const NavObstacleFilter* pObstacleExclude,
                                ctl_vector<NavLogicObject>& out) const;

    bool isUnderCover(const MexPoint3d& point) const;
    // Appends the handles of the enabled obstacles of the current pass's layer that meet the
    // circle and that pExclude (when given) does not match, each once.
    void obstaclesInCircle(const MexCircle2d& circle, const NavObstacleFilter* pExclude,
                           ctl_pvector<NavObstacle>& out) const;
    // Appends, in walk order over every level, the enabled obstacles of the current pass's layer
    // that overlap the box and that pExclude (when given) does not match, each once; the count.
    std::size_t obstaclesInBox(const MexAlignedBox2d& box, const NavObstacleFilter* pExclude,
                               ctl_pvector<NavObstacleBody>& out) const;
    // The obstacle whose volume the segment enters first and the distance along it; obstacles
    // standing for the logic objects exclude1 or exclude2 are left out.
    bool nearestObstacleOnSegment(const MexPoint3d& from, const MexPoint3d& to, std::uint32_t exclude1,
                                  std::uint32_t exclude2, NavObstacleBody*& pObstacle, float& distance) const;
    bool nearestObstacleOnSegment(const MexLine3d& segment, const NavObstacleFilter* pExclude,
                                  NavObstacleBody*& pObstacle, float& distance) const;
    // Never 0; a fresh stamp for each query that may meet a body in several cells.
    std::uint32_t nextQueryStamp() const { return advanceSerial(queryStamp_); }

    NavTerrain& terrain() const { return *pTerrain_; }
    NavRaceRelations& raceRelations() const { return *pRaceRelations_; }
    NavSpaceGrid& grid() const { return *pGrid_; }
    NavManager& facade() const { return *pFacade_; }
    NavBeaconGraph& groundGraph() const { return *pGroundGraph_; }
    NavBeaconGraph& flyingGraph() const { return *pFlyingGraph_; }
    // Serves one deadlocked move-aside request of the local planners at a time.
    NavMoveAsideRegistry& moveAsideRegistry() const { return *pMoveAsideRegistry_; }
    NavLogicCallbacks* logicCallbacks() const { return pLogicCallbacks_; }
    // Deletes the previous callbacks and keeps these.
    void setLogicCallbacks(NavLogicCallbacks* pCallbacks);
    // Null unless the space is of a network game.
    SyncState* sync() const { return pSync_.get(); }
    // A packet of the locally driven actors that changed, visited in rotation from where the last
    // packet stopped; its length, or 0 when there is nothing to send, no room or no network game.
    std::uint32_t writeSyncPacket(std::uint8_t* buffer, std::uint32_t capacity, double lead);
    // Gives each copy named in the packet its target; false, changing nothing, for a packet that
    // is shorter than its records or whose times are not finite, or without a network game.
    bool readSyncPacket(const std::uint8_t* body, std::size_t length);
    NavClearanceTable& clearanceTable() { return clearanceTable_; }
    const NavClearanceTable& clearanceTable() const { return clearanceTable_; }
    MexAlignedBox2d terrainBounds() const;
    // A debug line between two ground points, each end 1.0 above the terrain: a new entity in the
    // domain at the first point, intersecting the domain at the second when that differs. Null
    // when no domain lies under the first point.
    W4dCustom* makeLineDisplay(const MexPoint2d& from, const MexPoint2d& to, const RenColour& colour) const;

    // Never 0: where the counter wraps, 1 is given and the counter stays 0.
    std::uint32_t nextSearchSerial() { return advanceSerial(searchSerial_); }
    static std::uint32_t advanceSerial(std::uint32_t& counter);

    float maxClearance() const { return maxClearance_; }
    float maxInteractionClearance() const { return maxInteractionClearance_; }
    float lookaheadTime() const { return lookaheadTime_; }
    void lookaheadTime(float seconds) { lookaheadTime_ = seconds; }
    float circleObstacleThreshold() const { return circleObstacleThreshold_; }
    void circleObstacleThreshold(float value) { circleObstacleThreshold_ = value; }
    float barrierObstacleThreshold() const { return barrierObstacleThreshold_; }
    void barrierObstacleThreshold(float value) { barrierObstacleThreshold_ = value; }
    float groupSeparationThreshold() const { return groupSeparationThreshold_; }
    void groupSeparationThreshold(float value) { groupSeparationThreshold_ = value; }
    float hullMargin() const { return hullMargin_; }
    float moveOutOfWayThreshold() const { return moveOutOfWayThreshold_; }
    void moveOutOfWayThreshold(float value) { moveOutOfWayThreshold_ = value; }
    float rangeChaseEscapeFactor() const { return rangeChaseEscapeFactor_; }
    void rangeChaseEscapeFactor(float value) { rangeChaseEscapeFactor_ = value; }
    float maxMajorEvadeCosine() const { return maxMajorEvadeCosine_; }
    void maxMajorEvadeCosine(float value) { maxMajorEvadeCosine_ = value; }
    double targetRecheckPeriod() const { return targetRecheckPeriod_; }
    double moveOutOfWayWaitTime() const { return moveOutOfWayWaitTime_; }
    void moveOutOfWayWaitTime(double seconds) { moveOutOfWayWaitTime_ = seconds; }
    double offScreenLosInterval() const { return offScreenLosInterval_; }
    void offScreenLosInterval(double seconds) { offScreenLosInterval_ = seconds; }
    double onScreenLosInterval() const { return onScreenLosInterval_; }
    void onScreenLosInterval(double seconds) { onScreenLosInterval_ = seconds; }
    std::int32_t maxLocalIntersectsPerIteration() const { return maxLocalIntersectsPerIteration_; }
    void maxLocalIntersectsPerIteration(std::int32_t value) { maxLocalIntersectsPerIteration_ = value; }
    std::uint32_t interiorAttribute() const { return interiorAttribute_; }
    std::uint32_t fluidAttributes() const { return fluidAttributes_; }
    void fluidAttributes(std::uint32_t attributes) { fluidAttributes_ = attributes; }
    bool wholeLevelInterior() const { return wholeLevelInterior_; }
    void setWholeLevelInterior() { wholeLevelInterior_ = true; }
    bool groundBeaconsStale() const { return groundBeaconsStale_; }
    void markGroundBeaconsStale() { groundBeaconsStale_ = true; }
    bool interiorPass() const { return interiorPass_; }
    // The fog-of-war handler sets and clears itself.
    NavFogOfWarHandler* fogOfWar() const { return pFogOfWar_; }
    void setFogOfWar(NavFogOfWarHandler* pHandler) { pFogOfWar_ = pHandler; }
    void clearFogOfWar() { pFogOfWar_ = nullptr; }

    // Projectiles in flight and sweep waves register themselves; the space steps them and, once
    // finished, unlinks them and deletes their owners. Removing one that is not listed does nothing.
    void addBallisticBody(NavBallisticBody* pBody);
    void removeBallisticBody(NavBallisticBody* pBody);
    const ctl_list<NavBallisticBody*>& ballisticBodies() const { return ballisticBodies_; }
    void addSweepWave(NavSweepWave* pWave);
    void removeSweepWave(NavSweepWave* pWave);
    const ctl_list<NavSweepWave*>& sweepWaves() const { return sweepWaves_; }

    // Immobile sights register themselves once and unregister when destroyed.
    void addImmobileBody(NavImmobileSight* pSight);
    void removeImmobileBody(NavImmobileSight* pSight);
    // In registration order.
    const ctl_pvector<NavImmobileSight>& immobileBodies() const { return immobileBodies_; }
    // Appends the sights filed in the finest cells of the circle whose entity stands within the
    // radius of the point in x and y; the count appended.
    std::size_t sightTargetsInCircle(const MexPoint2d& point, float radius, ctl_pvector<NavImmobileSight>& out) const;

    // Region watchers register themselves once and unregister when destroyed; the space deletes
    // those still registered when it goes.
    void addRegionWatcher(NavRegionWatcher* pWatcher);
    void removeRegionWatcher(NavRegionWatcher* pWatcher);
    // In registration order.
    const ctl_pvector<NavRegionWatcher>& regionWatchers() const { return regionWatchers_; }

    // The largest clearance class as the route followers first read it: later changes of the
    // table do not move their reach.
    float followerReachClearance();
    // How far short of where the way from a route's last beacon to an unreachable goal is
    // blocked a route follower looks for a spot to stop.
    float approachSpacing() const { return approachSpacing_; }
    void approachSpacing(float distance) { approachSpacing_ = distance; }

private:
    // Deletes, through their handles, the areas whose expiry time is before the world time.
    void expireAvoidanceAreas(double now);
    // Steps of the update.
    void stepBallisticBodies(double now);
    void stepSweepWaves(double now);

    float maxClearance_ = 0.0f;
    float maxInteractionClearance_ = 0.0f;
    float lookaheadTime_ = 5.0f;
    float circleObstacleThreshold_ = 3.0f;
    float barrierObstacleThreshold_ = 1.0f;
    float groupSeparationThreshold_ = 5.0f;
    float hullMargin_ = 0.01f;
    float moveOutOfWayThreshold_ = 1.0f;
    float rangeChaseEscapeFactor_ = 0.75f;
    float maxMajorEvadeCosine_ = 0.5f;
    double targetRecheckPeriod_ = 3.0;
    double moveOutOfWayWaitTime_ = 1.0;
    double offScreenLosInterval_ = 5.0;
    double onScreenLosInterval_ = 1.0;
    std::int32_t maxLocalIntersectsPerIteration_ = 75;
    ctl_pvector<NavMobileActorImpl> mobileActors_;
    ctl_pvector<NavAvoidanceAreaBody> avoidanceAreas_;
    float minDetourDistance_ = 0.0f;
    NavClearanceTable clearanceTable_;
    NavTerrain* pTerrain_;
    std::unique_ptr<ctl_pvector<NavGridCircle>> pHeightRegions_;
    std::unique_ptr<NavSpaceGrid> pGrid_;
    NavManager* pFacade_;
    std::unique_ptr<NavBeaconGraph> pGroundGraph_;
    std::unique_ptr<NavBeaconGraph> pFlyingGraph_;
    std::unique_ptr<NavMoveAsideRegistry> pMoveAsideRegistry_;
    std::unique_ptr<SyncState> pSync_;
    NavRaceRelations* pRaceRelations_;
    NavLogicCallbacks* pLogicCallbacks_ = nullptr;
    std::uint32_t searchSerial_ = 0;
    mutable std::uint32_t queryStamp_ = 0;
    std::uint32_t interiorAttribute_ = 0;
    std::uint32_t fluidAttributes_ = 0;
    bool wholeLevelInterior_ = false;
    bool groundBeaconsStale_ = false;
    // Switched to the interior layer only while isUnderCover gathers the roofs.
    mutable bool interiorPass_ = false;
    ctl_pvector<NavImmobileSight> immobileBodies_;
    ctl_list<NavBallisticBody*> ballisticBodies_;
    ctl_list<NavSweepWave*> sweepWaves_;
    ctl_pvector<NavRegionWatcher> regionWatchers_;
    NavFogOfWarHandler* pFogOfWar_ = nullptr;
    // Negative until the first route follower asks.
    float followerReachClearance_ = -1.0f;
    float approachSpacing_ = 1.0f;
};

std::ostream& operator<<(std::ostream& out, const NavManagerImpl& space);
