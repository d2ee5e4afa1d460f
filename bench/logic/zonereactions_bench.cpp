// One simulated minute of strategic zone updates for 8 computer races (profile qb1, all at war) with
// 25 demo goblins each on the demo level, and 40 round zones of radius 2 on an 8 x 5 grid: every
// zone's update each 2.0 s of world time (30 rounds), each race reacting when its time has come
// (rescans, reinforcing with its idle goblins, giving lost zones up). Orders are given but the
// world is not stepped, so the goblins stand where they are.
//
// The anchor is the zones' rescans alone over the same minute: every zone rescanning every race
// each 3.0 s (20 rounds).
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"

#include "maths/point2d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include "bench/logic/demolevelworld.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int RACES = 8;
constexpr int PER_RACE = 25;
constexpr int ZONES = 40;

MexPoint2d zoneCentre(int i)
{
    return MexPoint2d(2.0f + 2.2f * static_cast<float>(i % 8), 2.0f + 3.8f * static_cast<float>(i / 8));
}

void at(double t)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(t);
    W4dManager::instance().setTime(t);
}

struct World : benchworld::DemoLevelWorld
{
    World() : DemoLevelWorld({"models/creatures.enf"}, 0, false)
    {
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        for (std::int32_t race = 1; race <= RACES; ++race)
        {
            scenario.addLogicalRace(VLLogRaceType::AI, static_cast<std::uint32_t>(race), string("ai"));
            scenario.race(race).setType(VLLogRaceType::AI);
            scenario.race(race).setAIProfile("qb1");
            for (std::int32_t other = 1; other < race; ++other)
                scenario.setMutualDisposition(race, other, Disposition::ENEMY);
        }
        for (int i = 0; i != RACES * PER_RACE; ++i)
            goblins.push_back(mobile("goblin", static_cast<VLPhysRace>(1 + i % RACES),
                                     1.0f + 0.9f * static_cast<float>(i % 20), 1.0f + 0.9f * static_cast<float>(i / 20)));
        VLLogIStrategicZonesManager& manager = scenario.strategicZonesManager();
        for (int i = 0; i != ZONES; ++i)
        {
            zones.push_back(new VLLogIRoundStrategicZone(zoneCentre(i), 2.0f, 100.0f, string("zone")));
            manager.addZone(zones.back());
        }
        VLLogIStrategicZone::seedRandom(7);
    }

    std::vector<VLLogMobileActor*> goblins;
    std::vector<VLLogIRoundStrategicZone*> zones;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

double now = 1000.0;

void BM_ZoneUpdatesForAMinute(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        for (int round = 0; round != 30; ++round)
        {
            now += 2.0;
            at(now);
            for (VLLogIRoundStrategicZone* pZone : w.zones)
                benchmark::DoNotOptimize(pZone->update(0.01, 0));
        }
    state.SetLabel("ms per simulated minute");
}

void BM_AnchorRescansForAMinute(benchmark::State& state)
{
    World& w = world();
    double strength = 0.0;
    for (auto _ : state)
        for (int round = 0; round != 20; ++round)
        {
            now += VLLogIStrategicZone::rescanInterval;
            at(now);
            for (VLLogIRoundStrategicZone* pZone : w.zones)
                for (std::int32_t race = 1; race <= RACES; ++race)
                {
                    pZone->rescanRace(race);
                    strength += pZone->raceData(race).friendlyPotentialStrength;
                }
        }
    benchmark::DoNotOptimize(strength);
    state.SetLabel("ms per simulated minute");
}
} // namespace

BENCHMARK(BM_ZoneUpdatesForAMinute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorRescansForAMinute)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
