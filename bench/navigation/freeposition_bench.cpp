// Free-position searches among 200 mobile actors and 200 mixed obstacles on a 160 x 160 patch of
// a 640 x 640 space, from random points of the patch: the ray search through the grid, against
// a plain search that tries points on rings of growing radius (16 a ring, 0.25 apart) against
// every obstacle and actor. Argument 0: random points; 1: starts inside an obstacle or an actor.

#include "bench/navigation/obstacleworld.hpp"

#include "navigation/freepositionsearch.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/spacebody.hpp"

#include "maths/circle2d.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"

#include <benchmark/benchmark.h>

namespace
{
// Builds one crowded patch on first use and times two ways of finding a free spot in it. Both
// benchmarks take their starts from the point list that state.range(0) selects, so one argument
// means the same 2000 starts for each. Both also report the share of searches that ended on a
// spot, which lets their answers be compared as well as their times.
constexpr int ACTORS = 200;
constexpr int OBSTACLES = 200;
constexpr int QUERIES = 2000;
constexpr float SIDE = 640.0f;
constexpr float PATCH = 160.0f;
// Shared by both sides: the ray search takes it as its clearance, and freeAt builds its probe
// circle from it.
constexpr float CLEARANCE = 0.5f;

struct World
{
    // The obstacles, the actors and the random starts are drawn in turn from one seeded generator,
    // so adding a draw or changing a count moves whatever is drawn later. Blocked starts alternate
    // between the two kinds of body: i = 0 takes obstacle 0, i = 1 actor 0, i = 2 obstacle 1, and
    // i = 400 is back at obstacle 0, so the 400 bodies serve five times each.
    World()
    {
        navbench::useBenchSettingsFolder();
        pSpace =
            std::make_unique<NavManager>(new navbench::FlatTerrain(SIDE), new navbench::SeeAllRaces, 10.0f, false);
        std::mt19937 random(20261218u);
        std::uniform_real_distribution<float> coordinate(10.0f, 10.0f + PATCH);
        std::uniform_real_distribution<float> size(0.5f, 3.0f);
        navbench::addMixedObstacles(*pSpace, OBSTACLES, random, coordinate, size, handles);
        for (int i = 0; i < ACTORS; ++i)
        {
            auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(coordinate(random), coordinate(random), 0)));
            pEntity->clientData(static_cast<std::uint32_t>(i + 1));
            actors.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, false, 1));
        }
        for (int i = 0; i < QUERIES; ++i)
            points[0].emplace_back(coordinate(random), coordinate(random));
        // Every search from a blocked start: the places of the obstacles and actors in turn.
        for (int i = 0; i < QUERIES; ++i)
            points[1].push_back(i % 2 == 0 ? handles[static_cast<std::size_t>(i / 2 % OBSTACLES)]->body()->anchor()
                                           : actors[static_cast<std::size_t>(i / 2 % ACTORS)]->impl().anchor());
    }

    W4dRoot root{1};
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavObstacle>> handles;
    std::vector<std::unique_ptr<NavMobileActor>> actors;
    // Random points of the patch, and blocked starts.
    std::vector<MexPoint2d> points[2];
};

World& world()
{
    // Made on the first call and never deleted, so no teardown runs at exit. The benchmarks call
    // this before their timed loop, which keeps the building out of the measurement.
    static World* const pWorld = new World;
    return *pWorld;
}

void raySearchThroughTheGrid(benchmark::State& state)
{
    World& w = world();
    std::size_t rays = 0;
    std::size_t searches = 0;
    std::size_t found = 0;
    for (auto _ : state)
        for (const MexPoint2d& point : w.points[state.range(0)])
        {
            // A new search is made for each start inside the timed loop, so its set-up cost is
            // part of the result.
            NavFreePositionSearch search(w.pSpace->impl(), point, CLEARANCE, {}, {}, false);
            MexPoint2d spot;
            found += search.find(spot) ? 1 : 0;
            rays += search.rayCount();
            ++searches;
            benchmark::DoNotOptimize(spot);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(searches));
    state.counters["rays per search"] = static_cast<double>(rays) / static_cast<double>(searches);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(searches);
}

// Asks the obstacles first and then the actors, and stops at the first overlap; a free point
// therefore costs all 400 tests. No body is exempt, so a start on an actor's own anchor is blocked
// by that actor.
bool freeAt(const World& w, const MexPoint2d& point)
{
    // The probe is 0.51 wide in radius, so a body that leaves just the bare clearance of 0.5 still
    // blocks the point.
    const float probe = CLEARANCE + 0.01f;
    const MexCircle2d circle(point, probe);
    for (const auto& pHandle : w.handles)
        if (pHandle->body()->overlapsCircle(circle))
            return false;
    for (const auto& pActor : w.actors)
        if (pActor->impl().overlapsCircle(circle))
            return false;
    return true;
}

void ringSearchPlainLoop(benchmark::State& state)
{
    World& w = world();
    std::size_t searches = 0;
    std::size_t found = 0;
    for (auto _ : state)
        for (const MexPoint2d& point : w.points[state.range(0)])
        {
            MexPoint2d spot = point;
            bool free = freeAt(w, point);
            // The start itself has been tried already, so the rings run from radius 0.25 to 16.
            // Testing free in both loop conditions leaves spot on the point that passed. A failed
            // search costs 1 + 64 * 16 = 1025 calls of freeAt.
            for (int ring = 1; ring <= 64 && !free; ++ring)
                for (int i = 0; i < 16 && !free; ++i)
                {
                    // Ring 4 with i = 4 gives a quarter turn at radius 1, which is the point one
                    // unit up in y from the start.
                    const float angle = 6.2831853f * static_cast<float>(i) / 16.0f;
                    const float r = 0.25f * static_cast<float>(ring);
                    spot = MexPoint2d(point.x() + r * std::cos(angle), point.y() + r * std::sin(angle));
                    free = freeAt(w, spot);
                }
            found += free ? 1 : 0;
            ++searches;
            benchmark::DoNotOptimize(spot);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(searches));
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(searches);
}
} // namespace

BENCHMARK(raySearchThroughTheGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ringSearchPlainLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
