#pragma once
// An angle in degrees; it converts into radians only.

#include <iosfwd>

#include "maths/radians.hpp"

class MexDegrees
{
public:
    MexDegrees() = default;
    explicit MexDegrees(float value) : value_(value) {}

    float asScalar() const { return value_; }
    // value × π × (1/180)
    operator MexRadians() const;

private:
    float value_ = 0.0f;
};

std::ostream& operator<<(std::ostream& o, const MexDegrees& a);
