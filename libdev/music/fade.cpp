/*
 * Turns a time within a fade into a volume factor, and reads, writes and prints fades. The fade
 * time is a divisor in both factor methods, so callers must keep it above zero.
 */
#include "music/fade.hpp"

#include <ostream>

MusicFade::MusicFade(double fadeTime, std::int32_t type) : fadeTime_(fadeTime), type_(type) {}

MusicFade::MusicFade(PerConstructor) {}

double MusicFade::fadeInFactor(double t) const
{
    const double x = t / fadeTime_;
    // Half way, x is 0.5: linear gives 0.5, the other curve 1 - 0.25 = 0.75.
    return type_ == LINEAR ? x : 1 - (x - 1) * (x - 1);
}

double MusicFade::fadeOutFactor(double t) const
{
    const double x = t / fadeTime_;
    return type_ == LINEAR ? 1 - x : 1 - x * x;
}

// perRead takes the fields in this same order, so the two must change together.
void perWrite(PerOstream& out, const MusicFade& fade)
{
    out << fade.fadeTime_;
    perWriteRaw(out, fade.type_);
}

void perRead(PerIstream& in, MusicFade& fade)
{
    in >> fade.fadeTime_;
    perReadRaw(in, fade.type_);
}

std::ostream& operator<<(std::ostream& out, const MusicFade& fade)
{
    out << "MusicFade(fadeTime:" << fade.fadeTime_ << ", type:";
    switch (fade.type_)
    {
    case MusicFade::LINEAR:
        out << "linear fade";
        break;
    case MusicFade::EXPONENTIAL:
        out << "exponential fade";
        break;
    default:
        out << "unknown fade type";
        break;
    }
    return out << ")";
}
