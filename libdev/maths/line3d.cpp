/*
 * Measures, moves and persists a segment in space and intersects it with triangles. The direction
 * and triangle methods rely on length, which fills the cache when it is negative. The segment test
 * runs the infinite line test first and then limits the distance it returned.
 */
#include "maths/line3d.hpp"
#include "persistence/persistence.hpp"

#include <cmath>
#include <ostream>

#include "maths/epsilon.hpp"
#include "maths/transform3d.hpp"

float MexLine3d::length() const
{
    // The unset mark is negative, so a true length of 0 is cached like any other.
    if (length_ < 0.0f)
        length_ = end1_.euclideanDistance(end2_);
    return length_;
}

void MexLine3d::unitDirectionVector(MexVec3& out) const
{
    const float l = length();
    // The fallback avoids dividing by zero and still gives callers a unit vector.
    if (l == 0.0f)
        out.set(1.0f, 0.0f, 0.0f);
    else
        out = MexVec3(end1_, end2_, l);
}

void MexLine3d::pointAtDistance(float d, MexPoint3d& out) const
{
    MexVec3 u;
    unitDirectionVector(u);
    out.set(end1_.x() + d * u.x(), end1_.y() + d * u.y(), end1_.z() + d * u.z());
}

void MexLine3d::pointAtParameter(float t, MexPoint3d& out) const
{
    const float s = 1.0f - t;
    out.set(s * end1_.x() + t * end2_.x(), s * end1_.y() + t * end2_.y(), s * end1_.z() + t * end2_.z());
}

// The cache is not reset, so a length already computed stays right only if t preserves distances.
void MexLine3d::transform(const MexTransform3d& t)
{
    t.transform(end1_);
    t.transform(end2_);
}

void MexLine3d::transformInverse(const MexTransform3d& t)
{
    t.transformInverse(end1_);
    t.transformInverse(end2_);
}

bool MexLine3d::intersectsTriangle(const MexPoint3d& a, const MexPoint3d& b, const MexPoint3d& c, float& distance,
                                   float& length, int mode) const
{
    const float epsilon = MexEpsilon::instance();
    const float l = this->length();
    // length is written before any early return, whereas distance is written only on a hit.
    length = l;
    // A line without direction meets no plane.
    if (l == 0.0f)
        return false;

    const MexVec3 d(end1_, end2_, l);
    const MexVec3 ab(a, b);
    const MexVec3 bc(b, c);
    const MexVec3 ca(c, a);
    MexVec3 n;
    MexVec3::crossProduct(ab, bc, n);

    const float k = d.dotProduct(n);
    // n is not normalised, so k scales with the triangle's area; a triangle with no area gives k =
    // 0 and is rejected here along with parallel lines. This also guards the division by k.
    if (std::fabs(k) <= epsilon)
        return false;
    // k is negative when the normal of a, b, c points against the line's direction.
    if (mode == FRONT_ONLY && k >= 0.0f)
        return false;

    const MexVec3 aVec(a.x(), a.y(), a.z());
    const MexVec3 s0(end1_.x(), end1_.y(), end1_.z());
    // The length of n cancels between numerator and k, so s is a true distance along the unit
    // direction, negative behind end 1.
    const float s = (aVec.dotProduct(n) - s0.dotProduct(n)) / k;
    const MexPoint3d p(end1_.x() + s * d.x(), end1_.y() + s * d.y(), end1_.z() + s * d.z());

    const MexPoint3d* starts[3] = {&a, &b, &c};
    const MexVec3* edges[3] = {&ab, &bc, &ca};
    for (int i = 0; i < 3; ++i)
    {
        // n × edge points into the triangle for either winding, because n flips with it. At unit
        // length, the dot product below is the distance from the edge, so hits up to epsilon
        // outside still count.
        MexVec3 inward;
        MexVec3::crossProduct(n, *edges[i], inward);
        inward.normalise();
        if (MexVec3(*starts[i], p).dotProduct(inward) < -epsilon)
            return false;
    }
    distance = s;
    return true;
}

bool MexLine3d::segmentIntersectsTriangle(const MexPoint3d& a, const MexPoint3d& b, const MexPoint3d& c,
                                          float& distance, int mode) const
{
    const float epsilon = MexEpsilon::instance();
    float l;
    // l is usable only because the call always sets it. On a false result distance may already
    // hold a hit beyond the segment.
    if (!intersectsTriangle(a, b, c, distance, l, mode))
        return false;
    return -epsilon <= distance && distance <= l + epsilon;
}

std::ostream& operator<<(std::ostream& o, const MexLine3d& line)
{
    return o << line.end1() << line.end2() << line.cachedLength();
}

void perWrite(PerOstream& out, const MexLine3d& value)
{
    // The cache is stored as it stands, possibly negative; perRead must take the fields in this
    // same order.
    out << value.end1_ << value.end2_ << value.length_;
}

void perRead(PerIstream& in, MexLine3d& value)
{
    in >> value.end1_ >> value.end2_ >> value.length_;
}
