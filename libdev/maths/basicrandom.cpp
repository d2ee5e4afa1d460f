#include "maths/basicrandom.hpp"

#include <cmath>
#include <ctime>
#include <ostream>

#include "maths/circle2d.hpp"
#include "maths/impl/print.hpp"
#include "maths/mathex.hpp"

namespace
{
// Only grows during a run, so two generators seeded in one clock tick still differ.
std::uint32_t seedCounter = 0;

std::uint32_t automaticSeed()
{
    ++seedCounter;
    const auto seconds = static_cast<std::uint32_t>(std::time(nullptr));
    const auto milliseconds = static_cast<std::uint32_t>(std::clock() / (CLOCKS_PER_SEC / 1000));
    return seedCounter + seconds + milliseconds;
}
} // namespace

MexBasicRandom::MexBasicRandom()
{
    seedFromClock();
}

MexBasicRandom::MexBasicRandom(int seed) : state_(static_cast<std::uint32_t>(seed)), seed_(seed) {}

void MexBasicRandom::seedFromClock()
{
    const std::uint32_t seed = automaticSeed();
    state_ = seed;
    seed_ = static_cast<std::int32_t>(seed);
}

std::ostream& operator<<(std::ostream& o, const MexBasicRandom& r)
{
    o << "MexBasicRandom ";
    mexImpl::printAddress(o, &r) << " start" << std::endl;
    o << "  state " << r.state_ << " seed " << r.seed_ << std::endl;
    o << "MexBasicRandom ";
    return mexImpl::printAddress(o, &r) << " end" << std::endl;
}

float mexRandomScalar(float centre, float spread)
{
    static MexBasicRandom generator;
    const float n = static_cast<float>(generator.next());
    return centre + (n / 32768.0f * 2.0f - 1.0f) * spread;
}

void MexCircle2d::randomPoint(MexPoint2d& out) const
{
    static MexBasicRandom generator;
    const float distance = radius_ * static_cast<float>(generator.next()) / 32768.0f;
    const float angle = static_cast<float>(Mathex::PI_MUL_2) * static_cast<float>(generator.next()) / 32768.0f;
    out.set(centre_.x() + distance * std::cos(angle), centre_.y() + distance * std::sin(angle));
}
