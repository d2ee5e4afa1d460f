// One cycle of 300 idle mobile actors on the demo level: demo goblins made by the actor maker
// (single player) in races 1 to 3, each with its navigation body, standing without orders. A cycle
// moves the clocks on half a second, runs the simulation cycle (every creature is due) and the
// world's navigation step. The "updates" counter is the creatures updated per cycle.
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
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

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int CREATURES = 300;

struct World
{
    World()
    {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        w4dRegisterPersistentClasses();
        renRegisterPersistentClasses();
        VLPhysPersistence::instance();
        W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / "models/creatures.enf").string()),
                                             true);
        pScene = std::make_unique<W4dScene>(&root);
        pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), pScene.get());
        if (!pLevel->hasTerrain())
            std::abort();

        SimManager& manager = SimManager::instance();
        manager.simTime().time(10.0);
        W4dManager::instance().setTime(10.0);
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.createRaces();
        for (int r = 1; r <= 3; ++r)
            scenario.race(r).setType(VLLogRaceType::PC);
        scenario.setLocalRace(1);
        scenario.gameData().setPlanetPath(scntest::demoPlanet());
        scenario.gameData().setLevel(pLevel.get());
        if (!scenario.setUpNavigation())
            std::abort();
        manager.clearEvents();
        // A grid of 20 x 15 on the level's 20 x 20, a little over a metre apart.
        for (int c = 0; c < CREATURES; ++c)
        {
            const float x = 0.5f + static_cast<float>(c % 20);
            const float y = 0.5f + 1.3f * static_cast<float>(c / 20);
            VLLogMobileActor* pActor = nullptr;
            const auto race = static_cast<VLPhysRace>(1 + c % 3);
            if (!VLLogActorMaker::createMobileActor(&scenario.raceProcess(race), "goblin",
                                                    MexTransform3d(MexPoint3d(x, y, 0.0f)), 30, VLLogActor::CREATURE,
                                                    &pActor))
                std::abort();
        }
        time = manager.simTime().time();
    }

    W4dRoot root{1};
    std::unique_ptr<W4dScene> pScene;
    std::unique_ptr<LevelInGame> pLevel;
    double time = 0.0;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void step(World& w)
{
    w.time += 0.5;
    SimManager::instance().simTime().time(w.time);
    W4dManager::instance().setTime(w.time);
    SimManager::instance().cycle();
    VLLogScenario::instance().update();
}

void BM_IdleCreaturesCycle(benchmark::State& state)
{
    World& w = world();
    // A few cycles first, so that every creature has been updated once and plays its stand animation.
    for (int i = 0; i < 3; ++i)
        step(w);
    for (auto _ : state)
        step(w);
    state.counters["creatures"] = static_cast<double>(VLLogScenario::instance().allActors().size());
}
} // namespace

BENCHMARK(BM_IdleCreaturesCycle)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
