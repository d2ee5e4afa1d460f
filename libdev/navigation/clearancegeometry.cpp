/*
 * Does the plane geometry of moving a disc past discs, segments and convex polygons: where a sweep
 * first touches, which directions pass a shape, how far it is out of one, and what outline
 * surrounds it. The common idea is to shrink the moving disc to its centre and grow the obstacle
 * by the radius. Directions are unit vectors, so ray parameters are distances. A sweep that starts
 * in overlap is blocked at distance 0 when it heads further in and let through when it heads out,
 * so a body can always leave. The small vector helpers and the circle root finder serve nearly all
 * of it.
 */
#include "navigation/clearancegeometry.hpp"

#include "maths/convexpolygon2d.hpp"
#include "maths/epsilon.hpp"
#include "maths/polygon2d.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kTolerance = MexEpsilon::instance();
// Stands for an endless ray; crossings farther away than this are not found.
constexpr float kLongRay = 1000000.0f;

struct V
{
    float x;
    float y;
};

V sub(const MexPoint2d& a, const MexPoint2d& b) { return {a.x() - b.x(), a.y() - b.y()}; }
V vec(const MexVec2& v) { return {v.x(), v.y()}; }
float dot(V a, V b) { return a.x * b.x + a.y * b.y; }
// Positive when b points counter-clockwise of a: (1, 0) with (0, 1) gives 1. The left and right
// tests below rest on this sign.
float cross(V a, V b) { return a.x * b.y - a.y * b.x; }
float sqr(V a) { return dot(a, a); }
MexVec2 unit(V a)
{
    const float length = std::sqrt(sqr(a));
    // A zero vector has no direction, so (1, 0) is given instead of dividing by zero.
    return length > 0.0f ? MexVec2(a.x / length, a.y / length) : MexVec2(1.0f, 0.0f);
}
MexPoint2d along(const MexPoint2d& p, V d, float t) { return MexPoint2d(p.x() + t * d.x, p.y() + t * d.y); }

// Tangents from p to the circle (c, R) seen from outside it: the direction to the centre turned
// counter-clockwise, then clockwise, by the tangent angle. False when p is inside.
bool outsideTangents(const MexPoint2d& p, float R, const MexPoint2d& c, MexVec2& d1, MexVec2& d2, float& length)
{
    const V w = sub(c, p);
    const float q = sqr(w);
    // The second condition keeps q from being a zero divisor when p is on the centre of a circle
    // of radius 0.
    if (q - R * R < 0.0f || q <= 0.0f)
        return false;
    const float e = std::sqrt(q - R * R);
    // This turns w by the angle whose sine is R / |w| and cosine e / |w|. For a centre 5 ahead on
    // the x axis and R 3, e is 4 and the directions are (0.8, 0.6) and (0.8, -0.6).
    d1.set((w.x * e - w.y * R) / q, (w.y * e + w.x * R) / q);
    d2.set((w.x * e + w.y * R) / q, (w.y * e - w.x * R) / q);
    length = e;
    return true;
}

// The first t ≥ 0 at which o + t·d lies within r of centre; the entry may be negative when o
// already lies inside. False when the line misses the circle.
bool rayCircleRoots(V w, V d, float r, float& e1, float& e2)
{
    // w = centre − o.
    const float m = dot(w, d);
    // d must have length 1. With w (5, 0), d (1, 0) and r 2, m is 5 and disc 4, so the line enters
    // at 3 and leaves at 7.
    const float disc = m * m - sqr(w) + r * r;
    if (disc < 0.0f)
        return false;
    const float h = std::sqrt(disc);
    e1 = m - h;
    e2 = m + h;
    return true;
}

// Values of one polygon edge worked out in the first pass of the polygon sweep and used again in
// its second.
struct EdgeScratch
{
    V unit;
    V fromStart; // origin − edge start
    // How far ahead of the origin the edge's start lies, measured along the motion; negative when
    // behind.
    float alongMotion;
    // The origin's foot on the edge line, measured from the edge's start.
    float alongEdge;
    float sqrToStart;
};

