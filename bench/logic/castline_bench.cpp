// A wizard's cast line test among 200 small obstacles standing on the demo level, 64 lines across
// it with the target's own obstacles left out, against the bare navigation segment test of the
// same lines (no range, no filter, no end tolerance).
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/segmenttest.hpp"
#include "navigation/terrain.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
// Runs one fixed set of lines through two tests and reports what each found beside its time. World
// sets up the navigation first, since the obstacles are made in that space and the lines take
// their height from its terrain. Both benchmarks then share that World. Their counters need not
// agree, because the wizard's test leaves out one obstacle per line and the bare one leaves out
// none.
constexpr int OBSTACLES = 200;
constexpr int LINES = 64;

struct World
{
    World()
    {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), &scene);
        if (!pLevel->hasTerrain())
            std::abort();
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.createRaces();
        scenario.gameData().setPlanetPath(scntest::demoPlanet());
        scenario.gameData().setLevel(pLevel.get());
        if (!scenario.setUpNavigation())
            std::abort();
        NavManager& space = scenario.navigation();
        // Each obstacle takes two draws, so the lines start after 400 of them; changing OBSTACLES
        // gives other lines as well.
        std::mt19937 random(23);
        std::uniform_real_distribution<float> along(1.0f, 19.0f);
        for (int i = 0; i != OBSTACLES; ++i)
        {
            auto* pEntity = new W4dEntity(&domain, MexTransform3d());
            // Ids 100 to 299; BM_CastLineTest counts on obstacle i having the id 100 + i.
            pEntity->clientData(static_cast<std::uint32_t>(100 + i));
            obstacles.push_back(std::make_unique<NavCircleObstacle>(space, along(random), along(random), 0.15f, 0.0f,
                                                                    1.2f, MexTransform3d(), 0));
            obstacles.back()->setEntity(pEntity);
        }
        const NavTerrain& ground = space.terrain();
        for (int i = 0; i != LINES; ++i)
        {
            // Each declarator is finished before the next, so the draws go to x1, y1, x2 and y2 in
            // that order.
            const float x1 = along(random), y1 = along(random), x2 = along(random), y2 = along(random);
            lines.emplace_back(MexPoint3d(x1, y1, ground.height(x1, y1) + 1.0f),
                               MexPoint3d(x2, y2, ground.height(x2, y2) + 1.0f));
        }
    }

    W4dRoot root{1};
    W4dScene scene{&root};
    W4dEntity domain{nullptr, MexTransform3d()};
    std::unique_ptr<LevelInGame> pLevel;
    std::vector<std::unique_ptr<NavObstacle>> obstacles;
    std::vector<std::pair<MexPoint3d, MexPoint3d>> lines;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_CastLineTest(benchmark::State& state)
{
    World& w = world();
    int covered = 0;
    for (auto _ : state)
    {
        covered = 0;
        for (std::size_t i = 0; i != w.lines.size(); ++i)
            covered += VLLogWizard::castLineTest(w.lines[i].first, w.lines[i].second, 1.0e6f,
                                                 static_cast<std::uint32_t>(100 + i)) ==
                       VLLogCastResult::BEHIND_COVER;
        benchmark::DoNotOptimize(covered);
    }
    state.counters["covered"] = covered;
    state.SetItemsProcessed(state.iterations() * LINES);
}
BENCHMARK(BM_CastLineTest);

void BM_SegmentTestFirstHit(benchmark::State& state)
{
    World& w = world();
    // Must follow world(), which sets up the navigation. One test object serves all passes, so its
    // construction is not timed.
    NavSegmentTest test(VLLogScenarioImpl::instance().navigation());
    test.setTestActors(false);
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const auto& [from, to] : w.lines)
        {
            // The call needs somewhere to put the distance and the entity; only its return value
            // is used, and any answer but NOTHING counts as a hit.
            float distance = 0.0f;
            W4dEntity* pHit = nullptr;
            hits += test.firstHit(MexLine3d(from, to), distance, pHit) != NavSegmentTest::NOTHING;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * LINES);
}
BENCHMARK(BM_SegmentTestFirstHit);
} // namespace
BENCHMARK_MAIN();
