// The demo level's entities made as a scenario makes them (the model set loaded, the instances
// file read, its props made scenery and its creature an actor), against loading the same model
// set through the model repository alone and copying the same prototypes under the level.
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
const SysPathName& modelsPath()
{
    static const SysPathName path("models/greenvale.lod");
    return path;
}

const SysPathName& modelSetFile()
{
    static const SysPathName path("models/greenvale.mesh_set_low.bin");
    return path;
}

const SysPathName& instancesFile()
{
    static const SysPathName path("data/scenarios/greenvale/greenvale.ins");
    return path;
}

LevelInGame& level()
{
    static LevelInGame* const pLevel = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        static W4dRoot root(1);
        static W4dScene scene(&root);
        LevelInGame* pMade = scntest::loadDemoLevel(fuzzsupport::demoDir(), &scene).release();
        if (!pMade->hasTerrain())
            std::abort();
        W4dEntityRepository::instance().load(
            SysPathName((fuzzsupport::demoDir() / "models/creatures.enf").string()), true);
        return pMade;
    }();
    return *pLevel;
}

void prepare(VLLogScenarioImpl& scenario)
{
    scenario.createRaces();
    // The instances file's goblin is of race 2.
    scenario.race(2).setType(VLLogRaceType::AI);
    scenario.gameData().setPlanetPath(scntest::demoPlanet());
    scenario.gameData().setLevel(&level());
    if (!scenario.setUpNavigation())
        std::abort();
    scenario.setRacesRead(true);
}

// The scenery goes with its entities; the actors with the world.
void clear(VLLogScenarioImpl& scenario)
{
    const ctl_pvector<W4dEntity> scenery = scenario.entities();
    for (W4dEntity* pEntity : scenery)
        delete pEntity;
    scenario.teardown();
}

void BM_InstancesFileMadeIntoTheWorld(benchmark::State& state)
{
    // The data go into the folder before the registry reads them.
    level();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    for (auto _ : state)
    {
        state.PauseTiming();
        prepare(scenario);
        state.ResumeTiming();
        scenario.loadPersistedModels(modelsPath());
        if (scenario.readInstancesFile(instancesFile()))
            std::abort();
        scenario.createInstances();
        state.PauseTiming();
        if (scenario.entities().size() != 4)
            std::abort();
        clear(scenario);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstancesFileMadeIntoTheWorld)->Unit(benchmark::kMillisecond);

void BM_RepositoryLoadAndCopies(benchmark::State& state)
{
    LevelInGame& ground = level();
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    const char* const models[] = {"box", "box", "box", "box", "goblin"};
    std::vector<W4dEntity*> copies;
    for (auto _ : state)
    {
        repository.load(modelSetFile(), true);
        for (const char* model : models)
        {
            CtlCountedPtr<W4dEntity> prototype;
            repository.prototypeEntity(&prototype, string(model));
            if (!prototype.isSet())
                std::abort();
            copies.push_back(new W4dEntity(*prototype, ground.domainAt(12.0f, 14.0f), MexTransform3d()));
        }
        state.PauseTiming();
        for (W4dEntity* pCopy : copies)
            delete pCopy;
        copies.clear();
        repository.unload(modelSetFile());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RepositoryLoadAndCopies)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
