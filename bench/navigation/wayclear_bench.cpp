// The way-clear test of 200 walkers, each toward a point 5 to 28 away, among 200 mixed obstacles 2
// high on a 160 x 160 patch of a 640 x 640 space: NavMobileActor::isWayClear (ground heights of
// both ends, the segment 0.5 above them, obstacles only) against the bare NavSegmentTest::firstHit
// with actors and ground off on the same segments.

#include "bench/navigation/obstacleworld.hpp"

#include "navigation/mobileactor.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/segmenttest.hpp"

#include "maths/line3d.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
constexpr int WALKERS = 200;
constexpr int OBSTACLES = 200;
constexpr float SIDE = 640.0f;
constexpr float PATCH = 160.0f;

// The space, the walkers and one goal for each walker. walkers and goals run parallel, so index i
// in both makes one test, and both benchmarks use the same 200.
struct World
{
    World()
    {
        navbench::useBenchSettingsFolder();
        pSpace = std::make_unique<NavManager>(new navbench::FlatTerrain(SIDE), new navbench::SeeAllRaces, 10.0f, false);
        std::mt19937 random(20261217u);
        std::uniform_real_distribution<float> coordinate(10.0f, 10.0f + PATCH);
        std::uniform_real_distribution<float> size(0.5f, 3.0f);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        std::uniform_real_distribution<float> distance(5.0f, 28.0f);
        navbench::addMixedObstacles(*pSpace, OBSTACLES, random, coordinate, size, handles);
        for (int i = 0; i < WALKERS; ++i)
        {
            const float x = coordinate(random);
            const float y = coordinate(random);
            const float a = angle(random);
            const float d = distance(random);
            auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(x, y, 0.0f)));
            pEntity->clientData(static_cast<std::uint32_t>(i + 1));
            walkers.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, false, 1));
            // The goal is held inside the patch of 10 to 170, which can bring it nearer than the
            // distance drawn: from x = 165, a draw of 20 straight along x gives 185, is cut to
            // 170, and leaves a way of 5.
            goals.emplace_back(std::clamp(x + d * std::cos(a), 10.0f, 10.0f + PATCH),
                               std::clamp(y + d * std::sin(a), 10.0f, 10.0f + PATCH), 0.0f);
        }
    }

    W4dRoot root{1};
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavObstacle>> handles;
    std::vector<std::unique_ptr<NavMobileActor>> walkers;
    std::vector<MexPoint3d> goals;
};

// Made by whichever benchmark runs first and kept until the process ends, so the second one meets
// the same space without building it again.
World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_IsWayClear(benchmark::State& state)
{
    World& w = world();
    std::size_t tests = 0;
    std::size_t clear = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < w.walkers.size(); ++i)
        {
            float distance = 0.0f;
            std::uint32_t id = 0;
            // Counts the ways found clear. The share reported at the end should be read beside
            // that of the other benchmark: close shares show that both did comparable work.
            clear += w.walkers[i]->isWayClear(w.goals[i], &distance, &id) == NavMobileActor::WAY_CLEAR ? 1 : 0;
            benchmark::DoNotOptimize(distance);
            ++tests;
        }
    // An item is one walker's test, 200 to an iteration, so the item rate can be compared directly
    // between the two benchmarks.
    state.SetItemsProcessed(static_cast<std::int64_t>(tests));
    state.counters["clear"] = static_cast<double>(clear) / static_cast<double>(tests);
}

void BM_AnchorFirstHitAlone(benchmark::State& state)
{
    World& w = world();
    NavSegmentTest test(*w.pSpace);
    // With actors and ground switched off, only obstacles can end a segment, which is also what
    // the way-clear test looks for.
    test.setTestActors(false);
    test.setTestGround(false);
    // The segments are built before the timed loop, so that only firstHit is measured. Their
    // height of 0.5 is written in directly, taking the ground as 0, where isWayClear has to find
    // the ground at both ends on each call.
    std::vector<MexLine3d> segments;
    for (std::size_t i = 0; i < w.walkers.size(); ++i)
    {
        const MexPoint3d& at = w.walkers[i]->position();
        segments.emplace_back(MexPoint3d(at.x(), at.y(), 0.5f),
                              MexPoint3d(w.goals[i].x(), w.goals[i].y(), 0.5f));
    }
    std::size_t tests = 0;
    std::size_t clear = 0;
    for (auto _ : state)
        for (const MexLine3d& segment : segments)
        {
            float distance = 0.0f;
            W4dEntity* pHit = nullptr;
            clear += test.firstHit(segment, distance, pHit) == NavSegmentTest::NOTHING ? 1 : 0;
            benchmark::DoNotOptimize(distance);
            ++tests;
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(tests));
    state.counters["clear"] = static_cast<double>(clear) / static_cast<double>(tests);
}
} // namespace

BENCHMARK(BM_IsWayClear);
BENCHMARK(BM_AnchorFirstHitAlone);

BENCHMARK_MAIN();