const MexPoint2d& nextVertexOf(const MexPolygon2d& polygon, std::size_t i)
{
    return polygon.vertex(i + 1 == polygon.nVertices() ? 0 : i + 1);
}

float edgeLengthOf(const MexPolygon2d& polygon, std::size_t i)
{
    return std::sqrt(polygon.vertex(i).sqrDistance(nextVertexOf(polygon, i)));
}

// One buffer is shared by all polygon sweeps to avoid allocating each time. Its contents last
// until the next sweep clears it, so sweeps must not nest or run in parallel.
ctl_vector<EdgeScratch>& polygonScratch()
{
    static ctl_vector<EdgeScratch> scratch;
    return scratch;
}
} // namespace

bool sweepDiscAgainstDisc(const MexPoint2d& o, const MexVec2& d, float L, float r, const MexPoint2d& c, float s,
                          float& distance)
{
    const float R = r + s;
    const V w = sub(c, o);
    const V dv = vec(d);
    const float side = cross(dv, w);
    const float ahead = dot(dv, w);
    // A line that just grazes the grown circle is no hit. A centre level with or behind the start
    // is none either, even in overlap, which lets a disc move away. Past this test the root below
    // has a positive argument.
    if (side >= R || side <= -R || ahead >= L + R || ahead <= 0.0f)
        return false;
    const float h = std::sqrt(R * R - side * side);
    // With r and s both 1 and the centre 5 straight ahead, R and h are 2 and the entry is at 3.
    const float entry = ahead - h;
    if (entry >= 0.0f)
    {
        if (entry >= L)
            return false;
        distance = entry;
        return true;
    }
    if (ahead + h > 0.0f)
    {
        // The start is already in overlap and the motion still heads towards the centre.
        distance = 0.0f;
        return true;
    }
    return false;
}

