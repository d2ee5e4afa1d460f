/*
 * Builds boxes in space, carries them through transforms, intersects them with line segments and
 * persists them. The transforming constructor and unite share one helper that finds the mapped
 * bounds without visiting eight corners. The segment test works on distances along the line's unit
 * direction, measured from end 1. Corners are stored as given, so callers must pass min not above
 * max for the results to hold.
 */
#include "maths/alignedbox3d.hpp"
#include <cstdint>
#include "persistence/persistence.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "maths/epsilon.hpp"
#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"

MexAlignedBox3d::MexAlignedBox3d() : firstFlag_(true), secondFlag_(false) {}

MexAlignedBox3d::MexAlignedBox3d(const MexPoint3d& minCorner, const MexPoint3d& maxCorner)
    : min_(minCorner), max_(maxCorner), firstFlag_(false), secondFlag_(false)
{
}

MexAlignedBox3d::MexAlignedBox3d(float xMin, float yMin, float zMin, float xMax, float yMax, float zMax)
    : min_(xMin, yMin, zMin), max_(xMax, yMax, zMax), firstFlag_(false), secondFlag_(false)
{
}

MexAlignedBox3d::MexAlignedBox3d(const MexPoint3d& centre, float xSize, float ySize, float zSize)
    : min_(centre.x() - xSize / 2.0f, centre.y() - ySize / 2.0f, centre.z() - zSize / 2.0f),
      max_(centre.x() + xSize / 2.0f, centre.y() + ySize / 2.0f, centre.z() + zSize / 2.0f), firstFlag_(false),
      secondFlag_(false)
{
}

namespace
{
// The bounding box of the eight corners of box mapped through t.
void mappedBounds(const MexAlignedBox3d& box, const MexTransform3d& t, MexPoint3d& lo, MexPoint3d& hi)
{
    // Only the min corner goes through the full transform, which brings in the translation; the
    // box's edges then need just the matrix elements.
    MexPoint3d p0 = box.minCorner();
    t.transform(p0);
    const float size[3] = {box.maxCorner().x() - box.minCorner().x(), box.maxCorner().y() - box.minCorner().y(),
                           box.maxCorner().z() - box.minCorner().z()};
    const float base[3] = {p0.x(), p0.y(), p0.z()};
    float low[3];
    float high[3];
    for (int j = 0; j < 3; ++j)
    {
        float negative = 0.0f;
        float positive = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            // Edge i moves output axis j by this term. Negative terms can only lower the minimum
            // and positive ones only raise the maximum, so summing them apart gives the extremes
            // over all corners. With base 5 and terms -2, 3 and 0, the axis runs from 3 to 8.
            const float term = size[i] * t.element(i, j);
            if (term < 0.0f)
                negative += term;
            else
                positive += term;
        }
        low[j] = base[j] + negative;
        high[j] = base[j] + positive;
    }
    lo.set(low[0], low[1], low[2]);
    hi.set(high[0], high[1], high[2]);
}
} // namespace

MexAlignedBox3d::MexAlignedBox3d(const MexAlignedBox3d& box, const MexTransform3d& t)
    : firstFlag_(box.firstFlag_), secondFlag_(box.secondFlag_)
{
    mappedBounds(box, t, min_, max_);
}

const MexAlignedBox3d& MexAlignedBox3d::zeroBox()
{
    static const MexAlignedBox3d box(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    return box;
}

void MexAlignedBox3d::setCorners(const MexPoint3d& minCorner, const MexPoint3d& maxCorner)
{
    min_ = minCorner;
    max_ = maxCorner;
}

void MexAlignedBox3d::centroid(MexPoint3d& out) const
{
    out.set((min_.x() + max_.x()) / 2.0f, (min_.y() + max_.y()) / 2.0f, (min_.z() + max_.z()) / 2.0f);
}

void MexAlignedBox3d::unite(const MexAlignedBox3d& box, const MexTransform3d& t)
{
    MexPoint3d lo;
    MexPoint3d hi;
    // The mapped bounds go into locals because the old corners are still needed for the min and
    // max below.
    mappedBounds(box, t, lo, hi);
    min_.set(std::min(min_.x(), lo.x()), std::min(min_.y(), lo.y()), std::min(min_.z(), lo.z()));
    max_.set(std::max(max_.x(), hi.x()), std::max(max_.y(), hi.y()), std::max(max_.z(), hi.z()));
}

bool MexAlignedBox3d::intersects(const MexLine3d& line, float& entry, float& exit, bool widen) const
{
    const float epsilon = MexEpsilon::instance();
    MexVec3 direction;
    line.unitDirectionVector(direction);
    const float d[3] = {direction.x(), direction.y(), direction.z()};
    const MexPoint3d& start = line.end1();
    const float s0[3] = {start.x(), start.y(), start.z()};
    const float length = line.length();

    const float e = widen ? epsilon : -epsilon;
    const float lo[3] = {min_.x(), min_.y(), min_.z()};
    const float hi[3] = {max_.x(), max_.y(), max_.z()};

    int found = 0;
    float sMin = 0.0f;
    float sMax = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        // A line nearly parallel to this pair of faces is skipped, which avoids dividing by a tiny
        // component; the faces of the other axes decide the hit.
        if (!(std::fabs(d[k]) > epsilon))
            continue;
        const float faces[2] = {lo[k], hi[k]};
        for (float f : faces)
        {
            // Distance from end 1 to the face's plane. For a box from 0 to 1 on each axis, a start
            // of (-1, 0.5, 0.5) and direction (1, 0, 0), the x faces give 1 and 2.
            const float s = (f - s0[k]) / d[k];
            bool inside = true;
            for (int other = 0; other < 3 && inside; ++other)
            {
                if (other == k)
                    continue;
                const float v = s0[other] + s * d[other];
                // The crossing point must lie within the face's other two ranges. The tolerance
                // moves these limits but not the plane itself, so entry and exit are measured to
                // the true faces.
                inside = lo[other] - e < v && v < hi[other] + e;
            }
            if (!inside)
                continue;
            if (found == 0)
                sMin = sMax = s;
            else
                sMin = std::min(sMin, s), sMax = std::max(sMax, s);
            ++found;
        }
    }

    // The loop treats the line as endless; this cuts it to the segment by rejecting boxes wholly
    // behind end 1 or beyond end 2. The distances are not clamped: in the example above, a segment
    // of length 1.5 still reports an exit of 2.
    if (found == 0 || sMax <= -e || sMin >= length + e)
        return false;
    entry = sMin;
    exit = sMax;
    return true;
}

std::ostream& operator<<(std::ostream& o, const MexAlignedBox3d& box)
{
    return o << box.minCorner() << box.maxCorner() << box.firstFlag() << " " << box.secondFlag();
}

void MexAlignedBox3d::perWriteData(PerOstream& out) const
{
    out << min_ << max_;
    // Bit-fields have no address, so each flag is copied to a byte that write can point to.
    const std::uint8_t first = firstFlag_ ? 1 : 0;
    const std::uint8_t second = secondFlag_ ? 1 : 0;
    out.write(&first, 1);
    out.write(&second, 1);
}

void MexAlignedBox3d::perReadData(PerIstream& in)
{
    in >> min_ >> max_;
    std::uint8_t flags[2] = {0, 0};
    in.readBytes(flags, 2);
    // Any non-zero byte counts as set.
    firstFlag_ = flags[0] != 0;
    secondFlag_ = flags[1] != 0;
}
