/*
 * Builds convex polygons, either from given points or by growing another polygon outwards, and
 * answers distance and overlap queries on them. The code takes the interior to lie to the left of
 * each edge, with x to the right and y up, so the outward normal of a direction (x, y) is (y, -x).
 * The signs in the expansion, the turn test and both queries rest on that order of vertices. The
 * queries measure positions along an edge in units of length, from 0 at its start vertex to its
 * length at the next one.
 */
#include "maths/convexpolygon2d.hpp"

#include <cmath>
#include <ostream>

#include "maths/circle2d.hpp"
#include "maths/epsilon.hpp"

MexConvexPolygon2d::MexConvexPolygon2d(const ctl_vector<MexPoint2d>& points) : MexPolygon2d(points.size())
{
    vertices_.reserve(points.size());
    for (const MexPoint2d& p : points)
        vertices_.push_back(p);
}

namespace
{
// How a corner of the source becomes corners of the expansion.
enum CornerKind
{
    DROPPED = 0,
    ONE_VERTEX = 1,
    BEVELLED = 2
};

// Works in two passes over the corners: the first classifies each corner and finds how far to
// slide along its edges, the second emits the new vertices in source order, which keeps the
// winding.
ctl_vector<MexPoint2d> expanded(const MexPolygon2d& source, float distance)
{
    const std::size_t n = source.nVertices();
    const float epsilon = MexEpsilon::instance();
    const float dd = distance;

    ctl_vector<MexVec2> directions;
    source.unitEdgeVectors(directions);
    auto normal = [&](std::size_t i) { return MexVec2(directions[i].y(), -directions[i].x()); };

    ctl_vector<int> kinds;
    ctl_vector<float> factors;
    kinds.reserve(n);
    factors.reserve(n);
    std::size_t total = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::size_t previous = i == 0 ? n - 1 : i - 1;
        const MexVec2 ni = normal(i);
        const MexVec2 np = normal(previous);
        const MexVec2& ep = directions[previous];
        // The sine of the turn from the previous edge to this one; near 0 both edges lie along one
        // line, so the corner is dropped and the division by k below is avoided.
        const float k = ep.x() * ni.x() + ep.y() * ni.y();
        if (std::fabs(k) < epsilon)
        {
            kinds.push_back(DROPPED);
            factors.push_back(0.0f);
            continue;
        }
        // Distance from the shifted corner along the previous edge to where the two shifted edges
        // meet, dd × tan(turn / 2). A right angle has k = 1 and a normal product of 0, so t = dd
        // and one vertex is enough. The limit of 1.2 is passed at turns of about 100 degrees.
        const float t = dd * (1.0f - (ni.x() * np.x() + ni.y() * np.y())) / k;
        if (t < 1.2f * dd)
        {
            kinds.push_back(ONE_VERTEX);
            factors.push_back(t);
            total += 1;
        }
        else
        {
            kinds.push_back(BEVELLED);
            // Places the bevel at distance dd from the source corner, square to the line towards
            // the point where the shifted edges would meet. For a turn of 120 degrees and dd = 1,
            // t is 1.732, that point is 2 away, and the factor is (2 - 1) / 1.732 = 0.577.
            factors.push_back((std::sqrt(t * t + dd * dd) - dd) * (dd / t));
            total += 2;
        }
    }

    ctl_vector<MexPoint2d> points;
    points.reserve(total);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (kinds[i] == DROPPED)
            continue;
        const std::size_t previous = i == 0 ? n - 1 : i - 1;
        const MexPoint2d& v = source.vertex(i);
        const float f = factors[i];
        const MexVec2 np = normal(previous);
        const MexVec2& ep = directions[previous];
        // Forwards from the corner along the previous edge's shifted line; a bevel's second vertex
        // below goes backwards along this edge's own line.
        points.push_back(MexPoint2d(v.x() + dd * np.x() + f * ep.x(), v.y() + dd * np.y() + f * ep.y()));
        if (kinds[i] == BEVELLED)
        {
            const MexVec2 ni = normal(i);
            const MexVec2& ei = directions[i];
            points.push_back(MexPoint2d(v.x() + dd * ni.x() - f * ei.x(), v.y() + dd * ni.y() - f * ei.y()));
        }
    }
    return points;
}
} // namespace

MexConvexPolygon2d::MexConvexPolygon2d(const MexPolygon2d& source, float distance)
    : MexConvexPolygon2d(expanded(source, distance))
{
}

MexConvexPolygon2d::~MexConvexPolygon2d() = default;

bool MexConvexPolygon2d::isClockwiseAndConvex() const
{
    const std::size_t n = vertices_.size();
    if (n < 3)
        return false;
    // All three corners of a triangle give the same cross product, so one test settles it.
    const std::size_t triples = n == 3 ? 1 : n;
    for (std::size_t i = 0; i < triples; ++i)
    {
        const MexPoint2d& q = vertices_[i];
        const MexPoint2d& r = vertices_[(i + 1) % n];
        const MexPoint2d& s = vertices_[(i + 2) % n];
        const float cross = (r.x() - q.x()) * (s.y() - q.y()) - (r.y() - q.y()) * (s.x() - q.x());
        // Written as a negation so that NaN coordinates fail too, along with three points in a
        // line.
        if (!(cross > 0.0f))
            return false;
    }
    return true;
}

