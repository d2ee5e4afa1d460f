// The enemies of race 1 within 20 of the demo level's centre among 500 goblins of races 1 to 8
// standing on the level (races 2 to 4 its enemies): the AI helper's query through the navigation
// space, nearest first, against a plain loop over the 500 actors' positions and races.
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/mobileactor.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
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
#include <vector>

namespace
{
constexpr int ACTORS = 500;
constexpr float RADIUS = 20.0f;
const MexPoint3d centre(10.0f, 10.0f, 0.0f);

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
        for (std::int32_t race = 1; race <= 8; ++race)
            scenario.race(race).setType(VLLogRaceType::AI);
        scenario.gameData().setPlanetPath(scntest::demoPlanet());
        scenario.gameData().setLevel(pLevel.get());
        if (!scenario.setUpNavigation())
            std::abort();
        for (std::int32_t race = 2; race <= 4; ++race)
            scenario.setDisposition(1, race, Disposition::ENEMY);

        std::mt19937 random(17);
        std::uniform_real_distribution<float> along(1.0f, 19.0f);
        for (int i = 0; i != ACTORS; ++i)
        {
            const std::int32_t race = 1 + i % 8;
            const MexPoint3d at(along(random), along(random), 0.0f);
            auto* pEntity = new W4dEntity(&domain, MexTransform3d(at));
            pEntity->name("goblin");
            auto* pActor = new scntest::TestActor(&scenario.raceProcess(race),
                                                  new VLPhysMobileActor(pEntity, static_cast<VLPhysRace>(race)),
                                                  MexTransform3d(at), VLLogActor::CREATURE);
            scenario.addActor(pActor);
            bodies.push_back(std::make_unique<NavMobileActor>(pEntity, scenario.navigation(), false, race));
            positions.push_back(at);
            races.push_back(race);
            actors.push_back(pActor);
        }
    }

    W4dRoot root{1};
    W4dScene scene{&root};
    W4dEntity domain{nullptr, MexTransform3d()};
    std::unique_ptr<LevelInGame> pLevel;
    std::vector<std::unique_ptr<NavMobileActor>> bodies;
    std::vector<MexPoint3d> positions;
    std::vector<std::int32_t> races;
    std::vector<VLLogActor*> actors;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_EnemyActorsNear(benchmark::State& state)
{
    world();
    std::size_t found = 0;
    for (auto _ : state)
    {
        const ctl_pvector<VLLogActor> enemies = VLLogAIHelper::enemyActorsNear(1, centre, RADIUS, 0, 0);
        found = enemies.size();
        benchmark::DoNotOptimize(enemies.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnemyActorsNear);

void BM_PlainLoopOverActors(benchmark::State& state)
{
    World& w = world();
    const std::uint32_t enemyBits = 0b1'1100u;
    const float limit = RADIUS * RADIUS;
    std::size_t found = 0;
    for (auto _ : state)
    {
        std::vector<VLLogActor*> enemies;
        for (std::size_t i = 0; i != w.positions.size(); ++i)
            if ((enemyBits >> w.races[i]) & 1u && centre.sqrEuclideanDistance(w.positions[i]) <= limit)
                enemies.push_back(w.actors[i]);
        found = enemies.size();
        benchmark::DoNotOptimize(enemies.data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainLoopOverActors);
} // namespace

BENCHMARK_MAIN();
