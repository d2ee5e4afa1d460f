// A strategic zone's call for a task force among 200 idle demo goblins of race 1 standing on a
// 20 x 10 grid a metre apart on the demo level: the goblin at a corner raises a force for a zone
// whose need none of them can cover, so every call walks all of them (each call opens a new zone
// scan round, as the zones do) and sends nobody.
//
// The anchor is the race's tracker query alone that the call is built on: a tracker at the asker
// with radius 9999 in travel-time order, its list made.
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"

#include "bench/logic/demolevelworld.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr int COLUMNS = 20;
constexpr int ROWS = 10;

struct World : benchworld::DemoLevelWorld
{
    World() : DemoLevelWorld({"models/creatures.enf"}, 1, false)
    {
        for (int c = 0; c < COLUMNS * ROWS; ++c)
            goblins.push_back(mobile("goblin", RACE_1, 0.5f + static_cast<float>(c % COLUMNS),
                                     0.5f + static_cast<float>(c / COLUMNS)));
        pZone = new VLLogIRoundStrategicZone(MexPoint2d(18.0f, 18.0f), 2.0f, 100.0f, string("hill"));
        VLLogScenarioImpl::instance().strategicZonesManager().addZone(pZone);
        VLLogIStrategicZoneRaceData& ours = pZone->raceData(1);
        ours.rescanTime = 1e12;
        ours.enemySeenTime = 10.0;
        ours.believedEnemyStrength = 1e9f;
    }

    std::vector<VLLogMobileActor*> goblins;
    VLLogIRoundStrategicZone* pZone = nullptr;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_RaiseForceForZone200Idle(benchmark::State& state)
{
    World& w = world();
    VLLogMobileActor& asker = *w.goblins.front();
    for (auto _ : state)
    {
        VLLogIStrategicZonesManager::nextScanStamp();
        if (asker.raiseForceForZone(w.pZone))
            std::abort();
    }
    state.counters["candidates"] = static_cast<double>(w.goblins.size() - 1);
}

void BM_AnchorTrackerQuery200(benchmark::State& state)
{
    World& w = world();
    MexPoint3d at;
    w.goblins.front()->position(&at);
    std::size_t listed = 0;
    for (auto _ : state)
    {
        VLLogILocalActorsTracker tracker(1, MexPoint2d(at.x(), at.y()), 9999.0f, 1);
        listed = tracker.actors().size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = static_cast<double>(listed);
}
} // namespace

BENCHMARK(BM_RaiseForceForZone200Idle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnchorTrackerQuery200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
