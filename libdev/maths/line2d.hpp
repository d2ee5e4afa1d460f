#pragma once
// A segment in the plane with its length cached on first need.

#include <iosfwd>

#include "maths/point2d.hpp"
#include "maths/vec2.hpp"

class MexLine2d
{
public:
    MexLine2d() = default;
    MexLine2d(const MexPoint2d& end1, const MexPoint2d& end2) : end1_(end1), end2_(end2) {}

    const MexPoint2d& end1() const { return end1_; }
    const MexPoint2d& end2() const { return end2_; }
    float length() const;

    // (end 2 - end 1) / length.
    void unitDirectionVector(MexVec2& out) const;
    // end 1 + d × unit direction.
    void pointAtDistance(float d, MexPoint2d& out) const;
    // 0 at end 1, 1 at end 2.
    float projectionParameter(const MexPoint2d& p) const;
    // (1 - t)·end 1 + t·end 2.
    void pointAtParameter(double t, MexPoint2d& out) const;

private:
    MexPoint2d end1_;
    MexPoint2d end2_;
    // 0 means not computed yet.
    mutable float length_ = 0.0f;
};

std::ostream& operator<<(std::ostream& o, const MexLine2d& line);
