/*
 * Answers containment, intersection and distance questions by taking each edge as a start, a unit
 * direction and a length, and reading the side of a point from the sign of a cross product.
 * Because a point must be inside every edge line, the tests suit convex outlines. Edge lengths
 * come from an owned, lazily built cache or are computed on the spot. The cache does not notice
 * moved vertices, so computeCachedData must run again after a move.
 */
#include "maths/polygon2d.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "maths/alignedbox2d.hpp"
#include "maths/epsilon.hpp"
#include "base/debugprint.hpp"
#include "maths/mathex.hpp"

MexPolygon2d::MexPolygon2d(std::size_t nVertices) : nVertices_(nVertices) {}

// The cache is owned by this object alone; deleting a null pointer is harmless when none was
// built.
MexPolygon2d::~MexPolygon2d()
{
    delete pCachedData_;
}

// Switching on builds nothing yet; the lengths are made at first need.
void MexPolygon2d::isCachingData(bool on)
{
    isCachingData_ = on;
    dropUncachedData();
}

void MexPolygon2d::dropUncachedData() const
{
    if (!isCachingData_)
    {
        delete pCachedData_;
        // A null pointer is how the other methods know that there is no cache, so it must be reset
        // with the delete.
        pCachedData_ = nullptr;
    }
}

void MexPolygon2d::computeCachedData() const
{
    if (pCachedData_ == nullptr)
    {
        pCachedData_ = new ctl_vector<float>;
        pCachedData_->reserve(nVertices_);
    }
    // An existing vector is reused, so references to it survive a refill, but the old lengths must
    // go first or the new ones would land behind them.
    pCachedData_->clear();
    for (std::size_t i = 0; i < nVertices_; ++i)
        pCachedData_->push_back(std::sqrt(vertex(i).sqrDistance(nextVertex(i))));
}

// The reference stays valid only until the cache is dropped.
const ctl_vector<float>& MexPolygon2d::cachedData() const
{
    if (pCachedData_ == nullptr)
        computeCachedData();
    return *pCachedData_;
}

// Never builds the cache, so single lookups leave no allocation behind.
float MexPolygon2d::edgeLength(std::size_t i) const
{
    if (pCachedData_ != nullptr)
        return (*pCachedData_)[i];
    return std::sqrt(vertex(i).sqrDistance(nextVertex(i)));
}

// Appends to out without clearing it, so pass an empty vector to have index i match edge i.
void MexPolygon2d::unitEdgeVectors(ctl_vector<MexVec2>& out) const
{
    out.reserve(nVertices_);
    for (std::size_t i = 0; i < nVertices_; ++i)
        out.push_back(MexVec2(vertex(i), nextVertex(i), edgeLength(i)));
}

void MexPolygon2d::boundary(MexAlignedBox2d& out) const
{
    // Without this exit vertex(0) below would ask for a vertex that does not exist.
    if (nVertices_ == 0)
    {
        out = MexAlignedBox2d();
        return;
    }
    float xMin = vertex(0).x(), xMax = xMin, yMin = vertex(0).y(), yMax = yMin;
    for (std::size_t i = 1; i < nVertices_; ++i)
    {
        const MexPoint2d& v = vertex(i);
        xMin = std::min(xMin, v.x()), xMax = std::max(xMax, v.x());
        yMin = std::min(yMin, v.y()), yMax = std::max(yMax, v.y());
    }
    out = MexAlignedBox2d(xMin, yMin, xMax, yMax);
}

bool MexPolygon2d::contains(const MexPoint2d& p) const
{
    // With caching on, the roots are paid once for many points; otherwise mexSideOfLine decides
    // without any root.
    if (isCachingData_ && pCachedData_ == nullptr)
        computeCachedData();
    for (std::size_t i = 0; i < nVertices_; ++i)
    {
        const MexPoint2d& q = vertex(i);
        const MexPoint2d& r = nextVertex(i);
        int code;
        if (pCachedData_ != nullptr)
        {
            const MexVec2 d(q, r, (*pCachedData_)[i]);
            // For an edge from (0,0) along (1,0), p (2,-1) gives 1, code 0, outside; p (2,1) gives
            // -1, code 1, inside.
            code = mexClassifySign(d.y() * (p.x() - q.x()) - d.x() * (p.y() - q.y()));
        }
        else
            code = mexSideOfLine(q, r, p);
        if (code == 0)
            return false;
    }
    return true;
}

