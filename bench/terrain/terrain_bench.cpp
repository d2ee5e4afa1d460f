// The demo planet's level (2 x 2 tiles of a grass and a ramp model) in a copy of the demo game
// root in a temporary folder: built from its level description (which welds the seams and writes
// the pre-processed file) against read back from that file; and terrain heights at random points,
// through the level's cell grids against the same ground as a list of world triangles tested one
// by one with glm's ray-triangle intersection, as a user without the grid would ask it. Both
// answers are compared before the runs. A 64 by 48 headless device; settings in a temporary folder.

#include "../render/benchdevice.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/mesh.hpp"
#include "render/meshmanager.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "terrain/tile.hpp"
#include "terrain/tiledata.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtx/intersect.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const char* const PLANET = "models\\planets\\greenvale\\greenvale.psf";

struct Bench
{
    Bench()
    {
        pDevice = makeBenchDevice("vl2-terrain-bench", 64, 48);
        const fs::path root = fs::temp_directory_path() / "vl2-terrain-bench-root";
        fs::remove_all(root);
        fs::create_directories(root / "models/planets");
        fs::create_directories(root / "pdata");
        const fs::path demo = fs::path(VL2_SOURCE_DIR) / "demo";
        fs::copy_file(demo / "models/ground.tqm", root / "models/ground.tqm");
        fs::copy(demo / "models/planets/greenvale", root / "models/planets/greenvale", fs::copy_options::recursive);
        fs::current_path(root);
        SysMetaFile::setUseMetaFile(false);
        pScene = std::make_unique<W4dScene>(new W4dRoot(1));
        pLevel = std::make_unique<LevelInGame>(pScene.get(), fileSet(TERRAIN_PARSE_TEXT));

        std::mt19937 random(11);
        std::uniform_real_distribution<float> coordinate(0.0f, 20.0f);
        for (int i = 0; i < 4096; ++i)
            points.emplace_back(coordinate(random), coordinate(random));
        for (std::uint32_t r = 0; r < pLevel->rows(); ++r)
            for (std::uint32_t c = 0; c < pLevel->columns(); ++c)
            {
                const TerrainTile& tile = *pLevel->tile(int(c), int(r));
                const TerrainTileData& data = tile.data();
                const auto world = [&](std::uint32_t index) {
                    const TerrainTileData::Vertex& v = data.vertices()[index];
                    MexPoint3d p(v.x, v.y, v.z);
                    tile.globalTransform().transform(p);
                    return glm::vec3(p.x(), p.y(), p.z());
                };
                for (const TerrainTileData::Triangle& t : data.triangles())
                {
                    triangles.push_back(world(t.first()));
                    triangles.push_back(world(t.second()));
                    triangles.push_back(world(t.third()));
                }
            }
        for (const auto& [x, y] : points)
            if (std::fabs(glmHeight(x, y) - pLevel->terrainHeight(x, y)) > 1e-3f)
            {
                std::fprintf(stderr, "the two heights differ at %f, %f\n", double(x), double(y));
                std::abort();
            }
    }

    TerrainFileSetPtr fileSet(int flags) const
    {
        return makeTerrainFileSet(SysPathName(PLANET), "mesh_set_low", flags);
    }

    // Down from high above; the ground has one height under each point.
    float glmHeight(float x, float y) const
    {
        const glm::vec3 origin(x, y, 1000.0f);
        const glm::vec3 down(0.0f, 0.0f, -1.0f);
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        {
            glm::vec2 barycentric;
            float distance = 0.0f;
            if (glm::intersectRayTriangle(origin, down, triangles[i], triangles[i + 1], triangles[i + 2], barycentric,
                                          distance) ||
                glm::intersectRayTriangle(origin, down, triangles[i], triangles[i + 2], triangles[i + 1], barycentric,
                                          distance))
                return 1000.0f - distance;
        }
        return 0.0f;
    }

    std::unique_ptr<RenDevice> pDevice;
    std::unique_ptr<W4dScene> pScene;
    std::unique_ptr<LevelInGame> pLevel;
    std::vector<std::pair<float, float>> points;
    std::vector<glm::vec3> triangles;
};

Bench& bench()
{
    static Bench* pBench = new Bench();
    return *pBench;
}

void buildLevel(benchmark::State& state, int flags)
{
    Bench& b = bench();
    b.pLevel.reset();
    for (auto _ : state)
    {
        LevelInGame level(b.pScene.get(), b.fileSet(flags));
        benchmark::DoNotOptimize(level.terrainHeight(5, 5));
    }
    b.pLevel = std::make_unique<LevelInGame>(b.pScene.get(), b.fileSet(TERRAIN_USE_PERSISTED));
}

void BM_LevelFromText(benchmark::State& state)
{
    buildLevel(state, TERRAIN_PARSE_TEXT);
}

void BM_LevelFromPreProcessedFile(benchmark::State& state)
{
    buildLevel(state, TERRAIN_USE_PERSISTED);
}

void BM_TerrainHeight(benchmark::State& state)
{
    Bench& b = bench();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const auto& [x, y] = b.points[i++ & 4095];
        benchmark::DoNotOptimize(b.pLevel->terrainHeight(x, y));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}

void BM_TerrainHeightGlmTriangles(benchmark::State& state)
{
    Bench& b = bench();
    std::size_t i = 0;
    for (auto _ : state)
    {
        const auto& [x, y] = b.points[i++ & 4095];
        benchmark::DoNotOptimize(b.glmHeight(x, y));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
} // namespace

BENCHMARK(BM_LevelFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFromPreProcessedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainHeight);
BENCHMARK(BM_TerrainHeightGlmTriangles);
BENCHMARK_MAIN();
