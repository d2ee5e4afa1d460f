/*
 * Links beacons and arcs into a graph and tracks which arcs are closed. An arc enters itself in
 * both beacons when made and leaves both when destroyed, so both beacons must outlive it.
 * Obstacles close and reopen arcs by identity, and a search prepares each beacon with
 * resetForSearch before using its costs.
 */
#include "navigation/beacon.hpp"

#include "navigation/beacongraph.hpp"
#include "navigation/gridcell.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

NavBeacon::NavBeacon(NavBeaconGraph* pGraph, const MexPoint2d& position, float size)
    : position_(position), size_(size), pGraph_(pGraph)
{
    arcs_.reserve(2);
}

NavBeacon::~NavBeacon()
{
    // The loop ends only because removing an arc through the graph also takes it out of arcs_, as
    // the arc's destructor does.
    while (!arcs_.empty())
        pGraph_->removeArc(arcs_.back());
    if (pCell_)
        pCell_->removeBeacon(this);
}

void NavBeacon::removeArc(NavBeaconArc* pArc)
{
    const auto at = std::find(arcs_.begin(), arcs_.end(), pArc);
    if (at != arcs_.end())
        arcs_.erase(at);
}

NavBeaconArc* NavBeacon::arcTo(const NavBeacon* pOther) const
{
    for (NavBeaconArc* pArc : arcs_)
        if (pArc->otherEnd(this) == pOther)
            return pArc;
    return nullptr;
}

float NavBeacon::distance(const NavBeacon& other) const
{
    return std::sqrt(position_.sqrDistance(other.position_));
}

// Leaves covered, candidateDistance and rejected untouched; g starts at zero, so f equals h.
void NavBeacon::resetForSearch(std::uint32_t stamp, const NavBeacon& goal)
{
    searchStamp = stamp;
    g = 0.0f;
    parent = nullptr;
    state = NEW;
    h = distance(goal);
    f = h;
}

NavBeaconArc::NavBeaconArc(NavBeacon* pFirst, NavBeacon* pSecond)
    : length_(pFirst->distance(*pSecond)),
      width_(std::min(pFirst->size(), pSecond->size())),
      pFirst_(pFirst),
      pSecond_(pSecond)
{
    pFirst_->addArc(this);
    pSecond_->addArc(this);
}

NavBeaconArc::~NavBeaconArc()
{
    pFirst_->removeArc(this);
    pSecond_->removeArc(this);
}

// Closing twice with one obstacle counts once, so a single reopen undoes it. The repeat does not
// change the order either: after A, B, A the blocker is still B.
void NavBeaconArc::close(NavObstacleBody* pObstacle)
{
    if (std::find(closers_.begin(), closers_.end(), pObstacle) == closers_.end())
        closers_.push_back(pObstacle);
    open_ = 0;
    pBlocker_ = closers_.back();
}

void NavBeaconArc::reopen(NavObstacleBody* pObstacle)
{
    const auto at = std::find(closers_.begin(), closers_.end(), pObstacle);
    if (at != closers_.end())
        closers_.erase(at);
    // If A and then B closed the arc, reopening B leaves it closed with A as blocker; reopening A
    // as well opens it.
    pBlocker_ = closers_.empty() ? nullptr : closers_.back();
    open_ = closers_.empty() ? 1 : 0;
}

std::ostream& operator<<(std::ostream& out, const NavBeacon& beacon)
{
    return out << "NavBeacon at " << beacon.position() << " size " << beacon.size() << " arcs "
               << beacon.arcs().size() << (beacon.covered ? " covered" : "");
}

std::ostream& operator<<(std::ostream& out, const NavBeaconArc& arc)
{
    return out << "NavBeaconArc " << arc.first()->position() << " to " << arc.second()->position() << " length "
               << arc.length() << " width " << arc.width() << (arc.isOpen() ? " open" : " closed");
}
