// The visibility step of 300 invisible wolves of race 1 among 300 goblins of race 2, their
// enemies, on the demo level: each wolf is idle, unhurt and unseen, so its step asks the spotting
// query (radius 30, the whole 20 x 20 level) and then each race found whether it sees the wolf.
// The "per_wolf" counter is the seconds of one wolf's step. The anchor is the cycle of 300 idle
// creatures (mobilecycle_bench), whose time per creature is the ratio's other side.
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "navigation/mobileactor.hpp"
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
#include <vector>

namespace
{
constexpr int WOLVES = 300;
constexpr int ENEMIES = 300;

struct World : benchworld::DemoLevelWorld
{
    World()
        : DemoLevelWorld({"models/creatures.enf", "models/effects.enf"})
    {
        // Two grids of 20 x 15 on the level's 20 x 20, the goblins between the wolves.
        for (int c = 0; c < WOLVES + ENEMIES; ++c)
        {
            const bool wolf = c % 2 == 0;
            const int n = c / 2;
            const float x = 0.5f + static_cast<float>(n % 20) + (wolf ? 0.0f : 0.5f);
            const float y = 0.5f + 1.3f * static_cast<float>(n / 20) + (wolf ? 0.0f : 0.65f);
            const VLPhysRace race = wolf ? RACE_1 : RACE_2;
            VLLogMobileActor* pActor = mobile(wolf ? "wolf" : "goblin", race, x, y);
            if (wolf)
                wolves.push_back(pActor);
            else
                pActor->navActor().setSightRadius(0.0f);
        }
        // Blind enemies: every wolf stays unseen, so every step runs the whole spotting walk.
        for (VLLogMobileActor* pWolf : wolves)
        {
            pWolf->navActor().updateSight();
            pWolf->mobileImpl().becomeInvisible(true);
        }
    }

    std::vector<VLLogMobileActor*> wolves;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_InvisibleWolvesVisibilityStep(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        for (VLLogMobileActor* pWolf : w.wolves)
            pWolf->mobileImpl().updateVisibility();
    for (VLLogMobileActor* pWolf : w.wolves)
        if (!pWolf->isInvisible())
            state.SkipWithError("a wolf was revealed");
    state.counters["per_wolf"] =
        benchmark::Counter(WOLVES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_InvisibleWolvesVisibilityStep)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
