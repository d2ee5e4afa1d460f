// 200 burning goblins of races 1 to 8 in one cluster of 6 x 6 on the demo level, every one within
// reach of most others, so that each tick spreads the fire to the whole cluster: the burn
// manager's step per frame at 60 frames per second of world time. The anchor is the 16.7 ms of
// such a frame.
#include "bench/logic/goblinfield.hpp"

#include "game/logic/actors/burnmanager.hpp"

#include "game/data/savingthrowtable.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

namespace
{
constexpr int GOBLINS = 200;
constexpr double FRAME = 1.0 / 60.0;

struct World : benchfield::GoblinField
{
    World() : GoblinField(nullptr, GOBLINS, 7.0f, 13.0f)
    {
        // Every ignition gets through and every tick flares up; the goblins outlive the run.
        VLPhysSavingThrowTable::instance().set("fire", 0);
        W4dManager::instance().setTime(0.0);
        for (VLLogActor* pActor : actors)
        {
            pActor->setMaxHitPoints(100000000);
            pActor->setHitPoints(100000000);
            pActor->setBurning(10.0, "flame_small", 0, 60.0, pActor->pEntity()->globalTransform().position(), 1);
        }
    }
    double now = 0.0;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_BurnManagerFrame(benchmark::State& state)
{
    World& w = world();
    VLLogBurnManager& manager = VLLogBurnManager::instance();
    for (auto _ : state)
    {
        w.now += FRAME;
        W4dManager::instance().setTime(w.now);
        manager.update();
    }
    state.counters["burning"] = static_cast<double>(manager.size());
    state.counters["anchor_ms"] = FRAME * 1000.0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BurnManagerFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);
} // namespace

BENCHMARK_MAIN();