// The obstacle becomes the area within r of the segment: a strip with a round cap at each end. u
// must be the unit vector from a to b and S their distance. The line of the strip is solved first,
// and roots that fall beyond an end are replaced by those of its cap.
bool sweepDiscAgainstSegment(const MexPoint2d& o, const MexVec2& d, float L, float r, const MexPoint2d& a,
                             const MexPoint2d& b, const MexVec2& u, float S, float& distance)
{
    const V dv = vec(d);
    const V uv = vec(u);
    const V wa = sub(a, o);
    const V wb = sub(b, o);
    const float sideA = cross(dv, wa);
    const float sideB = cross(dv, wb);
    // Both ends lie at least r off the same side of the path, so the segment between them does
    // too.
    if ((sideA >= r && sideB >= r) || (sideA <= -r && sideB <= -r))
        return false;
    const float alongA = dot(wa, dv);
    const float alongB = dot(wb, dv);
    if ((alongA <= 0.0f && alongB <= 0.0f) || (alongA >= L + r && alongB >= L + r))
        return false;

    // Decides a start in overlap. m tells to which side of the segment the motion goes, with its
    // sign turned when the origin is on the right, so negative means towards the segment. From (2,
    // 0.5) above a segment on the x axis, going down gives -1 and is blocked at 0; going up gives
    // 1 and is free.
    const auto overlapRule = [&]() {
        float m = cross(uv, dv);
        if (cross(wa, uv) < 0.0f)
            m = -m;
        if (m < 0.0f)
        {
            distance = 0.0f;
            return true;
        }
        return false;
    };

    const float ud = dot(uv, dv);
    // For a motion parallel to the segment qa below would be near zero, and it is a divisor. The
    // side offset is then constant and the first contact is with the nearer cap.
    if (std::fabs(cross(dv, uv)) < kTolerance)
    {
        const float lo = std::min(alongA, alongB);
        const float hi = std::max(alongA, alongB);
        // h is half the chord the path cuts through a cap: with r 5 and offset 3 it is 4, so an
        // end 10 ahead is touched at 6.
        const float hh = r * r - sideA * sideA;
        const float h = hh > 0.0f ? std::sqrt(hh) : 0.0f;
        if (hi <= -h || lo >= L + h)
            return false;
        if (lo <= h)
            return overlapRule();
        distance = lo - h;
        return true;
    }

    // Solves for the moments when the centre is exactly r from the endless line through the
    // segment. For a wall at x = 5 from y = -5 to 5, a start at (0, 0) heading along x and r 1,
    // the terms are 1, -10 and 24 and the roots 4 and 6.
    const float wu = dot(wa, uv);
    const float qa = 1.0f - ud * ud;
    const float qb = 2.0f * (wu * ud - dot(wa, dv));
    const float qc = sqr(wa) - wu * wu - r * r;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    float t[2] = {(-qb - root) / (2.0f * qa), (-qb + root) / (2.0f * qa)};
    bool nearEnd[2] = {false, false};
    for (int i = 0; i != 2; ++i)
    {
        // The foot of the centre on the segment at that moment; outside 0 to S the contact belongs
        // to the cap of the end passed.
        const float sAlong = t[i] * ud - wu;
        if (sAlong >= 0.0f && sAlong <= S)
            continue;
        const V w = sAlong < 0.0f ? wa : wb;
        float e1 = 0.0f;
        float e2 = 0.0f;
        if (!rayCircleRoots(w, dv, r, e1, e2))
            return false;
        if (e1 >= 0.0f)
            t[i] = e1;
        else if (e2 >= 0.0f)
            nearEnd[i] = true;
        else
            t[i] = e2;
    }
    if (t[0] > t[1])
    {
        std::swap(t[0], t[1]);
        std::swap(nearEnd[0], nearEnd[1]);
    }
    // Entry behind the start with exit ahead means overlap now; with both behind, the segment has
    // been passed.
    if (t[0] < 0.0f)
        return t[1] > 0.0f && overlapRule();
    if (t[0] > L)
        return false;
    if (nearEnd[0])
        return overlapRule();
    distance = t[0];
    return true;
}

