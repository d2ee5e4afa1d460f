/*
 * Wraps one NavAvoidanceAreaBody, which holds the area's state: making the handle files the body
 * in the space's list and grid, deleting it takes the body out, and the setters pass straight
 * through.
 */
#include "navigation/avoidancearea.hpp"

#include "navigation/avoidanceareabody.hpp"
#include "navigation/manager.hpp"
#include "navigation/racefilter.hpp"

NavAvoidanceArea::NavAvoidanceArea(NavManager& space, const MexPoint2d& centre, float radius, float height,
                                   float weight)
    : pBody_(new NavAvoidanceAreaBody(&space.impl(), this, centre, radius, height, weight))
{
}

NavAvoidanceArea::~NavAvoidanceArea() { delete pBody_; }

void NavAvoidanceArea::setExemption(const CtlCountedPtr<NavRaceFilter>& exemption) { pBody_->setExemption(exemption); }

void NavAvoidanceArea::setExpiryTime(double time) { pBody_->setExpiryTime(time); }
