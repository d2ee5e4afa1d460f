/*
 * Holds four points by value and hands them out by index, either to change or to read. Copying a
 * quad copies its points, so no two quads share a vertex.
 */
#pragma once
// Four points in space (a portal's aperture).

#include <iosfwd>

#include "maths/point3d.hpp"

class PerIstream;
class PerOstream;
class MexQuad3d
{
public:
    MexQuad3d() = default;
    MexQuad3d(const MexPoint3d& v0, const MexPoint3d& v1, const MexPoint3d& v2, const MexPoint3d& v3)
        : vertices_{v0, v1, v2, v3}
    {
    }
    MexQuad3d(const MexQuad3d&) = default;
    MexQuad3d& operator=(const MexQuad3d&) = default;

    // i from 0 to 3.
    MexPoint3d& vertex(int i) { return vertices_[i]; }
    const MexPoint3d& vertex(int i) const { return vertices_[i]; }

    static const char* perClassName() { return "MexQuad3d"; }
    friend void perWrite(PerOstream& out, const MexQuad3d& value);
    friend void perRead(PerIstream& in, MexQuad3d& value);

private:
    // Index order is also the persistent order, so reordering the elements changes what stored
    // quads mean.
    MexPoint3d vertices_[4];
};

std::ostream& operator<<(std::ostream& o, const MexQuad3d& quad);
