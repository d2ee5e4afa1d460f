#pragma once
// NavCircleRegionWatcher: a region watcher whose region is a circle on the ground: the actors
// whose clearance circle touches it. Trap triggers, portals and the realm map's landscape derive
// from it and say what entering and leaving mean.

#include "navigation/regionwatcher.hpp"

#include "maths/circle2d.hpp"

class NavCircleRegionWatcher : public NavRegionWatcher
{
public:
    NavCircleRegionWatcher(const MexCircle2d& circle, NavManager& space);
    ~NavCircleRegionWatcher() override;

    // The space's actors in the circle with their plain clearances, less those the filter names.
    std::size_t query(const Filter& filter, ctl_pvector<NavMobileActor>& found) override;

    const MexCircle2d& circle() const { return circle_; }

private:
    MexCircle2d circle_;
};
