// One cycle of 300 idle mobile actors on the demo level: demo goblins made by the actor maker
// (single player) in races 1 to 3, each with its navigation body, standing without orders. A cycle
// moves the clocks on half a second, runs the simulation cycle (every creature is due) and the
// world's navigation step. The "updates" counter is the creatures updated per cycle.
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include "bench/logic/demolevelworld.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int CREATURES = 300;

struct World : benchworld::DemoLevelWorld
{
    World()
        : DemoLevelWorld({"models/creatures.enf"}, 3, false)
    {
        // A grid of 20 x 15 on the level's 20 x 20, a little over a metre apart.
        for (int c = 0; c < CREATURES; ++c)
        {
            const float x = 0.5f + static_cast<float>(c % 20);
            const float y = 0.5f + 1.3f * static_cast<float>(c / 20);
            mobile("goblin", static_cast<VLPhysRace>(1 + c % 3), x, y);
        }
        time = SimManager::instance().simTime().time();
    }

    double time = 0.0;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void step(World& w)
{
    w.time += 0.5;
    SimManager::instance().simTime().time(w.time);
    W4dManager::instance().setTime(w.time);
    SimManager::instance().cycle();
    VLLogScenario::instance().update();
}

void BM_IdleCreaturesCycle(benchmark::State& state)
{
    World& w = world();
    // A few cycles first, so that every creature has been updated once and plays its stand animation.
    for (int i = 0; i < 3; ++i)
        step(w);
    for (auto _ : state)
        step(w);
    state.counters["creatures"] = static_cast<double>(VLLogScenario::instance().allActors().size());
}
} // namespace

BENCHMARK(BM_IdleCreaturesCycle)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
