// Screen-facing quads through the triangle batcher: 1,000 quads of one material, each with its
// own world matrix, added and flushed as one frame's viewport does (one draw call), against the
// same quads drawn one call each from the caller's memory. Headless; the settings live in a
// temporary folder.

#include "benchdevice.hpp"

#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/material.hpp"
#include "render/tribatcher.hpp"
#include "render/vertex.hpp"

#include "platform/gfx/device.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
namespace gfx = platform::gfx;

// Holds what both benchmarks draw, so that they differ in the way of drawing and not in the quads
// or their places.
struct Scene
{
    std::unique_ptr<RenDevice> device;
    std::vector<RenIBasicVertex> quad;
    std::vector<gfx::Matrix> worlds;
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};

    Scene()
    {
        device = makeBenchDevice("vl2-render-bench", 640, 480);
        const MexVec3 normal(-1, 0, 0);
        quad = {RenIBasicVertex(MexPoint3d(0, -1, -1), normal, MexPoint2d(0, 0)),
                RenIBasicVertex(MexPoint3d(0, 1, -1), normal, MexPoint2d(1, 0)),
                RenIBasicVertex(MexPoint3d(0, 1, 1), normal, MexPoint2d(1, 1)),
                RenIBasicVertex(MexPoint3d(0, -1, 1), normal, MexPoint2d(0, 1))};
        for (int i = 0; i < 1000; ++i)
        {
            gfx::Matrix m = gfx::Matrix::identity();
            // The translation sits in the matrix's fourth row. Quad 999 gets x = 20 + 5 = 25, y =
            // 7 - 15 = -8 and z = 32 - 15 = 17, where 999 / 31 is a whole-number division.
            m.m[3][0] = 20.0f + float(i % 7);
            m.m[3][1] = float(i % 31) - 15.0f;
            m.m[3][2] = float(i / 31) - 15.0f;
            worlds.push_back(m);
        }
    }
};

// The first benchmark to run creates the device, ahead of its timed loop, and the later one reuses
// it.
Scene& scene()
{
    static Scene s;
    return s;
}

void batchedQuads(benchmark::State& state)
{
    Scene& s = scene();
    RenIDevice& device = s.device->impl();
    const RenMaterial material(RenColour(0.8f, 0.6f, 0.2f));
    for (auto _ : state)
    {
        for (const gfx::Matrix& world : s.worlds)
            device.triBatcher().addGroup(s.quad, s.indices, world, material, false);
        // Inside the loop, so that the drawing is timed with the adding and no groups pile up from
        // one pass to the next.
        device.triBatcher().flush();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.worlds.size()));
}
BENCHMARK(batchedQuads)->Unit(benchmark::kMicrosecond);

void quadsOneCallEach(benchmark::State& state)
{
    Scene& s = scene();
    gfx::Device* pD3d = s.device->impl().d3dDevice();
    // Set once ahead of the loop, as the calls in it change just the world matrix.
    pD3d->setVertexShader(RenIBasicVertex::fvf);
    for (auto _ : state)
        for (const gfx::Matrix& world : s.worlds)
        {
            pD3d->setTransform(gfx::TransformState::world, &world);
            // The numbers are the lowest vertex index, 4 vertices and 2 triangles. Indices and
            // vertices are handed over from the scene's own arrays with every call.
            pD3d->drawIndexedPrimitiveUP(gfx::PrimitiveType::triangleList, 0, 4, 2, s.indices, gfx::Format::index16,
                                         s.quad.data(), sizeof(RenIBasicVertex));
        }
    // Counts quads, as batchedQuads does, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.worlds.size()));
}
BENCHMARK(quadsOneCallEach)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
