// A frame of 200 decaying goblin corpses and 50 local actors trackers queried among 200 living
// goblins on the demo level. 400 demo goblins stand on a 20 x 20 grid a metre apart, races 1 to 3;
// every other one is killed and lies as a corpse. A frame moves the clocks on 0.1 s (the trackers'
// refresh period, so every query rebuilds its list), updates every corpse (its decay, fade and
// eater lookup through its own tracker) and queries 50 trackers of radius 10 on a grid of centres.
// The corpse decay period is raised in the bench's copy of the data so that the corpses lie for
// the whole run; the work of a decay step does not depend on it.
//
// The anchor is a plain loop per tracker over the same living goblins: their 2D squared distances
// from the centre, those within the radius kept and sorted.
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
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
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int SIDE = 20;
constexpr int TRACKERS = 50;
constexpr float RADIUS = 10.0f;
constexpr double FRAME = 0.1;

// The bench's copy of the data with a corpse decay period far beyond the run.
void lengthenCorpseDecay()
{
    std::ifstream in("data/parmdata.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string key = "corpse_decay_period 10";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        std::abort();
    text.replace(at, key.size(), "corpse_decay_period 1000000");
    std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
    VLPhysDataParser::instance().reload();
}

struct World : benchworld::DemoLevelWorld
{
    World()
        : DemoLevelWorld({"models/creatures.enf"}, 3, false, lengthenCorpseDecay)
    {
        SimManager& manager = SimManager::instance();
        time = 10.0;

        std::vector<VLLogMobileActor*> dying;
        for (int c = 0; c < SIDE * SIDE; ++c)
        {
            const float x = 0.5f + static_cast<float>(c % SIDE);
            const float y = 0.5f + static_cast<float>(c / SIDE);
            VLLogMobileActor* pActor = mobile("goblin", static_cast<VLPhysRace>(1 + c % 3), x, y);
            // A checkerboard: every other goblin dies.
            if ((c % SIDE + c / SIDE) % 2 == 0)
                dying.push_back(pActor);
            else
                living.push_back(pActor);
        }
        for (VLLogMobileActor* pGoblin : dying)
        {
            pGoblin->takeDamage(pGoblin->hitPoints(), RACE_4, false);
            if (!pGoblin->hasCorpse())
                std::abort();
            corpses.push_back(&pGoblin->corpse());
        }
        manager.deleteDeadActors();
        // Past the "Dying" animation: every corpse lies.
        setTime(time + 2.0);
        for (VLLogCorpse* pCorpse : corpses)
        {
            pCorpse->update(0.01, 0);
            if (!pCorpse->isLying())
                std::abort();
        }
        for (int t = 0; t < TRACKERS; ++t)
        {
            const MexPoint2d centre(1.0f + 2.0f * static_cast<float>(t % 10), 2.0f + 4.0f * static_cast<float>(t / 10));
            trackers.push_back(std::make_unique<VLLogILocalActorsTracker>(0, centre, RADIUS, 0));
        }
    }

    void setTime(double t)
    {
        time = t;
        SimManager::instance().simTime().time(t);
        W4dManager::instance().setTime(t);
    }

    std::vector<VLLogMobileActor*> living;
    std::vector<VLLogCorpse*> corpses;
    std::vector<std::unique_ptr<VLLogILocalActorsTracker>> trackers;
    double time = 0.0;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

std::size_t queryTrackers(World& w)
{
    std::size_t listed = 0;
    for (const auto& pTracker : w.trackers)
        listed += pTracker->actors().size();
    return listed;
}

void BM_CorpsesAndTrackersFrame(benchmark::State& state)
{
    World& w = world();
    std::size_t listed = 0;
    for (auto _ : state)
    {
        w.setTime(w.time + FRAME);
        for (VLLogCorpse* pCorpse : w.corpses)
            benchmark::DoNotOptimize(pCorpse->update(0.01, 0));
        listed = queryTrackers(w);
        benchmark::DoNotOptimize(listed);
    }
    state.counters["corpses"] = static_cast<double>(w.corpses.size());
    state.counters["listed"] = static_cast<double>(listed);
}

void BM_TrackersFrame(benchmark::State& state)
{
    World& w = world();
    std::size_t listed = 0;
    for (auto _ : state)
    {
        w.setTime(w.time + FRAME);
        listed = queryTrackers(w);
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = static_cast<double>(listed);
}

struct Near
{
    VLLogActor* pActor;
    float sqrDistance;
};

void BM_AnchorDistanceLoopFrame(benchmark::State& state)
{
    World& w = world();
    std::vector<Near> found;
    found.reserve(w.living.size());
    std::size_t listed = 0;
    const float sqrRadius = RADIUS * RADIUS;
    for (auto _ : state)
    {
        w.setTime(w.time + FRAME);
        listed = 0;
        for (const auto& pTracker : w.trackers)
        {
            const MexPoint2d& centre = pTracker->centre();
            found.clear();
            for (VLLogMobileActor* pActor : w.living)
            {
                MexPoint3d position;
                pActor->position(&position);
                const float dx = position.x() - centre.x();
                const float dy = position.y() - centre.y();
                const float d = dx * dx + dy * dy;
                if (d <= sqrRadius)
                    found.push_back(Near{pActor, d});
            }
            std::sort(found.begin(), found.end(),
                      [](const Near& a, const Near& b) { return a.sqrDistance < b.sqrDistance; });
            listed += found.size();
        }
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = static_cast<double>(listed);
}
} // namespace

BENCHMARK(BM_CorpsesAndTrackersFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackersFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorDistanceLoopFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
