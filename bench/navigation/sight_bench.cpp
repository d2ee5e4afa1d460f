// A sight pass: every one of 200 mobile actors of 4 races (sight radius 15) recomputes which
// races see it, among 200 mixed obstacles (circles, squares, barriers 2 high) on a 160 x 160
// patch of a 640 x 640 space. Through the sensors, against a plain loop that asks every actor
// and every obstacle for the same answer.

#include "bench/navigation/obstacleworld.hpp"

#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/sensor.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/terrain.hpp"

#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int ACTORS = 200;
constexpr int RACES = 4;
constexpr int OBSTACLES = 200;
constexpr float SIDE = 640.0f;
constexpr float PATCH = 160.0f;
constexpr float SIGHT = 15.0f;
constexpr float HEIGHT = 1.8f;

// One populated space for both benchmarks. Nothing moves the actors after construction, so each
// pass has the same work to do. pRaces keeps the pointer that was handed to the space, because the
// plain loop asks the relations directly.
struct World
{
    World()
    {
        navbench::useBenchSettingsFolder();
        pRaces = new navbench::SeeAllRaces(0b11111);
        pSpace = std::make_unique<NavManager>(new navbench::FlatTerrain(SIDE), pRaces, 10.0f, false);
        std::mt19937 random(20261217u);
        std::uniform_real_distribution<float> coordinate(10.0f, 10.0f + PATCH);
        std::uniform_real_distribution<float> size(0.5f, 3.0f);
        navbench::addMixedObstacles(*pSpace, OBSTACLES, random, coordinate, size, handles);
        for (int i = 0; i < ACTORS; ++i)
        {
            auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(coordinate(random), coordinate(random), 0)));
            pEntity->clientData(static_cast<std::uint32_t>(i + 1));
            // Races run 1, 2, 3, 4, 1 and so on, 50 actors to each. Race n owns bit n in the
            // masks, so bits 1 to 4 are in use here.
            const std::int32_t race = 1 + i % RACES;
            actors.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, false, race));
            actors.back()->setHeight(HEIGHT);
            actors.back()->setSightRadius(SIGHT);
        }
    }

    W4dRoot root{1};
    NavRaceRelations* pRaces;
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavObstacle>> handles;
    std::vector<std::unique_ptr<NavMobileActor>> actors;
};

// Made on first use and not deleted, so both benchmarks meet the same actors and obstacles, and no
// destructor of the world runs at exit.
World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void sightPassThroughTheSensors(benchmark::State& state)
{
    World& w = world();
    std::uint32_t seen = 0;
    for (auto _ : state)
    {
        // Starts afresh on each pass, so the counter shows the total of one pass whatever the
        // number of iterations. The two benchmarks can then be compared by it as well as by time.
        seen = 0;
        for (const auto& pActor : w.actors)
        {
            pActor->updateSight();
            seen += pActor->impl().sensor().seenBy().count;
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["races seen"] = seen;
}

// The same answer from every actor and every obstacle.
void sightPassPlainLoop(benchmark::State& state)
{
    World& w = world();
    const NavRaceRelations& relations = *w.pRaces;
    std::uint32_t seen = 0;
    for (auto _ : state)
    {
        seen = 0;
        for (const auto& pOwner : w.actors)
        {
            const NavMobileActorImpl& owner = pOwner->impl();
            const NavLogicObject me = owner.logicObject();
            // Begins with the mask of the owner's own race. If that already covers every race
            // present, no observer can add anything and the search is left out.
            std::uint32_t seenBy = relations.entry(owner.race()).mask;
            if (seenBy != relations.presentRaces().mask)
            {
                const MexPoint3d eye(owner.position().x(), owner.position().y(), owner.position().z() + HEIGHT);
                for (const auto& pObserver : w.actors)
                {
                    const NavMobileActorImpl& observer = pObserver->impl();
                    if (observer.logicObject() == me)
                        continue;
                    // What this observer could still add: its own race and those in its race's
                    // mask, less what is known already. For an observer of race 3 whose mask is
                    // 0b01000, nothing is left once bit 3 is set in seenBy, and the dearer tests
                    // below are spared.
                    const std::uint32_t bits =
                        ((1u << observer.race()) | relations.entry(observer.race()).mask) & ~seenBy;
                    if (bits == 0)
                        continue;
                    const float dx = observer.position().x() - owner.position().x();
                    const float dy = observer.position().y() - owner.position().y();
                    // Compares squares and so needs no root. Height is left out, and the rim
                    // counts as in sight: offsets of 9 and 12 give 81 + 144 = 225, which is not
                    // above 15 * 15.
                    if (dx * dx + dy * dy > SIGHT * SIGHT)
                        continue;
                    const MexPoint3d from(observer.position().x(), observer.position().y(),
                                          observer.position().z() + HEIGHT);
                    const MexLine3d line(from, eye);
                    bool clear = true;
                    // One obstacle across the line between the two eyes is enough, so the loop
                    // stops at the first hit; a clear line has to be tested against all 200. The
                    // entry and leave distances are not used.
                    for (const auto& pHandle : w.handles)
                    {
                        float entry = 0.0f;
                        float leave = 0.0f;
                        if (pHandle->body()->hitBySegment(line, entry, leave))
                        {
                            clear = false;
                            break;
                        }
                    }
                    if (clear)
                        seenBy |= bits;
                }
            }
            // Each set bit is one race, so the bit count is the number of races that see this
            // owner.
            seen += static_cast<std::uint32_t>(__builtin_popcount(seenBy));
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["races seen"] = seen;
}
} // namespace

BENCHMARK(sightPassThroughTheSensors)->Unit(benchmark::kMillisecond);
BENCHMARK(sightPassPlainLoop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
