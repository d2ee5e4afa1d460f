/*
 * Subtracts the completed pauses from the real time, so that the reading goes on after a pause
 * from where it stood.
 */
#include "simulation/pausablerealtimesource.hpp"

double PhysPausableRealTimeSource::time() const
{
    return (paused_ ? pausedAt_ : realTime()) - pausedInTotal_;
}

void PhysPausableRealTimeSource::pause()
{
    if (paused_)
        return;
    pausedAt_ = realTime();
    paused_ = true;
}

void PhysPausableRealTimeSource::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    // A first pause from 100 to 130 adds 30, so real time 135 reads 105.
    pausedInTotal_ += realTime() - pausedAt_;
}

PhysPausableRealTimeSource& pausableRealTimeSource()
{
    static PhysPausableRealTimeSource source;
    return source;
}
