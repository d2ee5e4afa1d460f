/*
 * Deletes the obstacle handles that a group or single holder owns when the holder goes away.
 */
#include "navigation/obstacleholder.hpp"

#include "navigation/obstacle.hpp"

NavObstacleHolder::~NavObstacleHolder() = default;

// Copies pointers, not obstacles, so the caller must give up its own list afterwards.
NavObstacleGroupHolder::NavObstacleGroupHolder(const ctl_pvector<NavObstacle>& obstacles) : obstacles_(obstacles) {}

NavObstacleGroupHolder::~NavObstacleGroupHolder()
{
    for (NavObstacle* pObstacle : obstacles_)
        delete pObstacle;
}

NavSingleObstacleHolder::~NavSingleObstacleHolder() { delete pObstacle_; }
