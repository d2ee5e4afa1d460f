/*
 * Answers the geometric questions of a navigation space for three shapes: disc, convex polygon and
 * straight barrier. Each body enters its bounding box in the space's grid when constructed and
 * takes the same box out when destroyed, so its shape must stay fixed in between. Sweeps, tangents
 * and exits work in the ground plane through shared clearance routines, while hits by a 3D segment
 * are solved here and then clipped to the body's heights. Construction also sets the first large
 * flag, which the handle may change later.
 */
#include "navigation/obstacleshapes.hpp"

#include "navigation/clearancegeometry.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/terrain.hpp"

#include "render/colour.hpp"
#include "world/domain.hpp"
#include "world/specialentities.hpp"

#include "maths/circle2d.hpp"
#include "maths/line3d.hpp"
#include "maths/point3d.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
// Added to the mover's radius by the tangent queries and taken off their depth again.
constexpr float kTangentMargin = 0.01f;
// Slack for rounding in the quick rejection of polygon sweeps and in the test for a point on a
// segment.
constexpr float kWiden = 0.0001f;

// Takes the margin off a depth that was measured against a widened outline. With margin 0.01 a
// depth of 0.03 becomes 0.02, and one of 0.005 becomes 0, as the mover is only inside the margin.
float clampedDepth(float depth, float margin) { return std::max(0.0f, depth - margin); }

// Clips the parameter interval [t0, t1] of the segment to the heights between bottom and top.
bool clipToHeights(const MexLine3d& segment, float bottom, float top, float t0, float t1, float& entry, float& leave)
{
    // Parameter 0 is end1 and 1 is end2. The results are distances from end1, and they are left
    // unwritten when the segment misses.
    const float z1 = segment.end1().z();
    const float dz = segment.end2().z() - z1;
    // A level segment cannot be divided by dz: it lies between the heights for its whole length or
    // not at all.
    if (dz == 0.0f)
    {
        if (z1 < bottom || z1 > top)
            return false;
    }
    else
    {
        float lo = (bottom - z1) / dz;
        float hi = (top - z1) / dz;
        // A descending segment reaches the top first, so the two parameters are put in order.
        if (lo > hi)
            std::swap(lo, hi);
        // Rising from z 0 to 10 past heights 2 to 6 gives 0.2 to 0.6; a segment of length 20 then
        // enters at 4 and leaves at 12.
        t0 = std::max(t0, lo);
        t1 = std::min(t1, hi);
    }
    // Equal ends still count as a hit, which the barrier relies on when it passes a single
    // parameter for both. An interval that arrives already reversed is refused here too.
    if (t0 > t1)
        return false;
    const float length = segment.length();
    entry = t0 * length;
    leave = t1 * length;
    return true;
}

RenColour displayColour(bool large, float alpha)
{
    return large ? RenColour(0.8f, 0.0f, 0.0f, alpha) : RenColour(1.0f, 0.3f, 0.8f, alpha);
}

// The domain holding the point, and the point in its frame.
W4dDomain* domainFor(const NavManagerImpl& space, MexPoint3d& point)
{
    W4dDomain* pDomain = space.terrain().domainAt(point);
    // A point in no domain stays in world coordinates and the result is null.
    if (pDomain)
        pDomain->globalTransform().transformInverse(point);
    return pDomain;
}

// The outline in the domain's frame, extruded between the heights.
W4dEntity* outlineDisplay(const NavManagerImpl& space, const ctl_vector<MexPoint2d>& outline, const MexPoint2d& at,
                          float bottom, float top, const RenColour& colour)
{
    // The domain is looked up at this one reference point, and the whole outline is then expressed
    // in its frame, even where it reaches beyond that domain.
    MexPoint3d base(at.x(), at.y(), bottom);
    W4dDomain* pDomain = space.terrain().domainAt(base);
    if (!pDomain)
        return nullptr;
    const MexTransform3d& frame = pDomain->globalTransform();
    ctl_vector<MexPoint2d> local;
    local.reserve(outline.size());
    for (const MexPoint2d& p : outline)
    {
        MexPoint3d q(p.x(), p.y(), bottom);
        frame.transformInverse(q);
        local.push_back(MexPoint2d(q.x(), q.y()));
    }
    frame.transformInverse(base);
    // The base is in the domain's frame by now, so the body's height is added to its local z and
    // not to the world one.
    return w4dMakePolygonDisplay(pDomain, MexConvexPolygon2d(local), base.z(), base.z() + (top - bottom), colour);
}

