#pragma once
// A segment in space with its length cached on first need.

#include <iosfwd>

#include "maths/point3d.hpp"
#include "maths/vec3.hpp"

class PerIstream;
class PerOstream;
class MexTransform3d;

class MexLine3d
{
public:
    // Modes of the triangle tests: FRONT_ONLY accepts only triangles facing the line.
    enum TriangleMode
    {
        BOTH_SIDES = 0,
        FRONT_ONLY = 1
    };

    // Both ends at the origin, length 0.
    MexLine3d() = default;
    // The length is computed when first asked.
    MexLine3d(const MexPoint3d& end1, const MexPoint3d& end2) : end1_(end1), end2_(end2), length_(-1.0f) {}
    // A negative length means not computed yet.
    MexLine3d(const MexPoint3d& end1, const MexPoint3d& end2, float cachedLength)
        : end1_(end1), end2_(end2), length_(cachedLength)
    {
    }

    const MexPoint3d& end1() const { return end1_; }
    const MexPoint3d& end2() const { return end2_; }
    float length() const;
    // The stored cache as it stands (negative when not computed).
    float cachedLength() const { return length_; }

    // (end 2 - end 1) / length, or (1, 0, 0) for a line of length 0.
    void unitDirectionVector(MexVec3& out) const;
    void pointAtDistance(float d, MexPoint3d& out) const;
    void pointAtParameter(float t, MexPoint3d& out) const;

    // Both ends mapped as points; the cached length stays.
    void transform(const MexTransform3d& t);
    void transformInverse(const MexTransform3d& t);

    // The infinite line through end 1 along the line's direction against triangle a, b, c:
    // distance gets the signed distance from end 1 to the hit, length the line's length.
    bool intersectsTriangle(const MexPoint3d& a, const MexPoint3d& b, const MexPoint3d& c, float& distance,
                            float& length, int mode) const;
    // The same, limited to hits within the segment (and MexEpsilon either side).
    bool segmentIntersectsTriangle(const MexPoint3d& a, const MexPoint3d& b, const MexPoint3d& c,
                                   float& distance, int mode) const;

    static const char* perClassName() { return "MexLine3d"; }
    friend void perWrite(PerOstream& out, const MexLine3d& value);
    friend void perRead(PerIstream& in, MexLine3d& value);

private:
    MexPoint3d end1_;
    MexPoint3d end2_;
    mutable float length_ = 0.0f;
};

std::ostream& operator<<(std::ostream& o, const MexLine3d& line);
