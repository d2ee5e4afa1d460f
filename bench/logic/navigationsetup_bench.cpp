// The world's navigation set-up on the demo level (the space, its fog-of-war grid, the tuning
// file and the level's ".nav" file) and the world's teardown after it, each timed alone, against
// making and deleting a bare navigation space on the same level.
#include "game/logic/scenario/layoutinfo.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "navigation/manager.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
LevelInGame& level()
{
    // The lambda runs once. The root and scene are static and the level is released from its
    // owner, so they outlive each teardown and the same ground serves all three benchmarks.
    static LevelInGame* const pLevel = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        static W4dRoot root(1);
        static W4dScene scene(&root);
        LevelInGame* pMade = scntest::loadDemoLevel(fuzzsupport::demoDir(), &scene).release();
        if (!pMade->hasTerrain())
            std::abort();
        return pMade;
    }();
    return *pLevel;
}

// Has to run again before each set-up, because each iteration ends in a teardown. The level is
// loaded only if this is its first use, and then in paused time.
void prepare(VLLogScenarioImpl& scenario)
{
    scenario.createRaces();
    scenario.gameData().setPlanetPath(scntest::demoPlanet());
    scenario.gameData().setLevel(&level());
}

void BM_WorldSetUpNavigation(benchmark::State& state)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    for (auto _ : state)
    {
        // Only setUpNavigation() is timed; making the races before it and the teardown after it
        // fall in the pauses.
        state.PauseTiming();
        prepare(scenario);
        state.ResumeTiming();
        if (!scenario.setUpNavigation())
            std::abort();
        state.PauseTiming();
        scenario.teardown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorldSetUpNavigation)->Unit(benchmark::kMillisecond);

void BM_WorldTeardown(benchmark::State& state)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    for (auto _ : state)
    {
        state.PauseTiming();
        prepare(scenario);
        if (!scenario.setUpNavigation())
            std::abort();
        state.ResumeTiming();
        // The reverse of the benchmark above: the set-up falls in the pause and the teardown is
        // timed.
        scenario.teardown();
    }
}
BENCHMARK(BM_WorldTeardown)->Unit(benchmark::kMillisecond);

void BM_BareNavigationSpace(benchmark::State& state)
{
    const LevelInGame& ground = level();
    for (auto _ : state)
    {
        // The layout info and the race handler are made anew for each space, so making them is
        // timed too.
        auto* pSpace = new NavManager(new VLLogLayoutInfo(ground), new VLLogNavRaceHandler, 10.0f, false);
        // Lets the pointer escape, so that the compiler can't drop the new and delete as a pair
        // without effect.
        benchmark::DoNotOptimize(pSpace);
        delete pSpace;
    }
}
BENCHMARK(BM_BareNavigationSpace)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
