// A frame of 16 places of power among 200 goblins walking on the demo level. The goblins (races 1
// to 8, registered logic actors with navigation bodies) walk round circles of their own, a step of
// the frame each; a frame moves the clocks on 0.05 s, steps the navigation space and updates every
// place whose 0.7 s has come (each place's tracker refreshes at most every 0.1 s of simulation
// time). The places stand on a 4 x 4 grid over the level; none has an occupier of its own (the
// goblins serve no wizard), so every update is the free step: the tracker's list and the attraction
// over it.
//
// The anchor is the same frame with 16 bare trackers in place of the places, each refreshed and
// read every 0.7 s.
#include "bench/logic/goblinfield.hpp"

#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/strategiczone.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int GOBLINS = 200;
constexpr int PLACES = 16;
constexpr double FRAME = 0.05;

benchfield::GoblinField& field()
{
    static benchfield::GoblinField goblins(nullptr, GOBLINS, 2.0f, 18.0f);
    return goblins;
}

MexPoint2d placeAt(int i)
{
    return MexPoint2d(2.5f + 5.0f * static_cast<float>(i % 4), 2.5f + 5.0f * static_cast<float>(i / 4));
}

struct Clock
{
    double now = 100.0;
    void tick()
    {
        now += FRAME;
        SimTime& clock = SimManager::instance().simTime();
        clock.pause();
        clock.time(now);
        W4dManager::instance().setTime(now);
    }
};

// Every goblin a step further round its circle of radius 1.5.
void walk(benchfield::GoblinField& goblins, double now)
{
    for (std::size_t i = 0; i != goblins.bodies.size(); ++i)
    {
        const MexPoint3d& home = goblins.positions[i];
        const double angle = now * 0.8 + static_cast<double>(i);
        const MexPoint3d at(home.x() + 1.5f * static_cast<float>(std::cos(angle)),
                            home.y() + 1.5f * static_cast<float>(std::sin(angle)), 0.0f);
        goblins.bodies[i]->entity().globalTransform(MexTransform3d(at));
        goblins.bodies[i]->synchroniseWithEntity();
    }
}

// Each of the things is due every 0.7 s, their turns spread over the frames.
template <class Update>
void updateDue(std::vector<double>& due, double now, Update update)
{
    for (std::size_t i = 0; i != due.size(); ++i)
        if (now >= due[i])
        {
            update(i);
            due[i] = now + VLLogPlaceOfPower::updateInterval;
        }
}

std::vector<double> spreadTurns(double now)
{
    std::vector<double> due;
    for (int i = 0; i != PLACES; ++i)
        due.push_back(now + VLLogPlaceOfPower::updateInterval * i / PLACES);
    return due;
}

void placesOverWalkingGoblins(benchmark::State& state)
{
    benchfield::GoblinField& goblins = field();
    std::vector<VLLogPlaceOfPower*> places;
    for (int i = 0; i != PLACES; ++i)
    {
        const MexPoint2d at = placeAt(i);
        places.push_back(VLLogPlaceOfPower::createFromLine(VLLogPlaceOfPowerLine{at.x(), at.y(), 200.0, string()}));
    }
    Clock clock;
    std::vector<double> due = spreadTurns(clock.now);
    long listed = 0;
    for (auto _ : state)
    {
        clock.tick();
        walk(goblins, clock.now);
        VLLogScenarioImpl::instance().navigation().update();
        updateDue(due, clock.now, [&](std::size_t i) {
            places[i]->update(0.01, 0);
            listed += static_cast<long>(places[i]->zoneTracker().actors().size());
        });
    }
    state.counters["listed per frame"] = static_cast<double>(listed) / static_cast<double>(state.iterations());
    for (VLLogPlaceOfPower* pPlace : places)
    {
        delete &pPlace->zone();
        delete pPlace;
    }
}
BENCHMARK(placesOverWalkingGoblins)->Unit(benchmark::kMicrosecond);

void bareTrackersOverWalkingGoblins(benchmark::State& state)
{
    benchfield::GoblinField& goblins = field();
    std::vector<std::unique_ptr<VLLogILocalActorsTracker>> trackers;
    for (int i = 0; i != PLACES; ++i)
        trackers.push_back(std::make_unique<VLLogILocalActorsTracker>(0, placeAt(i), 6.0f, 3.0f, 1));
    Clock clock;
    std::vector<double> due = spreadTurns(clock.now);
    long listed = 0;
    for (auto _ : state)
    {
        clock.tick();
        walk(goblins, clock.now);
        VLLogScenarioImpl::instance().navigation().update();
        updateDue(due, clock.now, [&](std::size_t i) {
            trackers[i]->refresh();
            listed += static_cast<long>(trackers[i]->actors().size());
        });
    }
    state.counters["listed per frame"] = static_cast<double>(listed) / static_cast<double>(state.iterations());
}
BENCHMARK(bareTrackersOverWalkingGoblins)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
