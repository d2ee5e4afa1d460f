/*
 * Treats a fixed point with a radius as a target, reading its centre from the stored transform for
 * each geometric query. Distances are horizontal and go to the centre, placement uses a sphere,
 * and sweeps use an upright cylinder.
 */
#include "navigation/pointtarget.hpp"

#include "navigation/segmenttests.hpp"

#include "maths/line3d.hpp"
#include "maths/point2d.hpp"

#include <cmath>

NavPointTarget::NavPointTarget(const MexPoint3d& point, float radius) : transform_(point), radius_(radius) {}

MexPoint3d NavPointTarget::aimOffset() const
{
    return MexPoint3d(0.0f, 0.0f, 0.0f);
}

void NavPointTarget::verticalExtent(float& bottom, float& top) const
{
    bottom = radius_;
    top = radius_;
}

float NavPointTarget::edgeDistanceSquared(const MexPoint3d& from, float reach, float /*heightLimit*/) const
{
    return edgeDistanceSquared(from, reach);
}

float NavPointTarget::edgeDistanceSquared(const MexPoint3d& from, float /*reach*/) const
{
    const MexPoint3d centre = transform_.position();
    const float dx = centre.x() - from.x();
    const float dy = centre.y() - from.y();
    return dx * dx + dy * dy;
}

NavTarget::Placement NavPointTarget::classifyPoint(const MexPoint3d& point, float& depth) const
{
    const MexPoint3d centre = transform_.position();
    const float distance = centre.euclideanDistance(point);
    // A point exactly on the sphere is not inside, and depth is then left unwritten.
    if (distance < radius_)
    {
        depth = radius_ - distance;
        return INSIDE;
    }
    // With the centre at height 10 and radius 2, a point at 12.5 is above, while one at 11 but 5
    // to the side is beside.
    if (point.z() > centre.z() + radius_)
        return ABOVE;
    if (point.z() < centre.z() - radius_)
        return BELOW;
    return BESIDE;
}

bool NavPointTarget::sweepTest(const MexLine3d& segment, float& entry, float& exit) const
{
    const MexPoint3d centre = transform_.position();
    return segmentThroughCylinder(segment.end1(), segment.end2(), segment.length(), MexPoint2d(centre.x(), centre.y()),
                                  radius_, centre.z() - radius_, centre.z() + radius_, entry, exit);
}
