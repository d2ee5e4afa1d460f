/*
 * Fits a sphere round a box, grows it over other spheres, and prints and persists it. The
 * persistence friends pass on to the member body functions, which an owner can also call itself.
 */
#include "maths/sphere3d.hpp"
#include "persistence/persistence.hpp"

#include <algorithm>
#include <ostream>

#include "maths/alignedbox3d.hpp"

MexSphere3d::MexSphere3d(const MexAlignedBox3d& box)
{
    box.centroid(centre_);
    radius_ = box.minCorner().euclideanDistance(box.maxCorner()) / 2.0f;
}

void MexSphere3d::enclose(const MexSphere3d& other)
{
    enclose(other.centre_, other.radius_);
}

void MexSphere3d::enclose(const MexPoint3d& p, float r)
{
    // The far side of the other sphere counts: radius 2 at distance 5 needs 7. max keeps the
    // radius from shrinking.
    radius_ = std::max(radius_, centre_.euclideanDistance(p) + r);
}

std::ostream& operator<<(std::ostream& o, const MexSphere3d& sphere)
{
    return o << sphere.centre() << sphere.radius();
}

void MexSphere3d::perWriteData(PerOstream& out) const
{
    out << centre_ << radius_;
}

void MexSphere3d::perReadData(PerIstream& in)
{
    in >> centre_ >> radius_;
}

void perWrite(PerOstream& out, const MexSphere3d& value)
{
    value.perWriteData(out);
}

void perRead(PerIstream& in, MexSphere3d& value)
{
    value.perReadData(in);
}
