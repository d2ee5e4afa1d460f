#pragma once
// One axis convention: the forwards, up and side axes (±1 x, ±2 y, ±3 z) and the handedness.
// The side axis points to the right of an upright observer facing forwards.

#include <cstdint>
#include <iosfwd>

class MexAxisConventions
{
public:
    // The program's default: forwards +x, up +z, left-handed, side +y.
    MexAxisConventions();
    // The side axis is derived.
    MexAxisConventions(std::int32_t forwards, std::int32_t up, std::int32_t leftHanded);

    std::int32_t forwards() const { return forwards_; }
    std::int32_t up() const { return up_; }
    std::int32_t side() const { return side_; }
    std::int32_t leftHanded() const { return leftHanded_; }

    bool operator==(const MexAxisConventions& other) const;

private:
    std::int32_t forwards_;
    std::int32_t up_;
    std::int32_t side_;
    std::int32_t leftHanded_;
};

std::ostream& operator<<(std::ostream& o, const MexAxisConventions& c);
