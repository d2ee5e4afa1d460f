// One simulated minute of strategic zone rescans: 40 round zones of radius 3 on an 8 x 5 grid over
// the demo level, 500 goblins of races 1 to 8 spread over it, and every zone rescanning every race
// each 3.0 s of world time (20 rounds), each rescan going over every actor of the world with its
// zone list. The anchor is a bare loop over the same actors for each zone, race and round, counting
// those of the race within the same widened circles.
#include "bench/logic/goblinfield.hpp"

#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int ZONES = 40;
constexpr int ROUNDS = 20;

benchfield::GoblinField& field()
{
    static benchfield::GoblinField goblins;
    return goblins;
}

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

void zoneRescansForAMinute(benchmark::State& state)
{
    benchfield::GoblinField& goblins = field();
    VLLogIStrategicZonesManager& manager = VLLogScenarioImpl::instance().strategicZonesManager();
    std::vector<VLLogIRoundStrategicZone*> zones;
    for (int i = 0; i != ZONES; ++i)
    {
        zones.push_back(new VLLogIRoundStrategicZone(zoneCentre(i), 3.0f, 200.0f, string("zone")));
        manager.addZone(zones.back());
    }
    for (VLLogActor* pActor : goblins.actors)
        pActor->markZonesStale();
    double strength = 0.0;
    double now = 1000.0;
    for (auto _ : state)
    {
        for (int round = 0; round != ROUNDS; ++round)
        {
            now += VLLogIStrategicZone::rescanInterval;
            at(now);
            for (VLLogIRoundStrategicZone* pZone : zones)
                for (std::int32_t race = 1; race <= 8; ++race)
                {
                    pZone->rescanRace(race);
                    strength += pZone->raceData(race).friendlyPotentialStrength;
                }
        }
    }
    benchmark::DoNotOptimize(strength);
    state.SetLabel("ms per simulated minute");
    manager.clear();
    for (VLLogIRoundStrategicZone* pZone : zones)
        delete pZone;
}
BENCHMARK(zoneRescansForAMinute)->Unit(benchmark::kMillisecond);

void bareCountsForAMinute(benchmark::State& state)
{
    benchfield::GoblinField& goblins = field();
    const float wide = 3.0f + VLLogIStrategicZone::margin;
    long counted = 0;
    for (auto _ : state)
        for (int round = 0; round != ROUNDS; ++round)
            for (int i = 0; i != ZONES; ++i)
            {
                const MexPoint2d centre = zoneCentre(i);
                for (std::int32_t race = 1; race <= 8; ++race)
                    for (std::size_t a = 0; a != goblins.positions.size(); ++a)
                    {
                        const float dx = goblins.positions[a].x() - centre.x();
                        const float dy = goblins.positions[a].y() - centre.y();
                        if (goblins.races[a] == race && dx * dx + dy * dy <= wide * wide)
                            ++counted;
                    }
            }
    benchmark::DoNotOptimize(counted);
    state.SetLabel("ms per simulated minute");
}
BENCHMARK(bareCountsForAMinute)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
