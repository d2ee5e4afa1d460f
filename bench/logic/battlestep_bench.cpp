// The battle step of 200 fighting creatures: 100 demo goblins a side, ordered to attack the enemy
// across from them, on a flat planet of 8 x 8 greenvale grass tiles (80 x 80) with one walkers'
// beacon graph, written into the benchmark's folder with the scenario that places them. One iteration is one frame at
// 30 frames a second: the kernel's advance, the scenario's step (navigation, due events, scores) and the kernel's cycle
// (every due actor update: the cycle's least budget is raised so that none is deferred). 1,800 frames, 60 s of battle.
// Every repetition loads the battle anew at world time 0 (outside the timed loop) and tears it down after, so the
// repetitions' figures are over like battles. Counters: the median and 95th percentile in ms, and their ratios to the
// anchors (a frame's 33 ms, the navigation step of 200 walkers alone 0.233 ms, 200 crossing a 160 x 160 patch
// 1.23 ms), the same two of the thread's processor time per frame (cpu_), the live actors at the end.
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "render/device.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include "bench/logic/fieldworld.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <time.h>

namespace
{
constexpr int PER_SIDE = 100;
constexpr int FRAMES = 1800;

// The world clock back at 0 before the battle loads.
struct ClockAtZero
{
    ClockAtZero()
    {
        SimManager::instance().simTime().time(0.0);
    }
};

struct Field
{
    Field()
        : world("vl2-battlestep-bench",
                [](std::ostream& scn)
                {
                    // Two blocks of 10 x 10 goblins, 1.5 apart, facing each other 3 apart across the
                    // middle.
                    scn << "races\n{\nrace east pc\nrace west pc\n}\ndispositions\n{\nenemies east west\n}\n";
                    for (int side = 0; side < 2; ++side)
                    {
                        scn << "race\n{\nname " << (side == 0 ? "east" : "west") << "\n";
                        for (int i = 0; i < PER_SIDE; ++i)
                        {
                            const float x = 1.5f * static_cast<float>(i / 10);
                            scn << "actor goblin position " << (side == 0 ? 38.5f - x : 41.5f + x) << ' '
                                << 32.5f + 1.5f * static_cast<float>(i % 10) << "\n";
                        }
                        scn << "}\n";
                    }
                })
    {
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        for (int side = 0; side < 2; ++side)
            for (VLLogActor* pActor : scenario.raceActors(side + 1))
                sides[side].push_back(pActor);
        if (sides[0].size() != PER_SIDE || sides[1].size() != PER_SIDE)
            std::abort();
        SimTime& clock = SimManager::instance().simTime();
        clock.rate(1000.0);
        clock.maxFrameTime(1.0 / 30.0);
        clock.resume();
        for (int s = 0; s < 2; ++s)
            for (std::size_t i = 0; i < sides[s].size(); ++i)
                VLLogIOperationsMinister::tryIssue(sides[s][i], new VLLogAttackOperation(sides[s][i], sides[1 - s][i]),
                                                   0);
    }

    ~Field()
    {
        SimManager::instance().deleteAll();
        SimManager::instance().clearEvents();
        VLLogScenarioImpl::instance().teardown();
        VLPhysPersistence::instance().clear();
        VLPhysPersistence::instance().setLevel(nullptr);
    }

    ClockAtZero clockAtZero;
    benchplanet::FieldWorld world;
    std::vector<VLLogActor*> sides[2];
};

// The calling thread's processor time: on a shared machine it leaves out the time the thread
// waited for a processor, which the wall clock counts.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// The value at the percent's place of the sorted values (50: the median).
double percentile(std::vector<double>& values, std::size_t percent)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

void battleStep(benchmark::State& state)
{
    std::unique_ptr<Field> pField = std::make_unique<Field>();
    SimManager& kernel = SimManager::instance();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    std::vector<double> ms;
    std::vector<double> cpuMs;
    ms.reserve(FRAMES);
    cpuMs.reserve(FRAMES);
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = threadCpuMs();
        kernel.advanceTime();
        scenario.update();
        kernel.cycle();
        W4dManager::instance().render();
        cpuMs.push_back(threadCpuMs() - cpuBegin);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    const double median = percentile(ms, 50);
    const double p95 = percentile(ms, 95);
    state.counters["cpu_median_ms"] = percentile(cpuMs, 50);
    state.counters["cpu_p95_ms"] = percentile(cpuMs, 95);
    int live = 0;
    for (VLLogActor* pActor : scenario.allActors())
        live += !pActor->isDead();
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = p95;
    state.counters["median_per_frame_budget"] = median / 33.0;
    state.counters["median_per_nav_walkers"] = median / 0.233;
    state.counters["median_per_nav_crossing"] = median / 1.23;
    state.counters["p95_per_nav_crossing"] = p95 / 1.23;
    state.counters["live_at_end"] = live;
    state.counters["world_seconds"] = SimManager::instance().simTime().time();
    int busy = 0;
    for (VLLogActor* pActor : scenario.allActors())
        busy += !pActor->strategyQueue().isEmpty();
    state.counters["with_orders"] = busy;
    pField.reset();
}
} // namespace

BENCHMARK(battleStep)->Iterations(FRAMES)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
