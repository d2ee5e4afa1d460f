// A frame of 50 traps over 200 goblins walking on the demo level. The goblins (races 1 to 8)
// walk round circles of their own, a step of the frame each (teleported along the circle, their
// bodies synchronised); a frame moves the clocks on 0.05 s, steps the navigation space (which
// queries every trap's circle) and updates every trap. The traps stand on a 10 x 5 grid, radius
// 2, accept race 1 or anyone, fire continuously at their new triggerers and count their casts.
//
// The anchor is the same frame with 50 bare circle watchers of the navigation in place of the
// traps, their entered and left counting only.
#include "bench/logic/goblinfield.hpp"

#include "game/logic/scenario/trap.hpp"

#include "maths/circle2d.hpp"
#include "navigation/circleregionwatcher.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int GOBLINS = 200;
constexpr int TRAPS = 50;
constexpr double FRAME = 0.05;

class CountingEffector : public VLLogTrapEffector
{
public:
    CountingEffector() : VLLogTrapEffector("heal") {}
    void castAt(VLLogActor*) override { ++casts; }
    void castAtLocation(const MexPoint3d&) override { ++casts; }
    long casts = 0;
};

class CountingWatcher : public NavCircleRegionWatcher
{
public:
    using NavCircleRegionWatcher::NavCircleRegionWatcher;
    void entered(NavLogicObject) override { ++changes; }
    void left(NavLogicObject) override { ++changes; }
    long changes = 0;
};

benchfield::GoblinField& field()
{
    static benchfield::GoblinField goblins(nullptr, GOBLINS, 2.0f, 18.0f);
    return goblins;
}

MexCircle2d trapCircle(int i)
{
    return MexCircle2d(MexPoint2d(1.0f + 2.0f * static_cast<float>(i % 10), 2.0f + 4.0f * static_cast<float>(i / 10)),
                       2.0f);
}

struct Clock
{
    double now = 100.0;
    void tick()
    {
        now += FRAME;
        SimTime& clock = SimManager::instance().simTime();
        clock.pause();
        clock.time(now);
        W4dManager::instance().setTime(now);
    }
};

// Every goblin a step further round its circle of radius 1.5.
void walk(benchfield::GoblinField& goblins, double now)
{
    for (std::size_t i = 0; i != goblins.bodies.size(); ++i)
    {
        const MexPoint3d& home = goblins.positions[i];
        const double angle = now * 0.8 + static_cast<double>(i);
        const MexPoint3d at(home.x() + 1.5f * static_cast<float>(std::cos(angle)),
                            home.y() + 1.5f * static_cast<float>(std::sin(angle)), 0.0f);
        goblins.bodies[i]->entity().globalTransform(MexTransform3d(at));
        goblins.bodies[i]->synchroniseWithEntity();
    }
}

void trapsOverWalkingGoblins(benchmark::State& state)
{
    benchfield::GoblinField& goblins = field();
    std::vector<VLLogTrap*> traps;
    std::vector<CountingEffector*> effectors;
    for (int i = 0; i != TRAPS; ++i)
    {
        effectors.push_back(new CountingEffector);
        auto* pTrap = new VLLogTrap(trapCircle(i), effectors.back(), VLLogTrap::FIRE_CONTINUOUS,
                                    VLLogTrap::TARGET_NEW_ACTORS);
        pTrap->addTrigger(i % 2 == 0 ? static_cast<VLLogTrapTrigger*>(new VLLogTrapTriggerRace(1))
                                     : new VLLogTrapTriggerAny);
        traps.push_back(pTrap);
    }
    Clock clock;
    for (auto _ : state)
    {
        clock.tick();
        walk(goblins, clock.now);
        VLLogScenarioImpl::instance().navigation().update();
        for (VLLogTrap* pTrap : traps)
            pTrap->update(0.01, 0);
    }
    long casts = 0;
    for (const CountingEffector* pEffector : effectors)
        casts += pEffector->casts;
    state.counters["casts per frame"] = static_cast<double>(casts) / static_cast<double>(state.iterations());
    for (VLLogTrap* pTrap : traps)
        delete pTrap;
}
BENCHMARK(trapsOverWalkingGoblins)->Unit(benchmark::kMicrosecond);

void bareWatchersOverWalkingGoblins(benchmark::State& state)
{
    benchfield::GoblinField& goblins = field();
    std::vector<std::unique_ptr<CountingWatcher>> watchers;
    for (int i = 0; i != TRAPS; ++i)
        watchers.push_back(std::make_unique<CountingWatcher>(trapCircle(i), VLLogScenarioImpl::instance().navigation()));
    Clock clock;
    for (auto _ : state)
    {
        clock.tick();
        walk(goblins, clock.now);
        VLLogScenarioImpl::instance().navigation().update();
    }
    long changes = 0;
    for (const auto& pWatcher : watchers)
        changes += pWatcher->changes;
    state.counters["reports per frame"] = static_cast<double>(changes) / static_cast<double>(state.iterations());
}
BENCHMARK(bareWatchersOverWalkingGoblins)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
