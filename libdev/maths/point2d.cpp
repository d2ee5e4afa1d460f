/*
 * Builds plane points by dropping z or by blending, and streams them as x then y.
 */
#include "maths/point2d.hpp"
#include "persistence/persistence.hpp"

#include <ostream>

#include "maths/point3d.hpp"

MexPoint2d::MexPoint2d(const MexPoint3d& p) : x_(p.x()), y_(p.y()) {}

// t is not limited: x values 2 and 6 give 3 at t = 0.25 and 10 at t = 2.
MexPoint2d::MexPoint2d(const MexPoint2d& a, const MexPoint2d& b, float t)
    : x_((1.0f - t) * a.x_ + t * b.x_), y_((1.0f - t) * a.y_ + t * b.y_)
{
}

std::ostream& operator<<(std::ostream& o, const MexPoint2d& p)
{
    return o << "(" << p.x() << "," << p.y() << ")";
}

void perWrite(PerOstream& out, const MexPoint2d& value)
{
    out << value.x_ << value.y_;
}

void perRead(PerIstream& in, MexPoint2d& value)
{
    in >> value.x_ >> value.y_;
}
