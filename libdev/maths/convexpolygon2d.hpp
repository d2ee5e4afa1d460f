#pragma once
// A convex polygon holding its own vertices, with the outward expansion that grows an
// obstacle by a clearance.

#include <cstddef>
#include <iosfwd>

#include "containers/vector.hpp"
#include "maths/polygon2d.hpp"

class MexCircle2d;

class MexConvexPolygon2d : public MexPolygon2d
{
public:
    using PerBase = MexPolygon2d;

    explicit MexConvexPolygon2d(const ctl_vector<MexPoint2d>& points);
    // source with every edge moved outwards by distance; sharp corners are bevelled.
    MexConvexPolygon2d(const MexPolygon2d& source, float distance);
    ~MexConvexPolygon2d() override;

    const MexPoint2d& vertex(std::size_t i) const override { return vertices_[i]; }

    static const char* perClassName() { return "MexConvexPolygon2d"; }
    const char* perMostDerivedClassName() const override { return "MexConvexPolygon2d"; }
    const void* perMostDerivedAddress() const override { return this; }

    // Every turn strictly positive; fewer than three vertices are not.
    bool isClockwiseAndConvex() const;
    // No two different vertices within MexEpsilon of each other in both x and y.
    bool allVerticesDiscrete() const;
    // The distance to the nearest point of the boundary: edge gets its edge, onEdge whether that
    // point lies inside the edge rather than at its start vertex, inside whether p lies inside.
    float nearestEdgePoint(const MexPoint2d& p, unsigned& edge, bool& onEdge, bool& inside) const;
    // Mode 1 widens the circle by MexEpsilon, other modes narrow it.
    bool intersectsCircle(const MexCircle2d& circle, int mode) const;

private:
    ctl_vector<MexPoint2d> vertices_;
};

// The polygon's form, then " isClockwiseAndConvex " and " allVerticesDiscrete " with 1 or 0.
std::ostream& operator<<(std::ostream& o, const MexConvexPolygon2d& polygon);
