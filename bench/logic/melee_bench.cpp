// 100 pairs of demo goblins in melee: each cycle every attacker whose claw is ready attacks its
// victim, and the strikes that fall due land (reach, rolls, damage). The clock moves on 0.1 s per
// cycle; the victims are protected from death. Counters: blows per cycle and per second of game
// time. The anchor is the close-combat fire test alone (the reach, height and facing check) for
// the same 100 pairs.
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/hthweapon.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/data/mobileactor.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/meleesolution.hpp"
#include "navigation/pointtarget.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int PAIRS = 100;
constexpr double STEP = 0.1;

// Questions about sight, motion and targeting get constant answers, so they cost no navigation or
// spotting work in a cycle. Attackers and victims are of this same class; only a set pVictim makes
// a fighter attack.
class Fighter : public VLLogActor
{
public:
    Fighter(VLLogProcess* pProcess, VLPhysActor* pPhysical, const MexPoint3d& at)
        : VLLogActor(pProcess, pPhysical, MexTransform3d(at), CREATURE), at_(at)
    {
    }

    void holdMotion(double) override {}
    void releaseMotion() override {}
    bool isSeenByRace(VLPhysRace) const override { return true; }
    bool wasRecentlySeenByRace(VLPhysRace) const override { return true; }
    bool lastSeenPositionForRace(VLPhysRace, MexPoint3d*) const override { return false; }
    bool isStandingStill() const override { return true; }
    bool isTargetable(std::int32_t) const override { return true; }
    bool lineQuery(const MexLine3d&, float&, float&) const override { return false; }
    NavTarget* makeNavObstacle() const override { return new NavPointTarget(at_, 0.3f); }
    // An attacker attacks whenever its weapon is ready.
    double update(const double&, std::uint32_t) override
    {
        // The null test comes first, so a victim doesn't ask its own weapon and never strikes
        // back. The comparison with zero is exact: with any time left, the attack waits for a
        // later update.
        if (pVictim && weapon(0).timeUntilReady() == 0.0)
            weapon(0).attack(nullptr);
        return STEP;
    }

    Fighter* pVictim = nullptr;

private:
    MexPoint3d at_;
};

