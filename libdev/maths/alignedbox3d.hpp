#pragma once
// An axis-aligned box in space, with two flags that its owners give a meaning.

#include <iosfwd>

#include "maths/point3d.hpp"

class PerIstream;
class PerOstream;
class MexLine3d;
class MexTransform3d;

class MexAlignedBox3d
{
public:
    // All corners 0, first flag set, second clear.
    MexAlignedBox3d();
    // The other constructors clear both flags.
    MexAlignedBox3d(const MexPoint3d& minCorner, const MexPoint3d& maxCorner);
    MexAlignedBox3d(float xMin, float yMin, float zMin, float xMax, float yMax, float zMax);
    // Corners centre ∓ size / 2.
    MexAlignedBox3d(const MexPoint3d& centre, float xSize, float ySize, float zSize);
    // The tight box of the eight corners of box mapped through t; the flags are box's.
    MexAlignedBox3d(const MexAlignedBox3d& box, const MexTransform3d& t);
    MexAlignedBox3d(const MexAlignedBox3d&) = default;
    MexAlignedBox3d& operator=(const MexAlignedBox3d&) = default;

    // A shared all-zero box with both flags clear.
    static const MexAlignedBox3d& zeroBox();

    const MexPoint3d& minCorner() const { return min_; }
    const MexPoint3d& maxCorner() const { return max_; }
    void setCorners(const MexPoint3d& minCorner, const MexPoint3d& maxCorner);
    bool firstFlag() const { return firstFlag_; }
    bool secondFlag() const { return secondFlag_; }
    void firstFlag(bool on) { firstFlag_ = on; }
    void secondFlag(bool on) { secondFlag_ = on; }

    void centroid(MexPoint3d& out) const;
    // Grows this box to enclose box mapped through t; flags untouched.
    void unite(const MexAlignedBox3d& box, const MexTransform3d& t);
    // Where the segment enters and leaves the box (distances from end 1, entry negative when end 1
    // is inside); widened by MexEpsilon when widen is true, narrowed otherwise. Entry and exit are
    // written only on a hit.
    bool intersects(const MexLine3d& line, float& entry, float& exit, bool widen) const;

    // The body, inside its owner's body: the corners as point objects, then each flag as one byte.
    void perWriteData(PerOstream& out) const;
    void perReadData(PerIstream& in);

private:
    MexPoint3d min_;
    MexPoint3d max_;
    bool firstFlag_ : 1;
    bool secondFlag_ : 1;
};

std::ostream& operator<<(std::ostream& o, const MexAlignedBox3d& box);
