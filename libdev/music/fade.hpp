#pragma once
// MusicFade: the shape of a music fade-in or fade-out: its time in seconds and its curve.

#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class MusicFade
{
public:
    enum FadeType : std::int32_t
    {
        LINEAR = 0,
        EXPONENTIAL = 1
    };

    MusicFade(double fadeTime, std::int32_t type);
    MusicFade(PerConstructor);

    double fadeTime() const { return fadeTime_; }
    std::int32_t type() const { return type_; }

    // The volume factor t seconds into the fade (0 <= t <= fade time; not clamped). Any type but
    // LINEAR follows the exponential curve.
    double fadeInFactor(double t) const;
    double fadeOutFactor(double t) const;

    static const char* perClassName() { return "MusicFade"; }
    friend void perWrite(PerOstream& out, const MusicFade& fade);
    friend void perRead(PerIstream& in, MusicFade& fade);

    friend std::ostream& operator<<(std::ostream& out, const MusicFade& fade);

private:
    double fadeTime_ = 0;
    std::int32_t type_ = EXPONENTIAL;
};
