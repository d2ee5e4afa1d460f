#include "maths/compressedpoint3d.hpp"

#include <cmath>
#include <ostream>

namespace
{
// Truncates toward zero into 0..65535; values beyond either end (and NaN) go to the nearest end,
// where a plain conversion would be undefined.
std::uint16_t encode(float scaled)
{
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 65535.0f)
        return 65535;
    return static_cast<std::uint16_t>(scaled);
}
} // namespace

MexCompressedPoint3d::MexCompressedPoint3d(const MexPoint3d& p)
    : x_(encode(p.x() * 100.0f)), y_(encode(p.y() * 100.0f)), z_(encode(p.z() * 100.0f + 32768.0f))
{
}

MexPoint3d MexCompressedPoint3d::point() const
{
    return MexPoint3d(static_cast<float>(x_) / 100.0f, static_cast<float>(y_) / 100.0f,
                      static_cast<float>(static_cast<int>(z_) - 32768) / 100.0f);
}

std::ostream& operator<<(std::ostream& o, const MexCompressedPoint3d& p)
{
    return o << "( " << p.x() << ", " << p.y() << ", " << p.z() << " ) ";
}
