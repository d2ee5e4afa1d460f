#pragma once
// VLLogRaceMaskFilter: the obstacle filter of the logic's race masks. It leaves out an obstacle
// that has no entity, whose entity's client data is no world id of the scenario, or whose actor's
// race has its bit set in the mask. Together with a NavRaceMaskFilter of the same mask, which
// leaves out the mobile bodies of those races, a navigation query answers only the actors of the
// other races, immobile ones included.

#include "navigation/obstaclefilter.hpp"
#include "navigation/racemask.hpp"

class VLLogRaceMaskFilter : public NavObstacleFilter
{
public:
    explicit VLLogRaceMaskFilter(const NavRaceMask& mask) : mask_(mask) {}

    // Even an empty mask leaves out obstacles that stand for no actor.
    bool matchesNothing() const override { return false; }
    bool matches(const NavObstacle& obstacle) const override;

    const NavRaceMask& mask() const { return mask_; }

private:
    NavRaceMask mask_;
};