bool MexPolygon2d::intersects(const MexPoint2d& a, const MexPoint2d& b, bool thorough) const
{
    return thorough ? thoroughIntersects(a, b) : onePassIntersects(a, b);
}

bool MexPolygon2d::thoroughIntersects(const MexPoint2d& a, const MexPoint2d& b) const
{
    const ctl_vector<float>& lengths = cachedData();
    bool allInside = true;
    bool crosses = false;
    for (std::size_t i = 0; i < nVertices_ && !crosses; ++i)
    {
        const MexVec2 d(vertex(i), nextVertex(i), lengths[i]);
        int code;
        crosses = mexEdgeIntersectsSegment(vertex(i), d, lengths[i], a, b, code, 1);
        // Code 1 means that both ends lie inside this edge, so a segment that crosses nothing
        // still counts if that holds for every edge.
        allInside = allInside && code == 1;
    }
    // Must come after the last use of lengths, which refers into the cache that may be deleted
    // here.
    dropUncachedData();
    return crosses || allInside;
}

// Turns the test round: the vertices are classified against the line a-b, and the two places where
// the outline meets that line are compared with the segment's own extent.
bool MexPolygon2d::onePassIntersects(const MexPoint2d& a, const MexPoint2d& b) const
{
    const float epsilon = MexEpsilon::instance();
    const float length = std::sqrt(a.sqrDistance(b));
    const MexVec2 u(a, b, length);

    auto side = [&](const MexPoint2d& v) { return u.y() * (v.x() - a.x()) - u.x() * (v.y() - a.y()); };
    auto projection = [&](const MexPoint2d& v) { return (v.x() - a.x()) * u.x() + (v.y() - a.y()) * u.y(); };

    float found[2];
    int nFound = 0;
    if (nVertices_ == 0)
        return false;
    // Starting from the last vertex brings in the closing edge.
    const MexPoint2d* pPrevious = &vertex(nVertices_ - 1);
    float hPrevious = side(*pPrevious);
    int codePrevious = mexClassifySign(hPrevious);
    for (std::size_t i = 0; i < nVertices_ && nFound < 2; ++i)
    {
        const MexPoint2d& v = vertex(i);
        const float h = side(v);
        const int code = mexClassifySign(h);
        // A vertex on the line is recorded once, here; the branch below skips the edge leaving it
        // because codePrevious is then 2.
        if (code == 2)
        {
            // Along an edge.
            if (codePrevious == 2)
                return false;
            found[nFound++] = projection(v);
        }
        else if (codePrevious != 2 && codePrevious != code)
        {
            // Interpolates the crossing between the two projections: sides 2 and -1 with
            // projections 3 and 6 give (6·2 + 1·3) / 3 = 5.
            found[nFound++] = (projection(v) * hPrevious - h * projection(*pPrevious)) / (hPrevious - h);
        }
        pPrevious = &v;
        hPrevious = h;
        codePrevious = code;
    }
    // Touching a single corner is not a meeting.
    if (nFound < 2)
        return false;
    const float sMin = std::min(found[0], found[1]);
    const float sMax = std::max(found[0], found[1]);
    // The overlap must exceed epsilon at both ends. For length 10, crossings at -3 and 4 pass,
    // while 12 and 15 fail.
    return sMax > epsilon && sMin < length - epsilon;
}

