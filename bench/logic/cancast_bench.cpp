// A wizard's heal tested against 200 hurt goblins among 200 small obstacles on the demo level
// (canCastAtActor: the mana test, range, the cast line and the module's test), against the
// wizard's cast line test alone from its cast point to the same goblins.
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"
#include "game/logic/spells/castinglink.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/target.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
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
// Times the same targets twice, once through a spell's full check and once through the static line
// test that takes plain points. Both loops read one shared World, which the first caller builds
// before its timing starts. Its constructor works in order of need: data, level and navigation
// first, then the wizard and his spell, then obstacles and goblins, and last the cast point and
// aim points copied for the second loop. Neither loop moves the clocks or places an actor anew, so
// each pass asks the same questions.
constexpr int ACTORS = 200;
constexpr int OBSTACLES = 200;

struct World
{
    World()
    {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        pScene = std::make_unique<W4dScene>(&root);
        pLevel = scntest::loadDemoLevel(fuzzsupport::demoDir(), pScene.get());
        // A failed set-up step ends the process, here and below, so that no figures come from a
        // half-built world.
        if (!pLevel->hasTerrain())
            std::abort();
        W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / "models/creatures.enf").string()),
                                             true);
        SimManager::instance().simTime().time(10.0);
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
        SimManager::instance().clearEvents();

        // createWizard gets a bare pointer, so the data are held in a member that lives as long as
        // the World.
        pCharacter = std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("bench", "wizard_law"), "start");
        if (!VLLogActorMaker::createWizard(&scenario.raceProcess(1), "wizard_law",
                                           MexTransform3d(MexPoint3d(10.0f, 10.0f, 0.0f)), pCharacter.get(),
                                           &pWizard) ||
            !pWizard)
            std::abort();
        pWizard->setMana(pWizard->maxMana());
        pHeal = VLLogWizard::findSpellByName(pWizard->spellBook(), "heal");
        if (!pHeal)
            std::abort();
        // The fixed seed gives the same draws on every run of one build. Obstacles and goblins
        // share the generator, so a change to OBSTACLES also shifts every goblin.
        std::mt19937 random(29);
        std::uniform_real_distribution<float> along(1.0f, 19.0f);
        NavManager& space = scenario.navigation();
        for (int i = 0; i != OBSTACLES; ++i)
        {
            auto* pEntity = new W4dEntity(&domain, MexTransform3d());
            // Ids 4000 to 4199, one per obstacle. The line test leaves out obstacles carrying the
            // target's id, so a goblin with one of these ids would have that obstacle ignored.
            pEntity->clientData(static_cast<std::uint32_t>(4000 + i));
            obstacles.push_back(std::make_unique<NavCircleObstacle>(space, along(random), along(random), 0.15f, 0.0f,
                                                                    1.2f, MexTransform3d(), 0));
            obstacles.back()->setEntity(pEntity);
        }
        for (int i = 0; i != ACTORS; ++i)
        {
            VLLogMobileActor* pGoblin = nullptr;
            if (!VLLogActorMaker::createMobileActor(&scenario.raceProcess(2), "goblin",
                                                    MexTransform3d(MexPoint3d(along(random), along(random), 0.0f)),
                                                    30, VLLogActor::CREATURE, &pGoblin) ||
                !pGoblin)
                std::abort();
            // Hurt, so that heal may reach it.
            pGoblin->setHitPoints(10);
            goblins.push_back(pGoblin);
        }
        const MexPoint3d from = pWizard->castLink()->globalTransform().position();
        for (const VLLogMobileActor* pGoblin : goblins)
            aims.push_back(pGoblin->targetShape().aimPoint());
        castPoint = from;
    }

    W4dRoot root{1};
    std::unique_ptr<W4dScene> pScene;
    std::unique_ptr<LevelInGame> pLevel;
    W4dEntity domain{nullptr, MexTransform3d()};
    // Made once the data are in place.
    std::unique_ptr<VLLogCharacterData> pCharacter;
    VLLogWizard* pWizard = nullptr;
    VLLogSpell* pHeal = nullptr;
    std::vector<std::unique_ptr<NavObstacle>> obstacles;
    std::vector<VLLogMobileActor*> goblins;
    // Runs parallel to goblins: aims[i] belongs to goblins[i]. The points are copies, so they go
    // stale if a goblin is moved later.
    std::vector<MexPoint3d> aims;
    MexPoint3d castPoint;
};

World& world()
{
    // Built once, though the library may call a benchmark several times to settle its iteration
    // count. It is never deleted, so its destructor does not run at exit.
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_CanCastHealAtActor(benchmark::State& state)
{
    World& w = world();
    int castable = 0;
    for (auto _ : state)
    {
        // Reset on each pass, so that the counter reports the goblins of one pass, 0 to 200, and
        // not a total that grows with the iterations.
        castable = 0;
        for (const VLLogMobileActor* pGoblin : w.goblins)
            castable += w.pHeal->canCastAtActor(*pGoblin) ? 1 : 0;
        benchmark::DoNotOptimize(castable);
    }
    state.counters["castable"] = castable;
    state.SetItemsProcessed(state.iterations() * ACTORS);
}
BENCHMARK(BM_CanCastHealAtActor);

void BM_CastLineTestAlone(benchmark::State& state)
{
    World& w = world();
    // castLineTest takes the limit squared: a range of 12 would go in as 144.
    const float squaredRange = w.pHeal->range() * w.pHeal->range();
    int covered = 0;
    for (auto _ : state)
    {
        covered = 0;
        // Only BEHIND_COVER counts; a goblin refused for another reason, such as range, adds
        // nothing here.
        for (std::size_t i = 0; i != w.goblins.size(); ++i)
            covered += VLLogWizard::castLineTest(w.castPoint, w.aims[i], squaredRange, w.goblins[i]->clientData()) ==
                       VLLogCastResult::BEHIND_COVER;
        benchmark::DoNotOptimize(covered);
    }
    state.counters["covered"] = covered;
    state.SetItemsProcessed(state.iterations() * ACTORS);
}
BENCHMARK(BM_CastLineTestAlone);
} // namespace
BENCHMARK_MAIN();
