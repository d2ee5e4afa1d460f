// Line-of-fire checks of 200 archers, each at one of 200 target creatures 5 to 28 away, among 200
// mixed obstacles 2 high on a 160 x 160 patch of a 640 x 640 space: the straight projectile
// solution's checkLineOfFire (range, aim, then the segment from the turned and the current muzzle
// through the grid against obstacles and actors), against a plain loop that tests the segment
// from the muzzle to the aim point against every obstacle and every other creature.

#include "bench/navigation/obstacleworld.hpp"

#include "navigation/actortarget.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/linearprojectilesolution.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/spacebody.hpp"

#include "maths/eulerangles.hpp"
#include "maths/line3d.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
// Sets up 200 pairs of an archer and its target, then times how long it takes to decide which
// shots are clear. Index i means the same pair in archers, creatures, targets and bows, and
// clearByPlainLoop relies on that. Both benchmarks report the share of clear shots, so a gap
// between their verdicts shows up beside the times.
constexpr int PAIRS = 200;
constexpr int OBSTACLES = 200;
constexpr float SIDE = 640.0f;
constexpr float PATCH = 160.0f;
constexpr float RANGE = 30.0f;
// Given in the archer's own frame: half a unit ahead and 1.5 up. An archer at (20, 30) that faces
// along x has its muzzle at (20.5, 30, 1.5).
const MexTransform3d muzzleOffset(MexPoint3d(0.5f, 0.0f, 1.5f));

struct World
{
    // The bodies are all placed before the bows are made. Positions, angles and distances come
    // from one seeded generator in a fixed order, so a further draw changes the layout of the
    // pairs after it.
    World()
    {
        navbench::useBenchSettingsFolder();
        pSpace = std::make_unique<NavManager>(new navbench::FlatTerrain(SIDE), new navbench::SeeAllRaces, 10.0f, false);
        std::mt19937 random(20261219u);
        std::uniform_real_distribution<float> coordinate(10.0f, 10.0f + PATCH);
        std::uniform_real_distribution<float> size(0.5f, 3.0f);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        std::uniform_real_distribution<float> distance(5.0f, 28.0f);
        navbench::addMixedObstacles(*pSpace, OBSTACLES, random, coordinate, size, handles);
        for (int i = 0; i < PAIRS; ++i)
        {
            const float x = coordinate(random);
            const float y = coordinate(random);
            const float a = angle(random);
            const float d = distance(random);
            // A target that would leave the patch is pulled back to its edge. From x = 165 with
            // angle 0 and distance 20, the sum 185 becomes 170, so the pair ends up 5 apart
            // instead of 20. Clamping can shorten a distance but not lengthen it, because the
            // archer is inside the patch.
            const float tx = std::clamp(x + d * std::cos(a), 10.0f, 10.0f + PATCH);
            const float ty = std::clamp(y + d * std::sin(a), 10.0f, 10.0f + PATCH);
            // The archer faces its target.
            const MexTransform3d facing(
                MexEulerAngles(MexRadians(std::atan2(ty - y, tx - x)), MexRadians(0.0f), MexRadians(0.0f)),
                MexPoint3d(x, y, 0.0f));
            archers.push_back(add(facing, 1));
            creatures.push_back(add(MexTransform3d(MexPoint3d(tx, ty, 0.0f)), 2));
        }
        for (int i = 0; i < PAIRS; ++i)
        {
            targets.push_back(std::make_unique<NavActorTarget>(*creatures[static_cast<std::size_t>(i)]));
            bows.push_back(std::make_unique<NavLinearProjectileSolution>(
                *pSpace, &archers[static_cast<std::size_t>(i)]->entity(), muzzleOffset, 20.0f, 0.0f, RANGE));
            // The bow gets a plain pointer while targets keeps the ownership. Growth of that
            // vector moves only the unique_ptr, so the pointer stays good.
            bows.back()->target(targets.back().get());
        }
    }