MexVec2 unitOrFallback(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    // A point exactly on the centre has no direction; it gets +x instead of a division by zero.
    return length > 0.0f ? MexVec2(x / length, y / length) : MexVec2(1.0f, 0.0f);
}

// Two segments cross when each has its ends strictly on opposite sides of the other; touching and
// collinear cases are settled separately afterwards.
bool segmentsMeet(const MexPoint2d& a, const MexPoint2d& b, const MexPoint2d& c, const MexPoint2d& d)
{
    const auto orient = [](const MexPoint2d& p, const MexPoint2d& q, const MexPoint2d& r) {
        // Positive when r lies left of the line from p to q, zero when the three are in line:
        // (0,0), (2,0) and (1,1) give 2.
        return (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
    };
    // This is only a box test, so it is valid just for a point already known to be in line with p
    // and q.
    const auto onSegment = [](const MexPoint2d& p, const MexPoint2d& q, const MexPoint2d& r) {
        return std::min(p.x(), q.x()) - kWiden <= r.x() && r.x() <= std::max(p.x(), q.x()) + kWiden &&
               std::min(p.y(), q.y()) - kWiden <= r.y() && r.y() <= std::max(p.y(), q.y()) + kWiden;
    };
    const float o1 = orient(a, b, c);
    const float o2 = orient(a, b, d);
    const float o3 = orient(c, d, a);
    const float o4 = orient(c, d, b);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        return true;
    // A zero orientation puts an end on the other segment's line, and the box test tells whether
    // it lies within the segment. A zero-length segment is also decided here, because its own two
    // orientations are zero.
    return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) || (o3 == 0 && onSegment(c, d, a)) ||
           (o4 == 0 && onSegment(c, d, b));
}
} // namespace

// Circle

NavCircleObstacleBody::NavCircleObstacleBody(float x, float y, float radius, NavManagerImpl* pSpace,
                                             NavObstacle* pHandle, float groundHeight, float bottom, float top,
                                             std::uint32_t attributes)
    : NavObstacleBody(pSpace, pHandle, groundHeight, bottom, top, attributes), centre_(x, y), radius_(radius)
{
    // The grid entry is made here and not in the base constructor because box() needs the centre
    // and radius, which are set only now.
    addToGrid(box());
    // The comparison is strict: a radius equal to the threshold is not large.
    large(radius_ > pSpace->circleObstacleThreshold());
}

// Must hand the grid the box that was added. It happens here because the centre and radius are
// gone by the time the base destructor runs.
NavCircleObstacleBody::~NavCircleObstacleBody() { removeFromGrid(box()); }

MexAlignedBox2d NavCircleObstacleBody::box() const
{
    return MexAlignedBox2d(centre_.x() - radius_, centre_.y() - radius_, centre_.x() + radius_,
                           centre_.y() + radius_);
}

bool NavCircleObstacleBody::sweepContact(const NavSweptDisc& sweep, float& distance) const
{
    return sweepDiscAgainstDisc(sweep.origin, sweep.direction, sweep.length, sweep.radius, centre_, radius_, distance);
}

float NavCircleObstacleBody::tangents(const MexPoint2d& position, float clearance, MexVec2& direction1,
                                      float& length1, MexVec2& direction2, float& length2) const
{
    // The tangents touch a disc grown by the clearance and a small margin, so that following one
    // does not graze the obstacle. Radius 2 and clearance 0.5 give a disc of 2.51.
    const float depth = tangentsToDisc(position, radius_ + clearance + kTangentMargin, centre_, direction1, length1,
                                       direction2, length2);
    return clampedDepth(depth, kTangentMargin);
}

void NavCircleObstacleBody::awayDirection(const MexPoint2d& point, MexVec2& direction) const
{
    direction = unitOrFallback(point.x() - centre_.x(), point.y() - centre_.y());
}

bool NavCircleObstacleBody::crossesSegment(NavSegment& segment) const
{
    const float length = segment.ensureLength();
    // A segment of zero length has no direction to build, so it is tested as a point. In both
    // cases touching the rim counts as crossing.
    if (length == 0.0f)
        return segment.start.sqrDistance(centre_) <= radius_ * radius_;
    return sqrDistanceToSegment(centre_, segment.start, MexVec2(segment.start, segment.end, length), length) <=
           radius_ * radius_;
}

