#pragma once
// SndSourceTimer: when a level sound source plays: once, looped endlessly, or again and again
// after random pauses.

#include "maths/basicrandom.hpp"

#include <cstdint>

class SndSourceTimer
{
public:
    enum Mode
    {
        LOOP = 0,
        RANDOM_REPEAT = 1
    };

    // Played once with 500,000 repetitions.
    static SndSourceTimer loop();
    // After each play a pause from shortest to longest; the generator is seeded from the clock.
    static SndSourceTimer randomRepeat(double shortest, double longest);

    // Whether to play now, and how often.
    bool isDue(double now, std::uint32_t* pRepetitions);
    bool isEnabled() const { return enabled_; }
    Mode mode() const { return mode_; }

private:
    SndSourceTimer(Mode mode, double shortest, double longest);

    double shortest_;
    double longest_;
    double nextPlay_ = -1.0;
    MexBasicRandom random_;
    Mode mode_;
    bool enabled_ = true;
};
