// The enemies of race 1 within 20 of the demo level's centre among 500 goblins of races 1 to 8
// standing on the level (races 2 to 4 its enemies): the AI helper's query through the navigation
// space, nearest first, against a plain loop over the 500 actors' positions and races.
#include "bench/logic/goblinfield.hpp"

#include "game/logic/orders/aihelper.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr float RADIUS = 20.0f;
const MexPoint3d centre(10.0f, 10.0f, 0.0f);

// The field with races 2 to 4 the enemies of race 1.
struct World : benchfield::GoblinField
{
    World()
    {
        for (std::int32_t race = 2; race <= 4; ++race)
            VLLogScenarioImpl::instance().setDisposition(1, race, Disposition::ENEMY);
    }
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_EnemyActorsNear(benchmark::State& state)
{
    world();
    std::size_t found = 0;
    for (auto _ : state)
    {
        const ctl_pvector<VLLogActor> enemies = VLLogAIHelper::enemyActorsNear(1, centre, RADIUS, 0, 0);
        found = enemies.size();
        benchmark::DoNotOptimize(enemies.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnemyActorsNear);

void BM_PlainLoopOverActors(benchmark::State& state)
{
    World& w = world();
    const std::uint32_t enemyBits = 0b1'1100u;
    const float limit = RADIUS * RADIUS;
    std::size_t found = 0;
    for (auto _ : state)
    {
        std::vector<VLLogActor*> enemies;
        for (std::size_t i = 0; i != w.positions.size(); ++i)
            if ((enemyBits >> w.races[i]) & 1u && centre.sqrEuclideanDistance(w.positions[i]) <= limit)
                enemies.push_back(w.actors[i]);
        found = enemies.size();
        benchmark::DoNotOptimize(enemies.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainLoopOverActors);
} // namespace

BENCHMARK_MAIN();
