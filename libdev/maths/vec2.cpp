/*
 * Does the geometry and the text and saved forms of a two-float vector. normalise divides by the
 * length, so the vector must not be zero.
 */
#include "maths/vec2.hpp"
#include "persistence/persistence.hpp"

#include <cmath>
#include <ostream>

#include "maths/point2d.hpp"
#include "maths/radians.hpp"

MexVec2::MexVec2(const MexPoint2d& from, const MexPoint2d& to, float distance)
    : x_((to.x() - from.x()) / distance), y_((to.y() - from.y()) / distance)
{
}

float MexVec2::length() const
{
    return std::sqrt(x_ * x_ + y_ * y_);
}

void MexVec2::normalise()
{
    const float f = 1.0f / length();
    x_ *= f;
    y_ *= f;
}

float MexVec2::angleBetween(const MexVec2& other) const
{
    MexVec2 a = *this;
    MexVec2 b = other;
    a.normalise();
    b.normalise();
    // The cross product stands for the sine and the dot product for the cosine: (1,0) to (0,1) is
    // atan2(1, 0), a positive quarter turn.
    return std::atan2(a.x_ * b.y_ - a.y_ * b.x_, a.x_ * b.x_ + a.y_ * b.y_);
}

void MexVec2::rotate(const MexRadians& angle)
{
    const float c = std::cos(angle.asScalar());
    const float s = std::sin(angle.asScalar());
    // Both results need the old x_ and y_, so neither is stored until both are computed.
    const float x = c * x_ - s * y_;
    const float y = c * y_ + s * x_;
    x_ = x;
    y_ = y;
}

std::ostream& operator<<(std::ostream& o, const MexVec2& v)
{
    return o << "(" << v.x() << "," << v.y() << ")";
}

void perWrite(PerOstream& out, const MexVec2& value)
{
    out << value.x_ << value.y_;
}

void perRead(PerIstream& in, MexVec2& value)
{
    in >> value.x_ >> value.y_;
}
