#pragma once
// An angle in radians; every maths operation takes its angles in this form.

#include <iosfwd>

class PerIstream;
class PerOstream;
class MexRadians
{
public:
    MexRadians() = default;
    MexRadians(float value) : value_(value) {}

    float asScalar() const { return value_; }
    operator float() const { return value_; }

    static const char* perClassName() { return "MexRadians"; }
    friend void perWrite(PerOstream& out, const MexRadians& value);
    friend void perRead(PerIstream& in, MexRadians& value);

private:
    float value_ = 0.0f;
};

std::ostream& operator<<(std::ostream& o, const MexRadians& a);
