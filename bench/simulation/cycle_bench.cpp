// One simulation cycle with 2,000 actors in 9 processes, every actor due in every cycle, against
// a plain loop that calls the same actors' update through a vector of pointers.
#include "simulation/actor.hpp"
#include "simulation/manager.hpp"
#include "simulation/process.hpp"
#include "simulation/simtime.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr int ACTORS = 2000;
// 2,000 actors dealt in turn over 9 processes give the first two 223 each and the other seven 222.
constexpr int PROCESSES = 9;

// An actor with next to no work of its own, so that the time measured is the cost of reaching it.
// The counter goes through DoNotOptimize to keep the call from being optimised away.
class Busy : public SimActor
{
public:
    explicit Busy(SimProcess* pProcess) : SimActor(pProcess) {}
    double update(const double&, std::uint32_t) override
    {
        benchmark::DoNotOptimize(++calls_);
        // Due again in the next pass.
        return -1.0;
    }

private:
    std::uint64_t calls_ = 0;
};

struct World
{
    World()
    {
        // The settings folder is made and named before the first process or actor exists.
        const std::filesystem::path config = std::filesystem::temp_directory_path() / "vl2-simulation-bench";
        std::filesystem::create_directories(config);
        setenv("VELMORA2_CONFIG_DIR", config.c_str(), 1);
        for (int p = 0; p < PROCESSES; ++p)
            processes.push_back(std::make_unique<SimProcess>());
        for (int a = 0; a < ACTORS; ++a)
            actors.push_back(new Busy(processes[a % PROCESSES].get()));
    }
    std::vector<std::unique_ptr<SimProcess>> processes;
    std::vector<SimActor*> actors;
};

// Built on first use, before the timed loops, and kept until the process ends, so both benchmarks
// run over the same actors.
World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void simulationCycle(benchmark::State& state)
{
    World& w = world();
    SimManager& manager = SimManager::instance();
    for (auto _ : state)
    {
        // Time moves on before each cycle, and both steps are timed.
        manager.advanceTime();
        manager.cycle();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.actors.size()));
}

void plainLoop(benchmark::State& state)
{
    World& w = world();
    const double budget = 0.01;
    // The same virtual update through the base pointer, without the scheduling; Busy ignores both
    // arguments.
    for (auto _ : state)
        for (SimActor* pActor : w.actors)
            benchmark::DoNotOptimize(pActor->update(budget, 0));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.actors.size()));
}
} // namespace

BENCHMARK(simulationCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainLoop)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
