#pragma once
// An angle in radians; every maths operation takes its angles in this form.

#include <iosfwd>

class MexRadians
{
public:
    MexRadians() = default;
    MexRadians(float value) : value_(value) {}

    float asScalar() const { return value_; }
    operator float() const { return value_; }

private:
    float value_ = 0.0f;
};

std::ostream& operator<<(std::ostream& o, const MexRadians& a);
