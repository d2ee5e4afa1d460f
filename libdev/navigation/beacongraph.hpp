#pragma once
// NavBeaconGraph: the beacons and arcs of one of a navigation space's two graphs (ground and
// flying), the route searches asked of it, served in request order within a slice of real time
// each frame, the beacons' cover flags, and the nearest beacon an actor can walk to directly.
// NavBeaconPassageTest: whether a disc can sweep straight from one point to another past the
// large obstacles that its filter chain leaves in.
//
// Every search of a graph keeps its work in the beacons under its own stamp, so one search runs
// at a time: the list is served strictly in order, and routeNow first finishes or restarts the
// part-way one. Arcs are used both ways whatever the level file says.

#include "navigation/obstaclefilter.hpp"
#include "navigation/routesearch.hpp"

#include "containers/countedptr.hpp"
#include "containers/list.hpp"
#include "containers/pvector.hpp"
#include "maths/point2d.hpp"

#include <cstdint>
#include <iosfwd>

class DevTime;
class NavBeacon;
class NavBeaconArc;
class NavManager;
class NavManagerImpl;
class NavObstacleBody;

class NavBeaconPassageTest
{
public:
    explicit NavBeaconPassageTest(const NavManager& space);
    explicit NavBeaconPassageTest(const NavManagerImpl& space) : space_(space) {}

    // The obstacles that the chain matches are left out.
    void filter(const CtlCountedPtr<NavObstacleFilter>& filter) { filter_ = filter; }

    // True when a disc of the clearance sweeping from from to to over distance (the distance
    // between them) touches a large obstacle. With pContact, every obstacle is tried and the
    // smallest contact distance written.
    bool isBlocked(const MexPoint2d& from, const MexPoint2d& to, float clearance, float distance,
                   float* pContact = nullptr) const;

private:
    const NavManagerImpl& space_;
    CtlCountedPtr<NavObstacleFilter> filter_;
};

class NavBeaconGraph
{
public:
    using SearchPtr = CtlCountedPtr<NavRouteSearch>;

    static constexpr float narrowPenalty = 10000.0f;

    explicit NavBeaconGraph(NavManagerImpl* pSpace);
    ~NavBeaconGraph();

    NavBeaconGraph(const NavBeaconGraph&) = delete;
    NavBeaconGraph& operator=(const NavBeaconGraph&) = delete;

    // A beacon outside the grid is filed in the border cell nearest it, with a warning.
    NavBeacon* addBeacon(const MexPoint2d& position, float size);
    NavBeaconArc* addArc(NavBeacon* pFirst, NavBeacon* pSecond);
    void removeArc(NavBeaconArc* pArc);
    const ctl_pvector<NavBeacon>& beacons() const { return beacons_; }
    const ctl_pvector<NavBeaconArc>& arcs() const { return arcs_; }

    std::uint32_t nextSearchStamp() { return ++searchStamp_; }
    // The last stamp given.
    std::uint32_t searchStamp() const { return searchStamp_; }

    // The waiting search with this start, goal and exactly this clearance, else a new one put
    // at the end of the list; it runs during serveSearches.
    SearchPtr requestRoute(NavBeacon* pStart, NavBeacon* pGoal, float clearance);
    // A search of its own run at once, after the part-way search of the list is finished within
    // 0.5 s or made to start over.
    SearchPtr routeNow(NavBeacon* pStart, NavBeacon* pGoal, float clearance, double budgetSeconds);
    // Runs the waiting searches, oldest first, for budgetSeconds of real time in all; a search
    // that only the list still holds is dropped unrun.
    void serveSearches(double budgetSeconds);
    const ctl_list<SearchPtr>& searches() const { return searches_; }

    // Each beacon is covered on a level that is all interior or where the space's cover test
    // holds at the beacon's ground.
    void refreshCover();

    // The beacon nearest to point that the test lets a disc of the clearance reach; a beacon
    // narrower than the clearance counts 10,000 times the clearance farther. With clearNearby
    // the obstacles within the clearance of the point are disabled while it looks.
    NavBeacon* nearestBeacon(const MexPoint2d& point, float clearance, const NavBeaconPassageTest& test,
                             bool clearNearby);

    // The obstacle closes (or reopens, with reopen) every arc of the graph that it crosses.
    void cutArcs(NavObstacleBody& obstacle, bool reopen);

    // The real-time clock of the search budgets: physRealTime unless replaced (tests script it;
    // not owned, null restores it).
    double realTime() const;
    void realTimeClock(const DevTime* pClock) { pClock_ = pClock; }

    NavManagerImpl& space() const { return *pSpace_; }

private:
    static bool finished(const NavRouteSearch& search) { return search.isFinished(); }

    ctl_pvector<NavBeacon> beacons_;
    ctl_pvector<NavBeaconArc> arcs_;
    ctl_list<SearchPtr> searches_;
    NavManagerImpl* pSpace_;
    std::uint32_t searchStamp_ = 0;
    const DevTime* pClock_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const NavBeaconGraph& graph);