// Needs at least one vertex, since best starts from vertex 0.
float MexPolygon2d::sqrDistance(const MexPoint2d& p) const
{
    float best = p.sqrDistance(vertex(0));
    bool inside = true;
    // Testing before decrementing lets the unsigned index reach 0 and stop without wrapping.
    for (std::size_t i = nVertices_; i-- > 0;)
    {
        const MexPoint2d& q = vertex(i);
        const float l = edgeLength(i);
        const MexVec2 d(q, nextVertex(i), l);
        const float wx = p.x() - q.x(), wy = p.y() - q.y();
        const float g = d.y() * wx - d.x() * wy;
        // g is the signed distance from the edge's line, positive outside, so only edges facing p
        // are measured. A point exactly on a line also clears inside.
        if (g >= 0.0f)
        {
            inside = false;
            // t is the position along the edge: before the start the start vertex is measured,
            // between 0 and l the line itself, where g * g is already the squared distance.
            const float t = d.x() * wx + d.y() * wy;
            if (t < 0.0f)
                best = std::min(best, p.sqrDistance(q));
            else if (t <= l)
                best = std::min(best, g * g);
        }
    }
    return inside ? 0.0f : best;
}

bool MexPolygon2d::insideDistance(const MexPoint2d& p, float& out) const
{
    // Acts as an upper bound on the result, which can never exceed it.
    float nearest = 10000000.0f;
    for (std::size_t i = 0; i < nVertices_; ++i)
    {
        const MexPoint2d& q = vertex(i);
        const MexVec2 d(q, nextVertex(i), edgeLength(i));
        const float value = d.x() * (p.y() - q.y()) - d.y() * (p.x() - q.x());
        // No tolerance here, unlike contains: a point slightly outside fails, and out is then left
        // untouched.
        if (value < 0.0f)
            return false;
        nearest = std::min(nearest, value);
    }
    out = nearest;
    return true;
}

std::ostream& operator<<(std::ostream& o, const MexPolygon2d& polygon)
{
    o << "2D poly: ";
    baseWriteAddress(o, &polygon);
    for (std::size_t i = 0; i < polygon.nVertices(); ++i)
        o << polygon.vertex(i);
    return o << std::endl;
}

int mexSideOfLine(const MexPoint2d& a, const MexPoint2d& b, const MexPoint2d& p)
{
    const float dx = b.x() - a.x();
    const float dy = b.y() - a.y();
    // |dx| + |dy| stands in for the length without a root. It is up to √2 times larger, so the
    // tolerance widens slightly: edge (3,4) gives 7 rather than 5.
    const float h = std::fabs(dx) + std::fabs(dy);
    if (h < MexEpsilon::instance())
        return 0;
    return mexClassifySign((dx * (a.y() - p.y()) + dy * (p.x() - a.x())) / h);
}

bool mexEdgeIntersectsSegment(const MexPoint2d& start, const MexVec2& d, float length, const MexPoint2d& a,
                              const MexPoint2d& b, int& code, int mode)
{
    const float epsilon = MexEpsilon::instance();
    // Both ends are rewritten relative to the edge: pa and pb run along it, ha and hb are signed
    // distances from its line, positive outside.
    const float ax = a.x() - start.x(), ay = a.y() - start.y();
    const float bx = b.x() - start.x(), by = b.y() - start.y();
    const float pa = ax * d.x() + ay * d.y();
    const float pb = bx * d.x() + by * d.y();
    const float ha = d.y() * ax - d.x() * ay;
    const float hb = d.y() * bx - d.x() * by;
    const int codeA = mexClassifySign(ha);
    const int codeB = mexClassifySign(hb);
    // Set before any return, so the caller can use code whatever the result.
    code = codeA == codeB ? codeA : 3;

    const bool widened = mode == 1;
    const float low = widened ? -epsilon : epsilon;
    const float high = widened ? length + epsilon : length - epsilon;
    auto within = [&](float s) { return low < s && s < high; };

    if (codeA == 2)
    {
        if (!widened)
            return false;
        // With both ends on the line, the spans miss each other only if both ends lie beyond the
        // same end of the edge.
        if (codeB == 2)
            return !((pa > high && pb > high) || (pa < low && pb < low));
        // Only a is on the line, so the crossing is at a itself.
        return within(pa);
    }
    if (codeB == 2)
        return widened && within(pb);
    if (codeA == codeB)
        return false;
    // The ends are on opposite sides here, so ha - hb cannot be zero. With ha 1, hb -3, pa 2 and
    // pb 6 the crossing is at (6 + 6) / 4 = 3.
    return within((ha * pb - hb * pa) / (ha - hb));
}
