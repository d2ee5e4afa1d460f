// Composition of rigid transforms and mapping of points: the engine's transform against glm's
// 4×4 matrices on the same data, so that both figures come from one run on one machine.
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"

namespace
{
constexpr std::size_t count = 1024;

struct Data
{
    std::vector<MexTransform3d> mex;
    std::vector<glm::mat4> glm;
    std::vector<MexPoint3d> mexPoints;
    std::vector<glm::vec3> glmPoints;
};

const Data& data()
{
    static const Data d = [] {
        Data d;
        for (std::size_t i = 0; i < count; ++i)
        {
            const float a = 0.001f * static_cast<float>(i);
            const MexTransform3d t(MexEulerAngles(a, 0.5f * a, -a), MexPoint3d(a, 2.0f * a, 3.0f - a));
            d.mex.push_back(t);
            // The same matrix in glm's column-vector convention: column i of glm is row i here.
            glm::mat4 m(1.0f);
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 3; ++column)
                    m[row][column] = t.element(row, column);
            d.glm.push_back(m);
            d.mexPoints.emplace_back(a, -a, 1.0f + a);
            d.glmPoints.emplace_back(a, -a, 1.0f + a);
        }
        return d;
    }();
    return d;
}

void mexCompose(benchmark::State& state)
{
    const Data& d = data();
    std::vector<MexTransform3d> out(count);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i + 1 < count; ++i)
            mexMultiply(d.mex[i], d.mex[i + 1], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (count - 1)));
}
BENCHMARK(mexCompose);

void glmCompose(benchmark::State& state)
{
    const Data& d = data();
    std::vector<glm::mat4> out(count);
    for (auto _ : state)
    {
        // a then b for column vectors is b·a.
        for (std::size_t i = 0; i + 1 < count; ++i)
            out[i] = d.glm[i + 1] * d.glm[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (count - 1)));
}
BENCHMARK(glmCompose);

void mexComposeStamped(benchmark::State& state)
{
    const Data& d = data();
    std::vector<MexTransform3d> out(count);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i + 1 < count; ++i)
            d.mex[i + 1].transform(d.mex[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (count - 1)));
}
BENCHMARK(mexComposeStamped);

void mexInvertInPlace(benchmark::State& state)
{
    std::vector<MexTransform3d> transforms = data().mex;
    for (auto _ : state)
    {
        for (MexTransform3d& t : transforms)
            t.invert();
        benchmark::DoNotOptimize(transforms.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(mexInvertInPlace);

void mexInvertStamped(benchmark::State& state)
{
    const Data& d = data();
    std::vector<MexTransform3d> out(count);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
            d.mex[i].invert(out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(mexInvertStamped);

// A rigid transform's inverse as a glm user writes it: the transposed rotation and -(Rᵀ·t).
glm::mat4 rigidInverse(const glm::mat4& m)
{
    const glm::mat3 r = glm::transpose(glm::mat3(m));
    glm::mat4 out(r);
    out[3] = glm::vec4(-(r * glm::vec3(m[3])), 1.0f);
    return out;
}

void glmInvertInPlace(benchmark::State& state)
{
    std::vector<glm::mat4> matrices = data().glm;
    for (auto _ : state)
    {
        for (glm::mat4& m : matrices)
            m = rigidInverse(m);
        benchmark::DoNotOptimize(matrices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(glmInvertInPlace);

void glmInvert(benchmark::State& state)
{
    const Data& d = data();
    std::vector<glm::mat4> out(count);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = rigidInverse(d.glm[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(glmInvert);

void mexTransformPoint(benchmark::State& state)
{
    const Data& d = data();
    const MexTransform3d& t = d.mex[count / 2];
    std::vector<MexPoint3d> points = d.mexPoints;
    for (auto _ : state)
    {
        for (MexPoint3d& p : points)
            t.transform(p);
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(mexTransformPoint);

void glmTransformPoint(benchmark::State& state)
{
    const Data& d = data();
    const glm::mat4& m = d.glm[count / 2];
    std::vector<glm::vec3> points = d.glmPoints;
    for (auto _ : state)
    {
        for (glm::vec3& p : points)
            p = glm::vec3(m * glm::vec4(p, 1.0f));
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(glmTransformPoint);
} // namespace

BENCHMARK_MAIN();
