// One step of the computer wizard's states: 8 wizards of 8 computer races (four at war with the
// other four) on the flat 80 x 80 planet, each among 10 goblins of its race, with 24 apples and
// 8 mana sprites on the ground and 4 places of power. Wizards 0, 2, 4 and 6 hunt, the others
// wander. An iteration moves world time on by 0.1 s, clears every wizard's orders (so each step
// finds it idle and gives it an order again) and steps the 8 states: fetch checks every step, a
// fetch when its time comes, the hunt's search, follow or move orders, and the wander's zone draw.
// Counter: µs per state step.
//
// The anchor, in the same run and world, after the states: each wizard's whole AI step as a
// computer wizard's update makes it (the state machine with its profile's states and the demo
// tactics of "quickbattle_default", the cast step every 0.1 s, then the army building), at the
// same cadence with the orders cleared alike. Counters: µs per wizard AI step, and the states'
// step over it.
#include "bench/logic/fieldworld.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/wizardaistate.hpp"
#include "game/logic/orders/wizardaistates.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/aiprofile.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/terrain.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int WIZARDS = 8;
constexpr int GOBLINS_EACH = 10;

// Races 1 to 4 in the west half, 5 to 8 in the east, close enough to hunt; each wizard among
// its goblins.
std::string wizardScenario()
{
    std::ostringstream scn;
    scn << "races\n{\n";
    for (int r = 1; r <= WIZARDS; ++r)
        scn << "race r" << r << " ai\n";
    scn << "}\ndispositions\n{\n";
    for (int a = 1; a <= WIZARDS / 2; ++a)
        for (int b = WIZARDS / 2 + 1; b <= WIZARDS; ++b)
            scn << "enemies r" << a << " r" << b << "\n";
    scn << "}\n";
    std::mt19937 random(36);
    std::uniform_real_distribution<float> spread(-8.0f, 8.0f);
    for (int i = 0; i < WIZARDS; ++i)
    {
        const float x = (i < WIZARDS / 2 ? 32.0f : 48.0f);
        const float y = 12.0f + 18.0f * static_cast<float>(i % (WIZARDS / 2));
        scn << "race\n{\nname r" << i + 1 << "\nai_profile qb1\nactor wizard_law position " << x << ' ' << y
            << " portmanteau start\n";
        for (int g = 0; g < GOBLINS_EACH; ++g)
            scn << "actor goblin position " << x + spread(random) << ' ' << y + spread(random) << "\n";
        scn << "}\n";
    }
    scn << "places\n{\n";
    for (const char* at : {"20 20", "60 20", "20 60", "60 60"})
        scn << "place_of_power position " << at << " minimum_recommended_military_strength 100\n";
    scn << "}\n";
    return scn.str();
}

void at(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(t);
    W4dManager::instance().setTime(t);
}

struct Wizards : benchplanet::FieldWorld
{
    Wizards() : FieldWorld("vl2-wizardaistates-bench", [](std::ostream& out) { out << wizardScenario(); })
    {
        at(10.0);
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        std::mt19937 random(63);
        std::uniform_real_distribution<float> anywhere(5.0f, 75.0f);
        const auto ground = [&scenario](float x, float y) {
            return MexTransform3d(MexPoint3d(x, y, scenario.navigation().terrain().height(x, y)));
        };
        for (int i = 0; i < WIZARDS; ++i)
        {
            const std::int32_t race = i + 1;
            VLLogWizard* pWizard = nullptr;
            for (VLLogActor* pActor : scenario.raceActors(race))
                if (pActor->isWizard())
                    pWizard = dynamic_cast<VLLogWizard*>(pActor);
            if (!pWizard)
                std::abort();
            pWizard->setHitPoints(pWizard->maxHitPoints() - 10, true);
            wizards.push_back(pWizard);
            const VLPhysAIProfile& profile = *scenario.race(race).aiProfile();
            states.push_back(i % 2 == 0 ? createProfileAIState(VLPhysAIProfile::HUNT_ENEMY, *pWizard, string(),
                                                               *profile.state(VLPhysAIProfile::HUNT_ENEMY))
                                        : createWanderAIState(*pWizard, string()));
        }
        for (int i = 0; i < 24; ++i)
            VLLogActorMaker::createFood("apple", ground(anywhere(random), anywhere(random)));
        for (int i = 0; i < 8; ++i)
            VLLogActorMaker::createManaSprite(ground(anywhere(random), anywhere(random)), true, true);
        // The zones are known and seen for good: the wander draws among them.
        for (VLLogIStrategicZone* pZone : scenario.strategicZonesManager().zones())
            for (std::int32_t race = 1; race <= WIZARDS; ++race)
            {
                pZone->setInactiveFor(race, false);
                pZone->raceData(race).enemySeenTime = 1e9;
            }
    }

    std::vector<VLLogWizard*> wizards;
    std::vector<std::unique_ptr<VLLogAIStateI>> states;
    // World time, moved on by both benchmarks.
    double now = 10.0;
};

// The states' step per wizard, for the anchor's ratio.
double statesStepMicroseconds = 0.0;

Wizards& worldOfWizards()
{
    static Wizards* const pWorld = new Wizards;
    return *pWorld;
}

void wizardStateSteps(benchmark::State& state)
{
    Wizards* const pWorld = &worldOfWizards();
    double seconds = 0.0;
    for (auto _ : state)
    {
        pWorld->now += 0.1;
        at(pWorld->now);
        for (VLLogWizard* pWizard : pWorld->wizards)
            pWizard->strategyQueue().clear();
        const auto begin = std::chrono::steady_clock::now();
        for (const std::unique_ptr<VLLogAIStateI>& pState : pWorld->states)
            pState->think();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    statesStepMicroseconds = 1e6 * seconds / (static_cast<double>(state.iterations()) * WIZARDS);
    state.counters["us_per_state_step"] = statesStepMicroseconds;
    int ordered = 0;
    for (const VLLogWizard* pWizard : pWorld->wizards)
        ordered += !pWizard->strategyQueue().isEmpty();
    state.counters["wizards_with_orders"] = ordered;
}

void wizardAISteps(benchmark::State& state)
{
    Wizards& world = worldOfWizards();
    for (VLLogWizard* pWizard : world.wizards)
        pWizard->setInitialAIState(string("quickbattle_default"));
    double seconds = 0.0;
    for (auto _ : state)
    {
        world.now += 0.1;
        at(world.now);
        for (VLLogWizard* pWizard : world.wizards)
            pWizard->strategyQueue().clear();
        const auto begin = std::chrono::steady_clock::now();
        for (VLLogWizard* pWizard : world.wizards)
            if (!pWizard->isDead())
            {
                pWizard->aiThink();
                pWizard->aiBuildArmy();
            }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double aiStep = 1e6 * seconds / (static_cast<double>(state.iterations()) * WIZARDS);
    state.counters["us_per_ai_step"] = aiStep;
    if (statesStepMicroseconds > 0.0 && aiStep > 0.0)
        state.counters["state_step_per_ai_step"] = statesStepMicroseconds / aiStep;
    std::size_t machines = 0;
    for (const VLLogWizard* pWizard : world.wizards)
        machines += pWizard->aiStateMachine() ? 1 : 0;
    state.counters["wizards_with_machines"] = static_cast<double>(machines);
}
} // namespace

BENCHMARK(wizardStateSteps)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(wizardAISteps)->Iterations(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
