/*
 * Keeps the beacons and arcs of a graph and answers three kinds of question on them: is a straight
 * passage free, which beacon is nearest, and which route leads from one beacon to another. Beacons
 * are also filed in the cells of the space's finest grid level, and the nearest-beacon lookup
 * walks those cells outward from the point, putting its candidates to the passage test. Route
 * requests queue in a list whose front is run in slices of real time. A route wanted at once must
 * first settle that front search, because searches share working data in the beacons.
 */
#include "navigation/beacongraph.hpp"

#include "navigation/beacon.hpp"
#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/ringwalker.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/terrain.hpp"

#include "base/usererror.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/circle2d.hpp"
#include "maths/point3d.hpp"
#include "simulation/timesources.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

NavBeaconPassageTest::NavBeaconPassageTest(const NavManager& space) : space_(space.impl()) {}

bool NavBeaconPassageTest::isBlocked(const MexPoint2d& from, const MexPoint2d& to, float clearance, float distance,
                                     float* pContact) const
{
    // The direction below divides by distance, so two equal points count as a free passage and the
    // contact is left unwritten.
    if (distance == 0.0f)
        return false;
    const MexVec2 direction((to.x() - from.x()) / distance, (to.y() - from.y()) / distance);
    // The box holds the whole swept disc: from (0, 0) to (10, 0) with clearance 1 it spans (-1,
    // -1) to (11, 1).
    const MexAlignedBox2d box(std::min(from.x(), to.x()) - clearance, std::min(from.y(), to.y()) - clearance,
                              std::max(from.x(), to.x()) + clearance, std::max(from.y(), to.y()) + clearance);
    ctl_pvector<NavObstacleBody> found;
    found.reserve(64);
    space_.obstaclesInBox(box, filter_.isSet() ? &*filter_ : nullptr, found);

    const NavSweptDisc sweep(from, direction, distance, clearance);
    bool blocked = false;
    float nearest = 0.0f;
    for (std::size_t i = found.size(); i-- != 0;)
    {
        const NavObstacleBody* pBody = found[i];
        float contact = 0.0f;
        if (!pBody->large() || !pBody->sweepContact(sweep, contact))
            continue;
        // Without a contact to report the first touch settles the answer; otherwise the loop must
        // see the rest to find the smallest.
        if (!pContact)
            return true;
        if (!blocked || contact < nearest)
            nearest = contact;
        blocked = true;
    }
    // The caller's value is written on a hit and stays as it was on a free passage.
    if (blocked)
        *pContact = nearest;
    return blocked;
}

NavBeaconGraph::NavBeaconGraph(NavManagerImpl* pSpace) : pSpace_(pSpace)
{
    beacons_.reserve(16);
    arcs_.reserve(16);
}

NavBeaconGraph::~NavBeaconGraph()
{
    for (NavBeaconArc* pArc : arcs_)
        delete pArc;
    arcs_.clear();
    for (NavBeacon* pBeacon : beacons_)
        delete pBeacon;
    beacons_.clear();
    searches_.clear();
}

NavBeacon* NavBeaconGraph::addBeacon(const MexPoint2d& position, float size)
{
    auto* pBeacon = new NavBeacon(this, position, size);
    beacons_.push_back(pBeacon);
    const NavSpaceGrid& grid = pSpace_->grid();
    if (!grid.cellAt(position.x(), position.y()))
    {
        BaseUserError::instance().setErrorType(BaseUserError::WARNING);
        BaseUserError::instance().stream() << "Navigation beacon at " << position
                                           << " lies outside the navigation grid; filed in its border cell"
                                           << std::endl;
    }
    NavGridCell& cell = grid.finestLevel().cell(grid.column(position.x()), grid.row(position.y()));
    cell.addBeacon(pBeacon);
    pBeacon->cell(&cell);
    return pBeacon;
}

NavBeaconArc* NavBeaconGraph::addArc(NavBeacon* pFirst, NavBeacon* pSecond)
{
    auto* pArc = new NavBeaconArc(pFirst, pSecond);
    arcs_.push_back(pArc);
    return pArc;
}

void NavBeaconGraph::removeArc(NavBeaconArc* pArc)
{
    // The arc is deleted even when the list does not have it, so the caller's pointer is dead in
    // either case.
    const auto at = std::find(arcs_.begin(), arcs_.end(), pArc);
    if (at != arcs_.end())
        arcs_.erase(at);
    delete pArc;
}

