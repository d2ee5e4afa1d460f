/*
 * Tests and clips rectangles held as a corner and a size, working through their far edges.
 */
#include "maths/intrectangle.hpp"

#include <algorithm>
#include <ostream>

bool MexIntRectangle::intersects(const MexIntRectangle& other) const
{
    // Spans 0 to 10 and 10 to 20 only touch, so they do not intersect.
    return other.x_ < x_ + width_ && other.y_ < y_ + height_ && x_ < other.x_ + other.width_
           && y_ < other.y_ + other.height_;
}

void MexIntRectangle::intersectWith(const MexIntRectangle& other)
{
    // Both far edges must be taken before x_ and y_ are overwritten, because they depend on the
    // old corner.
    const std::int32_t right = std::min(x_ + width_, other.x_ + other.width_);
    const std::int32_t bottom = std::min(y_ + height_, other.y_ + other.height_);
    x_ = std::max(x_, other.x_);
    y_ = std::max(y_, other.y_);
    width_ = right - x_;
    height_ = bottom - y_;
}

std::ostream& operator<<(std::ostream& o, const MexIntRectangle& r)
{
    return o << "(" << r.x() << "," << r.y() << "," << r.width() << "," << r.height() << ")";
}