// The polygon must be convex with its vertices counter-clockwise, since the outward normals and
// the inside test depend on both. A first pass over the edges throws out clear misses and finds
// how the start lies to the polygon; a second pass looks for the first contact when the start is
// clear of it.
bool sweepDiscAgainstPolygon(const MexPoint2d& o, const MexVec2& d, float L, float r, const MexPolygon2d& polygon,
                             float& distance)
{
    const std::size_t n = polygon.nVertices();
    if (n < 3)
        return false;
    const V dv = vec(d);
    ctl_vector<EdgeScratch>& edges = polygonScratch();
    edges.clear();

    // Classify the start in one pass.
    const MexPoint2d end = along(o, dv, L);
    bool allAhead = true;
    bool allBehind = true;
    bool inside = true;
    float nearestSqr = 0.0f;
    V nearestNormal{0.0f, 0.0f};
    bool haveNearest = false;
    for (std::size_t i = 0; i != n; ++i)
    {
        const MexPoint2d& start = polygon.vertex(i);
        const float length = edgeLengthOf(polygon, i);
        const V next = sub(nextVertexOf(polygon, i), start);
        const V uv = length > 0.0f ? V{next.x / length, next.y / length} : V{1.0f, 0.0f};
        const V fromStart = sub(o, start);
        EdgeScratch edge{uv, fromStart, -dot(fromStart, dv), dot(fromStart, uv), sqr(fromStart)};
        edges.push_back(edge);

        // Outward normal on the right of the edge.
        const V normal{uv.y, -uv.x};
        const float outO = dot(fromStart, normal);
        const float outEnd = dot(sub(end, start), normal);
        // Start and end are both at least r beyond this edge line and the convex polygon lies
        // wholly behind it, so no point of the sweep can touch.
        if (outO >= r && outEnd >= r)
            return false;
        if (outO > 0.0f)
            inside = false;
        if (edge.alongMotion <= L + r)
            allAhead = false;
        if (edge.alongMotion > 0.0f)
            allBehind = false;

        // Nearest boundary point of this edge.
        float sqrDist = 0.0f;
        V contactNormal = normal;
        // Before the edge's start the nearest point is that vertex, so the normal points from the
        // vertex to the origin; past the edge's end the same holds for the other vertex.
        if (edge.alongEdge <= 0.0f)
        {
            sqrDist = edge.sqrToStart;
            if (sqrDist > 0.0f)
                contactNormal = V{fromStart.x / std::sqrt(sqrDist), fromStart.y / std::sqrt(sqrDist)};
        }
        else if (edge.alongEdge >= length)
        {
            const V fromEnd = sub(o, nextVertexOf(polygon, i));
            sqrDist = sqr(fromEnd);
            if (sqrDist > 0.0f)
                contactNormal = V{fromEnd.x / std::sqrt(sqrDist), fromEnd.y / std::sqrt(sqrDist)};
        }
        else
            sqrDist = outO * outO;
        if (!haveNearest || sqrDist < nearestSqr)
        {
            haveNearest = true;
            nearestSqr = sqrDist;
            nearestNormal = contactNormal;
        }
    }
    if (allAhead || allBehind)
        return false;

    if (inside || nearestSqr <= r * r)
    {
        if (inside)
        {
            // The nearest edge line gives the way out.
            float best = 0.0f;
            bool first = true;
            for (const EdgeScratch& edge : edges)
            {
                const V normal{edge.unit.y, -edge.unit.x};
                // Depth below this edge line. The shallowest one is the shortest way out, and its
                // normal replaces the one found in the first pass.
                const float depth = -dot(edge.fromStart, normal);
                if (first || depth < best)
                {
                    first = false;
                    best = depth;
                    nearestNormal = normal;
                }
            }
        }
        // Overlap blocks only a motion against the outward normal.
        if (dot(nearestNormal, dv) < 0.0f)
        {
            distance = 0.0f;
            return true;
        }
        return false;
    }

    // Detailed test: the first contact with an edge's interior or its start vertex.
    bool hit = false;
    float best = 0.0f;
    for (std::size_t i = 0; i != n; ++i)
    {
        const EdgeScratch& edge = edges[i];
        const V normal{edge.unit.y, -edge.unit.x};
        const float approach = dot(dv, normal);
        // An edge can be struck from outside only when the motion goes against its normal.
        if (approach < 0.0f)
        {
            // The moment the centre is r off the edge line: 5 away, r 1 and head-on (approach -1)
            // gives 4. s then tells whether the touch falls within the edge.
            const float t = (r - dot(edge.fromStart, normal)) / approach;
            const float s = edge.alongEdge + t * dot(dv, edge.unit);
            if (t >= 0.0f && t <= L && s >= 0.0f && s <= edgeLengthOf(polygon, i) && (!hit || t < best))
            {
                hit = true;
                best = t;
            }
        }
        float e1 = 0.0f;
        float e2 = 0.0f;
        const V toVertex{-edge.fromStart.x, -edge.fromStart.y};
        // Each vertex starts exactly one edge, so testing the start vertices covers all the
        // corners. Here a negative entry is no contact, because overlapping starts were settled
        // above.
        if (rayCircleRoots(toVertex, dv, r, e1, e2) && e1 >= 0.0f && e1 <= L && (!hit || e1 < best))
        {
            hit = true;
            best = e1;
        }
    }
    if (hit)
        distance = best;
    return hit;
}

