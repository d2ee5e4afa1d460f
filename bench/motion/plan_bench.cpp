// One million evaluations of a 20-key linear plan at rising times: the motion plans against
// std::lower_bound and interpolation over the same keys (glm's slerp for the turns).
#include "motion/linearmotionplan.hpp"
#include "motion/linearscalarplan.hpp"

#include "maths/quaternion.hpp"
#include "maths/transform3d.hpp"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace
{
// Key i lies at time i, so the keys span 0 to 19 in 19 segments.
constexpr int KEYS = 20;
constexpr int EVALUATIONS = 1000000;

// One timed pose in glm's types; transformOf() turns it into the engine's transform, so both sides
// start from the same keys.
struct Key
{
    double time;
    glm::vec3 position;
    glm::quat rotation;
};

std::vector<Key> keys()
{
    std::vector<Key> result;
    for (int i = 0; i < KEYS; ++i)
    {
        // Neighbouring keys are 0.3 rad apart about one fixed axis. Key 10 has a = 3 and position
        // (3, 6, 1.5). The axis is normalized because angleAxis expects a unit vector.
        const float a = 0.3f * static_cast<float>(i);
        result.push_back({static_cast<double>(i), glm::vec3(a, 2.0f * a, 0.5f * a),
                          glm::angleAxis(a, glm::normalize(glm::vec3(0.2f, 0.3f, 1.0f)))});
    }
    return result;
}

MexTransform3d transformOf(const Key& key)
{
    const glm::quat& q = key.rotation;
    return MexTransform3d(MexQuaternion(q.x, q.y, q.z, q.w), MexPoint3d(key.position.x, key.position.y, key.position.z));
}

double timeOf(int k)
{
    // Spreads the evaluations evenly over the keys: k = 500,000 gives 9.5. The last k stays just
    // below 19, so no time falls past the final key.
    return (KEYS - 1) * static_cast<double>(k) / EVALUATIONS;
}

void motionPlan(benchmark::State& state)
{
    const std::vector<Key> k = keys();
    for (auto _ : state)
    {
        // Each iteration evaluates a fresh plan, because the times start again from 0; building it
        // is kept out of the measurement.
        state.PauseTiming();
        // The constructor takes the first two keys but only the second one's time, the first lying
        // at 0. The loop therefore adds from key 2.
        auto plan = std::make_unique<PhysLinearMotionPlan>(transformOf(k[0]), transformOf(k[1]), k[1].time);
        for (int i = 2; i < KEYS; ++i)
            plan->add(transformOf(k[i]), k[i].time);
        state.ResumeTiming();
        MexTransform3d result;
        for (int e = 0; e < EVALUATIONS; ++e)
        {
            plan->transform(timeOf(e), &result);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * EVALUATIONS);
}

void lowerBoundSlerp(benchmark::State& state)
{
    const std::vector<Key> k = keys();
    std::vector<double> times;
    for (const Key& key : k)
        times.push_back(key.time);
    for (auto _ : state)
    {
        for (int e = 0; e < EVALUATIONS; ++e)
        {
            const double t = timeOf(e);
            // Finds the key that ends the segment and clamps it to 1 to 19 so that i - 1 is valid.
            // At t = 0 the search returns 0, which becomes 1 with f = 0; t = 9.5 gives i = 10 and
            // f = 0.5.
            const std::size_t i = std::max<std::size_t>(
                1, std::min<std::size_t>(KEYS - 1, std::lower_bound(times.begin(), times.end(), t) - times.begin()));
            const float f = static_cast<float>((t - times[i - 1]) / (times[i] - times[i - 1]));
            const glm::vec3 position = glm::mix(k[i - 1].position, k[i].position, f);
            const glm::quat rotation = glm::slerp(k[i - 1].rotation, k[i].rotation, f);
            // The turn is expanded to a matrix so that this side, too, ends with a rotation in
            // matrix form.
            const glm::mat3 matrix = glm::mat3_cast(rotation);
            benchmark::DoNotOptimize(position);
            benchmark::DoNotOptimize(matrix);
        }
    }
    state.SetItemsProcessed(state.iterations() * EVALUATIONS);
}

void scalarPlan(benchmark::State& state)
{
    ctl_vector<float> times, values;
    // The first value has no entry in times, so values is one longer: 20 values against 19 times.
    values.push_back(0.0f);
    for (int i = 1; i < KEYS; ++i)
    {
        times.push_back(static_cast<float>(i));
        values.push_back(static_cast<float>(i * i));
    }
    const PhysLinearScalarPlan plan(times, values);
    for (auto _ : state)
        for (int e = 0; e < EVALUATIONS; ++e)
            benchmark::DoNotOptimize(plan.value(timeOf(e)));
    state.SetItemsProcessed(state.iterations() * EVALUATIONS);
}

void lowerBoundLerp(benchmark::State& state)
{
    // Unlike scalarPlan, the search needs the key at time 0 written out, so both vectors have 20
    // entries.
    std::vector<float> times, values;
    times.push_back(0.0f);
    values.push_back(0.0f);
    for (int i = 1; i < KEYS; ++i)
    {
        times.push_back(static_cast<float>(i));
        values.push_back(static_cast<float>(i * i));
    }
    for (auto _ : state)
        for (int e = 0; e < EVALUATIONS; ++e)
        {
            const double t = timeOf(e);
            const std::size_t i = std::max<std::size_t>(
                1, std::min<std::size_t>(KEYS - 1, std::lower_bound(times.begin(), times.end(), t) - times.begin()));
            const double f = (t - times[i - 1]) / (times[i] - times[i - 1]);
            // The values are squares, so t = 9.5 gives 81 + 0.5 * (100 - 81) = 90.5. The blend is
            // done in double and narrowed only at the end.
            benchmark::DoNotOptimize(static_cast<float>(values[i - 1] + f * (values[i] - values[i - 1])));
        }
    state.SetItemsProcessed(state.iterations() * EVALUATIONS);
}
} // namespace

BENCHMARK(motionPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(lowerBoundSlerp)->Unit(benchmark::kMillisecond);
BENCHMARK(scalarPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(lowerBoundLerp)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
