/*
 * Writes the speeds, both cruise bands, the fly-over clearance and the idle flag on one line; turn
 * rates, bank and attributes are left out.
 */
#include "navigation/flightdata.hpp"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const NavFlightData& data)
{
    return out << "flight speed " << data.speed << " climb " << data.climbRate << " low " << data.lowCruiseMin << " to "
               << data.lowCruiseMax << " high " << data.highCruiseMin << " to " << data.highCruiseMax << " clearance "
               << data.flyOverClearance << " lands when idle " << data.landsWhenIdle << std::endl;
}
