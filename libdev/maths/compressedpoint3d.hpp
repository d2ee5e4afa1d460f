#pragma once
// A point in hundredths of a unit for network messages and navigation: 0 ≤ x, y ≤ 655.35,
// -327.68 ≤ z ≤ 327.67. Values outside those ranges are clamped to the nearest end.

#include <cstdint>
#include <iosfwd>

#include "maths/point3d.hpp"

class MexCompressedPoint3d
{
public:
    MexCompressedPoint3d() = default;
    explicit MexCompressedPoint3d(const MexPoint3d& p);

    std::uint16_t x() const { return x_; }
    std::uint16_t y() const { return y_; }
    std::uint16_t z() const { return z_; }

    // x = X / 100, y = Y / 100, z = (Z - 32768) / 100.
    MexPoint3d point() const;

private:
    std::uint16_t x_ = 0;
    std::uint16_t y_ = 0;
    std::uint16_t z_ = 0;
};

static_assert(sizeof(MexCompressedPoint3d) == 6);

std::ostream& operator<<(std::ostream& o, const MexCompressedPoint3d& p);
