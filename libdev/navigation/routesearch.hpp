#pragma once
// NavRouteSearch: an incremental A* search from one beacon to another of a beacon graph. It runs
// under a real-time budget and continues where it stopped at the next run. Arcs that are closed
// or narrower than the asker's clearance cost 1,000,000 more, so they are taken only as a last
// resort; the path ends before the first of them, and the blocker names the logic object whose
// obstacle closes it. Its working state lives in the beacons under the search's stamp.

#include "navigation/racerelations.hpp"

#include "containers/list.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class NavBeacon;
class NavBeaconGraph;

class NavRouteSearch
{
public:
    enum State : std::int32_t
    {
        NOT_STARTED = 0,
        RUNNING = 1,
        NOT_REACHED = 2,
        REACHED = 3
    };

    static constexpr float penalty = 1000000.0f;

    NavRouteSearch(NavBeaconGraph* pGraph, NavBeacon* pStart, NavBeacon* pGoal, float clearance);

    NavRouteSearch(const NavRouteSearch&) = delete;
    NavRouteSearch& operator=(const NavRouteSearch&) = delete;

    // Advances the search for about budgetSeconds of the graph's real-time clock, read every 10
    // expansions.
    void run(double budgetSeconds);
    void reset();

    bool isComplete() const { return state_ == REACHED; }
    bool isFinished() const { return state_ == REACHED || state_ == NOT_REACHED; }
    State state() const { return state_; }
    // Start first; provisional while the search runs.
    const ctl_vector<NavBeacon*>& path() const { return path_; }
    NavLogicObject blocker() const { return blocker_; }

    NavBeaconGraph* graph() const { return pGraph_; }
    NavBeacon* start() const { return pStart_; }
    NavBeacon* goal() const { return pGoal_; }
    float clearance() const { return clearance_; }
    // The expansions of the last run.
    std::uint32_t lastExpansions() const { return lastExpansions_; }

private:
    void begin();
    void expand(NavBeacon* pBeacon);
    void insert(NavBeacon* pBeacon);
    void moveForward(NavBeacon* pBeacon);
    // The beacons below pBeacon (through closed ones) are cheaper by saving.
    void passOnSaving(NavBeacon* pBeacon, float saving);
    void buildPath();

    NavBeaconGraph* pGraph_;
    NavBeacon* pStart_;
    NavBeacon* pGoal_;
    NavBeacon* pBest_ = nullptr;
    float clearance_;
    ctl_vector<NavBeacon*> path_;
    State state_ = NOT_STARTED;
    // Ascending f.
    ctl_list<NavBeacon*> open_;
    std::uint32_t stamp_ = 0;
    NavLogicObject blocker_ = 0;
    std::uint32_t lastExpansions_ = 0;
};

std::ostream& operator<<(std::ostream& out, const NavRouteSearch& search);
