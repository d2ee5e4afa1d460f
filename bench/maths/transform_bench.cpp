// Composition, inversion and point mapping of rigid transforms: the engine's transform against
// glm's 4×4 matrices on the same data. Built twice: maths_bench holds both sides in one program
// (on the program allocator); maths_bench_glm (VL2_BENCH_ANCHOR_ONLY) holds the glm side alone, as
// a glm user builds it.
#include <cmath>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#ifndef VL2_BENCH_ANCHOR_ONLY
#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"
#endif

namespace
{
// Number of poses and points. The composing benchmarks pair neighbours and so do 1,023 products,
// which is why they report count - 1 items.
constexpr std::size_t count = 1024;

// Rotation rows from azimuth a, elevation e and roll r, and a position: the engine's row-vector
// matrix, held by glm column by column (column i of glm is row i here).
glm::mat4 rigidMatrix(float a, float e, float r, const glm::vec3& position)
{
    const float ca = std::cos(a), sa = std::sin(a);
    const float ce = std::cos(e), se = std::sin(e);
    const float cr = std::cos(r), sr = std::sin(r);
    glm::mat4 m(1.0f);
    // With all angles zero the rows reduce to the identity. With a at a quarter turn and e = r =
    // 0, m[0] is (0, 1, 0) and m[1] is (-1, 0, 0), so the x axis is carried onto y.
    m[0] = glm::vec4(ca * ce, sa * ce, -se, 0.0f);
    m[1] = glm::vec4(ca * se * sr - sa * cr, sa * se * sr + ca * cr, ce * sr, 0.0f);
    m[2] = glm::vec4(ca * se * cr + sa * sr, sa * se * cr - ca * sr, ce * cr, 0.0f);
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

// Index i means the same pose, or the same point, in the engine's vectors and in glm's. The
// engine's half drops out of the anchor-only build.
struct Data
{
#ifndef VL2_BENCH_ANCHOR_ONLY
    std::vector<MexTransform3d> mex;
    std::vector<MexPoint3d> mexPoints;
#endif
    std::vector<glm::mat4> glm;
    std::vector<glm::vec3> glmPoints;
};

const Data& data()
{
    // Filled once on first use and const from then on, so benchmarks that work in place must take
    // a copy.
    static const Data d = [] {
        Data d;
        for (std::size_t i = 0; i < count; ++i)
        {
            // Runs from 0 to 1.023. For i = 100, a is 0.1: angles (0.1, 0.05, -0.1), position
            // (0.1, 0.2, 2.9) and point (0.1, -0.1, 1.1).
            const float a = 0.001f * static_cast<float>(i);
            d.glm.push_back(rigidMatrix(a, 0.5f * a, -a, glm::vec3(a, 2.0f * a, 3.0f - a)));
            d.glmPoints.emplace_back(a, -a, 1.0f + a);
#ifndef VL2_BENCH_ANCHOR_ONLY
            // These must stay the same numbers as in the glm lines above, or the two sides no
            // longer work on the same data.
            d.mex.emplace_back(MexEulerAngles(a, 0.5f * a, -a), MexPoint3d(a, 2.0f * a, 3.0f - a));
            d.mexPoints.emplace_back(a, -a, 1.0f + a);
#endif
        }
        return d;
    }();
    return d;
}

#ifndef VL2_BENCH_ANCHOR_ONLY
void mexCompose(benchmark::State& state)
{
    const Data& d = data();
    std::vector<MexTransform3d> out(count);
    for (auto _ : state)
    {
        // Stops one short because each product reads element i + 1; the last element of out is
        // never written.
        for (std::size_t i = 0; i + 1 < count; ++i)
            mexMultiply(d.mex[i], d.mex[i + 1], out[i]);
        // Letting the pointer escape and then clobbering memory makes the compiler treat the
        // results as read, so it can't drop the stores or the loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (count - 1)));
}
BENCHMARK(mexCompose);
#endif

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

#ifndef VL2_BENCH_ANCHOR_ONLY
void mexComposeStamped(benchmark::State& state)
{
    const Data& d = data();
    std::vector<MexTransform3d> out(count);
    for (auto _ : state)
    {
        // The receiver is the later transform and the argument the earlier one, the reverse of the
        // argument order in mexCompose.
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
    // A private copy, since data() is const. Each iteration inverts what the last one left, so the
    // values swing between inverse and original, apart from rounding.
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
        // Reads the shared poses and writes elsewhere, so unlike the in-place variant each
        // iteration sees the same input.
        for (std::size_t i = 0; i < count; ++i)
            d.mex[i].invert(out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(mexInvertStamped);
#endif

// A rigid transform's inverse as a glm user writes it: the transposed rotation and -(Rᵀ·t).
glm::mat4 rigidInverse(const glm::mat4& m)
{
    // The transpose equals the inverse only for a pure rotation; a matrix with scale or shear
    // would give a wrong result. For a quarter turn about z and a position of (1, 0, 0), the new
    // position is (0, 1, 0), which takes the old position back to the origin.
    const glm::mat3 r = glm::transpose(glm::mat3(m));
    glm::mat4 out(r);
    out[3] = glm::vec4(-(r * glm::vec3(m[3])), 1.0f);
    return out;
}

void glmInvertInPlace(benchmark::State& state)
{
    // Copied and inverted over and over, as in mexInvertInPlace, so both sides carry the same kind
    // of dependence from one iteration to the next.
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

#ifndef VL2_BENCH_ANCHOR_ONLY
void mexTransformPoint(benchmark::State& state)
{
    const Data& d = data();
    // One fixed transform from the middle of the set (a = 0.512) maps all the points. They are
    // overwritten in place, so each iteration starts from the points the last one moved.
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
#endif

void glmTransformPoint(benchmark::State& state)
{
    const Data& d = data();
    const glm::mat4& m = d.glm[count / 2];
    std::vector<glm::vec3> points = d.glmPoints;
    for (auto _ : state)
    {
        // The w of 1 brings in the translation in column 3. The resulting w can be dropped without
        // a divide because a rigid matrix leaves it at 1.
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