NavBeaconGraph::SearchPtr NavBeaconGraph::requestRoute(NavBeacon* pStart, NavBeacon* pGoal, float clearance)
{
    // Callers asking for the same route share one search, so its work is done once. The clearance
    // must be equal to the bit; a tiny difference makes a second search.
    for (const SearchPtr& search : searches_)
        if (search->start() == pStart && search->goal() == pGoal && search->clearance() == clearance)
            return search;
    searches_.push_back(SearchPtr(new NavRouteSearch(this, pStart, pGoal, clearance)));
    return searches_.back();
}

namespace
{
bool onlyTheListHolds(const NavBeaconGraph::SearchPtr& search)
{
    // A count of one is the list's own reference: whoever asked for the route has let go of it.
    return search.holder()->count() == 1;
}
} // namespace

NavBeaconGraph::SearchPtr NavBeaconGraph::routeNow(NavBeacon* pStart, NavBeacon* pGoal, float clearance,
                                                   double budgetSeconds)
{
    // Only the front can be part-way, since serveSearches runs nothing else and new requests join
    // at the back. The reference to it dies with pop_front, so nothing may use it after that.
    if (!searches_.empty())
    {
        SearchPtr& oldest = searches_.front();
        if (onlyTheListHolds(oldest))
            searches_.pop_front();
        else if (oldest->state() != NavRouteSearch::NOT_STARTED)
        {
            // This half second comes on top of budgetSeconds. A search still unfinished after it
            // is reset, keeping its place in the list but losing its work, as the new search is
            // about to overwrite the beacons.
            oldest->run(0.5);
            if (finished(*oldest))
                searches_.pop_front();
            else
                oldest->reset();
        }
    }
    // This search never enters the list, so serveSearches will not continue it; if the budget runs
    // out the caller gets it unfinished.
    SearchPtr search(new NavRouteSearch(this, pStart, pGoal, clearance));
    search->run(budgetSeconds);
    return search;
}

void NavBeaconGraph::serveSearches(double budgetSeconds)
{
    const double t0 = realTime();
    double elapsed = 0.0;
    while (!searches_.empty() && elapsed < budgetSeconds)
    {
        SearchPtr& oldest = searches_.front();
        if (onlyTheListHolds(oldest))
        {
            searches_.pop_front();
            continue;
        }
        // Each search gets what the earlier ones left: with a budget of 0.010 and 0.004 spent, the
        // next may use 0.006. An unfinished search stays at the front and goes on in the next
        // call.
        oldest->run(budgetSeconds - elapsed);
        if (finished(*oldest))
            searches_.pop_front();
        elapsed = realTime() - t0;
    }
}

void NavBeaconGraph::refreshCover()
{
    const bool wholeLevel = pSpace_->wholeLevelInterior();
    for (NavBeacon* pBeacon : beacons_)
    {
        const float ground = pSpace_->terrain().height(pBeacon->x(), pBeacon->y());
        pBeacon->covered = wholeLevel || pSpace_->isUnderCover(MexPoint3d(pBeacon->x(), pBeacon->y(), ground));
    }
}

