/*
 * Tests two circles for overlap, prints a circle and saves or loads it as centre, then radius.
 */
#include "maths/circle2d.hpp"
#include "persistence/persistence.hpp"

#include <ostream>

#include "maths/epsilon.hpp"
#include "base/debugprint.hpp"

// Compares squared distances, so no square root is needed. Circles of radius 1 and 2 with centres
// 3 apart intersect in TOUCHING mode but not in STRICT.
bool MexCircle2d::intersects(const MexCircle2d& other, int mode) const
{
    float s = radius_ + other.radius_;
    s += mode == TOUCHING ? MexEpsilon::instance() : -MexEpsilon::instance();
    return s * s > centre_.sqrDistance(other.centre_);
}

std::ostream& operator<<(std::ostream& o, const MexCircle2d& circle)
{
    o << "MexCircle2d ";
    baseWriteAddress(o, &circle);
    return o << circle.centre() << " " << circle.radius();
}

void MexCircle2d::perWriteData(PerOstream& out) const
{
    // perReadData must read these fields in this same order.
    out << centre_ << radius_;
}

void MexCircle2d::perReadData(PerIstream& in)
{
    in >> centre_ >> radius_;
}

void perWrite(PerOstream& out, const MexCircle2d& value)
{
    value.perWriteData(out);
}

void perRead(PerIstream& in, MexCircle2d& value)
{
    value.perReadData(in);
}
