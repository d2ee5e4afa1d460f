/*
 * Seeds the generators and builds three kinds of draw on them: a scalar, a point in a circle and a
 * weighted choice of indices. Each of these functions keeps its own static generator, seeded on
 * the function's first call. That seed comes from the recorder channel during playback and is
 * stored there during recording. A replay therefore depends on the functions being first called,
 * and their numbers drawn, in the same order as in the recorded run.
 */
#include "maths/basicrandom.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <ostream>

#include "maths/circle2d.hpp"
#include "base/debugprint.hpp"
#include "maths/mathex.hpp"
#include "maths/recorderchannel.hpp"
#include "recorder/recorder.hpp"

namespace
{
// Only grows during a run, so two generators seeded in one clock tick still differ.
std::uint32_t seedCounter = 0;

std::uint32_t liveSeed()
{
    ++seedCounter;
    const auto seconds = static_cast<std::uint32_t>(std::time(nullptr));
    // Processor time used by the program, not wall time. The divisor needs CLOCKS_PER_SEC to be at
    // least 1000; with the POSIX value of 1000000 it is 1000.
    const auto milliseconds = static_cast<std::uint32_t>(std::clock() / (CLOCKS_PER_SEC / 1000));
    return seedCounter + seconds + milliseconds;
}

// A recorded run replays its seeds (the counter stays where it is).
std::uint32_t automaticSeed()
{
    RecRecorder& recorder = RecRecorder::instance();
    const MexRecorderChannel& channel = MexRecorderChannel::instance();
    if (recorder.state() == RecRecorder::PLAYING)
        return static_cast<std::uint32_t>(channel.playbackSeed());
    const std::uint32_t seed = liveSeed();
    if (recorder.state() == RecRecorder::RECORDING)
        channel.recordSeed(static_cast<int>(seed));
    return seed;
}
} // namespace

MexBasicRandom::MexBasicRandom()
{
    seedFromClock();
}

// A negative seed wraps into the unsigned state: -1 gives state 4294967295, while seed() still
// returns -1.
MexBasicRandom::MexBasicRandom(int seed) : state_(static_cast<std::uint32_t>(seed)), seed_(seed) {}

void MexBasicRandom::seedFromClock()
{
    const std::uint32_t seed = automaticSeed();
    state_ = seed;
    seed_ = static_cast<std::int32_t>(seed);
}

std::ostream& operator<<(std::ostream& o, const MexBasicRandom& r)
{
    baseWriteDebugStart(o, "MexBasicRandom", &r);
    o << "  state " << r.state_ << " seed " << r.seed_ << std::endl;
    baseWriteDebugEnd(o, "MexBasicRandom", &r);
    return o;
}

float mexRandomScalar(float centre, float spread)
{
    static MexBasicRandom generator;
    // A draw of 0 gives centre - spread, and 16384 gives centre.
    const float n = static_cast<float>(generator.next());
    return centre + (n / 32768.0f * 2.0f - 1.0f) * spread;
}

void MexCircle2d::randomPoint(MexPoint2d& out) const
{
    static MexBasicRandom generator;
    // The distance takes the first draw and the angle the second; swapping them would change
    // replayed points. Half the points fall within half the radius, so they lie denser near the
    // centre.
    const float distance = radius_ * static_cast<float>(generator.next()) / 32768.0f;
    const float angle = static_cast<float>(Mathex::PI_MUL_2) * static_cast<float>(generator.next()) / 32768.0f;
    out.set(centre_.x() + distance * std::cos(angle), centre_.y() + distance * std::sin(angle));
}

// Lays the weights out as integer buckets, draws a position and removes the bucket it hits, so no
// index comes twice. Weights 1 and 3 give q = 2048 and bounds 512 and 2048. A draw of 16384 gives
// target 1024, which passes 512 and picks index 1; then t is 512 and only index 0 is left.
void mexWeightedRandomSelection(const ctl_vector<float>& weights, unsigned count, ctl_vector<int>& out)
{
    static MexBasicRandom generator;
    out.reserve(out.size() + count);

    const int n = static_cast<int>(weights.size());
    // The static generator is already built here, so even a first call without weights takes an
    // automatic seed.
    if (n == 0)
        return;
    float total = 0.0f;
    for (int j = n - 1; j >= 0; --j)
        total += weights[j];
    const bool weighted = total > 0.0f;

    // Buckets laid end to end on [0, Q], each but the last at least 1 wide.
    const int q = n * 1024;
    ctl_vector<int> bounds;
    ctl_vector<int> indices;
    bounds.reserve(n);
    indices.reserve(n);
    float sum = 0.0f;
    int previous = 0;
    for (int j = 1; j < n; ++j)
    {
        sum += weights[j - 1];
        const float fraction = weighted ? sum / total : static_cast<float>(j) / static_cast<float>(n);
        const int bound = std::max(static_cast<int>(fraction * static_cast<float>(q)), previous + 1);
        bounds.push_back(bound);
        indices.push_back(j - 1);
        previous = bound;
    }
    // Set to q outright, so rounding in the running sum can't move the end of the last bucket.
    bounds.push_back(q);
    indices.push_back(n - 1);

    int t = q;
    for (unsigned draw = 0; draw < count && !bounds.empty(); ++draw)
    {
        const float r = static_cast<float>(generator.next());
        const int target = static_cast<int>(r / 32768.0f * static_cast<float>(t));
        std::size_t chosen = 0;
        while (chosen + 1 < bounds.size() && bounds[chosen] < target)
            ++chosen;
        out.push_back(indices[chosen]);
        if (draw + 1 == count)
            break;

        // Closes the gap left by the chosen bucket: later bounds and the range t shrink by its
        // width, which keeps the remaining buckets end to end from 0.
        const int width = bounds[chosen] - (chosen == 0 ? 0 : bounds[chosen - 1]);
        for (std::size_t later = chosen + 1; later < bounds.size(); ++later)
            bounds[later] -= width;
        t -= width;
        bounds.erase(bounds.begin() + static_cast<std::ptrdiff_t>(chosen));
        indices.erase(indices.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
}
