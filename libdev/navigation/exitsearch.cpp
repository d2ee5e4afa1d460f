/*
 * Runs a cheapest-first search over the beacon graph that ends as soon as the cheapest open beacon
 * is not covered. Costs, parents and states are kept in the beacons themselves and count only
 * while their stamp equals this search's, so two searches on one graph must not interleave. The
 * list stays sorted by g, which is why each drop in cost has to move a beacon forward or be handed
 * down to its children.
 */
#include "navigation/exitsearch.hpp"

#include "navigation/beacon.hpp"
#include "navigation/beacongraph.hpp"
#include "navigation/impl/openlist.hpp"
#include "navigation/routesearch.hpp"

namespace
{
constexpr auto costOf = [](const NavBeacon& beacon) { return beacon.g; };
} // namespace

NavExitSearch::NavExitSearch(NavBeacon* pStart, float clearance)
    : pGraph_(pStart->graph()), pStart_(pStart), clearance_(clearance)
{
}

bool NavExitSearch::run(ctl_vector<NavBeacon*>& path)
{
    path.clear();
    if (!pStart_->covered)
    {
        path.reserve(1);
        path.push_back(pStart_);
        return true;
    }
    searchId_ = pGraph_->nextSearchStamp();
    pStart_->searchStamp = searchId_;
    pStart_->parent = nullptr;
    pStart_->g = 0.0f;
    insert(pStart_);

    while (!open_.empty() && open_.front()->covered)
    {
        NavBeacon* pFront = open_.front();
        open_.pop_front();
        for (NavBeaconArc* pArc : pFront->arcs())
        {
            NavBeacon* pNext = pArc->otherEnd(pFront);
            // An old stamp means the fields are left over from another search, so they are reset
            // on first contact instead of clearing the whole graph beforehand.
            if (pNext->searchStamp != searchId_)
            {
                pNext->searchStamp = searchId_;
                pNext->parent = nullptr;
                pNext->g = 0.0f;
                pNext->state = NavBeacon::NEW;
            }
            float cost = pArc->length() + pFront->g;
            // The penalty leaves a bad arc usable as a last resort: a closed arc of length 5 costs
            // 1,000,005, so a longer open way still wins.
            if (!pArc->isOpen() || pArc->width() < clearance_)
                cost += NavRouteSearch::penalty;
            if (pNext->state != NavBeacon::NEW && !(cost < pNext->g))
                continue;
            // Hanging an ancestor of pFront beneath pFront would turn the parent links into a
            // loop, and the walk that builds the path would not end.
            if (pNext->state == NavBeacon::CLOSED && navIsOnParentChain(pNext, pFront))
                continue;
            const float saving = pNext->g - cost;
            pNext->g = cost;
            pNext->parent = pFront;
            if (pNext->state == NavBeacon::NEW)
                insert(pNext);
            else if (pNext->state == NavBeacon::OPEN)
                moveForward(pNext);
            else
                passOnSaving(pNext, saving);
        }
        pFront->state = NavBeacon::CLOSED;
    }

    // The loop stops on an empty list or on an uncovered front, so anything left in the list means
    // success.
    const bool found = !open_.empty();
    if (found)
    {
        path.reserve(4);
        for (NavBeacon* pAt = open_.front(); pAt; pAt = pAt->parent)
            path.push_back(pAt);
    }
    open_.clear();
    return found;
}

void NavExitSearch::insert(NavBeacon* pBeacon)
{
    navOpenListInsert(open_, pBeacon, costOf);
}

void NavExitSearch::moveForward(NavBeacon* pBeacon)
{
    navOpenListMoveForward(open_, pBeacon, costOf);
}

// A closed beacon is not expanded again; its children get the same saving instead. If its g falls
// from 12 to 9, a child at 15 goes to 12, and closed children pass the 3 on.
void NavExitSearch::passOnSaving(NavBeacon* pBeacon, float saving)
{
    for (NavBeaconArc* pArc : pBeacon->arcs())
    {
        NavBeacon* pChild = pArc->otherEnd(pBeacon);
        if (pChild->searchStamp != searchId_ || pChild->parent != pBeacon)
            continue;
        pChild->g -= saving;
        if (pChild->state == NavBeacon::OPEN)
            moveForward(pChild);
        else if (pChild->state == NavBeacon::CLOSED && pChild->covered)
            passOnSaving(pChild, saving);
    }
}