struct World
{
    World()
    {
        const fs::path root = fs::temp_directory_path() / "vl2-melee-bench";
        fs::create_directories(root / "config");
        // The config folder is put in the environment before the first call into the engine.
        setenv("VELMORA2_CONFIG_DIR", (root / "config").c_str(), 1);
        const fs::path demo = fs::path(VL2_SOURCE_DIR) / "demo";
        fs::copy(demo / "data", root / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Relative paths lead to the copied data from here on. The models are still read from the
        // source tree, so VL2_SOURCE_DIR has to be an absolute path.
        fs::current_path(root);
        SysMetaFile::setUseMetaFile(false);
        w4dRegisterPersistentClasses();
        renRegisterPersistentClasses();
        VLPhysPersistence::instance();
        W4dEntityRepository::instance().load(SysPathName((demo / "models/creatures.enf").string()), true);

        SimManager& manager = SimManager::instance();
        manager.simTime().time(10.0);
        W4dManager::instance().setTime(10.0);
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.createRaces();
        scenario.race(1).setType(VLLogRaceType::PC);
        scenario.race(2).setType(VLLogRaceType::PC);
        scenario.setLocalRace(1);
        manager.clearEvents();

        pDomain = std::make_unique<W4dEntity>(nullptr, MexTransform3d());
        CtlCountedPtr<W4dEntity> model;
        W4dEntityRepository::instance().prototypeEntity(&model, string("goblin"));
        const auto fighter = [&](VLPhysRace race, const MexPoint3d& at)
        {
            auto* pEntity = new W4dEntity(*model, pDomain.get(), MexTransform3d(at));
            pEntity->name("goblin");
            return new Fighter(&VLLogScenario::instance().raceProcess(race), new VLPhysMobileActor(pEntity, race), at);
        };
        for (int p = 0; p < PAIRS; ++p)
        {
            // Pairs stand 4 apart in y, from 0 to 396, and a victim stands 1 from its attacker in
            // x. The nearest fighter of another pair is thus well outside the reach of 1.5 that
            // the anchor uses.
            const float y = 4.0f * static_cast<float>(p);
            Fighter* pAttacker = fighter(RACE_1, MexPoint3d(0, y, 0));
            Fighter* pVictim = fighter(RACE_2, MexPoint3d(1, y, 0));
            // The maximum goes up before the current value, so that the value doesn't exceed it. A
            // billion still fits a 32-bit integer and leaves ample room for the losses by which
            // meleeCycle counts blows.
            pVictim->setMaxHitPoints(1000000000);
            pVictim->setHitPoints(1000000000);
            pVictim->setDeathProtection(true);
            pAttacker->pVictim = pVictim;
            VLLogWeapon::FireTests tests;
            pAttacker->weapon(0).setTarget(pVictim, tests);
            attackers.push_back(pAttacker);
            victims.push_back(pVictim);
        }
        // Has to match the clocks set above, as the first step moves on from it to 10.1.
        time = 10.0;
    }

    std::unique_ptr<W4dEntity> pDomain;
    // The two lists run in parallel: the attacker at an index fights the victim at the same index.
    std::vector<Fighter*> attackers;
    std::vector<Fighter*> victims;
    double time = 0.0;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void meleeCycle(benchmark::State& state)
{
    World& w = world();
    SimManager& manager = SimManager::instance();
    // Both clocks move before the cycle runs, so that they agree during it. The time is kept in
    // World because the library may call this function several times, and starting again from 10
    // would turn the clocks back.
    const auto step = [&]
    {
        w.time += STEP;
        manager.simTime().time(w.time);
        W4dManager::instance().setTime(w.time);
        manager.cycle();
    };
    // Twenty steps make 2 s of game time before the measurement, so the fighters are already in
    // their rhythm of blows when it starts.
    for (int i = 0; i < 20; ++i)
        step();
    // A claw is ready again a second after it attacks, and every blow that lands takes at least
    // one hit point: a victim whose hit points fell in a cycle took one blow.
    std::vector<std::int32_t> before(w.victims.size());
    std::int64_t blows = 0;
    const double start = w.time;
    for (auto _ : state)
    {
        // This copy and the comparison after the step lie inside the timed loop, so a cycle's time
        // includes both walks over the 100 victims.
        for (std::size_t v = 0; v < w.victims.size(); ++v)
            before[v] = w.victims[v]->hitPoints();
        step();
        // Each comparison adds 0 or 1: a victim that loses 7 hit points adds one blow, not 7.
        for (std::size_t v = 0; v < w.victims.size(); ++v)
            blows += w.victims[v]->hitPoints() < before[v];
    }
    // Fifty iterations make about 5 s here, so 500 blows would give 10 per cycle and 100 per
    // second of game time. The last counter divides by the measured time instead.
    const double gameSeconds = w.time - start;
    state.counters["blows_per_cycle"] = static_cast<double>(blows) / static_cast<double>(state.iterations());
    state.counters["blows_per_game_second"] = static_cast<double>(blows) / gameSeconds;
    state.counters["blows_per_second"] = benchmark::Counter(static_cast<double>(blows), benchmark::Counter::kIsRate);
}

// The anchor: the fire test of each pair's claw, as navigation answers it.
void meleeCheckAlone(benchmark::State& state)
{
    World& w = world();
    std::vector<std::unique_ptr<NavMountMeleeSolution>> solutions;
    // One reach of 1.5 is used for all the pairs, whose victims stand 1 away.
    const NavMountMeleeSolution::Reach reach(new NavMeleeReach(1.5f, 0.0));
    for (std::size_t p = 0; p < w.attackers.size(); ++p)
    {
        solutions.push_back(std::make_unique<NavMountMeleeSolution>(w.attackers[p]->pEntity(), 0.0f, reach));
        solutions.back()->target(&w.victims[p]->targetShape());
    }
    for (auto _ : state)
        for (const auto& pSolution : solutions)
            benchmark::DoNotOptimize(pSolution->check());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(solutions.size()));
}
} // namespace

BENCHMARK(meleeCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(meleeCheckAlone)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
