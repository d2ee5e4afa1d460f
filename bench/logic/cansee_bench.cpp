// The race line-of-sight handler's canSee over every ordered pair of 200 actors on the demo level
// (100 wolves of race 1, 50 of them invisible, and 100 goblins of race 2), one pass a frame,
// against the same 40,000 pairs' bare squared-distance tests on the actors' positions.
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "maths/point3d.hpp"

#include "bench/logic/demolevelworld.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
// Sets the cost of the handler's answers beside that of a plain loop of the same size. World
// places the actors on a grid and fills three vectors in step, so that one index means one actor
// in each: its pointer, its id for the handler and its position for the distance loop. The pairs
// include each actor with itself.
constexpr int ACTORS = 200;
constexpr int INVISIBLE = 50;

struct World : benchworld::DemoLevelWorld
{
    World() : DemoLevelWorld({"models/creatures.enf", "models/effects.enf"})
    {
        for (int c = 0; c < ACTORS; ++c)
        {
            // Rows are 20 wide, so even columns hold wolves and odd ones goblins. c / 2 numbers
            // the wolves: c = 98 is wolf 49, the last invisible one, which puts all 50 in the
            // first five rows.
            const bool wolf = c % 2 == 0;
            const float x = 0.5f + static_cast<float>(c % 20) * 0.95f;
            const float y = 0.5f + static_cast<float>(c / 20) * 1.9f;
            VLLogMobileActor* pActor = mobile(wolf ? "wolf" : "goblin", wolf ? RACE_1 : RACE_2, x, y);
            if (wolf && c / 2 < INVISIBLE)
                pActor->mobileImpl().becomeInvisible(true);
            actors.push_back(pActor);
            ids.push_back(pActor->clientData());
            MexPoint3d at;
            pActor->position(&at);
            positions.push_back(at);
        }
    }

    std::vector<VLLogMobileActor*> actors;
    std::vector<NavLogicObject> ids;
    std::vector<MexPoint3d> positions;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void BM_CanSeeAllPairs(benchmark::State& state)
{
    World& w = world();
    VLLogNavRaceHandler& handler = *VLLogScenarioImpl::instance().navRaceHandler();
    std::int64_t seen = 0;
    for (auto _ : state)
    {
        for (const NavLogicObject target : w.ids)
            for (const NavLogicObject observer : w.ids)
                seen += handler.canSee(target, observer) ? 1 : 0;
        benchmark::DoNotOptimize(seen);
    }
    // Counted after the timing, so a wolf that lost its invisibility during the run turns the
    // result into an error.
    std::int64_t invisible = 0;
    for (const VLLogMobileActor* pActor : w.actors)
        invisible += pActor->isInvisible() ? 1 : 0;
    if (invisible != INVISIBLE)
        state.SkipWithError("the invisible wolves are not as set up");
    // seen is not reset between passes, so it is divided by their number: 36,000 over 3 passes
    // gives 12,000.
    state.counters["seen_per_frame"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}

void BM_BareSquaredDistances(benchmark::State& state)
{
    World& w = world();
    std::int64_t near = 0;
    for (auto _ : state)
    {
        for (const MexPoint3d& a : w.positions)
            for (const MexPoint3d& b : w.positions)
            {
                const float dx = a.x() - b.x();
                const float dy = a.y() - b.y();
                // The limit is a distance of 2, squared, with height ignored. On the grid as laid
                // out, two columns apart gives 1.9 * 1.9 = 3.61 and counts; a diagonal neighbour
                // gives 0.9025 + 3.61 = 4.5125 and does not.
                near += dx * dx + dy * dy < 4.0f ? 1 : 0;
            }
        benchmark::DoNotOptimize(near);
    }
}
} // namespace

BENCHMARK(BM_CanSeeAllPairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSquaredDistances)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
