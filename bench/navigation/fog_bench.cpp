// One fog refill of 4 tracked races on a 64 x 64 grid of 10-unit cells: every grid back to full
// fog, then the sight circles (radius 20 to 40) of 200 mobile actors and 50 immobile sights carved
// into the grids of the races that share them (a quarter of the actors share with a second race),
// against a plain loop over four std::vector grids that clears them and multiplies the cells of
// each circle's square by d² / r².

#include "navigation/foggrid.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "navigation/fuzz/fuzzspace.hpp"
#include "navigation/immobilesight.hpp"
#include "navigation/impl/fogofwarhandlerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racemask.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"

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
constexpr int ACTORS = 200;
constexpr int SIGHTS = 50;

struct Source
{
    float x, y, radius;
    std::uint32_t races;
    int race;
};

// Races 1 to 4; a source is seen by its race and, for one actor in four, by a second race too.
std::vector<Source> makeSources()
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<float> where(0.0f, CELLS * CELL);
    std::uniform_real_distribution<float> radius(20.0f, 40.0f);
    std::uniform_int_distribution<int> race(1, RACES);
    std::vector<Source> sources;
    for (int i = 0; i < ACTORS + SIGHTS; ++i)
    {
        const int own = race(random);
        std::uint32_t mask = 1u << own;
        if (i < ACTORS && i % 4 == 0)
            mask |= 1u << (own % RACES + 1);
        sources.push_back({where(random), where(random), radius(random), mask, own});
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
        for (std::size_t i = 0; i != sources.size(); ++i)
        {
            const Source& source = sources[i];
            auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(source.x, source.y, 0.0f)));
            pEntity->clientData(static_cast<std::uint32_t>(i + 1));
            if (i < ACTORS)
            {
                actors.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, false, source.race));
                actors.back()->setSightRadius(source.radius);
                actors.back()->setSightSharedWith(NavRaceMask(source.races & ~(1u << source.race)));
            }
            else
            {
                sights.push_back(std::make_unique<NavImmobileSight>(pEntity, *pSpace, source.race));
                sights.back()->setSightRadius(source.radius);
            }
        }
    }
    ~Fog()
    {
        actors.clear();
        sights.clear();
        pHandler.reset();
        pSpace.reset();
    }

    std::vector<Source> sources;
    W4dRoot root{1};
    std::unique_ptr<NavManager> pSpace;
    std::unique_ptr<NavFogOfWarHandler> pHandler;
    std::vector<std::unique_ptr<NavMobileActor>> actors;
    std::vector<std::unique_ptr<NavImmobileSight>> sights;
};

// The anchor: clears the grids and carves every source into the grid of each race it shows to.
void refillPlain(const std::vector<Source>& sources, std::vector<std::vector<float>>& grids)
{
    const float inverse = 1.0f / CELL;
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
}

void fogRefill(benchmark::State& state)
{
    Fog fog;
    fog.pHandler->impl().refill(0.0);
    // Both sides do the same work: the grids agree before timing starts.
    std::vector<std::vector<float>> expected(RACES + 1, std::vector<float>(CELLS * CELLS, 1.0f));
    refillPlain(fog.sources, expected);
    for (std::uint32_t race = 1; race <= RACES; ++race)
    {
        const auto& cells = fog.pHandler->raceGrid(race)->cells().values;
        for (int i = 0; i != CELLS * CELLS; ++i)
            if (std::fabs(cells[static_cast<std::size_t>(i)] - expected[race][static_cast<std::size_t>(i)]) > 1e-4f)
            {
                state.SkipWithError("the refill and the plain loop disagree");
                return;
            }
    }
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
    for (auto _ : state)
    {
        refillPlain(sources, grids);
        benchmark::DoNotOptimize(grids[1].data());
    }
}
} // namespace

BENCHMARK(fogRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(fogRefillPlainLoop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
