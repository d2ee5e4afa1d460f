// The fog of war's redraw: a 256 x 256 grid, half of it seen now or before, drawn into its 256 x
// 256 32-bit texture on a headless device (the mix of each cell of the drawn rectangle, then
// the upload of the texture's pixel copy), against a plain loop computing the same texels into
// a buffer. The times are per redraw; the items per second count texels. The demo's general
// data give the colours; it and the settings live in a temporary folder.
#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/tests/flatspace.hpp"

#include "../render/benchdevice.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "navigation/foggrid.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "render/texmanager.hpp"
#include "system/metafile.hpp"
#include "world/manager.hpp"
#include "world/scenemanager.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr std::uint32_t SIDE = 256;
constexpr float CELL = 4.0f;

struct FogScene
{
    std::unique_ptr<W4dSceneManager> scenes;
    std::unique_ptr<NavManager> space;
    std::unique_ptr<NavFogOfWarHandler> handler;
    std::unique_ptr<VLLogFogOfWarVisual> visual;
    double time = 0.0;

    FogScene()
    {
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "vl2-fog-bench";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::filesystem::copy(std::filesystem::path(VL2_SOURCE_DIR) / "demo" / "data", root / "data",
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(root);
        SysMetaFile::setUseMetaFile(false);
        scenes = std::make_unique<W4dSceneManager>(makeBenchDevice("vl2-fog-bench-settings", 64, 48).release());
        W4dManager::instance().sceneManager(scenes.get());
        RenTexManager::instance().setUse16BitFormats(false);
        space = scntest::flatSpace(SIDE * CELL);
        handler = std::make_unique<NavFogOfWarHandler>(*space, MexPoint2d(0.0f, 0.0f), CELL, SIDE, SIDE);
        handler->trackRace(1);
        // Seen before on the left, seen now in circles on the right.
        handler->revealCircle(1, MexCircle2d(MexPoint2d(SIDE * CELL / 4, SIDE * CELL / 2), SIDE * CELL / 4));
        refill();
        visual = std::make_unique<VLLogFogOfWarVisual>(*handler, 1);
        handler->clearRevealedCircles(1);
        for (int i = 0; i < 8; ++i)
            handler->revealCircle(1, MexCircle2d(MexPoint2d(SIDE * CELL * 0.75f, SIDE * CELL * (i + 0.5f) / 8), 60.0f));
        refill();
    }

    void refill()
    {
        time += 1.0;
        W4dManager::instance().setTime(time);
        handler->update(*space);
    }
};

FogScene& scene()
{
    static FogScene* const pScene = new FogScene;
    return *pScene;
}

void perTexel(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * (SIDE - 2) * (SIDE - 2));
}

void visualRedraw(benchmark::State& state)
{
    FogScene& s = scene();
    for (auto _ : state)
    {
        state.PauseTiming();
        s.refill();
        state.ResumeTiming();
        s.visual->update();
    }
    perTexel(state);
}

// The same mix for the same cells into a plain buffer: no memory kept, no texture.
void plainLoop(benchmark::State& state)
{
    FogScene& s = scene();
    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    const RenColour colours[3] = {general.activeColour(), general.exploredColour(), general.foggedColour()};
    float channel[3][4];
    for (int c = 0; c < 3; ++c)
    {
        channel[c][0] = colours[c].alpha() * 255.0f;
        channel[c][1] = colours[c].r() * 255.0f;
        channel[c][2] = colours[c].g() * 255.0f;
        channel[c][3] = colours[c].b() * 255.0f;
    }
    const ctl_vector<float>& grid = s.handler->raceGrid(1)->cells().values;
    const std::vector<float> values(grid.begin(), grid.end());
    // Half remembered as seen.
    std::vector<float> remembered(values.size(), 1.0f);
    std::fill(remembered.begin(), remembered.begin() + remembered.size() / 2, 0.0f);
    std::vector<std::uint32_t> texels(SIDE * SIDE);
    for (auto _ : state)
    {
        for (std::uint32_t y = 1; y + 1 < SIDE; ++y)
            for (std::uint32_t x = 1; x + 1 < SIDE; ++x)
            {
                const float e = values[y * SIDE + x];
                const float f = remembered[y * SIDE + x];
                std::uint32_t texel = 0;
                for (int k = 0; k < 4; ++k)
                {
                    const float v = (1.0f - e) * channel[0][k] + e * ((1.0f - f) * channel[1][k] + f * channel[2][k]);
                    texel = texel << 8 | static_cast<std::uint32_t>(std::lrintf(std::clamp(v, 0.0f, 255.0f)));
                }
                texels[y * SIDE + x] = texel;
            }
        benchmark::DoNotOptimize(texels.data());
        benchmark::ClobberMemory();
    }
    perTexel(state);
}
} // namespace

BENCHMARK(visualRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(plainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
