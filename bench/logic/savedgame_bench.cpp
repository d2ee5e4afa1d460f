// Saving and loading the logic part of a saved game holding 1,000 actors (the demo single-player
// battle with 991 goblins more), against saving and loading the simulation kernel's section alone
// (its processes with every actor, and the cast the wizards name). A load reads into a fresh scenario on the same level; ending
// the battle and setting the next one up are not timed. The load of the whole part includes
// finishLoad.
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/services/tests/savedgame.hpp"

#include "base/usererror.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/device.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace
{
constexpr std::size_t ACTORS = 1000;

struct World
{
    std::unique_ptr<W4dRoot> pRoot;
    std::unique_ptr<W4dScene> pScene;
    std::unique_ptr<LevelInGame> pLevel;
    std::unique_ptr<VLLogCastOfCharacters> pCast;
    VLLogGameData gameData;
    std::string whole;
    std::string kernel;
};

VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

std::string saveWhole(World& world)
{
    VLLogPersistence::instance().prepareForSave();
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << logictest::SavedGame{world.pCast.get()};
    }
    return target.str();
}

// The kernel's section with the cast its wizards name, in one item.
struct KernelSection
{
    VLLogCastOfCharacters* pCast;
    static const char* perClassName() { return "savedgamebench::KernelSection"; }
    friend void perWrite(PerOstream& out, const KernelSection& section) { out << *section.pCast << SimManager::instance(); }
    friend void perRead(PerIstream& in, KernelSection& section)
    {
        in >> *section.pCast;
        if (!in.failed())
            in >> SimManager::instance();
    }
};

std::string saveKernel(World& world)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << KernelSection{world.pCast.get()};
    }
    return target.str();
}

void fresh(World& world)
{
    VLLogPersistence::instance().clearLoadRegistrations();
    VLPhysPersistence::instance().clear();
    scenario().teardown();
    world.pCast = std::make_unique<VLLogCastOfCharacters>();
    scenario().setCastOfCharacters(world.pCast.get());
    if (!scenario().finishLoading(world.gameData))
        std::abort();
}

// The demo battle with goblins of race 2 added up to 1,000 actors, saved once.
World& world()
{
    static World* const pWorld = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        static std::ostringstream discard;
        BaseUserError::instance().setStream(&discard);
        w4dRegisterPersistentClasses();
        renRegisterPersistentClasses();
        VLLogPersistence::instance();
        for (const char* models : {"models/creatures.enf", "models/props.enf", "models/projectiles.enf"})
            W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / models).string()), true);
        // The classes that show on another's model (the wolf on the goblin's), as the preload
        // makes them: a saved actor names its class's model, which the load finds by that name.
        VLPhysDataParser::instance().applyUseModels();
        static RenDevice device(nullptr, true, 64, 48);
        auto* pMade = new World;
        pMade->pRoot = std::make_unique<W4dRoot>(1);
        pMade->pScene = std::make_unique<W4dScene>(pMade->pRoot.get());
        pMade->pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), pMade->pScene.get());
        if (!pMade->pLevel->hasTerrain())
            std::abort();
        VLPhysPersistence::instance().setLevel(pMade->pLevel.get());
        VLLogGameData& data = pMade->gameData;
        data.setPlanetPath(scntest::demoPlanet());
        data.setScenarioPath(SysPathName("data/scenarios/greenvale/sp_greenvale.scn"));
        data.setGameType(VLLogGameType::SINGLE_PLAYER_GAME);
        data.setEntryPortalName("gate_south");
        data.setLevel(pMade->pLevel.get());
        data.setSceneRoot(pMade->pRoot.get());
        for (int slot = 1; slot < VLLogGameData::nRaceSlots; ++slot)
        {
            data.setRaceWizardClass(slot, slot % 2 == 1 ? "wizard_law" : "wizard_chaos");
            data.setLives(slot, 3);
        }
        pMade->pCast = std::make_unique<VLLogCastOfCharacters>();
        scenario().setCastOfCharacters(pMade->pCast.get());
        if (!scenario().load(data))
            std::abort();
        std::mt19937 random(17);
        std::uniform_real_distribution<float> along(1.0f, 19.0f);
        while (scenario().allActors().size() < ACTORS)
        {
            VLLogMobileActor* pGoblin = nullptr;
            const MexTransform3d at(MexPoint3d(along(random), along(random), 0.0f));
            if (!VLLogActorMaker::createMobileActor(&scenario().raceProcess(2), "goblin", at, 30,
                                                    VLLogActor::CREATURE, &pGoblin) ||
                !pGoblin)
                std::abort();
        }
        pMade->whole = saveWhole(*pMade);
        pMade->kernel = saveKernel(*pMade);
        return pMade;
    }();
    return *pWorld;
}

// Reads the saved logic part into the fresh scenario and finishes the load; false, the state
// told why, when the read fails or does not give back every actor.
bool loadWhole(benchmark::State& state, World& world)
{
    std::istringstream source(world.whole, std::ios::binary);
    PerIstream in(source);
    logictest::SavedGame game{world.pCast.get()};
    in >> game;
    if (in.failed())
    {
        state.SkipWithError((std::string("the saved world does not read back: ") + in.errorText()).c_str());
        return false;
    }
    VLLogPersistence::instance().finishLoad();
    if (scenario().allActors().size() != ACTORS)
    {
        state.SkipWithError("the saved world read back without all its actors");
        return false;
    }
    return true;
}

void BM_SaveLogicPart(benchmark::State& state)
{
    World& w = world();
    fresh(w);
    if (!loadWhole(state, w))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(saveWhole(w));
    state.counters["bytes"] = static_cast<double>(w.whole.size());
    state.counters["actors"] = static_cast<double>(scenario().allActors().size());
}
BENCHMARK(BM_SaveLogicPart)->Unit(benchmark::kMillisecond);

void BM_SaveKernelSection(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(saveKernel(w));
    state.counters["bytes"] = static_cast<double>(w.kernel.size());
}
BENCHMARK(BM_SaveKernelSection)->Unit(benchmark::kMillisecond);

void BM_LoadLogicPart(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
    {
        state.PauseTiming();
        fresh(w);
        state.ResumeTiming();
        if (!loadWhole(state, w))
            return;
    }
    state.counters["actors"] = static_cast<double>(scenario().allActors().size());
}
BENCHMARK(BM_LoadLogicPart)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_LoadKernelSection(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
    {
        state.PauseTiming();
        fresh(w);
        state.ResumeTiming();
        std::istringstream source(w.kernel, std::ios::binary);
        PerIstream in(source);
        KernelSection section{w.pCast.get()};
        in >> section;
        if (in.failed())
            std::abort();
    }
}
BENCHMARK(BM_LoadKernelSection)->Unit(benchmark::kMillisecond)->Iterations(8);
} // namespace

BENCHMARK_MAIN();
