/*
 * Ties a region watcher to a fixed circle by asking the space for the actors in it, passing null
 * when no filter is set.
 */
#include "navigation/circleregionwatcher.hpp"

#include "navigation/manager.hpp"
#include "navigation/racefilter.hpp"

NavCircleRegionWatcher::NavCircleRegionWatcher(const MexCircle2d& circle, NavManager& space)
    : NavRegionWatcher(space), circle_(circle)
{
}

NavCircleRegionWatcher::~NavCircleRegionWatcher() = default;

std::size_t NavCircleRegionWatcher::query(const Filter& filter, ctl_pvector<NavMobileActor>& found)
{
    return space().actorsInCircle(circle_, false, filter.isSet() ? &*filter : nullptr, found);
}
