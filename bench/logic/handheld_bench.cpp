// 300 hand-held objects lying among 200 idle collector goblins of races 1 and 2 on the demo level:
// one pass asks every object whether each goblin within 12.5 of it may go and pick it up now. The
// anchor is the AI helper's actors-near query alone, once for each object with the same radius.
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tests/testobject.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/racemask.hpp"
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
#include <random>
#include <vector>

namespace
{
constexpr int GOBLINS = 200;
constexpr int OBJECTS = 300;
constexpr float RADIUS = 12.5f;

struct World
{
    // The order matters: the data is copied before anything is loaded, the persistent classes are
    // registered before the model files are read, and the scenario gets the level before its
    // navigation is set up. A level without terrain, a failed navigation set-up or a goblin that
    // can't be made aborts, so no figures come from half a world.
    World()
    {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        w4dRegisterPersistentClasses();
        renRegisterPersistentClasses();
        VLPhysPersistence::instance();
        for (const char* file : {"models/creatures.enf", "models/props.enf"})
            W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / file).string()), true);
        pScene = std::make_unique<W4dScene>(&root);
        pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), pScene.get());
        if (!pLevel->hasTerrain())
            std::abort();

        SimManager& manager = SimManager::instance();
        manager.simTime().time(10.0);
        W4dManager::instance().setTime(10.0);
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.createRaces();
        scenario.race(1).setType(VLLogRaceType::PC);
        scenario.race(2).setType(VLLogRaceType::PC);
        scenario.setLocalRace(1);
        scenario.gameData().setPlanetPath(scntest::demoPlanet());
        scenario.gameData().setLevel(pLevel.get());
        if (!scenario.setUpNavigation())
            std::abort();
        // Events queued by the set-up so far are dropped before the goblins are made; a later call
        // would also drop events of theirs.
        manager.clearEvents();
        // The fixed seed gives the same layout on each run of one build. Goblins and objects draw
        // from the one sequence, so changing GOBLINS moves the objects too.
        std::mt19937 random(23);
        std::uniform_real_distribution<float> along(1.0f, 19.0f);
        for (int i = 0; i < GOBLINS; ++i)
        {
            VLLogMobileActor* pActor = nullptr;
            // The races alternate, goblin 0 in race 1 and goblin 1 in race 2, which gives 100 of
            // each.
            if (!VLLogActorMaker::createMobileActor(&scenario.raceProcess(1 + i % 2), "goblin",
                                                    MexTransform3d(MexPoint3d(along(random), along(random), 0.0f)), 30,
                                                    VLLogActor::CREATURE, &pActor))
                std::abort();
            goblins.push_back(pActor);
        }
        for (int i = 0; i < OBJECTS; ++i)
        {
            objects.push_back(std::make_unique<acttest::TestObject>());
            objects.back()->placeInWorld(MexTransform3d(MexPoint3d(along(random), along(random), 0.0f)));
        }
    }

    W4dRoot root{1};
    std::unique_ptr<W4dScene> pScene;
    std::unique_ptr<LevelInGame> pLevel;
    std::vector<VLLogMobileActor*> goblins;
    std::vector<std::unique_ptr<acttest::TestObject>> objects;
};

World& world()
{
    // Made on the first call, shared by both benchmarks and never deleted, so its destructors
    // don't run at exit among those of the singletons.
    static World* const pWorld = new World;
    return *pWorld;
}

// Walks all 300 x 200 = 60,000 pairs and asks canBePickedUpBy() only for those in range, so the
// time of a pass holds the distance tests as well as the questions.
void BM_CanBePickedUpByWithinReach(benchmark::State& state)
{
    World& w = world();
    std::int64_t pairs = 0;
    std::int64_t takers = 0;
    for (auto _ : state)
    {
        // Reset for each pass, so that the counters show one pass and not the sum over the
        // iterations.
        pairs = 0;
        takers = 0;
        for (const auto& pObject : w.objects)
        {
            const MexPoint3d at = pObject->position();
            for (VLLogMobileActor* pGoblin : w.goblins)
            {
                const MexPoint3d there = pGoblin->globalTransform().position();
                const float dx = there.x() - at.x();
                const float dy = there.y() - at.y();
                // Squares are compared to spare a root, and height is left out. A goblin exactly
                // at the radius counts: dx 7.5 and dy 10 give 56.25 + 100 = 156.25, which equals
                // 12.5 squared and is not above it.
                if (dx * dx + dy * dy > RADIUS * RADIUS)
                    continue;
                ++pairs;
                takers += pObject->canBePickedUpBy(*pGoblin) ? 1 : 0;
            }
        }
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["takers"] = static_cast<double>(takers);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pairs);
}
BENCHMARK(BM_CanBePickedUpByWithinReach)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The anchor: the actors-near query alone, once for each object.
void BM_ActorsNearEachObject(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        for (const auto& pObject : w.objects)
            benchmark::DoNotOptimize(VLLogAIHelper::actorsNear(pObject->position(), RADIUS, NavRaceMask(), 0, 0));
    // An item here is one query, 300 a pass, while above it is one pair, so the two benchmarks
    // compare by time per pass and not by items per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * OBJECTS);
}
BENCHMARK(BM_ActorsNearEachObject)->Unit(benchmark::kMillisecond)->MinTime(3.0);
} // namespace

BENCHMARK_MAIN();
