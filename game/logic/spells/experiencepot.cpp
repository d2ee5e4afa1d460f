/*
 * Keeps a point total whose additions, spending and transfers all go through one wrapping sum.
 */
#include "game/logic/spells/experiencepot.hpp"

#include <ostream>

// Wrapping arithmetic: points far beyond any game's stay defined, as a 32-bit int would keep them.
namespace
{
std::int32_t wrappingSum(std::int32_t a, std::int32_t b)
{
    // Signed overflow is undefined, so the sum is made unsigned: 2147483647 + 1 becomes
    // -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
} // namespace

void VLLogExperiencePot::add(std::int32_t n)
{
    points_ = wrappingSum(points_, n);
}

void VLLogExperiencePot::spend(std::int32_t n)
{
    // Negated as unsigned, because the lowest 32-bit value has no positive counterpart; spending 5
    // adds 0xFFFFFFFB, which is -5.
    points_ = wrappingSum(points_, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(n)));
}

void VLLogExperiencePot::takeAllFrom(VLLogExperiencePot& other)
{
    add(other.points_);
    other.points_ = 0;
}

void perWrite(PerOstream& out, const VLLogExperiencePot& pot)
{
    perWriteRaw(out, pot.points_);
}

void perRead(PerIstream& in, VLLogExperiencePot& pot)
{
    perReadRaw(in, pot.points_);
}

std::ostream& operator<<(std::ostream& out, const VLLogExperiencePot& pot)
{
    return out << "VLLogExperiencePot: " << pot.points_ << " points\n";
}
