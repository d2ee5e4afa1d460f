// Local avoidance of 200 mobile actors crossing a 160 x 160 patch in four groups of 50 (west to
// east, east to west, south to north, north to south) among 200 mixed obstacles: one iteration
// is one frame of 0.05 s in which every actor steers, plans and walks; an actor that arrives is
// sent back; each run plays the same 3,000 frames from the start. Beside it, a plain steering
// loop written with the standard library over the same bodies: each actor tries 17 directions
// fanned round its goal, sweeps its disc one second ahead against every obstacle (by its
// bounding circle) and every other actor, takes the first free one and moves along it. Counters: avoidance steps per second, and the planner's swept-disc tests
// per step (mean and largest; at most 75 by default).

#include "bench/navigation/obstacleworld.hpp"

#include "navigation/destination.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/impl/localplanner.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"

#include "simulation/manager.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int ACTORS = 200;
constexpr int OBSTACLES = 200;
constexpr float SIDE = 640.0f;
constexpr float LOW = 10.0f;
constexpr float HIGH = 170.0f;
constexpr double FRAME = 0.05;

struct Disc
{
    float x, y, r;
};

struct Crossing
{
    float x, y, goalX, goalY, backX, backY;
};

// Where each group starts and where it goes.
std::vector<Crossing> crossings(std::mt19937& random)
{
    std::uniform_real_distribution<float> across(LOW + 10.0f, HIGH - 10.0f);
    std::uniform_real_distribution<float> edge(0.0f, 15.0f);
    std::vector<Crossing> out;
    for (int i = 0; i < ACTORS; ++i)
    {
        const float a = across(random);
        const float e = edge(random);
        switch (i % 4)
        {
        case 0: out.push_back({LOW + e, a, HIGH - 5.0f, a, LOW + 5.0f, a}); break;
        case 1: out.push_back({HIGH - e, a, LOW + 5.0f, a, HIGH - 5.0f, a}); break;
        case 2: out.push_back({a, LOW + e, a, HIGH - 5.0f, a, LOW + 5.0f}); break;
        default: out.push_back({a, HIGH - e, a, LOW + 5.0f, a, HIGH - 5.0f}); break;
        }
    }
    return out;
}

// The obstacles of obstacleworld.hpp as their bounding circles, drawn from the same sequence.
std::vector<Disc> boundingDiscs(std::mt19937 random)
{
    std::uniform_real_distribution<float> coordinate(LOW, HIGH);
    std::uniform_real_distribution<float> size(0.5f, 3.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::vector<Disc> discs;
    for (int i = 0; i < OBSTACLES; ++i)
    {
        const float x = coordinate(random);
        const float y = coordinate(random);
        const float s = size(random);
        if (i % 3 == 0)
            discs.push_back({x, y, s});
        else if (i % 3 == 1)
            discs.push_back({x, y, s * 1.4142136f});
        else
        {
            const float a = angle(random);
            discs.push_back({x + 1.5f * s * std::cos(a), y + 1.5f * s * std::sin(a), 1.5f * s});
        }
    }
    return discs;
}

struct PlannerWorld
{
    PlannerWorld()
    {
        navbench::useBenchSettingsFolder();
        SimManager::instance();
        W4dManager::instance().setTime(0.0);
        pSpace =
            std::make_unique<NavManager>(new navbench::FlatTerrain(SIDE), new navbench::SeeAllRaces, 10.0f, false);
        std::mt19937 random(20261217u);
        std::uniform_real_distribution<float> coordinate(LOW, HIGH);
        std::uniform_real_distribution<float> size(0.5f, 3.0f);
        navbench::addMixedObstacles(*pSpace, OBSTACLES, random, coordinate, size, handles);
        std::mt19937 places(7u);
        routes = crossings(places);
        for (int i = 0; i < ACTORS; ++i)
        {
            auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(routes[i].x, routes[i].y, 0.0f)));
            pEntity->clientData(static_cast<std::uint32_t>(i + 1));
            actors.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, false, 1));
            sendOn(i);
        }
    }
    ~PlannerWorld()
    {
        actors.clear();
        handles.clear();
        pSpace.reset();
    }

    void sendOn(int i)
    {
        Crossing& route = routes[i];
        NavMobileActor& actor = *actors[i];
        actor.setDestination(NavMobileActor::Destination(
            new NavExplicitDestination(&actor, MexPoint3d(route.goalX, route.goalY, 0.0f), 0)));
        std::swap(route.goalX, route.backX);
        std::swap(route.goalY, route.backY);
    }

    void frame()
    {
        now += FRAME;
        W4dManager::instance().setTime(now);
        pSpace->update();
        for (int i = 0; i < ACTORS; ++i)
        {
            const std::uint32_t tests = actors[i]->impl().localPlanner().intersectionCount();
            testSum += tests;
            mostTests = std::max(mostTests, tests);
            const NavMobileActorImpl& body = actors[i]->impl();
            moving += body.state().speed != 0.0f ? 1 : 0;
            // Arrived, or given up behind something: back the other way.
            if (actors[i]->hasArrived() || (body.hasMotion() && body.destination()->state() == STEER_FAILED))
                sendOn(i);
        }
    }

    W4dRoot root{1};
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavObstacle>> handles;
    std::vector<std::unique_ptr<NavMobileActor>> actors;
    std::vector<Crossing> routes;
    double now = 0.0;
    std::uint64_t testSum = 0;
    std::uint32_t mostTests = 0;
    std::uint64_t moving = 0;
};

