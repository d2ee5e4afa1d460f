// The computer races' answer to the enemy wizards: 8 races at war with each other, each a wizard
// and 99 demo goblins in a block of 10 x 10 (1.5 apart) on the 80 x 80 field planet, every
// wizard's sight shared with all races so that every race sees every enemy wizard. One iteration
// is one rethink round: each race's threat responder answering once, as the races' thinks do each
// simulated second. Before each round (untimed) every order and reservation of the last one is
// dropped, so each round ranks, releases and raises forces against all 7 enemy wizards of every
// race. Counters: the median round in ms and its ratio to the anchor, one simulated second
// (1,000 ms).
#include "bench/logic/fieldplanet.hpp"

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/racethreatresponder.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "navigation/mobileactor.hpp"
#include "navigation/racemask.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int RACES = 8;
constexpr int PER_RACE = 100;

// Block centres: two rows of four over the field.
float blockX(int race)
{
    return 12.5f + 18.0f * static_cast<float>((race - 1) % 4);
}

float blockY(int race)
{
    return (race - 1) < 4 ? 25.0f : 55.0f;
}

std::string threatScenario()
{
    std::ostringstream scn;
    scn << "races\n{\n";
    for (int r = 1; r <= RACES; ++r)
        scn << "race band" << r << " ai\n";
    scn << "}\ndispositions\n{\n";
    for (int a = 1; a <= RACES; ++a)
        for (int b = a + 1; b <= RACES; ++b)
            scn << "enemies band" << a << " band" << b << "\n";
    scn << "}\n";
    for (int r = 1; r <= RACES; ++r)
    {
        scn << "race\n{\nname band" << r << "\nai_profile qb1\n";
        scn << "actor " << (r % 2 == 1 ? "wizard_law" : "wizard_chaos") << " position " << blockX(r) << ' '
            << blockY(r) - 9.0f << "\n";
        for (int i = 0; i < PER_RACE - 1; ++i)
            scn << "actor goblin position " << blockX(r) - 6.75f + 1.5f * static_cast<float>(i % 10) << ' '
                << blockY(r) - 6.75f + 1.5f * static_cast<float>(i / 10) << "\n";
        scn << "}\n";
    }
    return scn.str();
}

void at(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(t);
    W4dManager::instance().setTime(t);
}

struct Field
{
    Field() : battle("vl2-threat-bench", threatScenario())
    {
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        for (int r = 1; r <= RACES; ++r)
        {
            if (!scenario.raceController(r).hasWizard() ||
                scenario.raceMobileActors(r).size() != static_cast<std::size_t>(PER_RACE))
                std::abort();
            auto& wizard = static_cast<VLLogMobileActor&>(*scenario.raceController(r).wizard());
            wizard.navActor().setSightSharedWith(NavRaceMask(0x1FEu));
            responders.emplace_back(r);
        }
    }

    benchfield::FieldBattle battle;
    std::vector<VLLogIRaceThreatResponder> responders;
};

void rethinkRound(benchmark::State& state)
{
    static Field* const pField = new Field;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    double now = 100.0;
    std::vector<double> ms;
    std::size_t answered = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        now += 1.0;
        at(now);
        for (int r = 1; r <= RACES; ++r)
        {
            static_cast<VLLogMobileActor&>(*scenario.raceController(r).wizard()).navActor().updateSight();
            for (VLLogActor* pActor : scenario.raceMobileActors(r))
            {
                pActor->strategyQueue().clear();
                static_cast<VLLogMobileActor*>(pActor)->clearReservation();
            }
        }
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        for (const VLLogIRaceThreatResponder& responder : pField->responders)
            responder.respond();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        state.PauseTiming();
        for (int r = 1; r <= RACES; ++r)
            for (VLLogActor* pActor : scenario.raceMobileActors(r))
                answered += !pActor->strategyQueue().isEmpty() ||
                            static_cast<VLLogMobileActor*>(pActor)->isReservedForThreatTask();
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["median_per_simulated_second"] = median / 1000.0;
    state.counters["answering_per_round"] = static_cast<double>(answered) / static_cast<double>(ms.size());
}
} // namespace

BENCHMARK(rethinkRound)->Iterations(60)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