NavBeacon* NavBeaconGraph::nearestBeacon(const MexPoint2d& point, float clearance, const NavBeaconPassageTest& test,
                                         bool clearNearby)
{
    ctl_pvector<NavObstacle> nearby;
    if (clearNearby)
    {
        // The obstacles disabled here are enabled again just before the single return, so an early
        // return added in between would leave them disabled.
        pSpace_->obstaclesInCircle(MexCircle2d(point, clearance), nullptr, nearby);
        for (NavObstacle* pObstacle : nearby)
            pObstacle->body()->enabled(false);
    }

    // With clearance 2 the penalty is 20,000, so a narrow beacon 5 away counts as 20,005 and loses
    // to a wide one at 300.
    const float penalty = clearance * narrowPenalty;
    NavBeacon* pBest = nullptr;
    float bestDistance = 0.0f;
    NavGridRingWalker walker(pSpace_->grid(), point.x(), point.y());
    NavGridCell* pStartCell = walker.cell();
    const auto distanceTo = [&point](const NavBeacon& beacon) {
        return std::sqrt(point.sqrDistance(beacon.position()));
    };

    // The last answer given for this cell is tried first, as a good early bound spares passage
    // tests. Both graphs may share the cell, hence the check of the beacon's graph.
    NavBeacon* pCached = pStartCell->lastNearestBeacon();
    if (pCached && pCached->graph() == this)
    {
        const float d = distanceTo(*pCached);
        const bool narrow = pCached->size() < clearance;
        if (!test.isBlocked(point, pCached->position(), narrow ? pCached->size() : clearance, d))
        {
            pBest = pCached;
            bestDistance = narrow ? d + penalty : d;
            walker.setRadius(d);
        }
    }
    else
        pCached = nullptr;

    bool exact = false;
    for (; !walker.done() && !exact; walker.next())
    {
        const auto* pList = walker.cell()->beacons();
        if (!pList)
            continue;
        std::int32_t pending = 0;
        for (NavBeacon* pBeacon : *pList)
        {
            // Rejected is the starting state, so beacons skipped below stay out of the second
            // pass. The flag and the candidate distance live in the beacons, so two lookups must
            // not overlap.
            pBeacon->rejected = true;
            if (pBeacon->graph() != this || pBeacon == pCached)
                continue;
            const float d = distanceTo(*pBeacon) + (pBeacon->size() < clearance ? penalty : 0.0f);
            if (pBest && d >= bestDistance)
                continue;
            pBeacon->candidateDistance = d;
            pBeacon->rejected = false;
            ++pending;
            // Nothing can be nearer than 0, and a passage of no length is never blocked, so the
            // test is skipped.
            if (d == 0.0f)
            {
                pBest = pBeacon;
                exact = true;
                break;
            }
        }
        // Candidates of the cell are tested nearest first and the first free one wins, which keeps
        // the costly passage tests few. Each turn either rejects a candidate or leaves the loop.
        while (pending > 0 && !exact)
        {
            NavBeacon* pNearest = nullptr;
            for (NavBeacon* pBeacon : *pList)
                if (!pBeacon->rejected && pBeacon->graph() == this && pBeacon != pCached &&
                    (!pNearest || pBeacon->candidateDistance < pNearest->candidateDistance))
                    pNearest = pBeacon;
            if (!pNearest)
                break;
            const bool narrow = pNearest->size() < clearance;
            const float size = narrow ? pNearest->size() : clearance;
            // For a narrow beacon the candidate distance includes the penalty, while the passage
            // test needs the true distance.
            const float d = narrow ? distanceTo(*pNearest) : pNearest->candidateDistance;
            if (test.isBlocked(point, pNearest->position(), size, d))
            {
                pNearest->rejected = true;
                --pending;
                continue;
            }
            pBest = pNearest;
            bestDistance = pNearest->candidateDistance;
            // After a narrow beacon the radius is left alone, because a wide one much farther out
            // would still count as nearer.
            if (!narrow)
                walker.setRadius(bestDistance);
            break;
        }
        if (exact)
            break;
    }

    // The remembered beacon is a first guess for the next lookup, which tests it again before
    // using it. When nothing is found the old one stays.
    if (pBest)
        pStartCell->lastNearestBeacon(pBest);
    for (NavObstacle* pObstacle : nearby)
        pObstacle->body()->enabled(true);
    return pBest;
}

void NavBeaconGraph::cutArcs(NavObstacleBody& obstacle, bool reopen)
{
    for (NavBeaconArc* pArc : arcs_)
    {
        // The crossing is worked out from the obstacle as it is now, so reopening must happen with
        // the same place and shape it had when it closed the arcs; otherwise different arcs would
        // be picked.
        NavSegment segment{pArc->first()->position(), pArc->second()->position(), 0.0f};
        if (!obstacle.crossesSegment(segment))
            continue;
        if (reopen)
            pArc->reopen(&obstacle);
        else
            pArc->close(&obstacle);
    }
}

double NavBeaconGraph::realTime() const
{
    return pClock_ ? pClock_->time() : physRealTime();
}

std::ostream& operator<<(std::ostream& out, const NavBeaconGraph& graph)
{
    out << "NavBeaconGraph " << graph.beacons().size() << " beacons " << graph.arcs().size() << " arcs "
        << graph.searches().size() << " searches waiting\n";
    for (const NavBeacon* pBeacon : graph.beacons())
        out << "  " << *pBeacon << "\n";
    for (const NavBeaconArc* pArc : graph.arcs())
        out << "  " << *pArc << "\n";
    return out;
}
