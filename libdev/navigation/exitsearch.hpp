#pragma once
// NavExitSearch: from a beacon under cover, the cheapest way along the graph to a beacon in the
// open. Arcs that are closed or narrower than the clearance cost 1,000,000 more. Made on the
// stack for one search; its work lives in the beacons under a stamp of the graph.

#include "containers/list.hpp"
#include "containers/vector.hpp"

#include <cstdint>

class NavBeacon;
class NavBeaconGraph;

class NavExitSearch
{
public:
    NavExitSearch(NavBeacon* pStart, float clearance);

    NavExitSearch(const NavExitSearch&) = delete;
    NavExitSearch& operator=(const NavExitSearch&) = delete;

    // True when a beacon in the open was reached: path holds it first, then its parents back to
    // the start. A start in the open is its own way out.
    bool run(ctl_vector<NavBeacon*>& path);

private:
    void insert(NavBeacon* pBeacon);
    void moveForward(NavBeacon* pBeacon);
    void passOnSaving(NavBeacon* pBeacon, float saving);

    NavBeaconGraph* pGraph_;
    NavBeacon* pStart_;
    float clearance_;
    // Ascending cost.
    ctl_list<NavBeacon*> open_;
    std::uint32_t searchId_ = 0;
};