// The first direction passes the disc counter-clockwise of its centre, the second clockwise. The
// result is how deep p lies in it, 0 from outside; in overlap both lengths are 0.
float tangentsToDisc(const MexPoint2d& p, float R, const MexPoint2d& c, MexVec2& direction1, float& length1,
                     MexVec2& direction2, float& length2)
{
    float e = 0.0f;
    if (outsideTangents(p, R, c, direction1, direction2, e))
    {
        length1 = length2 = e;
        return 0.0f;
    }
    length1 = length2 = 0.0f;
    const V w = sub(c, p);
    // On the centre there is no way to turn from, so two opposite directions are given with the
    // full radius as depth.
    if (w.x == 0.0f && w.y == 0.0f)
    {
        direction1.set(1.0f, 0.0f);
        direction2.set(-1.0f, 0.0f);
        return R;
    }
    // Inside, the directions run square to the centre with a lean of one hundredth away from it,
    // so following them leads outward. For a centre at (1, 0) from p they are (-0.01, 1) and
    // (-0.01, -1) before scaling. Both have the same length, hence the one norm.
    const V first{-w.y - 0.01f * w.x, w.x - 0.01f * w.y};
    const V second{w.y - 0.01f * w.x, -w.x - 0.01f * w.y};
    const float norm = std::sqrt(sqr(first));
    direction1.set(first.x / norm, first.y / norm);
    direction2.set(second.x / norm, second.y / norm);
    return R - std::sqrt(sqr(w));
}

float tangentsToSegment(const MexPoint2d& p, float r, const MexPoint2d& a, const MexPoint2d& b, const MexVec2& u,
                        float S, MexVec2& direction1, float& length1, MexVec2& direction2, float& length2)
{
    const V uv = vec(u);
    const V fromA = sub(p, a);
    const float side = cross(uv, fromA);
    const float alongA = dot(fromA, uv);
    const bool within = alongA >= 0.0f && alongA <= S;
    const float sqrA = sqr(fromA);
    const float sqrB = sqr(sub(p, b));

    // With p clear of both end circles, each end has real tangents and the outer one is chosen on
    // either hand. The depth is above 0 only when p is close beside the middle of the segment.
    if (sqrA >= r * r && sqrB >= r * r)
    {
        float depth = 0.0f;
        if (within && std::fabs(side) < r)
            depth = r - std::fabs(side);
        float lengthA = 0.0f;
        float lengthB = 0.0f;
        MexVec2 b1;
        MexVec2 b2;
        outsideTangents(p, r, a, direction1, direction2, lengthA);
        outsideTangents(p, r, b, b1, b2, lengthB);
        length1 = length2 = lengthA;
        bool firstFromB = false;
        bool secondFromB = false;
        if (within)
        {
            // Facing the segment from its left, counter-clockwise leads to b and clockwise to a;
            // from the right it is the reverse. For a (0, 0), b (10, 0) and p (5, 3), the first
            // direction rounds b and the second a.
            firstFromB = side >= 0.0f;
            secondFromB = side < 0.0f;
        }
        else
        {
            // Beyond the ends, b takes over a side when the segment runs on past the tangent at a,
            // as that tangent would then cut through it.
            firstFromB = cross(vec(direction1), uv) > 0.0f;
            secondFromB = cross(vec(direction2), uv) < 0.0f;
        }
        if (firstFromB)
        {
            direction1 = b1;
            length1 = lengthB;
        }
        if (secondFromB)
        {
            direction2 = b2;
            length2 = lengthB;
        }
        return depth;
    }

    // Here p lies within r of an end, where that end has no tangent. Each hand gets a base
    // direction, either straight out from the segment or past the nearer end.
    const bool nearB = sqrB <= sqrA;
    const bool left = side >= 0.0f;
    const V w = sub(nearB ? b : a, p);
    const V nL{-uv.y, uv.x};
    const V nR{uv.y, -uv.x};
    const V clockwise{w.y, -w.x};
    const V counter{-w.y, w.x};
    const V minusU{-uv.x, -uv.y};
    V base1{};
    V base2{};
    if (nearB && !left)
    {
        base1 = nR;
        base2 = within ? clockwise : uv;
    }
    else if (nearB)
    {
        base1 = within ? counter : uv;
        base2 = nL;
    }
    else if (!left)
    {
        base1 = within ? counter : minusU;
        base2 = nR;
    }
    else
    {
        base1 = nL;
        base2 = within ? clockwise : minusU;
    }
    const float d0 = within ? std::fabs(side) : std::sqrt(nearB ? sqrB : sqrA);
    const float depth = std::max(0.0f, r - d0);
    // The deeper p is, the more both directions turn straight out: at the rim k is 0 and the base
    // is kept, on the segment k is 1. With r 2 and distance 0.5 the depth is 1.5 and k 0.75.
    const float k = r > 0.0f ? depth / r : 1.0f;
    const V out = left ? nL : nR;
    const auto blend = [&](V base) {
        const float length = std::sqrt(sqr(base));
        // With p right on the end the base has no length, so the way out is used.
        const V b0 = length > kTolerance ? V{base.x / length, base.y / length} : out;
        return unit(V{(1.0f - k) * b0.x + k * out.x, (1.0f - k) * b0.y + k * out.y});
    };
    direction1 = blend(base1);
    direction2 = blend(base2);
    length1 = length2 = 0.0f;
    return depth;
}

