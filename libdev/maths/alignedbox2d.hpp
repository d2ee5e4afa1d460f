#pragma once
// An axis-aligned box in the plane, with one flag that its owners give a meaning.

#include <iosfwd>

#include "maths/point2d.hpp"

class PerIstream;
class PerOstream;
class MexCircle2d;

class MexAlignedBox2d
{
public:
    // Corners (0, 0); every constructor clears the flag.
    MexAlignedBox2d() = default;
    // Min and max per axis of the two points.
    MexAlignedBox2d(const MexPoint2d& p1, const MexPoint2d& p2);
    // max = min + sizes.
    MexAlignedBox2d(const MexPoint2d& minCorner, double xSize, double ySize);
    // Taken unchanged, not reordered.
    MexAlignedBox2d(float xMin, float yMin, float xMax, float yMax);
    // The square from centre - halfSize to centre + halfSize.
    MexAlignedBox2d(const MexPoint2d& centre, float halfSize);

    const MexPoint2d& minCorner() const { return min_; }
    const MexPoint2d& maxCorner() const { return max_; }
    float xMin() const { return min_.x(); }
    float yMin() const { return min_.y(); }
    float xMax() const { return max_.x(); }
    float yMax() const { return max_.y(); }
    // The flag is left as it is.
    void setCorners(const MexPoint2d& minCorner, const MexPoint2d& maxCorner);
    bool flag() const { return flag_; }
    void flag(bool on) { flag_ = on; }

    // Inclusive, no tolerance.
    bool contains(const MexPoint2d& p) const;
    // Widened by MexEpsilon when widen is true (touching counts), narrowed otherwise.
    bool intersects(const MexAlignedBox2d& other, bool widen) const;
    void unite(const MexAlignedBox2d& other);
    // 0 inside or on the boundary.
    float sqrEuclideanDistance(const MexPoint2d& p) const;

    static const char* perClassName() { return "MexAlignedBox2d"; }
    friend void perWrite(PerOstream& out, const MexAlignedBox2d& value);
    friend void perRead(PerIstream& in, MexAlignedBox2d& value);

private:
    MexPoint2d min_;
    MexPoint2d max_;
    bool flag_ = false;
};

// The box overlaps the circle's bounding square (inclusive, no tolerance).
bool mexBoxIntersectsCircle(const MexAlignedBox2d& box, const MexCircle2d& circle);

std::ostream& operator<<(std::ostream& o, const MexAlignedBox2d& box);
