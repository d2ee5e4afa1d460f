/*
 * Computes activation boxes, nearest points and random points for discs, segments and sets of
 * areas. The constructors, and add for a set, work out the box from the shape and its extent; the
 * point methods then use the shape alone. A set passes each request on to its members, which it
 * owns.
 */
#include "world/soundsourcearea.hpp"

#include "maths/circle2d.hpp"

#include <algorithm>
#include <cmath>

float SndSourceArea::nextFraction()
{
    return static_cast<float>(random_.next()) / static_cast<float>(MexBasicRandom::range());
}

SndSourceCircle::SndSourceCircle(const MexPoint2d& centre, float radius, float extent)
    : centre_(centre), radius_(radius)
{
    // A negative radius gives an inverted box that holds no point.
    const float reach = radius + extent;
    // Centre (10, 20), radius 3 and extent 5 give a box from (2, 12) to (18, 28).
    box_ = MexAlignedBox2d(centre.x() - reach, centre.y() - reach, centre.x() + reach, centre.y() + reach);
}

MexPoint2d SndSourceCircle::nearestPoint(const MexPoint2d& point)
{
    const float dx = point.x() - centre_.x();
    const float dy = point.y() - centre_.y();
    const float length = std::sqrt(dx * dx + dy * dy);
    // Guards the division below for a point at the centre, which is its own nearest point.
    if (!(length > 0.0001f))
        return point;
    // Inside the disc k is 1 and the point comes back unchanged. With radius 5 and a point 10
    // away, k is 0.5, which lands on the rim.
    const float k = std::min(length, radius_) / length;
    return MexPoint2d(centre_.x() + dx * k, centre_.y() + dy * k);
}

MexPoint2d SndSourceCircle::randomPoint()
{
    MexPoint2d point;
    MexCircle2d(centre_, radius_).randomPoint(point);
    return point;
}

SndSourceLine::SndSourceLine(const MexPoint2d& end1, const MexPoint2d& end2, float extent)
    : end1_(end1), end2_(end2)
{
    // The ends may come in either order, hence the min and max per axis.
    box_ = MexAlignedBox2d(std::min(end1.x(), end2.x()) - extent, std::min(end1.y(), end2.y()) - extent,
                           std::max(end1.x(), end2.x()) + extent, std::max(end1.y(), end2.y()) + extent);
}

MexPoint2d SndSourceLine::nearestPoint(const MexPoint2d& point)
{
    const float dx = end2_.x() - end1_.x();
    const float dy = end2_.y() - end1_.y();
    const float lengthSquared = dx * dx + dy * dy;
    float t = 0.0f;
    // Projects the point onto the segment: for (0, 0) to (10, 0) and the point (4, 3), t is 40 /
    // 100 = 0.4, giving (4, 0). The clamp stops at the ends, and a segment without length gives
    // its first end.
    if (lengthSquared > 0.0f)
        t = std::clamp(((point.x() - end1_.x()) * dx + (point.y() - end1_.y()) * dy) / lengthSquared, 0.0f, 1.0f);
    return MexPoint2d(end1_.x() + t * dx, end1_.y() + t * dy);
}

MexPoint2d SndSourceLine::randomPoint()
{
    const float t = nextFraction();
    return MexPoint2d(end1_.x() + t * (end2_.x() - end1_.x()), end1_.y() + t * (end2_.y() - end1_.y()));
}

SndSourceAreaSet::~SndSourceAreaSet()
{
    for (SndSourceArea* pArea : areas_)
        delete pArea;
}

void SndSourceAreaSet::add(SndSourceArea* pArea)
{
    // The box is read once, here. The union also covers gaps between members, so a listener
    // between two distant discs activates the set.
    const MexAlignedBox2d& box = pArea->activationBox();
    // The first member's box starts the set's, so that the set need not reach the origin.
    if (areas_.empty())
        box_ = box;
    else
        box_ = MexAlignedBox2d(std::min(box_.xMin(), box.xMin()), std::min(box_.yMin(), box.yMin()),
                               std::max(box_.xMax(), box.xMax()), std::max(box_.yMax(), box.yMax()));
    areas_.push_back(pArea);
}

MexPoint2d SndSourceAreaSet::nearestPoint(const MexPoint2d& point)
{
    MexPoint2d nearest = point;
    float best = 0.0f;
    bool any = false;
    for (SndSourceArea* pArea : areas_)
    {
        const MexPoint2d candidate = pArea->nearestPoint(point);
        const float dx = candidate.x() - point.x();
        const float dy = candidate.y() - point.y();
        const float d = dx * dx + dy * dy;
        // On a tie the earlier member wins. An empty set returns the point it was given.
        if (!any || d < best)
        {
            nearest = candidate;
            best = d;
            any = true;
        }
    }
    return nearest;
}

MexPoint2d SndSourceAreaSet::randomPoint()
{
    if (areas_.empty())
        return MexPoint2d();
    // Members are equally likely whatever their size. With 3 members, 0.5 gives index 1; a
    // fraction of 1 would give 3, which the min brings back to 2.
    const std::size_t index =
        std::min(static_cast<std::size_t>(std::floor(nextFraction() * static_cast<float>(areas_.size()))),
                 areas_.size() - 1);
    return areas_[index]->randomPoint();
}