bool MexConvexPolygon2d::allVerticesDiscrete() const
{
    const float epsilon = MexEpsilon::instance();
    for (std::size_t i = 0; i < vertices_.size(); ++i)
        for (std::size_t j = i + 1; j < vertices_.size(); ++j)
            if (std::fabs(vertices_[i].x() - vertices_[j].x()) < epsilon
                && std::fabs(vertices_[i].y() - vertices_[j].y()) < epsilon)
                return false;
    return true;
}

// Each edge offers its start vertex or a point within it, and the smallest squared distance wins;
// a tie keeps the earlier edge. In the square (0, 0), (4, 0), (4, 4), (0, 4), the point (2, 1)
// gives edge 0, distance 1, inside; (-3, -4) gives the start vertex of edge 0, distance 5. With no
// vertices the result is 0 and the outputs are not written.
float MexConvexPolygon2d::nearestEdgePoint(const MexPoint2d& p, unsigned& edge, bool& onEdge, bool& inside) const
{
    bool any = false;
    bool bestIsEdge = false;
    float best = 0.0f;
    float bestK = 0.0f;
    for (std::size_t i = 0; i < vertices_.size(); ++i)
    {
        const MexPoint2d& q = vertices_[i];
        const MexPoint2d& next = nextVertex(i);
        const float l = edgeLength(i);
        const float ex = next.x() - q.x(), ey = next.y() - q.y();
        const float wx = p.x() - q.x(), wy = p.y() - q.y();
        const float t = (ex * wx + ey * wy) / l;
        // There is no branch for t >= l: the far end is the next edge's start, and that edge
        // covers it. An edge of length 0 makes t NaN and is passed over by both tests.
        if (t <= 0.0f)
        {
            const float sqr = wx * wx + wy * wy;
            if (!any || sqr < best)
            {
                any = true, best = sqr, bestIsEdge = false;
                edge = static_cast<unsigned>(i), onEdge = false, inside = false;
            }
        }
        else if (t < l)
        {
            // Signed distance from the edge's line, positive on the left, the interior side.
            const float k = (ex * wy - ey * wx) / l;
            if (!any || k * k < best)
            {
                any = true, best = k * k, bestK = k, bestIsEdge = true;
                edge = static_cast<unsigned>(i), onEdge = true, inside = k >= 0.0f;
            }
        }
    }
    return bestIsEdge ? std::fabs(bestK) : std::sqrt(best);
}

bool MexConvexPolygon2d::intersectsCircle(const MexCircle2d& circle, int mode) const
{
    const std::size_t n = vertices_.size();
    if (n == 0)
        return true;
    const float epsilon = MexEpsilon::instance();
    const float reach = circle.radius() + (mode == 1 ? epsilon : -epsilon);
    const MexPoint2d& c = circle.centre();

    bool undecided = false;
    // The closing edge first, then edge 0, 1, ...
    for (std::size_t step = 0; step < n; ++step)
    {
        const std::size_t i = step == 0 ? n - 1 : step - 1;
        const float l = edgeLength(i);
        // Skipped because the divisions by l below need a length other than 0.
        if (l == 0.0f)
            continue;
        const MexPoint2d& q = vertices_[i];
        const MexPoint2d& next = nextVertex(i);
        const float ex = next.x() - q.x(), ey = next.y() - q.y();
        const float wx = c.x() - q.x(), wy = c.y() - q.y();
        // Distance from the edge's line with the opposite sign to nearestEdgePoint: positive is
        // outside.
        const float u = (wx * ey - wy * ex) / l;
        const bool near = wx * wx + wy * wy < reach * reach;
        if (u >= 0.0f)
        {
            if (u > reach)
                return false;
            const float t = (ex * wx + ey * wy) / l;
            if (t >= 0.0f && t < l)
                return true;
            if (t < 0.0f && near)
                return true;
            // The centre is outside this edge but beyond one of its ends, so only another edge or
            // vertex can still prove contact.
            undecided = true;
        }
        else if (near)
        {
            return true;
        }
    }
    // Reached without a hit: true if the centre was on the inner side of all the edges tested,
    // which puts it in the polygon.
    return !undecided;
}

std::ostream& operator<<(std::ostream& o, const MexConvexPolygon2d& polygon)
{
    return o << static_cast<const MexPolygon2d&>(polygon) << " isClockwiseAndConvex "
             << (polygon.isClockwiseAndConvex() ? 1 : 0) << " allVerticesDiscrete "
             << (polygon.allVerticesDiscrete() ? 1 : 0);
}