float tangentsToPolygon(const MexPoint2d& p, float r, const MexConvexPolygon2d& polygon, MexVec2& direction1,
                        float& length1, MexVec2& direction2, float& length2)
{
    const std::size_t n = polygon.nVertices();
    unsigned edge = 0;
    bool onEdge = false;
    bool inside = false;
    const float dist = polygon.nearestEdgePoint(p, edge, onEdge, inside);
    const auto edgeData = [&](std::size_t i, MexPoint2d& start, MexPoint2d& end, MexVec2& uv, float& length) {
        start = polygon.vertex(i);
        end = nextVertexOf(polygon, i);
        length = edgeLengthOf(polygon, i);
        uv = length > 0.0f ? MexVec2(start, end, length) : MexVec2(1.0f, 0.0f);
    };
    MexPoint2d start;
    MexPoint2d end;
    MexVec2 uv;
    float length = 0.0f;
    edgeData(edge, start, end, uv, length);
    // Inside there is nothing to pass round, so both directions are the outward normal of the
    // nearest edge. The depth counts the way to that edge and r beyond it.
    if (inside)
    {
        direction1.set(uv.y(), -uv.x());
        direction2 = direction1;
        length1 = length2 = 0.0f;
        return dist + r;
    }
    float depth = tangentsToSegment(p, r, start, end, uv, length, direction1, length1, direction2, length2);
    if (!onEdge)
    {
        // When the nearest point is a corner, the two edges meeting there each supply one side:
        // the edge before gives the first direction and the edge itself keeps the second. Edge 0
        // wraps round to the last.
        edgeData(edge == 0 ? n - 1 : edge - 1, start, end, uv, length);
        MexVec2 spare;
        float spareLength = 0.0f;
        const float before = tangentsToSegment(p, r, start, end, uv, length, direction1, length1, spare, spareLength);
        depth = std::max(depth, before);
    }
    return depth;
}

bool exitDistanceFromDisc(const MexPoint2d& p, float r, const MexVec2& d, const MexPoint2d& c, float s,
                          float& distance)
{
    const float R = r + s;
    const V w = sub(p, c);
    const float m = dot(w, vec(d));
    const float u = m * m - (sqr(w) - R * R);
    if (u <= -kTolerance)
        return false;
    // From 1 right of the centre with R 3, heading right, m is 1 and u 9, so the exit is 2 away. A
    // slightly negative u is taken as grazing. The result can be negative when p has already left
    // the circle.
    distance = u > 0.0f ? std::sqrt(u) - m : -m;
    return true;
}

