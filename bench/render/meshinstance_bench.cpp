// 2,000 instances of one 500-triangle mesh drawn each frame on a 640 by 480 headless device:
// frames per second, and the graphics device calls of one frame (counted through the layer's
// trace in a frame of its own, outside the timing). The settings live in a temporary folder.

#include "benchdevice.hpp"

#include "render/camera.hpp"
#include "render/device.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/viewportstate.hpp"

#include "maths/transform3d.hpp"
#include "platform/gfx/trace.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int INSTANCES = 2000;

struct Scene
{
    std::unique_ptr<RenDevice> device;
    CtlCountedPtr<RenMesh> mesh;
    std::vector<std::unique_ptr<RenFixedMeshInstance>> instances;
    std::vector<MexTransform3d> places;
    RenViewportState state;
    RenPerspectiveCamera camera;

    Scene()
    {
        device = makeBenchDevice("vl2-mesh-bench", 640, 480);

        // A 25 by 10 grid of quads on the plane x = 0 facing the camera: 500 triangles.
        RenMesh::create(mesh);
        RenMaterial material(RenColour(0.8f, 0.6f, 0.2f));
        const int columns = 25, rows = 10;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                const auto at = [&](int i, int j) {
                    return mesh->addVertex(MexPoint3d(0, (c + i) * 0.04f - 0.5f, (r + j) * 0.04f - 0.2f),
                                           MexVec3(-1, 0, 0), MexPoint2d(float(c + i) / columns, float(r + j) / rows));
                };
                const RenMeshVertex a = at(0, 0), b = at(1, 0), d = at(1, 1), e = at(0, 1);
                mesh->addTriangle(a, d, b, material);
                mesh->addTriangle(a, e, d, material);
            }
        for (int i = 0; i < INSTANCES; ++i)
        {
            instances.push_back(std::make_unique<RenFixedMeshInstance>(mesh));
            places.emplace_back(MexPoint3d(20.0f + float(i % 7), float(i % 40) - 20.0f, float(i / 40 % 50) * 0.3f - 7.5f));
        }
    }

    void frame()
    {
        device->startFrame();
        device->startViewport(state, camera);
        for (int i = 0; i < INSTANCES; ++i)
            instances[i]->render(places[i]);
        device->endViewport(state, camera);
        device->endFrame();
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void drawInstances(benchmark::State& state)
{
    Scene& s = scene();
    platform::gfx::Trace& trace = platform::gfx::Trace::instance();
    trace.clear();
    trace.enable(true);
    s.frame();
    trace.enable(false);
    const double calls = double(trace.entries().size());
    const double draws = double(trace.count("drawIndexedPrimitive"));
    trace.clear();

    for (auto _ : state)
        s.frame();
    state.counters["frames per second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["device calls per frame"] = calls;
    state.counters["draw calls per frame"] = draws;
    state.counters["triangles per frame"] = double(s.mesh->nTriangles()) * INSTANCES;
}
} // namespace

BENCHMARK(drawInstances)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
