// One fog refill of 4 tracked races on a 64 x 64 grid of 10-unit cells: every grid back to full
// fog, then 250 sight circles (radius 20 to 40) carved into the grids of the races that share
// them, against a plain loop over four std::vector grids that clears them and multiplies the
// cells of each circle's square by d² / r².

#include "navigation/foggrid.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "navigation/fuzz/fuzzspace.hpp"
#include "navigation/impl/fogofwarhandlerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/racemask.hpp"

#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace
{
// 64 cells of 10 over the harnesses' 640 x 640 flat level.
constexpr int CELLS = 64;
constexpr float CELL = 10.0f;
constexpr int RACES = 4;
constexpr int SOURCES = 250;

struct Source
{
    float x, y, radius;
    std::uint32_t races;
};

// Races 1 to 4; a source is seen by its race and, one time in four, by a friend too.
std::vector<Source> makeSources()
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<float> where(0.0f, CELLS * CELL);
    std::uniform_real_distribution<float> radius(20.0f, 40.0f);
    std::uniform_int_distribution<int> race(1, RACES);
    std::vector<Source> sources;
    for (int i = 0; i < SOURCES; ++i)
    {
        const int own = race(random);
        std::uint32_t mask = 1u << own;
        if (i % 4 == 0)
            mask |= 1u << (own % RACES + 1);
        sources.push_back({where(random), where(random), radius(random), mask});
    }
    return sources;
}

struct Fog
{
    Fog() : sources(makeSources())
    {
        const std::filesystem::path config = std::filesystem::temp_directory_path() / "vl2-navigation-bench";
        std::filesystem::create_directories(config);
        setenv("VELMORA2_CONFIG_DIR", config.c_str(), 1);
        pSpace = std::make_unique<NavManager>(new FuzzFlatTerrain, new FuzzRaces, 10.0f, false);
        pHandler = std::make_unique<NavFogOfWarHandler>(*pSpace, MexPoint2d(0.0f, 0.0f), CELL, CELLS, CELLS);
        for (std::uint32_t race = 1; race <= RACES; ++race)
            pHandler->trackRace(race);
        // Each source is a circle revealed to every race that shares it.
        for (const Source& source : sources)
            for (NavRaceIterator race(NavRaceMask(source.races)); !race.finished(); race.next())
                pHandler->revealCircle(static_cast<std::uint32_t>(race.race()),
                                       MexCircle2d(MexPoint2d(source.x, source.y), source.radius));
    }
    ~Fog()
    {
        pHandler.reset();
        pSpace.reset();
    }

    std::vector<Source> sources;
    std::unique_ptr<NavManager> pSpace;
    std::unique_ptr<NavFogOfWarHandler> pHandler;
};

void fogRefill(benchmark::State& state)
{
    Fog fog;
    double now = 0.0;
    for (auto _ : state)
    {
        fog.pHandler->impl().refill(now);
        now += 0.25;
        benchmark::DoNotOptimize(fog.pHandler->raceGrid(1)->cells().values.data());
    }
}

void fogRefillPlainLoop(benchmark::State& state)
{
    const std::vector<Source> sources = makeSources();
    std::vector<std::vector<float>> grids(RACES + 1, std::vector<float>(CELLS * CELLS, 1.0f));
    const float inverse = 1.0f / CELL;
    for (auto _ : state)
    {
        for (int race = 1; race <= RACES; ++race)
            std::fill(grids[race].begin(), grids[race].end(), 1.0f);
        for (int race = 1; race <= RACES; ++race)
            for (const Source& source : sources)
            {
                if (!(source.races & (1u << race)))
                    continue;
                const float cx = source.x * inverse;
                const float cy = source.y * inverse;
                const float r = source.radius * inverse;
                const int firstColumn = std::max(0, static_cast<int>(std::floor(cx - r)));
                const int firstRow = std::max(0, static_cast<int>(std::floor(cy - r)));
                const int endColumn = std::min(CELLS, static_cast<int>(std::ceil(cx + r)));
                const int endRow = std::min(CELLS, static_cast<int>(std::ceil(cy + r)));
                std::vector<float>& cells = grids[race];
                for (int row = firstRow; row < endRow; ++row)
                    for (int column = firstColumn; column < endColumn; ++column)
                    {
                        const float dx = column + 0.5f - cx;
                        const float dy = row + 0.5f - cy;
                        const float m = (dx * dx + dy * dy) / (r * r);
                        if (m < 1.0f)
                            cells[row * CELLS + column] *= m;
                    }
            }
        benchmark::DoNotOptimize(grids[1].data());
    }
}
} // namespace

BENCHMARK(fogRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(fogRefillPlainLoop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