bool NavCircleObstacleBody::exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                                         float& distance) const
{
    return exitDistanceFromDisc(point, radius, direction, centre_, radius_, distance);
}

void NavCircleObstacleBody::appendOutline(float clearance, float margin, ctl_vector<MexPoint2d>& hull) const
{
    // Two offsets are passed, one and ten margins beyond the clearance: clearance 1 and margin 0.1
    // give 1.1 and 2.
    circleOutline(centre_, radius_, clearance + margin, clearance + 10.0f * margin, hull);
}

// Compares bounding boxes, so the answer errs towards overlap: a box starting at (0.9, 0.9)
// overlaps a unit circle at the origin, though the circle does not reach it.
bool NavCircleObstacleBody::overlapsBox(const MexAlignedBox2d& other) const { return box().intersects(other, true); }

bool NavCircleObstacleBody::overlapsCircle(const MexCircle2d& circle) const
{
    // Touching circles overlap: radii 1 and 2 with centres 3 apart give true.
    const float reach = circle.radius() + radius_;
    return circle.centre().sqrDistance(centre_) <= reach * reach;
}

void NavCircleObstacleBody::print(std::ostream& out) const
{
    out << " Circle obstacle at " << centre_ << " radius " << radius_ << std::endl;
}

bool NavCircleObstacleBody::depthInside(const MexPoint2d& point, float& depth) const
{
    // The depth is the distance to the rim: radius 3 and a point 1 from the centre give 2. It is
    // written for a point outside too, where it is negative and the result is false.
    depth = radius_ - std::sqrt(point.sqrDistance(centre_));
    return depth >= 0.0f;
}

bool NavCircleObstacleBody::hitBySegment(const MexLine3d& segment, float& entry, float& leave) const
{
    const float ax = segment.end1().x() - centre_.x();
    const float ay = segment.end1().y() - centre_.y();
    const float dx = segment.end2().x() - segment.end1().x();
    const float dy = segment.end2().y() - segment.end1().y();
    // Solves for the parameters at which the segment's ground track meets the circle: a and c are
    // the square and constant terms, and c is positive when end1 lies outside.
    const float a = dx * dx + dy * dy;
    const float c = ax * ax + ay * ay - radius_ * radius_;
    float t0 = 0.0f;
    float t1 = 1.0f;
    // A vertical segment is a single point on the ground. Within the circle it keeps the whole
    // interval and only the heights limit it.
    if (a == 0.0f)
    {
        if (c > 0.0f)
            return false;
    }
    else
    {
        // This is half the usual linear coefficient, so the roots need no factors of 2 or 4. A
        // track from 4 before the centre to 4 past it against radius 2 has a 64, b -32 and c 12,
        // which gives 0.25 and 0.75.
        const float b = ax * dx + ay * dy;
        const float disc = b * b - a * c;
        if (disc < 0.0f)
            return false;
        const float root = std::sqrt(disc);
        // When the circle lies wholly beyond one end, clamping leaves t0 above t1, and
        // clipToHeights turns that into a miss.
        t0 = std::max(0.0f, (-b - root) / a);
        t1 = std::min(1.0f, (-b + root) / a);
    }
    return clipToHeights(segment, bottom(), top(), t0, t1, entry, leave);
}

float NavCircleObstacleBody::sqrDistance(const MexPoint2d& point, float /*nearEnough*/) const
{
    const float dist = std::sqrt(point.sqrDistance(centre_));
    // The radius comes off before squaring: a point 5 from the centre of a circle of radius 3
    // gives 4. Points inside give 0.
    return dist >= radius_ ? (dist - radius_) * (dist - radius_) : 0.0f;
}

W4dEntity* NavCircleObstacleBody::makeDisplay() const
{
    MexPoint3d base(centre_.x(), centre_.y(), bottom());
    // domainFor also rewrites base into the domain's frame, which is the position the display is
    // made with.
    W4dDomain* pDomain = domainFor(*space(), base);
    if (!pDomain)
        return nullptr;
    return w4dMakeCircleDisplay(pDomain, base, top() - bottom(), radius_, displayColour(isLarge(), 0.3f));
}

// Polygon

