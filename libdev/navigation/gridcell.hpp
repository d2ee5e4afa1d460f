#pragma once
// NavGridCell: one cell of the navigation grid with the lists of what is filed in it. Each list
// is made on first use with a small capacity; adding keeps insertion order and removing
// something a list does not hold does nothing. The cell owns none of what it lists, except that
// at teardown it lets go of its obstacles: the last cell to do so deletes the obstacle body; and
// the sight targets still filed forget their cell.

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class NavAvoidanceAreaBody;
class NavBeacon;
class NavGridCircle;
class NavImmobileSight;
class NavMobileActorImpl;
class NavObstacleBody;

class NavGridCell
{
public:
    template <typename T>
    using List = ctl_vector<T*>;

    NavGridCell();
    ~NavGridCell();

    NavGridCell(const NavGridCell&) = delete;
    NavGridCell& operator=(const NavGridCell&) = delete;

    // Null while nothing was ever added.
    const List<NavMobileActorImpl>* actors() const { return pActors_.get(); }
    const List<NavImmobileSight>* sightTargets() const { return pSightTargets_.get(); }
    const List<NavObstacleBody>* obstacles() const { return pObstacles_.get(); }
    const List<NavAvoidanceAreaBody>* avoidanceAreas() const { return pAvoidanceAreas_.get(); }
    const List<NavBeacon>* beacons() const { return pBeacons_.get(); }
    const List<NavGridCircle>* bumps() const { return pBumps_.get(); }

    void addActor(NavMobileActorImpl* pActor);
    void removeActor(NavMobileActorImpl* pActor);
    void addSightTarget(NavImmobileSight* pTarget);
    void removeSightTarget(NavImmobileSight* pTarget);
    void addObstacle(NavObstacleBody* pObstacle);
    void removeObstacle(NavObstacleBody* pObstacle);
    void addAvoidanceArea(NavAvoidanceAreaBody* pArea);
    void removeAvoidanceArea(NavAvoidanceAreaBody* pArea);
    void addBeacon(NavBeacon* pBeacon);
    void removeBeacon(NavBeacon* pBeacon);
    void addBump(NavGridCircle* pBump);
    void removeBump(NavGridCircle* pBump);

    // Set when a fluid obstacle is filed here; never cleared.
    bool fluid() const { return fluid_ != 0; }
    void setFluid() { fluid_ = 1; }

    NavBeacon* lastNearestBeacon() const { return pLastNearestBeacon_; }
    void lastNearestBeacon(NavBeacon* pBeacon) { pLastNearestBeacon_ = pBeacon; }

private:
    std::unique_ptr<List<NavMobileActorImpl>> pActors_;
    std::unique_ptr<List<NavImmobileSight>> pSightTargets_;
    std::unique_ptr<List<NavObstacleBody>> pObstacles_;
    std::unique_ptr<List<NavAvoidanceAreaBody>> pAvoidanceAreas_;
    std::unique_ptr<List<NavBeacon>> pBeacons_;
    std::unique_ptr<List<NavGridCircle>> pBumps_;
    std::uint8_t fluid_ = 0;
    NavBeacon* pLastNearestBeacon_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const NavGridCell& cell);
