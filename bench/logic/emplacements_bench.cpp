// 40 demo arrow towers of race 1 (an 8 x 5 grid, 10 apart in x and 16 in y) among 400 demo goblins
// of race 2, their enemies (a 20 x 20 grid, 4 apart), on the flat 80 x 80 planet. The goblins walk
// round circles of radius 6 at 0.5 rad/s (teleported a step a frame, their navigation bodies
// synchronised), so that they keep entering and leaving the towers' circles of 14. One iteration
// is one simulated second: 20 frames of 0.05 s, each the navigation step (which queries the towers'
// trigger regions) and then the towers' behaviours: the due weapon strikes and each tower's
// behaviour update when its next update is due (search, aim, fire test, fire, reload). The bolts'
// model is not loaded: the strikes launch nothing, and the aim plans turn only when the world is
// drawn, which the frames do not. Counters: the behaviours' ms per simulated second, the
// navigation step's (the anchor: the same actors' navigation step), their ratio, shots per
// simulated second and the towers holding a target at the end.
#include "bench/logic/fieldworld.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/emplacementbehaviour.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int TOWERS_X = 8;
constexpr int TOWERS_Y = 5;
constexpr int GOBLINS_SIDE = 20;
constexpr double FRAME = 0.05;
constexpr int FRAMES_PER_SECOND = 20;
constexpr int SECONDS = 60;
constexpr float CIRCLE = 6.0f;

struct Towers
{
    Towers()
        : world("vl2-emplacements-bench",
                [](std::ostream& scn)
                {
                    scn << "races\n{\nrace towers pc\nrace goblins pc\n}\ndispositions\n{\nenemies towers goblins\n}\n";
                    scn << "race\n{\nname towers\n";
                    for (int y = 0; y < TOWERS_Y; ++y)
                        for (int x = 0; x < TOWERS_X; ++x)
                            scn << "actor tower position " << 5 + 10 * x << ' ' << 8 + 16 * y << "\n";
                    scn << "}\nrace\n{\nname goblins\n";
                    for (int y = 0; y < GOBLINS_SIDE; ++y)
                        for (int x = 0; x < GOBLINS_SIDE; ++x)
                            scn << "actor goblin position " << 2 + 4 * x << ' ' << 2 + 4 * y << "\n";
                    scn << "}\n";
                })
    {
        for (VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
        {
            if (auto* pTower = dynamic_cast<VLLogImmobileActor*>(pActor); pTower && pTower->hasBehaviour())
                towers.push_back(pTower);
            else if (auto* pGoblin = dynamic_cast<VLLogMobileActor*>(pActor))
            {
                goblins.push_back(pGoblin);
                MexPoint3d at;
                pGoblin->position(&at);
                homes.push_back(at);
            }
        }
        if (towers.size() != TOWERS_X * TOWERS_Y || goblins.size() != GOBLINS_SIDE * GOBLINS_SIDE)
            std::abort();
    }

    // Every goblin a step further round its circle, its centre a radius from where it started.
    void walk(double now)
    {
        for (std::size_t i = 0; i != goblins.size(); ++i)
        {
            const double angle = now * 0.5 + static_cast<double>(i);
            const MexPoint3d at(homes[i].x() - CIRCLE + CIRCLE * static_cast<float>(std::cos(angle)),
                                homes[i].y() + CIRCLE * static_cast<float>(std::sin(angle)), 0.0f);
            NavMobileActor& body = goblins[i]->navActor();
            body.entity().globalTransform(MexTransform3d(at));
            body.synchroniseWithEntity();
        }
    }

    benchplanet::FieldWorld world;
    std::vector<VLLogImmobileActor*> towers;
    std::vector<VLLogMobileActor*> goblins;
    std::vector<MexPoint3d> homes;
};

void towersAmongWalkingGoblins(benchmark::State& state)
{
    static Towers* const pTowers = new Towers;
    SimManager& kernel = SimManager::instance();
    NavManager& navigation = VLLogScenario::instance().navigation();
    using Clock = std::chrono::steady_clock;
    double now = 100.0;
    double behaviourMs = 0.0;
    double navigationMs = 0.0;
    long shots = 0;
    for (auto _ : state)
    {
        for (int frame = 0; frame < FRAMES_PER_SECOND; ++frame)
        {
            now += FRAME;
            SimTime& clock = kernel.simTime();
            clock.pause();
            clock.time(now);
            W4dManager::instance().setTime(now);
            pTowers->walk(now);
            const auto begin = Clock::now();
            navigation.update();
            const auto stepped = Clock::now();
            kernel.executeDueEvents();
            for (VLLogImmobileActor* pTower : pTowers->towers)
            {
                if (pTower->nextUpdateTime() > now)
                    continue;
                auto& behaviour = dynamic_cast<VLLogIEmplacementBehaviour&>(pTower->behaviour());
                const double ready = behaviour.readyTime();
                pTower->setNextUpdateTime(now + behaviour.update(0.0, 0));
                shots += behaviour.readyTime() != ready ? 1 : 0;
            }
            const auto end = Clock::now();
            navigationMs += std::chrono::duration<double, std::milli>(stepped - begin).count();
            behaviourMs += std::chrono::duration<double, std::milli>(end - stepped).count();
        }
    }
    const double seconds = static_cast<double>(state.iterations());
    long targeting = 0;
    for (VLLogImmobileActor* pTower : pTowers->towers)
        targeting += dynamic_cast<VLLogIEmplacementBehaviour&>(pTower->behaviour()).target() ? 1 : 0;
    state.counters["behaviour_ms_per_sim_s"] = behaviourMs / seconds;
    state.counters["navigation_ms_per_sim_s"] = navigationMs / seconds;
    state.counters["behaviour_per_navigation"] = behaviourMs / navigationMs;
    state.counters["shots_per_sim_s"] = static_cast<double>(shots) / seconds;
    state.counters["towers_targeting_at_end"] = static_cast<double>(targeting);
}
} // namespace

BENCHMARK(towersAmongWalkingGoblins)->Iterations(SECONDS)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
