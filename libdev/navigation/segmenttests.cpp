/*
 * Computes where a segment enters and leaves an upright cylinder, prism or wall. Each test first
 * rejects by height, then solves the problem on the ground plane, where the segment has length d,
 * and scales the result by L / d to distances along the segment itself. The cylinder and the prism
 * finally pass their span through heightBand, which trims it to the heights between bottom and
 * top. Entry and exit may already be written when a test fails, so they count only when it returns
 * true.
 */
#include "navigation/segmenttests.hpp"

#include "navigation/clearancegeometry.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/polygon2d.hpp"
#include "maths/vec2.hpp"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTolerance = 0.0001f;

// Touching counts as inside: a segment between heights 5 and 9 is not outside a band from 0 to 5.
bool outsideHeights(const MexPoint3d& A, const MexPoint3d& B, float bottom, float top)
{
    return std::min(A.z(), B.z()) > top || std::max(A.z(), B.z()) < bottom;
}

// Cuts [entry, exit] to the part of the segment whose height lies between bottom and top.
bool heightBand(const MexPoint3d& A, const MexPoint3d& B, float L, float bottom, float top, float& entry, float& exit)
{
    const float zA = A.z();
    const float dz = B.z() - zA;
    // A level segment is inside the band for the whole span or not at all, and dividing by dz
    // would fail.
    if (std::fabs(dz) < kTolerance)
        return bottom <= zA && zA <= top;
    const float z1 = zA + dz * entry / L;
    const float z2 = zA + dz * exit / L;
    float entryHeight;
    float exitHeight;
    if (z1 <= z2)
    {
        if (z2 < bottom || z1 > top)
            return false;
        entryHeight = std::max(z1, bottom);
        exitHeight = std::min(z2, top);
    }
    else
    {
        if (z2 > top || z1 < bottom)
            return false;
        // A falling segment comes in through the top and goes out through the bottom, so the
        // limits swap.
        entryHeight = std::min(z1, top);
        exitHeight = std::max(z2, bottom);
    }
    // Turns heights back into distances: rising from 0 to 10 over L = 20, a band from 2 to 6 gives
    // entry 4 and exit 12.
    entry = (entryHeight - zA) / dz * L;
    exit = (exitHeight - zA) / dz * L;
    return true;
}

