/*
 * Does the products, lengths, comparisons and angles of a three-float vector. crossProduct is the
 * base of the parallel test and both angle methods, and the tolerant comparisons take their limit
 * from MexEpsilon. normalise needs a non-zero vector.
 */
#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"

#include <cmath>
#include <ostream>

#include "maths/epsilon.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"

MexVec3::MexVec3(const MexPoint3d& from, const MexPoint3d& to)
    : x_(to.x() - from.x()), y_(to.y() - from.y()), z_(to.z() - from.z())
{
}

MexVec3::MexVec3(const MexPoint3d& from, const MexPoint3d& to, float distance)
{
    const float f = 1.0f / distance;
    x_ = (to.x() - from.x()) * f;
    y_ = (to.y() - from.y()) * f;
    z_ = (to.z() - from.z()) * f;
}

void MexVec3::crossProduct(const MexVec3& a, const MexVec3& b, MexVec3& out)
{
    // Computed into locals before out is set, because crossInto passes the same object as a and
    // out.
    const float x = a.y_ * b.z_ - a.z_ * b.y_;
    const float y = a.z_ * b.x_ - a.x_ * b.z_;
    const float z = a.x_ * b.y_ - a.y_ * b.x_;
    out.set(x, y, z);
}

void MexVec3::crossInto(const MexVec3& other)
{
    crossProduct(*this, other, *this);
}

float MexVec3::length() const
{
    return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_);
}

void MexVec3::normalise()
{
    *this *= 1.0f / length();
}

bool MexVec3::isNearlyEqual(const MexVec3& other) const
{
    const float epsilon = MexEpsilon::instance();
    return std::fabs(x_ - other.x_) < epsilon && std::fabs(y_ - other.y_) < epsilon
           && std::fabs(z_ - other.z_) < epsilon;
}

bool MexVec3::isParallel(const MexVec3& other) const
{
    MexVec3 cross;
    crossProduct(*this, other, cross);
    const float epsilon = MexEpsilon::instance();
    const float sqrCross = cross.dotProduct(cross);
    // Both sides are squared, as |a × b|² is |a|²|b|² times the squared sine, which avoids square
    // roots and divisions. The strict test makes a zero vector parallel to nothing: 0 < 0 is
    // false.
    return sqrCross < epsilon * epsilon * dotProduct(*this) * other.dotProduct(other);
}

MexRadians MexVec3::angleBetween(const MexVec3& other) const
{
    MexVec3 cross;
    crossProduct(*this, other, cross);
    // Neither vector has to be of unit length, since both arguments scale alike.
    return std::atan2(cross.length(), dotProduct(other));
}

MexRadians MexVec3::signedAngleBetween(const MexVec3& other) const
{
    MexVec3 cross;
    crossProduct(*this, other, cross);
    const float angle = std::atan2(cross.length(), dotProduct(other));
    bool negative;
    if (cross.z_ != 0.0f)
        negative = cross.z_ < 0.0f;
    else if (cross.x_ != 0.0f)
        negative = cross.x_ < 0.0f;
    else
        negative = cross.y_ < 0.0f;
    // (1,0,0) to (0,-1,0) has a cross z of -1 and gives -π/2; exactly opposite vectors have a zero
    // cross product and give +π.
    return negative ? -angle : angle;
}

std::ostream& operator<<(std::ostream& o, const MexVec3& v)
{
    return o << "( " << v.x() << ", " << v.y() << ", " << v.z() << " ) ";
}

// The three floats unframed.
void perWrite(PerOstream& out, const MexVec3& value)
{
    perWriteRaw(out, value.x_);
    perWriteRaw(out, value.y_);
    perWriteRaw(out, value.z_);
}

void perRead(PerIstream& in, MexVec3& value)
{
    // The raw reads must keep the order of perWrite's raw writes.
    perReadRaw(in, value.x_);
    perReadRaw(in, value.y_);
    perReadRaw(in, value.z_);
}