NavPolygonObstacleBody::NavPolygonObstacleBody(const ctl_vector<MexPoint2d>& vertices, NavManagerImpl* pSpace,
                                               NavObstacle* pHandle, float groundHeight, float bottom, float top,
                                               std::uint32_t attributes)
    : NavObstacleBody(pSpace, pHandle, groundHeight, bottom, top, attributes), polygon_(vertices)
{
    polygon_.isCachingData(true);
    centre_ = outlineCentre(polygon_);
    polygon_.boundary(box_);
    // The radius reaches the vertex farthest from centre_, so the circle covers the whole polygon.
    // Sweeps, circle overlaps and distances use it as a cheap first test, and it depends on
    // centre_ being set above.
    for (std::size_t i = 0; i != polygon_.nVertices(); ++i)
        boundingRadius_ = std::max(boundingRadius_, std::sqrt(polygon_.vertex(i).sqrDistance(centre_)));
    addToGrid(box_);
    // A polygon starts out large whatever its size, while circles and barriers compare theirs with
    // a threshold.
    large(true);
}

NavPolygonObstacleBody::~NavPolygonObstacleBody() { removeFromGrid(box_); }

bool NavPolygonObstacleBody::sweepContact(const NavSweptDisc& sweep, float& distance) const
{
    // When the circle around the sweep and the one around the polygon are apart, no contact is
    // possible and the edge tests are skipped. The slack keeps rounding from rejecting a contact
    // that just grazes.
    const float reach = sweep.bounds.radius() + boundingRadius_ + kWiden;
    if (sweep.bounds.centre().sqrDistance(centre_) > reach * reach)
        return false;
    return sweepDiscAgainstPolygon(sweep.origin, sweep.direction, sweep.length, sweep.radius, polygon_, distance);
}

float NavPolygonObstacleBody::tangents(const MexPoint2d& position, float clearance, MexVec2& direction1,
                                       float& length1, MexVec2& direction2, float& length2) const
{
    // Polygons take the margin from the space instead of kTangentMargin. The value added to the
    // clearance must be the one taken off the depth.
    const float margin = space()->hullMargin();
    const float depth =
        tangentsToPolygon(position, clearance + margin, polygon_, direction1, length1, direction2, length2);
    return clampedDepth(depth, margin);
}

void NavPolygonObstacleBody::awayDirection(const MexPoint2d& point, MexVec2& direction) const
{
    direction = unitOrFallback(point.x() - centre_.x(), point.y() - centre_.y());
}

bool NavPolygonObstacleBody::crossesSegment(NavSegment& segment) const
{
    segment.ensureLength();
    return polygon_.intersects(segment.start, segment.end, true);
}

bool NavPolygonObstacleBody::exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                                          float& distance) const
{
    // This helper takes the direction before the radius, the reverse of the disc helper's order.
    return exitDistanceFromPolygon(point, direction, radius, polygon_, distance);
}

void NavPolygonObstacleBody::appendOutline(float clearance, float margin, ctl_vector<MexPoint2d>& hull) const
{
    polygonOutline(polygon_, clearance + margin, hull);
}

bool NavPolygonObstacleBody::overlapsBox(const MexAlignedBox2d& other) const { return box_.intersects(other, true); }

bool NavPolygonObstacleBody::overlapsCircle(const MexCircle2d& circle) const
{
    const float reach = circle.radius() + boundingRadius_;
    // The bounding circles are compared first, so the exact polygon test runs only when they meet.
    return reach * reach >= circle.centre().sqrDistance(centre_) && polygon_.intersectsCircle(circle, 1);
}

void NavPolygonObstacleBody::print(std::ostream& out) const
{
    out << " Polygon obstacle: " << polygon_ << std::endl;
}

bool NavPolygonObstacleBody::depthInside(const MexPoint2d& point, float& depth) const
{
    return polygon_.insideDistance(point, depth);
}