float groundLength(const MexPoint3d& A, const MexPoint3d& B)
{
    const float dx = B.x() - A.x();
    const float dy = B.y() - A.y();
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

bool segmentThroughCylinder(const MexPoint3d& A, const MexPoint3d& B, float L, const MexPoint2d& centre, float radius,
                            float bottom, float top, float& entry, float& exit)
{
    if (outsideHeights(A, B, bottom, top))
        return false;
    const float d = groundLength(A, B);
    const float wx = centre.x() - A.x();
    const float wy = centre.y() - A.y();
    // A vertical segment is a single point on the ground and has no direction to divide by; it is
    // inside for its whole length or not at all.
    if (d < kTolerance)
    {
        if (wx * wx + wy * wy > radius * radius)
            return false;
        entry = 0.0f;
        exit = L;
    }
    else
    {
        const float ux = (B.x() - A.x()) / d;
        const float uy = (B.y() - A.y()) / d;
        // The distance of the centre from the segment's line. The test against the radius also
        // keeps the root below from going negative.
        const float p = std::fabs(uy * wx - ux * wy);
        if (p > radius)
            return false;
        const float along = ux * wx + uy * wy;
        const float h = std::sqrt(radius * radius - p * p);
        // With d = 10, the centre 5 along and 3 aside and a radius of 5, h is 4 and the span runs
        // from 1 to 9; for L = 12.5 that becomes 1.25 to 11.25.
        float s1 = along - h;
        float s2 = along + h;
        // The line meets the circle, but wholly behind A or beyond B.
        if (s2 < 0.0f || s1 > d)
            return false;
        s1 = std::max(s1, 0.0f);
        s2 = std::min(s2, d);
        entry = s1 * L / d;
        exit = std::min(s2 * L / d, L);
    }
    return heightBand(A, B, L, bottom, top, entry, exit);
}

bool segmentThroughPrism(const MexPoint3d& A, const MexPoint3d& B, float L, const MexPolygon2d& polygon, float bottom,
                         float top, float& entry, float& exit)
{
    if (outsideHeights(A, B, bottom, top))
        return false;
    const float d = groundLength(A, B);
    if (d < kTolerance)
    {
        if (!polygon.contains(MexPoint2d(A.x(), A.y())))
            return false;
        entry = 0.0f;
        exit = L;
        return heightBand(A, B, L, bottom, top, entry, exit);
    }
    const float ux = (B.x() - A.x()) / d;
    const float uy = (B.y() - A.y()) / d;
    const float nx = uy;
    const float ny = -ux;
    // Tells on which side of the line a vertex lies, with 0 for one within the tolerance of it.
    const auto classOf = [](float side) { return side > kTolerance ? 1 : (side < -kTolerance ? -1 : 0); };

    const std::size_t n = polygon.nVertices();
    if (n == 0)
        return false;
    float crossings[2];
    int found = 0;
    const MexPoint2d& first = polygon.vertex(0);
    // Vertex 0 only opens the round here; its own crossing is recorded when the loop comes to it
    // last.
    float previousSide = (first.x() - A.x()) * nx + (first.y() - A.y()) * ny;
    float previousAlong = (first.x() - A.x()) * ux + (first.y() - A.y()) * uy;
    int previousClass = classOf(previousSide);
    // From the last vertex down to the first, so that every edge is seen once.
    for (std::size_t i = n; i-- != 0 && found < 2;)
    {
        const MexPoint2d& v = polygon.vertex(i);
        const float side = (v.x() - A.x()) * nx + (v.y() - A.y()) * ny;
        const float along = (v.x() - A.x()) * ux + (v.y() - A.y()) * uy;
        const int vertexClass = classOf(side);
        // A vertex on the line counts once by itself, and the edges that meet there add nothing.
        if (vertexClass == 0)
            crossings[found++] = along;
        else if (previousClass != 0 && vertexClass == -previousClass)
            crossings[found++] = (previousAlong * side - previousSide * along) / (side - previousSide);
        previousSide = side;
        previousAlong = along;
        previousClass = vertexClass;
    }
    if (found == 0)
        return false;
    float s1 = crossings[0];
    // A single crossing is a touch at a corner and gives a span of no length.
    float s2 = found == 2 ? crossings[1] : crossings[0];
    if (s1 > s2)
        std::swap(s1, s2);
    if (s1 > d || s2 < 0.0f)
        return false;
    s1 = std::max(s1, 0.0f);
    s2 = std::min(s2, d);
    entry = std::max(s1 * L / d, 0.0f);
    exit = std::min(s2 * L / d, L);
    return heightBand(A, B, L, bottom, top, entry, exit);
}

bool segmentThroughWall(const MexPoint3d& A, const MexPoint3d& B, float L, const MexPoint2d& wallStart,
                        const MexPoint2d& wallEnd, float wallLength, float bottom, float top, float& entry,
                        float& exit)
{
    if (outsideHeights(A, B, bottom, top))
        return false;
    const float d = groundLength(A, B);
    // Neither a vertical segment nor a wall without length has a direction, so they never meet
    // here.
    if (d < kTolerance || wallLength <= 0.0f)
        return false;
    const MexVec2 u((B.x() - A.x()) / d, (B.y() - A.y()) / d);
    // A unit vector only if wallLength is the true distance between the wall's ends.
    const MexVec2 along((wallEnd.x() - wallStart.x()) / wallLength, (wallEnd.y() - wallStart.y()) / wallLength);
    float s = 0.0f;
    if (!raySegmentIntersection(MexPoint2d(A.x(), A.y()), u, d, wallStart, along, wallLength, s))
        return false;
    const float t = s * L / d;
    const float height = A.z() + (B.z() - A.z()) * t / L;
    if (height < bottom || height > top)
        return false;
    // The wall has no thickness, so the segment enters and leaves at the same distance.
    entry = t;
    exit = t;
    return true;
}
