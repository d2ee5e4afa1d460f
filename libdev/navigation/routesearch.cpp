/*
 * Runs an A* search in slices: run starts or resumes it, expands the front of the open list until
 * the goal is settled, the list is empty or the time is up, and then turns the parent links into a
 * path. Costs, parents and states are kept in the beacons themselves, so two searches of one graph
 * cannot interleave; the stamp shows when another has taken over. A goal met only through
 * penalised arcs counts as not reached.
 */
#include "navigation/routesearch.hpp"

#include "navigation/beacon.hpp"
#include "navigation/beacongraph.hpp"
#include "navigation/impl/openlist.hpp"
#include "navigation/spacebody.hpp"

#include "world/entity.hpp"

#include <ostream>

namespace
{
// A lambda, so that the list's scans compare inline.
constexpr auto estimate = [](const NavBeacon& beacon) { return beacon.f; };
} // namespace

// The pointers are kept as given and used from the first run on, so none may be null and the graph
// and beacons must outlive the search.
NavRouteSearch::NavRouteSearch(NavBeaconGraph* pGraph, NavBeacon* pStart, NavBeacon* pGoal, float clearance)
    : pGraph_(pGraph), pStart_(pStart), pGoal_(pGoal), clearance_(clearance)
{
    path_.reserve(8);
}

// The path is left alone, so the last one stays readable until buildPath replaces it.
void NavRouteSearch::reset()
{
    open_.clear();
    pBest_ = nullptr;
    blocker_ = 0;
    state_ = NOT_STARTED;
}

void NavRouteSearch::begin()
{
    stamp_ = pGraph_->nextSearchStamp();
    pStart_->resetForSearch(stamp_, *pGoal_);
    // The goal is reset now because run reads its state before any arc has led to it.
    pGoal_->resetForSearch(stamp_, *pGoal_);
    insert(pStart_);
    state_ = RUNNING;
}

void NavRouteSearch::run(double budgetSeconds)
{
    const double t0 = pGraph_->realTime();
    lastExpansions_ = 0;
    // Another search of the graph took a stamp since this one stopped: the beacons may no longer
    // hold this search's work, so it starts over.
    if (state_ == RUNNING && pGraph_->searchStamp() != stamp_)
        reset();
    if (state_ == NOT_STARTED)
        begin();
    if (state_ != RUNNING)
        return;

    while (!open_.empty())
    {
        // A closed goal may still get cheaper, so the search goes on while a beacon in front
        // promises less: with the goal at 120, a front of 100 is still expanded and one of 120
        // ends the search.
        if (pGoal_->state == NavBeacon::CLOSED && open_.front()->f >= pGoal_->f)
            break;
        NavBeacon* pFront = open_.front();
        open_.pop_front();
        expand(pFront);
        ++lastExpansions_;
        if (lastExpansions_ % 10 == 0 && pGraph_->realTime() - t0 > budgetSeconds)
        {
            if (open_.empty())
                break;
            // The state stays RUNNING, so this path is provisional and the next run goes on with
            // the same open list.
            buildPath();
            return;
        }
    }
    state_ = pGoal_->state == NavBeacon::CLOSED ? REACHED : NOT_REACHED;
    buildPath();
}

void NavRouteSearch::insert(NavBeacon* pBeacon)
{
    navOpenListInsert(open_, pBeacon, estimate);
    // The beacon with the least estimate to the goal is where the path ends while the goal is not
    // closed.
    if (!pBest_ || pBeacon->h < pBest_->h)
        pBest_ = pBeacon;
}

void NavRouteSearch::moveForward(NavBeacon* pBeacon)
{
    navOpenListMoveForward(open_, pBeacon, estimate);
}

