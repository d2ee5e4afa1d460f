/*
 * Ties a wave's life to its owner's: the constructor creates the wave and the destructor deletes
 * it.
 */
#include "navigation/sweepwaveowner.hpp"

#include "navigation/manager.hpp"
#include "navigation/sweepwave.hpp"

#include <ostream>

NavSweepWaveOwner::NavSweepWaveOwner(NavManager& space, double startTime, const MexPoint2d& centre, float startRadius,
                                     float maxRadius, float growth)
    : pWave_(new NavSweepWave(&space.impl(), this, startTime, centre, startRadius, maxRadius, growth))
{
}

NavSweepWaveOwner::~NavSweepWaveOwner()
{
    // The derived part is gone by now; the wave's destructor makes no call to the owner.
    delete pWave_;
}

std::ostream& operator<<(std::ostream& out, const NavSweepWaveOwner& owner)
{
    return out << "NavSweepWaveOwner " << owner.wave();
}