bool exitDistanceFromPolygon(const MexPoint2d& p, const MexVec2& d, float r, const MexPolygon2d& polygon,
                             float& distance)
{
    const MexConvexPolygon2d grown(polygon, r);
    bool hit = false;
    for (std::size_t i = 0; i != grown.nVertices(); ++i)
    {
        const MexPoint2d& start = grown.vertex(i);
        const float length = edgeLengthOf(grown, i);
        if (length <= 0.0f)
            continue;
        float t = 0.0f;
        // A ray from outside crosses the grown outline twice, so the farthest crossing is kept as
        // the exit.
        if (raySegmentIntersection(p, d, kLongRay, start, MexVec2(start, nextVertexOf(grown, i), length), length, t) &&
            (!hit || t > distance))
        {
            hit = true;
            distance = t;
        }
    }
    return hit;
}

bool raySegmentIntersection(const MexPoint2d& o, const MexVec2& d, float L, const MexPoint2d& a, const MexVec2& u,
                            float S, float& t)
{
    const V dv = vec(d);
    const V uv = vec(u);
    const float denominator = cross(dv, uv);
    // Parallel lines give no crossing, even when they lie on each other.
    if (std::fabs(denominator) < kTolerance * kTolerance)
        return false;
    const V w = sub(a, o);
    // Solves o + t·d = a + s·u. With o (0, 0), d (1, 0), a (4, -1) and u (0, 1), t is 4 and s is
    // 1. Both ends of ray and segment count as hits.
    const float tRay = cross(w, uv) / denominator;
    const float sSegment = cross(w, dv) / denominator;
    if (tRay < 0.0f || tRay > L || sSegment < 0.0f || sSegment > S)
        return false;
    t = tRay;
    return true;
}

// Sends the centre as a ray against the segment's rectangle grown by r on all four sides, with
// square corners instead of round caps. There is no sweep length, so the caller must compare the
// distance itself. From inside the rectangle it gives the distance to the side where the ray
// leaves.
bool sweepDiscAgainstRectangle(const MexPoint2d& o, const MexVec2& d, float r, const MexPoint2d& a,
                               const MexPoint2d& b, float& distance)
{
    const float length = std::sqrt(a.sqrDistance(b));
    const V uv = length > 0.0f ? sub(b, a) : V{1.0f, 0.0f};
    const V u = length > 0.0f ? V{uv.x / length, uv.y / length} : uv;
    const V nv{u.y, -u.x};
    const auto corner = [&](const MexPoint2d& p, float su, float sn) {
        return MexPoint2d(p.x() + su * r * u.x + sn * r * nv.x, p.y() + su * r * u.y + sn * r * nv.y);
    };
    // Counter-clockwise: end right, end left, start left, start right.
    const MexPoint2d corners[4] = {corner(b, 1, 1), corner(b, 1, -1), corner(a, -1, -1), corner(a, -1, 1)};
    bool hit = false;
    for (int i = 0; i != 4; ++i)
    {
        const MexPoint2d& from = corners[i];
        const MexPoint2d& to = corners[(i + 1) % 4];
        const float side = std::sqrt(from.sqrDistance(to));
        if (side <= 0.0f)
            continue;
        float t = 0.0f;
        if (raySegmentIntersection(o, d, kLongRay, from, MexVec2(from, to, side), side, t) && (!hit || t < distance))
        {
            hit = true;
            distance = t;
        }
    }
    return hit;
}

bool segmentPassesNearPoint(const MexPoint2d& a, const MexVec2& u, float S, const MexPoint2d& p, float r)
{
    return sqrDistanceToSegment(p, a, u, S) < r * r;
}

float sqrDistanceToSegment(const MexPoint2d& p, const MexPoint2d& a, const MexVec2& u, float S)
{
    const V w = sub(p, a);
    const V uv = vec(u);
    // Before 0 the nearest point is a, past S it is the other end, and between them the distance
    // is square to the segment.
    const float t = dot(w, uv);
    if (t < 0.0f)
        return sqr(w);
    if (t > S)
        return sqr(V{w.x - S * uv.x, w.y - S * uv.y});
    const float side = cross(uv, w);
    return side * side;
}

