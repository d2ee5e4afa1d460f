/*
 * Decides when a sound source plays: a loop is due at once and then disables itself, a random one
 * whenever the time passes its next start.
 */
#include "world/soundsourcetimer.hpp"

namespace
{
constexpr std::uint32_t LOOP_REPETITIONS = 500000;
} // namespace

SndSourceTimer::SndSourceTimer(Mode mode, double shortest, double longest)
    : shortest_(shortest), longest_(longest), random_(0), mode_(mode)
{
    if (mode == RANDOM_REPEAT)
        random_.seedFromClock();
}

SndSourceTimer SndSourceTimer::loop()
{
    return SndSourceTimer(LOOP, 0.0, 0.0);
}

SndSourceTimer SndSourceTimer::randomRepeat(double shortest, double longest)
{
    return SndSourceTimer(RANDOM_REPEAT, shortest, longest);
}

bool SndSourceTimer::isDue(double now, std::uint32_t* pRepetitions)
{
    if (mode_ == LOOP)
    {
        // isDue does not test this flag, so a loop that is asked again is due again.
        enabled_ = false;
        *pRepetitions = LOOP_REPETITIONS;
        return true;
    }
    if (!(now > nextPlay_))
        return false;
    *pRepetitions = 1;
    const float shortest = static_cast<float>(shortest_);
    const float longest = static_cast<float>(longest_);
    // With shortest 2 and longest 6, a draw of 16384 gives 2 + 0.5 * 4, a pause of 4 counted from
    // this call.
    const float pause = shortest + static_cast<float>(random_.next()) / 32768.0f * (longest - shortest);
    nextPlay_ = now + pause;
    return true;
}
