// A 640 by 480 R5G6B5 surface buffer blitted into the 256-texel 32-bit mutable textures that cover
// it, as the screen overlay does once a frame for a movie (the conversion and the upload of each
// texture's pixel copy), and the same image enlarged into a 800 by 600 buffer. Headless; the
// settings live in a temporary folder.

#include "benchdevice.hpp"

#include "render/device.hpp"
#include "render/mutabletexture.hpp"
#include "render/surfacebuffer.hpp"
#include "render/texmanager.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
struct Scene
{
    std::unique_ptr<RenDevice> device;
    std::unique_ptr<RenSurfaceBuffer> frame;
    std::vector<std::unique_ptr<RenMutableTexture>> tiles;

    Scene()
    {
        device = makeBenchDevice("vl2-render-bench", 640, 480);
        RenTexManager::instance().setUse16BitFormats(false);
        frame = std::make_unique<RenSurfaceBuffer>(640, 480, RenSurfaceBuffer::R5G6B5);
        RenSurfaceBuffer::Lock lock(*frame);
        for (std::uint32_t y = 0; y < 480; ++y)
        {
            auto* pRow = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(lock.bits()) + y * lock.pitch());
            for (std::uint32_t x = 0; x < 640; ++x)
                pRow[x] = std::uint16_t(x * 37 + y * 11);
        }
        for (int i = 0; i < 6; ++i)
            tiles.push_back(std::make_unique<RenMutableTexture>(256, 256, false));
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void blitFrameIntoTiles(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
    {
        int i = 0;
        for (std::uint32_t y = 0; y < 480; y += 256)
            for (std::uint32_t x = 0; x < 640; x += 256)
                benchmark::DoNotOptimize(s.frame->blit(*s.tiles[i++], 0, 0, x, y));
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(blitFrameIntoTiles)->Unit(benchmark::kMillisecond);

void enlargeFrame(benchmark::State& state)
{
    Scene& s = scene();
    RenSurfaceBuffer target(800, 600, RenSurfaceBuffer::R5G6B5);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.frame->enlargeInto(target));
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(enlargeFrame)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
