// 100 demo goblins of race 1 attacking 100 of race 2 on the demo level, each through an attack
// order given by the operations minister: the weapon selector on each navigation body, the claws
// striking whenever ready; the targets cannot die. A cycle moves the clocks on 0.05 s, lands the
// due strikes and runs the navigation step and the simulation cycle. Counters: the attack orders'
// updates per simulated second, and simulated seconds per second. The anchor is the weapon
// selector alone: the check of each attacker's selector, as its navigation body runs it.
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

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int PAIRS = 100;
constexpr double STEP = 0.05;

// Counts its updates.
class CountedAttack : public VLLogAttackOperation
{
public:
    using VLLogAttackOperation::VLLogAttackOperation;
    double doUpdate() override
    {
        ++updates;
        return VLLogAttackOperation::doUpdate();
    }
    static inline std::int64_t updates = 0;
};

struct World : benchworld::DemoLevelWorld
{
    World()
        : DemoLevelWorld()
    {
        // Ten rows of ten pairs, each attacker 1.6 from its target.
        for (int p = 0; p < PAIRS; ++p)
        {
            const float x = 0.5f + 2.0f * static_cast<float>(p % 10);
            const float y = 0.5f + 1.9f * static_cast<float>(p / 10);
            VLLogMobileActor* pAttacker = mobile("goblin", RACE_1, x, y);
            VLLogMobileActor* pTarget = mobile("goblin", RACE_2, x + 1.6f, y);
            pTarget->setMaxHitPoints(1000000000);
            pTarget->setHitPoints(1000000000);
            pTarget->setDeathProtection(true);
            auto* pAttack = new CountedAttack(pAttacker, pTarget);
            if (!VLLogIOperationsMinister::tryIssue(pAttacker, pAttack, 0))
                std::abort();
            attacks.push_back(pAttack);
            attackers.push_back(pAttacker);
        }
        time = SimManager::instance().simTime().time();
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
}

// The anchor: each attacker's weapon selector checked as its navigation body checks it.
void BM_WeaponSelectorAlone(benchmark::State& state)
{
    World& w = world();
    std::vector<std::pair<NavWeaponSelector*, NavMobileActor*>> selectors;
    for (std::size_t i = 0; i < w.attacks.size(); ++i)
        if (const NavWeaponSelector* pSelector = w.attacks[i]->motionStrategy())
            selectors.emplace_back(const_cast<NavWeaponSelector*>(pSelector), &w.attackers[i]->navActor());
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
