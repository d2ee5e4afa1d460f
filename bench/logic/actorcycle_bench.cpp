// One simulation cycle over 2,000 idle logic actors (demo goblins standing still, with no orders)
// in the 9 race processes, with 1,000 actor events pending far in the future. The clock moves on
// half a second per cycle, so every actor is due in every cycle, as in the simulation kernel's
// own cycle benchmark. The "updates" counter is the actors updated per cycle.
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actorevent.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/data/mobileactor.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/transform3d.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int ACTORS = 2000;
constexpr int RACES = 9;
constexpr int PENDING_EVENTS = 1000;

// Answers the queries about sight, standing and targets with constants and makes no navigation
// obstacle, so these cost next to nothing in the cycle.
class IdleActor : public VLLogActor
{
public:
    using VLLogActor::VLLogActor;

    void holdMotion(double) override {}
    void releaseMotion() override {}
    bool isSeenByRace(VLPhysRace) const override { return true; }
    bool wasRecentlySeenByRace(VLPhysRace) const override { return true; }
    bool lastSeenPositionForRace(VLPhysRace, MexPoint3d*) const override { return false; }
    bool isStandingStill() const override { return true; }
    bool isTargetable(std::int32_t) const override { return true; }
    bool lineQuery(const MexLine3d&, float&, float&) const override { return false; }
    NavTarget* makeNavObstacle() const override { return nullptr; }
    // Counts the call and then runs the base class's update, whose cost is the one being measured.
    double update(const double& budget, std::uint32_t flag) override
    {
        ++updates;
        return VLLogActor::update(budget, flag);
    }

    // Shared by all actors and never reset; the benchmark takes the difference of two readings.
    static inline std::int64_t updates = 0;
};

// The simulation's whole setting, built once. The order matters: the environment variable, the
// data and the current directory are in place before the singletons are first used, and the
// persistent classes are registered before the repository loads its file.
struct World
{
    World()
    {
        const fs::path root = fs::temp_directory_path() / "vl2-actor-bench";
        fs::create_directories(root / "config");
        setenv("VELMORA2_CONFIG_DIR", (root / "config").c_str(), 1);
        const fs::path demo = fs::path(VL2_SOURCE_DIR) / "demo";
        // Overwriting lets a later run reuse the same temporary directory; without it the copy
        // would throw on the first file already there.
        fs::copy(demo / "data", root / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The demo path is used again below, after this change of directory, so VL2_SOURCE_DIR has
        // to be absolute.
        fs::current_path(root);
        SysMetaFile::setUseMetaFile(false);
        w4dRegisterPersistentClasses();
        renRegisterPersistentClasses();
        VLPhysPersistence::instance();
        W4dEntityRepository::instance().load(SysPathName((demo / "models/creatures.enf").string()), true);

        SimManager& manager = SimManager::instance();
        manager.simTime().time(10.0);
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        scenario.createRaces();
        // Starts at 1, so race 0 keeps the type it was created with, though it receives actors
        // below like the others.
        for (int r = 1; r < RACES; ++r)
            scenario.race(r).setType(VLLogRaceType::PC);
        scenario.setLocalRace(1);
        // Drops whatever the setup has queued so far, before the pending events are scheduled.
        manager.clearEvents();

        pDomain = std::make_unique<W4dEntity>(nullptr, MexTransform3d());
        CtlCountedPtr<W4dEntity> model;
        W4dEntityRepository::instance().prototypeEntity(&model, string("goblin"));
        for (int a = 0; a < ACTORS; ++a)
        {
            // Dealt out in turn: 2000 = 9 * 222 + 2, so races 0 and 1 get 223 actors and the
            // others 222.
            const auto race = static_cast<VLPhysRace>(a % RACES);
            auto* pEntity = new W4dEntity(*model, pDomain.get(), MexTransform3d());
            pEntity->name("goblin");
            VLLogProcess* pProcess = &VLLogScenario::instance().raceProcess(race);
            actors.push_back(new IdleActor(pProcess, new VLPhysMobileActor(pEntity, race), MexTransform3d(),
                                           VLLogActor::CREATURE));
        }
        // One event for each of the first 1,000 actors, so PENDING_EVENTS must not exceed ACTORS.
        // At half a second per cycle, 1.0e6 is about two million cycles away.
        for (int e = 0; e < PENDING_EVENTS; ++e)
            VLLogActorEvent::schedule(1.0e6, actors[static_cast<std::size_t>(e)], FORCE_ACTOR_UPDATE);
        time = manager.simTime().time();
    }

    std::unique_ptr<W4dEntity> pDomain;
    std::vector<IdleActor*> actors;
    // Kept here and not in the benchmark function, which the library may call several times: the
    // clock then goes on from where it stood instead of jumping back.
    double time = 0.0;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void idleActorCycle(benchmark::State& state)
{
    World& w = world();
    SimManager& manager = SimManager::instance();
    // A few cycles first, so that every actor has been updated once and plays its stand animation.
    for (int i = 0; i < 3; ++i)
    {
        w.time += 0.5;
        manager.simTime().time(w.time);
        manager.cycle();
    }
    // Read after the warm-up cycles, so that their updates are left out of the counter.
    const std::int64_t before = IdleActor::updates;
    for (auto _ : state)
    {
        w.time += 0.5;
        manager.simTime().time(w.time);
        manager.cycle();
    }
    const std::int64_t updates = IdleActor::updates - before;
    // Comes to 2,000 when every actor is updated exactly once per cycle; a lower figure means that
    // some were not due.
    state.counters["updates"] = static_cast<double>(updates) / static_cast<double>(state.iterations());
    state.counters["pending"] = static_cast<double>(manager.eventCount());
    state.SetItemsProcessed(updates);
}
} // namespace

BENCHMARK(idleActorCycle)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
