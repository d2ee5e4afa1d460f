/*
 * Builds planar boxes from corners, sizes or a centre, tests them against points, boxes and
 * circles, and streams them. The queries compare the min and max corners directly and rely on min
 * not exceeding max on either axis, yet only the two-point constructor sorts its input. The flag
 * plays no part in the geometry and is just printed and persisted.
 */
#include "maths/alignedbox2d.hpp"
#include "persistence/persistence.hpp"

#include <algorithm>
#include <ostream>

#include "maths/circle2d.hpp"
#include "maths/epsilon.hpp"

MexAlignedBox2d::MexAlignedBox2d(const MexPoint2d& p1, const MexPoint2d& p2)
    : min_(std::min(p1.x(), p2.x()), std::min(p1.y(), p2.y())),
      max_(std::max(p1.x(), p2.x()), std::max(p1.y(), p2.y()))
{
}

MexAlignedBox2d::MexAlignedBox2d(const MexPoint2d& minCorner, double xSize, double ySize)
    : min_(minCorner),
      max_(static_cast<float>(minCorner.x() + xSize), static_cast<float>(minCorner.y() + ySize))
{
}

MexAlignedBox2d::MexAlignedBox2d(float xMin, float yMin, float xMax, float yMax) : min_(xMin, yMin), max_(xMax, yMax)
{
}

MexAlignedBox2d::MexAlignedBox2d(const MexPoint2d& centre, float halfSize)
    : min_(centre.x() - halfSize, centre.y() - halfSize), max_(centre.x() + halfSize, centre.y() + halfSize)
{
}

void MexAlignedBox2d::setCorners(const MexPoint2d& minCorner, const MexPoint2d& maxCorner)
{
    min_ = minCorner;
    max_ = maxCorner;
}

bool MexAlignedBox2d::contains(const MexPoint2d& p) const
{
    return min_.x() <= p.x() && p.x() <= max_.x() && min_.y() <= p.y() && p.y() <= max_.y();
}

bool MexAlignedBox2d::intersects(const MexAlignedBox2d& other, bool widen) const
{
    // A negative e demands real overlap: for x ranges 0 to 1 and 1 to 2 the first test becomes 1 -
    // e >= 1 and fails.
    const float e = widen ? MexEpsilon::instance() : -MexEpsilon::instance();
    return max_.x() + e >= other.min_.x() && max_.y() + e >= other.min_.y() && min_.x() - e <= other.max_.x()
           && min_.y() - e <= other.max_.y();
}

void MexAlignedBox2d::unite(const MexAlignedBox2d& other)
{
    // A default box is the point (0, 0), not an empty box, so uniting into one keeps the origin
    // inside.
    min_.set(std::min(min_.x(), other.min_.x()), std::min(min_.y(), other.min_.y()));
    max_.set(std::max(max_.x(), other.max_.x()), std::max(max_.y(), other.max_.y()));
}

float MexAlignedBox2d::sqrEuclideanDistance(const MexPoint2d& p) const
{
    // Each axis adds its overshoot past the nearer side: box (0, 0) to (2, 2) and point (5, -4)
    // give 9 + 16 = 25.
    float dx = 0.0f;
    if (p.x() > max_.x())
        dx = p.x() - max_.x();
    else if (p.x() < min_.x())
        dx = min_.x() - p.x();
    float dy = 0.0f;
    if (p.y() > max_.y())
        dy = p.y() - max_.y();
    else if (p.y() < min_.y())
        dy = min_.y() - p.y();
    return dx * dx + dy * dy;
}

bool mexBoxIntersectsCircle(const MexAlignedBox2d& box, const MexCircle2d& circle)
{
    const float x = circle.centre().x();
    const float y = circle.centre().y();
    const float r = circle.radius();
    return box.xMin() <= x + r && box.xMax() >= x - r && box.yMin() <= y + r && box.yMax() >= y - r;
}

std::ostream& operator<<(std::ostream& o, const MexAlignedBox2d& box)
{
    return o << box.minCorner() << " " << box.maxCorner() << " " << box.flag();
}

void perWrite(PerOstream& out, const MexAlignedBox2d& value)
{
    // perRead takes the fields in this same order.
    out << value.min_ << value.max_ << value.flag_;
}

void perRead(PerIstream& in, MexAlignedBox2d& value)
{
    in >> value.min_ >> value.max_ >> value.flag_;
}
