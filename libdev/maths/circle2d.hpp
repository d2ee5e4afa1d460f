#pragma once
// A circle in the plane.

#include <iosfwd>

#include "maths/point2d.hpp"

class PerIstream;
class PerOstream;
class MexCircle2d
{
public:
    // Mode of intersects: TOUCHING widens by MexEpsilon, any other value narrows.
    enum Mode
    {
        STRICT = 0,
        TOUCHING = 1
    };

    MexCircle2d() = default;
    MexCircle2d(const MexPoint2d& centre, float radius) : centre_(centre), radius_(radius) {}

    const MexPoint2d& centre() const { return centre_; }
    float radius() const { return radius_; }

    bool intersects(const MexCircle2d& other, int mode) const;
    // A random point in the circle, the distance from the centre uniform.
    void randomPoint(MexPoint2d& out) const;

    static const char* perClassName() { return "MexCircle2d"; }
    friend void perWrite(PerOstream& out, const MexCircle2d& value);
    friend void perRead(PerIstream& in, MexCircle2d& value);
    // The body alone, inside an owner's body.
    void perWriteData(PerOstream& out) const;
    void perReadData(PerIstream& in);

private:
    MexPoint2d centre_;
    float radius_ = 0.0f;
};

// "MexCircle2d " address, centre, " " radius.
std::ostream& operator<<(std::ostream& o, const MexCircle2d& circle);
