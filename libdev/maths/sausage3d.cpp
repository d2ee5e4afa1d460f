/*
 * Fits a capsule round a box, and prints and persists capsules as axis, then radius.
 */
#include "maths/sausage3d.hpp"
#include "persistence/persistence.hpp"

#include <cmath>
#include <ostream>

#include "maths/alignedbox3d.hpp"

MexSausage3d::MexSausage3d(const MexAlignedBox3d& box)
{
    const MexPoint3d& lo = box.minCorner();
    const MexPoint3d& hi = box.maxCorner();
    const float dx = hi.x() - lo.x();
    const float dy = hi.y() - lo.y();
    const float dz = hi.z() - lo.z();
    MexPoint3d c;
    box.centroid(c);

    if (dx > dz && dx > dy)
    {
        // The segment runs the box's full length through its centroid, so the rounded ends reach
        // beyond the box.
        axis_ = MexLine3d(MexPoint3d(lo.x(), c.y(), c.z()), MexPoint3d(hi.x(), c.y(), c.z()), -1.0f);
        // Half the diagonal of the cross-section, which just reaches the box's long edges: sides
        // of 10, 6 and 8 give a segment 10 long and a radius of 5.
        radius_ = std::sqrt(dy * dy + dz * dz) / 2.0f;
    }
    else if (dz < dy)
    {
        axis_ = MexLine3d(MexPoint3d(c.x(), lo.y(), c.z()), MexPoint3d(c.x(), hi.y(), c.z()), -1.0f);
        radius_ = std::sqrt(dz * dz + dx * dx) / 2.0f;
    }
    else
    {
        axis_ = MexLine3d(MexPoint3d(c.x(), c.y(), lo.z()), MexPoint3d(c.x(), c.y(), hi.z()), -1.0f);
        radius_ = std::sqrt(dx * dx + dy * dy) / 2.0f;
    }
}

std::ostream& operator<<(std::ostream& o, const MexSausage3d& sausage)
{
    return o << sausage.axis() << " " << sausage.radius();
}

void perWrite(PerOstream& out, const MexSausage3d& value)
{
    out << value.axis_ << value.radius_;
}

void perRead(PerIstream& in, MexSausage3d& value)
{
    in >> value.axis_ >> value.radius_;
}
