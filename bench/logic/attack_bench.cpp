// 100 demo goblins of race 1 attacking 100 of race 2 on the demo level's two flat tiles, standing
// on the ground, each through an attack order given by the operations minister: the weapon
// selector on each navigation body, the claws striking whenever ready. The orders run for as long
// as the process: the targets cannot die, and race 2 is neutral toward race 1, so they do not
// strike back (an attacker hit by another than its target, or finding another enemy nearer on its
// enemy scan, would turn to it with an order of its own, and an attacker that died would take its
// order with it); every target is in its attacker's sight when the orders are given. A cycle moves the clocks on 0.05 s, lands the due strikes and
// runs the navigation step and the simulation cycle. Counters: the attack orders' updates per
// simulated second, and simulated seconds per second. The anchor is the weapon selector alone:
// the check of each attacker's selector, as its navigation body runs it. Each benchmark first
// checks that the 100 orders are still running.
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/terrain.hpp"
#include "navigation/weaponselector.hpp"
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

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace
{
constexpr int PAIRS = 100;
constexpr double STEP = 0.05;

// Counts its updates, and knows which of its kind the strategy queues have not deleted.
class CountedAttack : public VLLogAttackOperation
{
public:
    CountedAttack(VLLogActor* pAttacker, VLLogActor* pTarget) : VLLogAttackOperation(pAttacker, pTarget)
    {
        live.insert(this);
    }
    ~CountedAttack() override { live.erase(this); }
    double doUpdate() override
    {
        ++updates;
        return VLLogAttackOperation::doUpdate();
    }
    static inline std::int64_t updates = 0;
    static inline std::set<const CountedAttack*> live;
};

VLLogMobileActor* onTheGround(const char* className, VLPhysRace race, float x, float y)
{
    VLLogMobileActor* pActor = nullptr;
    const float z = VLLogScenario::instance().navigation().terrain().height(x, y);
    if (!VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(race), className,
                                            MexTransform3d(MexPoint3d(x, y, z)), 30, VLLogActor::CREATURE, &pActor))
        std::abort();
    return pActor;
}

void undying(VLLogMobileActor& actor)
{
    actor.setMaxHitPoints(1000000000);
    actor.setHitPoints(1000000000);
    actor.setDeathProtection(true);
}

struct World : benchworld::DemoLevelWorld
{
    World()
        : DemoLevelWorld()
    {
        // Twenty rows of five pairs on the level's two flat tiles, each attacker 1.6 from its
        // target, the pairs of every other column the other way round: each attacker's nearest
        // enemy is its own target, which its enemy scan keeps.
        std::vector<VLLogMobileActor*> targets;
        for (int p = 0; p < PAIRS; ++p)
        {
            const int column = p % 5;
            const float x = 0.5f + 1.9f * static_cast<float>(column);
            const float y = 0.5f + 0.95f * static_cast<float>(p / 5);
            const float attackerX = column % 2 == 0 ? x : x + 1.6f;
            const float targetX = column % 2 == 0 ? x + 1.6f : x;
            attackers.push_back(onTheGround("goblin", RACE_1, attackerX, y));
            targets.push_back(onTheGround("goblin", RACE_2, targetX, y));
            undying(*targets.back());
        }
        VLLogScenario::instance().setDisposition(2, 1, Disposition::NEUTRAL);
        // An attack on a target its race does not see ends at once.
        for (VLLogMobileActor* pTarget : targets)
            pTarget->navActor().updateSight();
        for (int p = 0; p < PAIRS; ++p)
        {
            auto* pAttack = new CountedAttack(attackers[p], targets[p]);
            if (!VLLogIOperationsMinister::tryIssue(attackers[p], pAttack, 0))
                std::abort();
            attacks.push_back(pAttack);
        }
        time = SimManager::instance().simTime().time();
    }

    // The orders still held by their queues.
    bool allRunning() const
    {
        return std::all_of(attacks.begin(), attacks.end(),
                           [](const CountedAttack* pAttack) { return CountedAttack::live.count(pAttack) == 1; });
    }

    std::vector<CountedAttack*> attacks;
    std::vector<VLLogMobileActor*> attackers;
    double time = 0.0;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void step(World& w)
{
    w.time += STEP;
    SimManager& manager = SimManager::instance();
    manager.simTime().time(w.time);
    W4dManager::instance().setTime(w.time);
    manager.executeDueEvents();
    VLLogScenario::instance().navigation().update();
    manager.cycle();
}

void BM_AttackOrders(benchmark::State& state)
{
    World& w = world();
    for (int i = 0; i < 40; ++i)
        step(w);
    if (!w.allRunning())
    {
        state.SkipWithError("an attack order ended");
        return;
    }
    const std::int64_t before = CountedAttack::updates;
    const double start = w.time;
    for (auto _ : state)
        step(w);
    const double simulated = w.time - start;
    state.counters["order_updates_per_sim_second"] =
        static_cast<double>(CountedAttack::updates - before) / simulated;
    state.counters["sim_seconds_per_second"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["order_updates_per_second"] =
        benchmark::Counter(static_cast<double>(CountedAttack::updates - before), benchmark::Counter::kIsRate);
    if (!w.allRunning())
        state.SkipWithError("an attack order ended");
}

// The anchor: each attacker's weapon selector checked as its navigation body checks it.
void BM_WeaponSelectorAlone(benchmark::State& state)
{
    World& w = world();
    if (!w.allRunning())
    {
        state.SkipWithError("an attack order ended");
        return;
    }
    std::vector<std::pair<NavWeaponSelector*, NavMobileActor*>> selectors;
    for (std::size_t i = 0; i < w.attacks.size(); ++i)
        if (const NavWeaponSelector* pSelector = w.attacks[i]->motionStrategy())
            selectors.emplace_back(const_cast<NavWeaponSelector*>(pSelector), &w.attackers[i]->navActor());
    if (selectors.size() != PAIRS)
    {
        state.SkipWithError("not every attack order has its weapon selector");
        return;
    }
    for (auto _ : state)
        for (const auto& [pSelector, pBody] : selectors)
            benchmark::DoNotOptimize(pSelector->check(*pBody));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(selectors.size()));
}
} // namespace

BENCHMARK(BM_AttackOrders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeaponSelectorAlone)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