bool NavPolygonObstacleBody::hitBySegment(const MexLine3d& segment, float& entry, float& leave) const
{
    // Clip the segment's ground track against every edge's inner half-plane.
    const MexPoint2d a(segment.end1().x(), segment.end1().y());
    const float dx = segment.end2().x() - a.x();
    const float dy = segment.end2().y() - a.y();
    float t0 = 0.0f;
    float t1 = 1.0f;
    const std::size_t n = polygon_.nVertices();
    for (std::size_t i = 0; i != n; ++i)
    {
        const MexPoint2d& v = polygon_.vertex(i);
        // The edge from the last vertex wraps round to the first. The inner side is on the left of
        // each edge, which requires a counter-clockwise outline.
        const MexPoint2d& w = polygon_.vertex(i + 1 == n ? 0 : i + 1);
        // Inside is where cross(edge, p - v) ≥ 0.
        const float ex = w.x() - v.x();
        const float ey = w.y() - v.y();
        // The side value at parameter t is at + t * rate: at belongs to end1, and rate is the
        // change over the whole segment.
        const float at = ex * (a.y() - v.y()) - ey * (a.x() - v.x());
        const float rate = ex * dy - ey * dx;
        // A track parallel to the edge stays on one side of it, so it either misses the polygon or
        // is not limited by this edge. A vertical segment has rate 0 for every edge, which makes
        // the loop a point-in-polygon test.
        if (rate == 0.0f)
        {
            if (at < 0.0f)
                return false;
            continue;
        }
        const float t = -at / rate;
        // A positive rate means the track comes inside this edge at t, a negative one that it goes
        // out. For the square from (0,0) to (2,2) and a track from (-1,1) to (3,1), the left edge
        // gives t0 0.25 and the right edge t1 0.75.
        if (rate > 0.0f)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return clipToHeights(segment, bottom(), top(), t0, t1, entry, leave);
}

float NavPolygonObstacleBody::sqrDistance(const MexPoint2d& point, float nearEnough) const
{
    // The gap to the bounding circle is never more than the true distance. Once it reaches
    // nearEnough, a plain distance, its square is returned instead of the exact value: bounding
    // radius 2, a point 10 from the centre and nearEnough 5 give 64.
    const float beyond = std::sqrt(point.sqrDistance(centre_)) - boundingRadius_;
    if (beyond >= nearEnough)
        return beyond * beyond;
    return polygon_.sqrDistance(point);
}

W4dEntity* NavPolygonObstacleBody::makeDisplay() const
{
    ctl_vector<MexPoint2d> outline;
    for (std::size_t i = 0; i != polygon_.nVertices(); ++i)
        outline.push_back(polygon_.vertex(i));
    return outlineDisplay(*space(), outline, centre_, bottom(), top(), displayColour(isLarge(), 0.3f));
}

// Barrier

NavBarrierObstacleBody::NavBarrierObstacleBody(const MexPoint2d& start, const MexPoint2d& end, std::int32_t side,
                                               NavManagerImpl* pSpace, NavObstacle* pHandle, float groundHeight,
                                               float bottom, float top, std::uint32_t attributes)
    : NavObstacleBody(pSpace, pHandle, groundHeight, bottom, top, attributes), start_(start), end_(end),
      length_(std::sqrt(start.sqrDistance(end))),
      direction_(length_ > 0.0f ? MexVec2(start, end, length_) : MexVec2(1.0f, 0.0f)), side_(side)
{
    // A barrier of zero length has been given the direction +x, so direction_ is a unit vector in
    // every case, as the routines below require.
    addToGrid(box());
    large(length_ > pSpace->barrierObstacleThreshold());
}

NavBarrierObstacleBody::~NavBarrierObstacleBody() { removeFromGrid(box()); }

MexAlignedBox2d NavBarrierObstacleBody::box() const
{
    // The ends may come in either order. A barrier along an axis gives a box with no width.
    return MexAlignedBox2d(std::min(start_.x(), end_.x()), std::min(start_.y(), end_.y()),
                           std::max(start_.x(), end_.x()), std::max(start_.y(), end_.y()));
}

bool NavBarrierObstacleBody::sweepContact(const NavSweptDisc& sweep, float& distance) const
{
    // Positive when the sweep heads to the left of the barrier's direction. Side 1 stops only
    // movement to the right and side 2 only movement to the left: with a barrier along +x, a sweep
    // along +y passes side 1 and is tested against side 2. A parallel sweep passes both one-way
    // kinds.
    const float turn = direction_.x() * sweep.direction.y() - direction_.y() * sweep.direction.x();
    if ((side_ == 1 && !(turn < 0.0f)) || (side_ == 2 && !(turn > 0.0f)))
        return false;
    return sweepDiscAgainstSegment(sweep.origin, sweep.direction, sweep.length, sweep.radius, start_, end_, direction_,
                                   length_, distance);
}

float NavBarrierObstacleBody::tangents(const MexPoint2d& position, float clearance, MexVec2& direction1,
                                       float& length1, MexVec2& direction2, float& length2) const
{
    const float depth = tangentsToSegment(position, clearance + kTangentMargin, start_, end_, direction_, length_,
                                          direction1, length1, direction2, length2);
    return clampedDepth(depth, kTangentMargin);
}

void NavBarrierObstacleBody::awayDirection(const MexPoint2d& point, MexVec2& direction) const
{
    const float dx = direction_.x();
    const float dy = direction_.y();
    const MexVec2 left(-dy, dx);
    const MexVec2 right(dy, -dx);
    // A one-way barrier pushes back to the side its blocked movers come from, wherever the point
    // is: side 1 stops movement to the right, so away is left. A two-way barrier uses the side the
    // point is on, and a point in line with it goes left.
    if (side_ == 1)
        direction = left;
    else if (side_ == 2)
        direction = right;
    else
        direction = dx * (point.y() - start_.y()) - dy * (point.x() - start_.x()) >= 0.0f ? left : right;
}

bool NavBarrierObstacleBody::crossesSegment(NavSegment& segment) const
{
    segment.ensureLength();
    // The side is not considered: a segment crossing in either direction counts.
    return segmentsMeet(segment.start, segment.end, start_, end_);
}

bool NavBarrierObstacleBody::exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                                          float& distance) const
{
    return sweepDiscAgainstRectangle(point, direction, radius, start_, end_, distance);
}