// A disc of radius r from (x, y) along the unit (dx, dy) for length L against the disc c: does it touch?
bool sweepHits(float x, float y, float dx, float dy, float L, float r, const Disc& c)
{
    const float wx = c.x - x;
    const float wy = c.y - y;
    const float R = r + c.r;
    const float along = wx * dx + wy * dy;
    const float side = dx * wy - dy * wx;
    if (std::fabs(side) >= R || along <= 0.0f || along >= L + R)
        return false;
    return along - std::sqrt(R * R - side * side) < L;
}

struct PlainWorld
{
    PlainWorld()
    {
        std::mt19937 random(20261217u);
        obstacles = boundingDiscs(random);
        std::mt19937 places(7u);
        routes = crossings(places);
        for (const Crossing& route : routes)
            actors.push_back({route.x, route.y, 0.5f});
    }

    void frame()
    {
        constexpr float speed = 1.0f;
        for (std::size_t i = 0; i < actors.size(); ++i)
        {
            Disc& me = actors[i];
            Crossing& route = routes[i];
            float gx = route.goalX - me.x;
            float gy = route.goalY - me.y;
            float d = std::sqrt(gx * gx + gy * gy);
            if (d < 0.5f)
            {
                std::swap(route.goalX, route.backX);
                std::swap(route.goalY, route.backY);
                continue;
            }
            gx /= d;
            gy /= d;
            for (int k = 0; k <= 16; ++k)
            {
                const int turn = (k + 1) / 2 * (k % 2 == 0 ? -1 : 1);
                const float a = 0.3926991f * static_cast<float>(turn);
                const float dx = gx * std::cos(a) - gy * std::sin(a);
                const float dy = gx * std::sin(a) + gy * std::cos(a);
                bool free = true;
                for (const Disc& obstacle : obstacles)
                    if (sweepHits(me.x, me.y, dx, dy, speed, me.r, obstacle))
                    {
                        free = false;
                        break;
                    }
                for (std::size_t j = 0; free && j < actors.size(); ++j)
                    if (j != i && sweepHits(me.x, me.y, dx, dy, speed, me.r, actors[j]))
                        free = false;
                if (free)
                {
                    const float step = static_cast<float>(speed * FRAME);
                    me.x += dx * step;
                    me.y += dy * step;
                    break;
                }
            }
        }
    }

    std::vector<Disc> obstacles;
    std::vector<Disc> actors;
    std::vector<Crossing> routes;
};

void BM_LocalPlannerCrossing(benchmark::State& state)
{
    PlannerWorld world;
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        world.frame();
        ++frames;
    }
    state.SetItemsProcessed(frames * ACTORS);
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(frames * ACTORS), benchmark::Counter::kIsRate);
    state.counters["tests_per_step"] =
        static_cast<double>(world.testSum) / static_cast<double>(std::max<std::int64_t>(1, frames * ACTORS));
    state.counters["most_tests"] = world.mostTests;
    state.counters["walking"] =
        static_cast<double>(world.moving) / static_cast<double>(std::max<std::int64_t>(1, frames * ACTORS));
}

void BM_PlainSteeringCrossing(benchmark::State& state)
{
    PlainWorld world;
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        world.frame();
        ++frames;
    }
    state.SetItemsProcessed(frames * ACTORS);
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(frames * ACTORS), benchmark::Counter::kIsRate);
}
} // namespace

// 150 s of play from the start: the groups meet in the middle and cross; the same frames each run.
BENCHMARK(BM_LocalPlannerCrossing)->Unit(benchmark::kMillisecond)->Iterations(3000);
BENCHMARK(BM_PlainSteeringCrossing)->Unit(benchmark::kMillisecond)->Iterations(3000);

BENCHMARK_MAIN();