    // Needs root and pSpace to exist already. The counter is shared by archers and creatures,
    // which keeps the ids distinct: pair 0 gets 1 and 2, pair 1 gets 3 and 4.
    std::unique_ptr<NavMobileActor> add(const MexTransform3d& placed, std::int32_t race)
    {
        auto* pEntity = new W4dEntity(&root, placed);
        pEntity->clientData(++lastId);
        auto pActor = std::make_unique<NavMobileActor>(pEntity, *pSpace, false, race);
        pActor->setHeight(2.0f);
        return pActor;
    }

    W4dRoot root{1};
    std::uint32_t lastId = 0;
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavObstacle>> handles;
    std::vector<std::unique_ptr<NavMobileActor>> archers;
    std::vector<std::unique_ptr<NavMobileActor>> creatures;
    std::vector<std::unique_ptr<NavActorTarget>> targets;
    std::vector<std::unique_ptr<NavLinearProjectileSolution>> bows;
};

World& world()
{
    static World* const pWorld = new World;
    return *pWorld;
}

void checkLineOfFireThroughTheGrid(benchmark::State& state)
{
    World& w = world();
    std::size_t checks = 0;
    std::size_t clear = 0;
    for (auto _ : state)
        for (const auto& pBow : w.bows)
        {
            W4dEntity* pEntity = nullptr;
            MexPoint3d hit;
            // Only ATTACK_CLEAR counts; any other verdict, whatever its reason, adds nothing.
            clear += pBow->checkLineOfFire(pEntity, hit) == ATTACK_CLEAR ? 1 : 0;
            ++checks;
            benchmark::DoNotOptimize(hit);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(checks));
    state.counters["clear"] = static_cast<double>(clear) / static_cast<double>(checks);
}

// In range and nothing on the segment from the muzzle to the aim point.
bool clearByPlainLoop(const World& w, std::size_t i)
{
    const NavMobileActor& archer = *w.archers[i];
    const NavMobileActor& creature = *w.creatures[i];
    MexTransform3d muzzle;
    // Carries the muzzle from the archer's frame into world space, so the archer's facing decides
    // where the segment starts.
    archer.entity().globalTransform().transform(muzzleOffset, muzzle);
    const MexPoint3d from = muzzle.position();
    const MexPoint3d& at = creature.position();
    const float dx = at.x() - from.x();
    const float dy = at.y() - from.y();
    // Measured on the ground plane to the edge of the creature, not its centre; the floor of zero
    // covers a muzzle already inside its clearance.
    const float edge = std::max(0.0f, std::sqrt(dx * dx + dy * dy) - creature.clearance());
    // The limit is 28.5. Targets stand at most 28 away and the muzzle is 0.5 off the archer's
    // centre, so the pairs laid out here stay within it; longer distances would start to fail.
    if (edge > 0.95f * RANGE)
        return false;
    // The aim point is 1.5 above the target's position, as high as the muzzle, so on this flat
    // ground the segment runs level and meets obstacles that are 2 high.
    const MexLine3d segment(from, MexPoint3d(at.x(), at.y(), at.z() + 1.5f));
    float entry = 0.0f;
    float exit = 0.0f;
    for (const auto& pHandle : w.handles)
        if (pHandle->body()->hitBySegment(segment, entry, exit))
            return false;
    // Both groups can block the shot. The archer and its own target are left out by address, since
    // the segment starts at one and ends in the other.
    for (const auto* pGroup : {&w.archers, &w.creatures})
        for (const auto& pOther : *pGroup)
            if (pOther.get() != &archer && pOther.get() != &creature && pOther->intersectSegment(segment, entry, exit))
                return false;
    return true;
}

void segmentAgainstEveryBodyPlainLoop(benchmark::State& state)
{
    World& w = world();
    std::size_t checks = 0;
    std::size_t clear = 0;
    for (auto _ : state)
        for (std::size_t i = 0; i < w.bows.size(); ++i)
        {
            // Runs over the indices rather than the bows, because the plain test needs the archer
            // and the creature of the pair.
            const bool free = clearByPlainLoop(w, i);
            clear += free ? 1 : 0;
            ++checks;
            benchmark::DoNotOptimize(free);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(checks));
    state.counters["clear"] = static_cast<double>(clear) / static_cast<double>(checks);
}
} // namespace

BENCHMARK(checkLineOfFireThroughTheGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(segmentAgainstEveryBodyPlainLoop)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
