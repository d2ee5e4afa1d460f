/*
 * Measures and samples a plane segment; the distance-based methods go through length, which fills
 * the mutable cache on first use.
 */
#include "maths/line2d.hpp"

#include <cmath>
#include <ostream>

float MexLine2d::length() const
{
    // Coincident ends give 0, which is also the unset mark, so their length is simply computed
    // again each time.
    if (length_ == 0.0f)
        length_ = std::sqrt(end1_.sqrDistance(end2_));
    return length_;
}

void MexLine2d::unitDirectionVector(MexVec2& out) const
{
    out = MexVec2(end1_, end2_, length());
}

void MexLine2d::pointAtDistance(float d, MexPoint2d& out) const
{
    MexVec2 u;
    unitDirectionVector(u);
    out.set(end1_.x() + d * u.x(), end1_.y() + d * u.y());
}

float MexLine2d::projectionParameter(const MexPoint2d& p) const
{
    const float l = length();
    const float dot = (p.x() - end1_.x()) * (end2_.x() - end1_.x()) + (p.y() - end1_.y()) * (end2_.y() - end1_.y());
    // The result is not clamped: for ends (0,0) and (4,0), p (1,3) gives 4 / 16 = 0.25, and p
    // (8,0) gives 2.
    return dot / (l * l);
}

void MexLine2d::pointAtParameter(double t, MexPoint2d& out) const
{
    out.set(static_cast<float>((1.0 - t) * end1_.x() + t * end2_.x()),
            static_cast<float>((1.0 - t) * end1_.y() + t * end2_.y()));
}

std::ostream& operator<<(std::ostream& o, const MexLine2d& line)
{
    return o << line.end1() << " " << line.end2();
}
