// Swept-disc tests and circle queries against 200 mixed obstacles (circles, squares, barriers)
// on a 640 x 640 space: through the grid, against a plain loop over the same 200 obstacles.

#include "bench/navigation/obstacleworld.hpp"

#include "navigation/manager.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/terrain.hpp"

#include "containers/pvector.hpp"
#include "maths/circle2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Compares grid lookups with plain loops for two questions: how far a disc can travel before it
// touches an obstacle, and which obstacles a circle overlaps. The four benchmarks share one World
// and its 100,000 sweeps; the circle queries use just the start of each sweep. Results go to
// DoNotOptimize and are not checked against each other.
constexpr int OBSTACLES = 200;
constexpr int QUERIES = 100000;
constexpr float SIDE = 640.0f;

struct Sweep
{
    // The direction is built from a cosine and a sine, so it has unit length and LENGTH is a true
    // distance along it.
    MexPoint2d start;
    MexVec2 direction;
};

struct World
{
    World()
    {
        navbench::useBenchSettingsFolder();
        pSpace =
            std::make_unique<NavManager>(new navbench::FlatTerrain(SIDE), new navbench::SeeAllRaces, 10.0f, false);
        std::mt19937 random(20261217u);
        // Starts keep 10 units from the border. A sweep reaches 8 + 0.5 = 8.5 beyond its start,
        // and a query circle reaches 10, so both stay within the space.
        std::uniform_real_distribution<float> coordinate(10.0f, SIDE - 10.0f);
        std::uniform_real_distribution<float> size(0.5f, 4.0f);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        navbench::addMixedObstacles(*pSpace, OBSTACLES, random, coordinate, size, handles);
        for (int i = 0; i < QUERIES; ++i)
        {
            const float a = angle(random);
            // x is drawn ahead of the aggregate below, which leaves a single draw of y in that
            // expression and so a fixed order.
            const float x = coordinate(random);
            sweeps.push_back(Sweep{MexPoint2d(x, coordinate(random)), MexVec2(std::cos(a), std::sin(a))});
        }
    }
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavObstacle>> handles;
    std::vector<Sweep> sweeps;
};

World& world()
{
    // One instance for the whole run, never deleted; the first benchmark to ask for it builds it
    // before its timed loop.
    static World* const pWorld = new World;
    return *pWorld;
}

constexpr float LENGTH = 8.0f;
constexpr float RADIUS = 0.5f;

// The nearest contact of each sweep, the candidates taken from the grid.
void sweptDiscThroughTheGrid(benchmark::State& state)
{
    World& w = world();
    ctl_pvector<NavObstacle> found;
    for (auto _ : state)
        for (const Sweep& sweep : w.sweeps)
        {
            const NavSweptDisc disc(sweep.start, sweep.direction, LENGTH, RADIUS);
            found.clear();
            // The grid is asked with the circle that bounds the sweep, which is wider than the
            // path of the disc. Its answers are therefore only candidates, and sweepContact
            // decides which of them are touched.
            w.pSpace->obstaclesInCircle(disc.bounds, nullptr, found);
            // The full length stands for no contact. Contacts at 5.2, 3.1 and 6.0 leave 5.2, then
            // 3.1, then still 3.1, so the order of the candidates does not matter.
            float nearest = LENGTH;
            for (const NavObstacle* pObstacle : found)
            {
                float distance = 0.0f;
                if (pObstacle->body()->sweepContact(disc, distance) && distance < nearest)
                    nearest = distance;
            }
            benchmark::DoNotOptimize(nearest);
        }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}

// The same answer from a plain loop over all 200 obstacles.
void sweptDiscPlainLoop(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        for (const Sweep& sweep : w.sweeps)
        {
            const NavSweptDisc disc(sweep.start, sweep.direction, LENGTH, RADIUS);
            float nearest = LENGTH;
            // No bounding circle is used to narrow the choice here, so a sweep costs 200 exact
            // contact tests.
            for (const auto& pHandle : w.handles)
            {
                float distance = 0.0f;
                if (pHandle->body()->sweepContact(disc, distance) && distance < nearest)
                    nearest = distance;
            }
            benchmark::DoNotOptimize(nearest);
        }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}

void obstaclesInCircleQuery(benchmark::State& state)
{
    World& w = world();
    ctl_pvector<NavObstacle> found;
    for (auto _ : state)
        for (const Sweep& sweep : w.sweeps)
        {
            found.clear();
            w.pSpace->obstaclesInCircle(MexCircle2d(sweep.start, 10.0f), nullptr, found);
            benchmark::DoNotOptimize(found.size());
        }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}

void obstaclesInCirclePlainLoop(benchmark::State& state)
{
    World& w = world();
    ctl_pvector<NavObstacle> found;
    for (auto _ : state)
        for (const Sweep& sweep : w.sweeps)
        {
            found.clear();
            const MexCircle2d circle(sweep.start, 10.0f);
            // Hits are collected in the same kind of list as on the grid side, so both pay for
            // storing their results. The list receives plain pointers; the handles go on owning
            // the obstacles.
            for (const auto& pHandle : w.handles)
                if (pHandle->body()->overlapsCircle(circle))
                    found.push_back(pHandle.get());
            benchmark::DoNotOptimize(found.size());
        }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}
} // namespace

// One iteration answers all 100,000 queries, hence milliseconds; the item count turns that into
// queries per second.
BENCHMARK(sweptDiscThroughTheGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(sweptDiscPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(obstaclesInCircleQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(obstaclesInCirclePlainLoop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
