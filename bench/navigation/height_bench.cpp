// NavTerrain::height at 1,000,000 random points of a 640 x 640 space with 64 sphere slices (an
// 8 x 8 layout of hills of radius 20), against a plain loop that asks every slice in turn and
// takes the ground where none answers.

#include "navigation/manager.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/sphereslice.hpp"
#include "navigation/terrain.hpp"

#include "maths/point3d.hpp"
#include "maths/vec3.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Times one million height lookups over sloping ground with hills, once through the terrain's own
// height call and once by asking the slices one by one. Both benchmarks read the same Space, built
// on first use, so the points and hills are identical. The values go to DoNotOptimize and are not
// compared with each other.
constexpr int POINTS = 1000000;
constexpr int SLICES_PER_SIDE = 8;
constexpr float SIDE = 640.0f;

// The ground is a tilted plane rather than a constant, so a lookup depends on both coordinates:
// (40, 40) gives 0.4 + 0.8 = 1.2.
class RollingTerrain : public NavTerrain
{
public:
    MexAlignedBox2d extent() const override { return MexAlignedBox2d(0.0f, 0.0f, SIDE, SIDE); }
    W4dDomain* domainAt(const MexPoint3d&) const override { return nullptr; }
    bool intersectGround(const MexLine3d&, float&) const override { return false; }
    bool mobileActorById(std::uint16_t, NavMobileActor*&) const override { return false; }
    float groundHeightAndNormal(float x, float y, MexVec3& normal) const override
    {
        normal.set(0.0f, 0.0f, 1.0f);
        return groundHeight(x, y);
    }
    float groundHeight(float x, float y) const override { return 0.01f * x + 0.02f * y; }
};

class Races : public NavRaceRelations
{
public:
    bool canSee(NavLogicObject, NavLogicObject) override { return true; }
    void seenChanged(NavLogicObject, bool, const std::int32_t&) override {}
};

struct Space
{
    // The settings variable is set before the manager is made, so that anything reading it during
    // construction finds the private folder. The last argument of setenv replaces a value that is
    // already there.
    Space()
    {
        const std::filesystem::path config = std::filesystem::temp_directory_path() / "vl2-navigation-bench";
        std::filesystem::create_directories(config);
        setenv("VELMORA2_CONFIG_DIR", config.c_str(), 1);
        pSpace = std::make_unique<NavManager>(new RollingTerrain, new Races, 10.0f, false);
        const float spacing = SIDE / SLICES_PER_SIDE;
        for (int row = 0; row < SLICES_PER_SIDE; ++row)
            for (int column = 0; column < SLICES_PER_SIDE; ++column)
            {
                // With a spacing of 640 / 8 = 80 the centres fall at 40, 120 and so on up to 600,
                // in the middle of their squares.
                const float x = (static_cast<float>(column) + 0.5f) * spacing;
                const float y = (static_cast<float>(row) + 0.5f) * spacing;
                // The hill's base follows the tilted ground under its centre, so it has to be
                // computed per slice.
                const float base = pSpace->terrain().groundHeight(x, y);
                slices.push_back(std::make_unique<NavSphereSlice>(*pSpace, MexPoint3d(x, y, base), 2.0f, 20.0f));
            }
        std::mt19937 random(20261217u);
        std::uniform_real_distribution<float> coordinate(0.0f, SIDE);
        points.reserve(POINTS);
        for (int i = 0; i < POINTS; ++i)
        {
            // Drawn in its own statement so that x leaves the generator before y; two draws among
            // the arguments of one call would have no fixed order.
            const float x = coordinate(random);
            points.emplace_back(x, coordinate(random));
        }
    }
    std::unique_ptr<NavManager> pSpace;
    std::vector<std::unique_ptr<NavSphereSlice>> slices;
    std::vector<std::pair<float, float>> points;
};

Space& space()
{
    // Kept until the process ends, and built outside the timed loops because the benchmarks fetch
    // it first.
    static Space* const pSpace = new Space;
    return *pSpace;
}

void terrainHeight(benchmark::State& state)
{
    Space& s = space();
    const NavTerrain& terrain = s.pSpace->terrain();
    for (auto _ : state)
        for (const auto& [x, y] : s.points)
            benchmark::DoNotOptimize(terrain.height(x, y));
    state.SetItemsProcessed(state.iterations() * POINTS);
}

void plainLoopOverSlices(benchmark::State& state)
{
    Space& s = space();
    const NavTerrain& terrain = s.pSpace->terrain();
    for (auto _ : state)
        for (const auto& [x, y] : s.points)
        {
            float height = 0.0f;
            bool found = false;
            // The first slice that answers ends the loop. The hills have radius 20 and centres 80
            // apart, so they do not overlap and the order of the slices cannot change the result.
            // A point on open ground costs all 64 calls before it falls back to the ground height.
            for (const auto& pSlice : s.slices)
                if (pSlice->heightAt(x, y, &height, nullptr))
                {
                    found = true;
                    break;
                }
            benchmark::DoNotOptimize(found ? height : terrain.groundHeight(x, y));
        }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
} // namespace

BENCHMARK(terrainHeight)->Unit(benchmark::kMillisecond);
BENCHMARK(plainLoopOverSlices)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