void circleOutline(const MexPoint2d& c, float r, float inner, float outer, ctl_vector<MexPoint2d>& out)
{
    constexpr float pi = std::numbers::pi_v<float>;
    // The largest half-angle of a side for which the corners stay within r + outer while the sides
    // stay r + inner from the centre. outer must be greater than inner, or the angle is no use as
    // a divisor.
    const float turn = std::acos((r + inner) / (r + outer));
    // The 0.99 rounds up unless the fraction is below 0.01. With r 9, inner 0 and outer 1, pi /
    // turn is about 6.97, giving 7 corners at about 9.99 from the centre.
    const int count = std::max(3, static_cast<int>(pi / turn + 0.99f));
    const float step = 2.0f * pi / static_cast<float>(count);
    const float distance = (r + inner) / std::cos(pi / static_cast<float>(count));
    out.setPendingReserve(out.size() + static_cast<std::size_t>(count));
    for (int i = 0; i != count; ++i)
    {
        const float angle = step * static_cast<float>(i);
        out.push_back(MexPoint2d(c.x() + distance * std::cos(angle), c.y() + distance * std::sin(angle)));
    }
}

void polygonOutline(const MexPolygon2d& polygon, float margin, ctl_vector<MexPoint2d>& out)
{
    const MexConvexPolygon2d grown(polygon, margin);
    out.setPendingReserve(out.size() + grown.nVertices());
    for (std::size_t i = 0; i != grown.nVertices(); ++i)
        out.push_back(grown.vertex(i));
}

// Appends the segment's rectangle grown by margin on all sides, counter-clockwise from the right
// of b. A segment of no length gives a square aligned with the axes.
void barrierOutline(const MexPoint2d& a, const MexPoint2d& b, float margin, ctl_vector<MexPoint2d>& out)
{
    const float length = std::sqrt(a.sqrDistance(b));
    const V u = length > 0.0f ? V{(b.x() - a.x()) / length, (b.y() - a.y()) / length} : V{1.0f, 0.0f};
    const V nv{u.y, -u.x};
    const float m = margin;
    out.setPendingReserve(out.size() + 4);
    out.push_back(MexPoint2d(b.x() + m * u.x + m * nv.x, b.y() + m * u.y + m * nv.y));
    out.push_back(MexPoint2d(b.x() + m * u.x - m * nv.x, b.y() + m * u.y - m * nv.y));
    out.push_back(MexPoint2d(a.x() - m * u.x - m * nv.x, a.y() - m * u.y - m * nv.y));
    out.push_back(MexPoint2d(a.x() - m * u.x + m * nv.x, a.y() - m * u.y + m * nv.y));
}

// Averages the edge midpoints weighted by edge length, so extra vertices along a straight side do
// not pull the centre towards them.
MexPoint2d outlineCentre(const MexPolygon2d& polygon)
{
    float x = 0.0f;
    float y = 0.0f;
    float perimeter = 0.0f;
    for (std::size_t i = 0; i != polygon.nVertices(); ++i)
    {
        const MexPoint2d& v = polygon.vertex(i);
        const MexPoint2d& w = nextVertexOf(polygon, i);
        const float length = edgeLengthOf(polygon, i);
        // v + w is twice the midpoint, which the division by twice the perimeter undoes. A square
        // of side 2 from the origin sums to 16 over 2 · 8, giving 1.
        x += length * (v.x() + w.x());
        y += length * (v.y() + w.y());
        perimeter += length;
    }
    // When all vertices coincide there is no length to weigh by, so the first one is the centre;
    // an empty polygon gives a default point.
    if (perimeter <= 0.0f)
        return polygon.nVertices() != 0 ? polygon.vertex(0) : MexPoint2d();
    return MexPoint2d(x / (2.0f * perimeter), y / (2.0f * perimeter));
}
