// 300 demo goblins standing idle on the demo level, 150 of race 1 on its west side and 150 of the
// hostile race 2 on its east side, 11.5 apart: every goblin runs the enemy scan when its idle
// update falls due (each 0.5 s) and finds no enemy within its sight radius of 10. A cycle moves
// the clocks on 1/60 s and runs the due events, the navigation step and the simulation cycle.
// The anchor is the AI helper's enemies-near query alone, once for each goblin, as the scan asks it.
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include "bench/logic/demolevelworld.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int PER_RACE = 150;
constexpr double STEP = 1.0 / 60.0;

struct World : benchworld::DemoLevelWorld
{
    World()
        : DemoLevelWorld()
    {
        // Six columns of 25 on each side, 0.7 apart: x 0.5 to 4.0 and 15.5 to 19.0.
        for (int i = 0; i < PER_RACE; ++i)
        {
            const float dx = 0.7f * static_cast<float>(i % 6);
            const float y = 0.5f + 0.7f * static_cast<float>(i / 6);
            actors.push_back(mobile("goblin", RACE_1, 0.5f + dx, y));
            actors.push_back(mobile("goblin", RACE_2, 15.5f + dx, y));
        }
        time = SimManager::instance().simTime().time();
    }

    std::vector<VLLogMobileActor*> actors;
    double time = 0.0;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void step(World& w)
{
    w.time += STEP;
    SimManager& manager = SimManager::instance();
    manager.simTime().time(w.time);
    W4dManager::instance().setTime(w.time);
    manager.executeDueEvents();
    VLLogScenario::instance().navigation().update();
    manager.cycle();
}

void BM_IdleScanningCycle(benchmark::State& state)
{
    World& w = world();
    for (int i = 0; i < 60; ++i)
        step(w);
    for (auto _ : state)
        step(w);
    std::int64_t engaged = 0;
    for (const VLLogMobileActor* pActor : w.actors)
        engaged += pActor->hasAggressionTarget() ? 1 : 0;
    state.counters["engaged"] = static_cast<double>(engaged);
}

// The anchor: the enemies-near query alone, once for each goblin.
void BM_EnemyActorsNearAlone(benchmark::State& state)
{
    World& w = world();
    std::vector<MexPoint3d> points;
    for (const VLLogMobileActor* pActor : w.actors)
        points.push_back(pActor->globalTransform().position());
    for (auto _ : state)
        for (std::size_t i = 0; i < points.size(); ++i)
            benchmark::DoNotOptimize(VLLogAIHelper::enemyActorsNear(static_cast<std::int32_t>(w.actors[i]->race()),
                                                                   points[i], 10.0f, w.actors[i]->clientData(), 0));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(points.size()));
}
} // namespace

BENCHMARK(BM_IdleScanningCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnemyActorsNearAlone)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
