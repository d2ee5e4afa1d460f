// 200 goblins of the local race selected on the demo level, in a block of 20 by 10 on its south
// half; an enemy goblin and a friendly one stand apart. The cursor mode over the enemy (an attack)
// and over the friend (a follow), and an order to a point on the north half: the formation planner
// over the 200 bodies and one move order each, replacing the last. The anchor is the 16.7 ms of a
// frame at 60 frames per second.
#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/resourcemanager.hpp"

#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/services/network.hpp"

#include "bench/logic/demolevelworld.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int COLUMNS = 20;
constexpr int ROWS = 10;
constexpr double FRAME_MS = 1000.0 / 60.0;

struct World : benchworld::DemoLevelWorld
{
    World() : DemoLevelWorld({"models/creatures.enf", "models/waypoints.enf"})
    {
        VLLogNetwork::instance().setLocalRace(1, true);
        for (int row = 0; row < ROWS; ++row)
            for (int column = 0; column < COLUMNS; ++column)
                goblins.push_back(mobile("goblin", RACE_1, 0.6f + 0.95f * static_cast<float>(column),
                                         0.6f + 0.9f * static_cast<float>(row)));
        pEnemy = mobile("goblin", RACE_2, 15.0f, 15.0f);
        pFriend = mobile("goblin", RACE_1, 3.0f, 17.0f);
        pSelection = std::make_unique<VLGuiActorResource>(manager);
        for (VLLogActor* pGoblin : goblins)
            pSelection->select(*pGoblin);
        if (pSelection->selectionSize() != goblins.size())
            std::abort();
    }

    std::vector<VLLogActor*> goblins;
    VLLogActor* pEnemy = nullptr;
    VLLogActor* pFriend = nullptr;
    VLGuiResourceManager manager;
    std::unique_ptr<VLGuiActorResource> pSelection;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void perFrame(benchmark::State& state)
{
    state.counters["anchor_ms"] = FRAME_MS;
}

void BM_CursorOverEnemy(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.manager.resource().cursorForActor(*w.pEnemy));
    perFrame(state);
}

void BM_CursorOverFriend(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.manager.resource().cursorForActor(*w.pFriend));
    perFrame(state);
}

void BM_OrderToPoint(benchmark::State& state)
{
    World& w = world();
    const MexPoint3d points[] = {MexPoint3d(10.0f, 15.0f, 0.0f), MexPoint3d(8.0f, 14.0f, 0.0f)};
    std::size_t i = 0;
    for (auto _ : state)
        w.manager.resource().orderToPoint(points[i++ % 2]);
    if (!w.goblins.front()->strategyQueue().front())
        state.SkipWithError("no order given");
    perFrame(state);
}
} // namespace

BENCHMARK(BM_CursorOverEnemy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorOverFriend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderToPoint)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
