#pragma once
// The program's random number generator: the classic linear congruential generator with 32 bits
// of state, so that recorded runs replay and peers draw alike on every machine. An automatic seed
// is an outside input and passes through the run recorder.

#include <cstdint>
#include <iosfwd>

#include "containers/vector.hpp"

class MexBasicRandom
{
public:
    // Automatic seed (see seedFromClock).
    MexBasicRandom();
    // state = seed = the argument; nothing is recorded.
    explicit MexBasicRandom(int seed);

    // seed = counter + calendar seconds + processor-clock milliseconds (recorded while recording),
    // or the next recorded seed while playing back.
    void seedFromClock();

    // 0 to 32767.
    int next()
    {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) & 0x7fffu);
    }
    // One more than the largest value of next.
    static int range() { return 32768; }

    int seed() const { return seed_; }

private:
    friend std::ostream& operator<<(std::ostream& o, const MexBasicRandom& r);

    std::uint32_t state_;
    std::int32_t seed_;
};

std::ostream& operator<<(std::ostream& o, const MexBasicRandom& r);

// centre + (n / 32768 × 2 - 1) × spread for one draw n: never exactly centre + spread.
float mexRandomScalar(float centre, float spread);

// Appends count distinct indices into weights, each drawn with a probability proportional to its
// weight among those not drawn yet (every weight but the last gets at least a minimal chance).
// With no positive total every index counts alike; a count above the number of weights draws
// them all.
void mexWeightedRandomSelection(const ctl_vector<float>& weights, unsigned count, ctl_vector<int>& out);
