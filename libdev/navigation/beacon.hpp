#pragma once
// NavBeacon: a way point of a beacon graph, with the largest clearance that can pass it, the arcs
// that join it to its neighbours and the scratch fields of the searches that run over the graph
// (valid only for the search whose stamp it holds). NavBeaconArc: two beacons joined both ways;
// route-cutting obstacles close it while they cross it.

#include "containers/vector.hpp"
#include "maths/point2d.hpp"

#include <cstdint>
#include <iosfwd>

class NavBeaconArc;
class NavBeaconGraph;
class NavGridCell;
class NavObstacleBody;

class NavBeacon
{
public:
    enum SearchState : std::int32_t
    {
        NEW = 0,
        OPEN = 1,
        CLOSED = 2
    };

    // Made by NavBeaconGraph::addBeacon, which files it in the grid.
    NavBeacon(NavBeaconGraph* pGraph, const MexPoint2d& position, float size);
    // Removes its remaining arcs through the graph, last first, and leaves its cell.
    ~NavBeacon();

    NavBeacon(const NavBeacon&) = delete;
    NavBeacon& operator=(const NavBeacon&) = delete;

    const MexPoint2d& position() const { return position_; }
    float x() const { return position_.x(); }
    float y() const { return position_.y(); }
    float size() const { return size_; }
    NavBeaconGraph* graph() const { return pGraph_; }
    NavGridCell* cell() const { return pCell_; }
    void cell(NavGridCell* pCell) { pCell_ = pCell; }
    const ctl_vector<NavBeaconArc*>& arcs() const { return arcs_; }
    void addArc(NavBeaconArc* pArc) { arcs_.push_back(pArc); }
    void removeArc(NavBeaconArc* pArc);
    // The arc joining this beacon and the other, or none.
    NavBeaconArc* arcTo(const NavBeacon* pOther) const;
    float distance(const NavBeacon& other) const;

    // Search fields: g is the cost of the best known way from the start (the exit search's
    // cost), h the straight distance to the goal, f = g + h.
    void resetForSearch(std::uint32_t stamp, const NavBeacon& goal);
    float g = 0.0f;
    float h = 0.0f;
    float f = 0.0f;
    NavBeacon* parent = nullptr;
    std::uint32_t searchStamp = 0xFFFFFFFFu;
    std::int32_t state = NEW;
    bool covered = false;
    // Scratch of the nearest-beacon search.
    float candidateDistance = 0.0f;
    bool rejected = false;

private:
    MexPoint2d position_;
    float size_;
    ctl_vector<NavBeaconArc*> arcs_;
    NavBeaconGraph* pGraph_;
    NavGridCell* pCell_ = nullptr;
};

class NavBeaconArc
{
public:
    // Links itself to both beacons.
    NavBeaconArc(NavBeacon* pFirst, NavBeacon* pSecond);
    // Unlinks itself from both beacons.
    ~NavBeaconArc();

    NavBeaconArc(const NavBeaconArc&) = delete;
    NavBeaconArc& operator=(const NavBeaconArc&) = delete;

    float length() const { return length_; }
    // The smaller of the two beacons' sizes.
    float width() const { return width_; }
    NavBeacon* first() const { return pFirst_; }
    NavBeacon* second() const { return pSecond_; }
    NavBeacon* otherEnd(const NavBeacon* pEnd) const { return pEnd == pFirst_ ? pSecond_ : pFirst_; }
    bool isOpen() const { return open_ != 0; }
    // The last obstacle still closing the arc, or none.
    NavObstacleBody* blocker() const { return pBlocker_; }

    // An obstacle crossing the arc closes it; the arc opens again only once every obstacle that
    // closed it has reopened it.
    void close(NavObstacleBody* pObstacle);
    void reopen(NavObstacleBody* pObstacle);
    const ctl_vector<NavObstacleBody*>& closers() const { return closers_; }

private:
    float length_;
    float width_;
    NavBeacon* pFirst_;
    NavBeacon* pSecond_;
    std::uint8_t open_ = 1;
    NavObstacleBody* pBlocker_ = nullptr;
    // The obstacles closing the arc, in closing order.
    ctl_vector<NavObstacleBody*> closers_;
};

std::ostream& operator<<(std::ostream& out, const NavBeacon& beacon);
std::ostream& operator<<(std::ostream& out, const NavBeaconArc& arc);