void NavRouteSearch::expand(NavBeacon* pBeacon)
{
    for (NavBeaconArc* pArc : pBeacon->arcs())
    {
        NavBeacon* pNext = pArc->otherEnd(pBeacon);
        // Beacons are reset when first met, which spares a pass over the whole graph at the start.
        if (pNext->searchStamp != stamp_)
            pNext->resetForSearch(stamp_, *pGoal_);
        float cost = pBeacon->g + pArc->length();
        if (!pArc->isOpen() || pArc->width() < clearance_)
            cost += penalty;
        const bool isNew = pNext->state == NavBeacon::NEW;
        if (!isNew && !(pNext->g - cost > 0.0f))
            continue;
        // Rounding could make a beacon below a closed pNext look cheaper than it.
        if (pNext->state == NavBeacon::CLOSED && navIsOnParentChain(pNext, pBeacon))
            continue;
        // Taken before g is overwritten: a fall from 50 to 45 gives 5, which the beacons below a
        // closed one must get too.
        const float saving = pNext->g - cost;
        pNext->g = cost;
        pNext->f = cost + pNext->h;
        pNext->parent = pBeacon;
        if (pNext->state == NavBeacon::OPEN)
            moveForward(pNext);
        else if (pNext->state == NavBeacon::CLOSED)
            passOnSaving(pNext, saving);
        else if (pNext == pGoal_)
            pNext->state = NavBeacon::CLOSED;
        else
            insert(pNext);
    }
    pBeacon->state = NavBeacon::CLOSED;
}

void NavRouteSearch::passOnSaving(NavBeacon* pBeacon, float saving)
{
    for (NavBeaconArc* pArc : pBeacon->arcs())
    {
        NavBeacon* pChild = pArc->otherEnd(pBeacon);
        // The stamp is tested first, since a parent link from another search means nothing here.
        if (pChild->searchStamp != stamp_ || pChild->parent != pBeacon)
            continue;
        pChild->g -= saving;
        pChild->f -= saving;
        if (pChild->state == NavBeacon::OPEN)
            moveForward(pChild);
        else if (pChild->state == NavBeacon::CLOSED)
            passOnSaving(pChild, saving);
    }
}

void NavRouteSearch::buildPath()
{
    path_.clear();
    blocker_ = 0;
    NavBeacon* pEnd = pGoal_->state == NavBeacon::CLOSED ? pGoal_ : pBest_;
    ctl_vector<NavBeacon*> chain;
    for (NavBeacon* pAt = pEnd; pAt; pAt = pAt->parent)
        chain.push_back(pAt);
    for (auto at = chain.rbegin(); at != chain.rend(); ++at)
    {
        NavBeacon* pBeacon = *at;
        // g only grows along the chain, so the first penalised arc cuts off all that follows: with
        // g of 300, 700 and 1000900, the first two beacons are kept.
        if (pBeacon->g < penalty)
        {
            path_.push_back(pBeacon);
            continue;
        }
        const NavBeacon* pParent = pBeacon->parent;
        // A step of at least the penalty marks a penalised arc. One that is merely too narrow
        // names no blocker, and the next such arc is tried.
        if (blocker_ != 0 || !pParent || !(pBeacon->g - pParent->g >= penalty))
            continue;
        const NavBeaconArc* pArc = pParent->arcTo(pBeacon);
        if (pArc && !pArc->isOpen() && pArc->blocker() && pArc->blocker()->entity())
            blocker_ = pArc->blocker()->entity()->clientData();
    }
    // The goal was closed but lies behind a penalised arc, so the path stops short of it.
    if (state_ == REACHED && (path_.empty() || path_.back() != pGoal_))
        state_ = NOT_REACHED;
}

std::ostream& operator<<(std::ostream& out, const NavRouteSearch& search)
{
    out << "NavRouteSearch from " << search.start()->position() << " to " << search.goal()->position()
        << " clearance " << search.clearance() << " state " << static_cast<int>(search.state()) << " path "
        << search.path().size();
    if (search.blocker() != 0)
        out << " blocker " << search.blocker();
    return out;
}