void NavBarrierObstacleBody::appendOutline(float clearance, float margin, ctl_vector<MexPoint2d>& hull) const
{
    barrierOutline(start_, end_, clearance + margin, hull);
}

// A diagonal barrier is judged by its bounding box, so boxes beside it can count as overlapping
// without touching it.
bool NavBarrierObstacleBody::overlapsBox(const MexAlignedBox2d& other) const { return box().intersects(other, true); }

bool NavBarrierObstacleBody::overlapsCircle(const MexCircle2d& circle) const
{
    // A circle that just touches the barrier overlaps it.
    return sqrDistanceToSegment(circle.centre(), start_, direction_, length_) <= circle.radius() * circle.radius();
}

void NavBarrierObstacleBody::print(std::ostream& out) const
{
    out << " Barrier from " << start_ << " to " << end_ << std::endl;
}

// A barrier has no area, so no point is inside it; the depth is left unwritten.
bool NavBarrierObstacleBody::depthInside(const MexPoint2d& /*point*/, float& /*depth*/) const { return false; }

bool NavBarrierObstacleBody::hitBySegment(const MexLine3d& segment, float& entry, float& leave) const
{
    const MexPoint2d a(segment.end1().x(), segment.end1().y());
    const float dx = segment.end2().x() - a.x();
    const float dy = segment.end2().y() - a.y();
    // Cross product of the ground track and the wall's direction, the common divisor of both
    // parameters below.
    const float rate = dx * direction_.y() - dy * direction_.x();
    if (dx * dx + dy * dy == 0.0f || rate == 0.0f)
        return false; // a vertical or parallel segment never meets the wall
    const float wx = start_.x() - a.x();
    const float wy = start_.y() - a.y();
    // t runs from 0 to 1 along the segment, while s is a distance along the wall because
    // direction_ has unit length, hence its limit length_. For a wall from (0,0) to (4,0) and a
    // track from (1,-2) to (1,2), rate is -4, t is 0.5 and s is 1.
    const float t = (wx * direction_.y() - wy * direction_.x()) / rate;
    const float s = (wx * dy - wy * dx) / rate;
    if (t < 0.0f || t > 1.0f || s < 0.0f || s > length_)
        return false;
    // The wall has no thickness: the interval is the single point t, so a hit gives equal entry
    // and leave distances.
    return clipToHeights(segment, bottom(), top(), t, t, entry, leave);
}

float NavBarrierObstacleBody::sqrDistance(const MexPoint2d& point, float /*nearEnough*/) const
{
    return sqrDistanceToSegment(point, start_, direction_, length_);
}

W4dEntity* NavBarrierObstacleBody::makeDisplay() const
{
    // The line is made from the two ground points alone; the body's heights are not passed on.
    return space()->makeLineDisplay(start_, end_, displayColour(isLarge(), 1.0f));
}
