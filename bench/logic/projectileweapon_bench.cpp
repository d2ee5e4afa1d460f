// Fire tests of 200 demo archers, each at one of 200 goblins, among 200 small obstacles on the
// demo level: each archer's bow (the arced projectile weapon its class names) tests its target,
// every shot model in turn with the target set for the test and taken back after it. The anchor
// is navigation's line-of-fire check alone of the same shot models at the same targets.
#include "bench/navigation/obstacleworld.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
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
#include <random>
#include <vector>

namespace
{
constexpr int PAIRS = 200;
constexpr int OBSTACLES = 200;

struct World : benchworld::DemoLevelWorld
{
    World()
        : DemoLevelWorld({"models/creatures.enf", "models/projectiles.enf"}, 2, false)
    {
        // Archers in rows 2 apart over the level's 20 x 20, each goblin a row up and 5 along
        // (wrapped round, out of range then).
        for (int i = 0; i < PAIRS; ++i)
        {
            const float x = 0.5f + static_cast<float>(i % 20);
            const float y = 0.5f + 2.0f * static_cast<float>(i / 20);
            archers.push_back(mobile("archer", RACE_1, x, y));
            goblins.push_back(mobile("goblin", RACE_2, x + 5.0f > 20.0f ? x - 15.0f : x + 5.0f, y + 1.0f));
        }
        std::mt19937 random(20261217u);
        std::uniform_real_distribution<float> coordinate(0.2f, 19.8f);
        std::uniform_real_distribution<float> size(0.05f, 0.25f);
        navbench::addMixedObstacles(VLLogScenarioImpl::instance().navigation(), OBSTACLES, random, coordinate, size, obstacles);
        for (int i = 0; i < PAIRS; ++i)
        {
            auto* pBow = dynamic_cast<VLLogProjectileWeapon*>(&archers[static_cast<std::size_t>(i)]->weapon(0));
            if (!pBow || pBow->nAnimations() == 0)
                std::abort();
            bows.push_back(pBow);
        }
    }

    std::vector<VLLogMobileActor*> archers;
    std::vector<VLLogMobileActor*> goblins;
    std::vector<VLLogProjectileWeapon*> bows;
    std::vector<std::unique_ptr<NavObstacle>> obstacles;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_ArchersFireTests(benchmark::State& state)
{
    World& w = world();
    std::size_t tests = 0;
    std::size_t clear = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < w.bows.size(); ++i)
        {
            const NavAttackResult code = w.bows[i]->fireTest(*w.goblins[i], nullptr, nullptr);
            clear += code == ATTACK_CLEAR ? 1 : 0;
            ++tests;
            benchmark::DoNotOptimize(code);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(tests));
    state.counters["clear"] = static_cast<double>(clear) / static_cast<double>(tests);
}

void BM_ShotModelsLineOfFireAlone(benchmark::State& state)
{
    World& w = world();
    for (std::size_t i = 0; i < w.bows.size(); ++i)
        w.bows[i]->animationData(0).shot().target(&w.goblins[i]->targetShape());
    std::size_t tests = 0;
    std::size_t clear = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < w.bows.size(); ++i)
        {
            W4dEntity* pEntity = nullptr;
            MexPoint3d hit;
            const NavAttackResult code = w.bows[i]->animationData(0).shot().checkLineOfFire(pEntity, hit);
            clear += code == ATTACK_CLEAR ? 1 : 0;
            ++tests;
            benchmark::DoNotOptimize(hit);
        }
    for (std::size_t i = 0; i < w.bows.size(); ++i)
        w.bows[i]->animationData(0).shot().clearTarget();
    state.SetItemsProcessed(static_cast<std::int64_t>(tests));
    state.counters["clear"] = static_cast<double>(clear) / static_cast<double>(tests);
}
} // namespace

BENCHMARK(BM_ArchersFireTests)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShotModelsLineOfFireAlone)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
