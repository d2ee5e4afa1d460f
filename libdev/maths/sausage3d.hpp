#pragma once
// A capsule: a segment and a radius.

#include <iosfwd>

#include "maths/line3d.hpp"

class PerIstream;
class PerOstream;
class MexAlignedBox3d;

class MexSausage3d
{
public:
    // Everything 0, the cached length included.
    MexSausage3d() = default;
    MexSausage3d(const MexLine3d& axis, float radius) : axis_(axis), radius_(radius) {}
    // The capsule around the box along its longest side (ties: y over x, z over both).
    explicit MexSausage3d(const MexAlignedBox3d& box);

    const MexLine3d& axis() const { return axis_; }
    float radius() const { return radius_; }

    static const char* perClassName() { return "MexSausage3d"; }
    friend void perWrite(PerOstream& out, const MexSausage3d& value);
    friend void perRead(PerIstream& in, MexSausage3d& value);

private:
    MexLine3d axis_;
    float radius_ = 0.0f;
};

std::ostream& operator<<(std::ostream& o, const MexSausage3d& sausage);
