// The clearance geometry shared by the obstacle shapes.

#include "navigation/clearancegeometry.hpp"

#include "maths/convexpolygon2d.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The corners run counter-clockwise as long as x0 < x1 and y0 < y1; swapping just one pair would
// reverse them.
MexConvexPolygon2d square(float x0, float y0, float x1, float y1)
{
    ctl_vector<MexPoint2d> points;
    points.push_back(MexPoint2d(x0, y0));
    points.push_back(MexPoint2d(x1, y0));
    points.push_back(MexPoint2d(x1, y1));
    points.push_back(MexPoint2d(x0, y1));
    return MexConvexPolygon2d(points);
}
} // namespace

// Contact comes where the centres are 1 + 0.5 = 1.5 apart, so the first case meets the disc after
// 5 - 1.5 = 3.5, the second passes 2 to the side and the third would need 18.5 of its 10. The two
// overlapping starts are both 0.5 from the centre and differ only in whether the heading leads
// away from it or towards it; the latter is a hit at distance 0.
TEST(NavClearanceGeometryTest, DiscSweepMayLeaveAnOverlapButNotGoDeeper)
{
    struct Case
    {
        MexPoint2d origin;
        MexVec2 direction;
        bool hit;
        float distance;
    };
    // Disc of radius 1 at the origin, mover radius 0.5, length 10.
    const Case cases[] = {
        {MexPoint2d(-5, 0), MexVec2(1, 0), true, 3.5f},
        {MexPoint2d(-5, 2), MexVec2(1, 0), false, 0},   // passes beside
        {MexPoint2d(-20, 0), MexVec2(1, 0), false, 0},  // too far
        {MexPoint2d(0.5f, 0), MexVec2(1, 0), false, 0}, // overlapping, centre behind
        {MexPoint2d(-0.5f, 0), MexVec2(1, 0), true, 0}, // overlapping, centre ahead
        {MexPoint2d(-5, 0), MexVec2(-1, 0), false, 0},  // moving away
    };
    for (const Case& c : cases)
    {
        float distance = -1.0f;
        const bool hit = sweepDiscAgainstDisc(c.origin, c.direction, 10.0f, 0.5f, MexPoint2d(0, 0), 1.0f, distance);
        EXPECT_EQ(hit, c.hit) << c.origin;
        // The distance is compared only after a hit; its value after a miss is not part of what is
        // tested.
        if (c.hit && hit)
        {
            EXPECT_NEAR(distance, c.distance, 1e-4f) << c.origin;
        }
    }
}

TEST(NavClearanceGeometryTest, SegmentSweepHitsTheLineAndTheEndsAndLetsAnOverlapMoveAway)
{
    const MexPoint2d a(0, 0);
    const MexPoint2d b(10, 0);
    const MexVec2 u(1, 0);
    struct Case
    {
        MexPoint2d origin;
        MexVec2 direction;
        bool hit;
        float distance;
    };
    const Case cases[] = {
        {MexPoint2d(5, 3), MexVec2(0, -1), true, 2.5f},       // the interior
        {MexPoint2d(5, -3), MexVec2(0, 1), true, 2.5f},       // from the other side
        {MexPoint2d(-3, 0), MexVec2(1, 0), true, 2.5f},       // along the line, onto the start
        {MexPoint2d(-2, 3), MexVec2(0, -1), false, 0},        // beside the start
        {MexPoint2d(-0.3f, 3), MexVec2(0, -1), true, 2.6f},   // grazing the start's circle
        {MexPoint2d(5, 0.3f), MexVec2(1, 0), false, 0},       // overlapping, moving along
        {MexPoint2d(5, 0.3f), MexVec2(0, 1), false, 0},       // overlapping, moving away
        {MexPoint2d(5, 0.3f), MexVec2(0, -1), true, 0},       // overlapping, moving in
        {MexPoint2d(5, -0.3f), MexVec2(0, 1), true, 0},       // the same from below
        {MexPoint2d(5, 30), MexVec2(0, -1), false, 0},        // beyond the length
    };
    for (const Case& c : cases)
    {
        float distance = -1.0f;
        // The first 10 is the length of the sweep and the second that of the segment. u has to be
        // the unit direction from a to b and match that length.
        const bool hit = sweepDiscAgainstSegment(c.origin, c.direction, 10.0f, 0.5f, a, b, u, 10.0f, distance);
        EXPECT_EQ(hit, c.hit) << c.origin << " " << c.direction;
        if (c.hit && hit)
        {
            EXPECT_NEAR(distance, c.distance, 2e-3f) << c.origin << " " << c.direction;
        }
    }
}

// The corner case runs 0.3 below the box, so the corner's circle of 0.5 is met at x = -0.4, after
// 3 - 0.4 = 2.6. The start at (1, 1.8) is inside the box and 0.2 from its top, its nearest edge:
// going up leads out and is free, going down leads deeper and is a hit at 0.
TEST(NavClearanceGeometryTest, PolygonSweepClassifiesTheStartAndFindsTheFirstContact)
{
    const MexConvexPolygon2d box = square(0, 0, 2, 2);
    struct Case
    {
        MexPoint2d origin;
        MexVec2 direction;
        bool hit;
        float distance;
    };
    const Case cases[] = {
        {MexPoint2d(-3, 1), MexVec2(1, 0), true, 2.5f},            // an edge
        {MexPoint2d(-3, -0.3f), MexVec2(1, 0), true, 3.0f - 0.4f}, // the corner (0, 0)
        {MexPoint2d(-3, 3), MexVec2(1, 0), false, 0},              // passes above
        {MexPoint2d(-3, 1), MexVec2(-1, 0), false, 0},             // moving away
        {MexPoint2d(-0.3f, 1), MexVec2(1, 0), true, 0},            // touching, moving in
        {MexPoint2d(-0.3f, 1), MexVec2(-1, 0), false, 0},          // touching, moving away
        {MexPoint2d(-0.3f, 1), MexVec2(0, 1), false, 0},           // touching, moving along
        {MexPoint2d(1, 1.8f), MexVec2(0, 1), false, 0},            // inside, leaving by the top
        {MexPoint2d(1, 1.8f), MexVec2(0, -1), true, 0},            // inside, going deeper
        {MexPoint2d(-20, 1), MexVec2(1, 0), false, 0},             // out of reach
    };
    for (const Case& c : cases)
    {
        float distance = -1.0f;
        const bool hit = sweepDiscAgainstPolygon(c.origin, c.direction, 10.0f, 0.5f, box, distance);
        EXPECT_EQ(hit, c.hit) << c.origin << " " << c.direction;
        if (c.hit && hit)
        {
            EXPECT_NEAR(distance, c.distance, 2e-3f) << c.origin << " " << c.direction;
        }
    }
}

// The return value is the depth of the overlap, 0 outside; lengths and directions come back
// through the references. From 5 away with radius 3 the tangent length is sqrt(25 - 9) = 4, and
// the directions are turned by an angle with cosine 4/5 and sine 3/5.
TEST(NavClearanceGeometryTest, DiscTangentsGrazeFromOutsideAndPointSidewaysFromInside)
{
    MexVec2 d1;
    MexVec2 d2;
    float l1 = -1.0f;
    float l2 = -1.0f;
    EXPECT_FLOAT_EQ(tangentsToDisc(MexPoint2d(0, 0), 3.0f, MexPoint2d(5, 0), d1, l1, d2, l2), 0.0f);
    EXPECT_FLOAT_EQ(l1, 4.0f);
    EXPECT_FLOAT_EQ(l2, 4.0f);
    // Turned counter-clockwise first: (0.8, 0.6), then (0.8, -0.6).
    EXPECT_NEAR(d1.x(), 0.8f, 1e-5f);
    EXPECT_NEAR(d1.y(), 0.6f, 1e-5f);
    EXPECT_NEAR(d2.x(), 0.8f, 1e-5f);
    EXPECT_NEAR(d2.y(), -0.6f, 1e-5f);

    // Now 1 from the centre and inside the radius of 3: the depth is 3 - 1 = 2 and there is no
    // tangent point to reach, so the length is 0. The disc's centre lies towards +x, hence the
    // negative x of the direction.
    EXPECT_FLOAT_EQ(tangentsToDisc(MexPoint2d(4, 0), 3.0f, MexPoint2d(5, 0), d1, l1, d2, l2), 2.0f);
    EXPECT_EQ(l1, 0.0f);
    EXPECT_NEAR(std::fabs(d1.y()), 1.0f, 1e-3f); // sideways, tilted slightly away from the centre
    EXPECT_LT(d1.x(), 0.0f);
    EXPECT_NEAR(d2.y(), -d1.y(), 1e-6f);

    // At the centre itself no direction leads away from it, so a fixed pair along the x axis comes
    // back, with the whole radius as depth.
    EXPECT_FLOAT_EQ(tangentsToDisc(MexPoint2d(5, 0), 3.0f, MexPoint2d(5, 0), d1, l1, d2, l2), 3.0f);
    EXPECT_EQ(d1.x(), 1.0f);
    EXPECT_EQ(d2.x(), -1.0f);
}

// The point's place decides which end circles give the tangents: one circle gives both beyond an
// end, and each end gives one beside the middle. Inside the capsule there are no tangents, and the
// directions serve to leave it by the side the point is on.
TEST(NavClearanceGeometryTest, SegmentTangentsUseTheEndCirclesAndEscapeOutwardsFromInside)
{
    const MexPoint2d a(0, 0);
    const MexPoint2d b(10, 0);
    const MexVec2 u(1, 0);
    MexVec2 d1;
    MexVec2 d2;
    float l1 = 0;
    float l2 = 0;
    // On the line beyond the end: both tangents from B's circle, with its tangent length 4.
    EXPECT_EQ(tangentsToSegment(MexPoint2d(15, 0), 3.0f, a, b, u, 10.0f, d1, l1, d2, l2), 0.0f);
    EXPECT_FLOAT_EQ(l1, 4.0f);
    EXPECT_FLOAT_EQ(l2, 4.0f);
    EXPECT_NEAR(d1.x(), -0.8f, 1e-5f);
    EXPECT_NEAR(std::fabs(d1.y()), 0.6f, 1e-5f);
    EXPECT_NEAR(d2.y(), -d1.y(), 1e-5f);

    // Above the middle: one tangent from each end.
    EXPECT_EQ(tangentsToSegment(MexPoint2d(5, 5), 3.0f, a, b, u, 10.0f, d1, l1, d2, l2), 0.0f);
    EXPECT_GT(d1.x(), 0.0f); // towards B
    EXPECT_LT(d2.x(), 0.0f); // towards A

    // Inside the capsule near B, left side: depth r - |side|, directions turned towards +y.
    const float depth = tangentsToSegment(MexPoint2d(9.5f, 1), 3.0f, a, b, u, 10.0f, d1, l1, d2, l2);
    // The point is 1 to the side of the line, so the depth is 3 - 1 = 2.
    EXPECT_FLOAT_EQ(depth, 2.0f);
    EXPECT_EQ(l1, 0.0f);
    EXPECT_GT(d1.y(), 0.0f);
    EXPECT_GT(d2.y(), 0.0f);
    // A direction turned outwards must still have unit length.
    EXPECT_NEAR(d1.x() * d1.x() + d1.y() * d1.y(), 1.0f, 1e-5f);
}

TEST(NavClearanceGeometryTest, PolygonTangentsAndExitDistances)
{
    const MexConvexPolygon2d box = square(0, 0, 2, 2);
    MexVec2 d1;
    MexVec2 d2;
    float l1 = 0;
    float l2 = 0;
    // Inside: the nearest edge's outward normal, depth = distance + r.
    EXPECT_FLOAT_EQ(tangentsToPolygon(MexPoint2d(1, 1.8f), 0.5f, box, d1, l1, d2, l2), 0.7f);
    EXPECT_NEAR(d1.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(d2.y(), 1.0f, 1e-5f);
    // Outside facing the bottom edge: clear, one tangent to each side.
    EXPECT_EQ(tangentsToPolygon(MexPoint2d(1, -5), 0.5f, box, d1, l1, d2, l2), 0.0f);
    EXPECT_GT(l1, 0.0f);
    EXPECT_GT(l2, 0.0f);

    float exit = 0.0f;
    // The edge x = 2 is 1 away and the mover's radius adds 0.5 before it is clear: 1.5.
    ASSERT_TRUE(exitDistanceFromPolygon(MexPoint2d(1, 1), MexVec2(1, 0), 0.5f, box, exit));
    EXPECT_NEAR(exit, 1.5f, 1e-4f);
    ASSERT_TRUE(exitDistanceFromDisc(MexPoint2d(0, 0), 0.5f, MexVec2(1, 0), MexPoint2d(0, 0), 1.0f, exit));
    EXPECT_FLOAT_EQ(exit, 1.5f);
    // From outside, the exit is the far crossing of the enlarged disc, 5 + 1.5 = 6.5, and not the
    // entry at 3.5.
    ASSERT_TRUE(exitDistanceFromDisc(MexPoint2d(-5, 0), 0.5f, MexVec2(1, 0), MexPoint2d(0, 0), 1.0f, exit));
    EXPECT_FLOAT_EQ(exit, 6.5f);
    // The line passes 3 to the side of a reach of 1.5 and never enters, so there is no exit
    // distance to give.
    EXPECT_FALSE(exitDistanceFromDisc(MexPoint2d(-5, 3), 0.5f, MexVec2(1, 0), MexPoint2d(0, 0), 1.0f, exit));
}

TEST(NavClearanceGeometryTest, RaysRectanglesAndNearness)
{
    float t = 0.0f;
    // The segment runs from (-1, 1) to (1, 1) and the ray climbs from y = -1 to y = 1, hence 2.
    // The next two calls miss because the ray is parallel to the segment, and because its length
    // of 1 ends short of it.
    EXPECT_TRUE(raySegmentIntersection(MexPoint2d(0, -1), MexVec2(0, 1), 5, MexPoint2d(-1, 1), MexVec2(1, 0), 2, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_FALSE(raySegmentIntersection(MexPoint2d(0, -1), MexVec2(1, 0), 5, MexPoint2d(-1, 1), MexVec2(1, 0), 2, t));
    EXPECT_FALSE(raySegmentIntersection(MexPoint2d(0, -1), MexVec2(0, 1), 1, MexPoint2d(-1, 1), MexVec2(1, 0), 2, t));

    // Here the barrier is a rectangle, the segment grown by 1 sideways and also beyond its ends.
    // Coming from below or along the line, the mover therefore has 5 - 1 = 4 to go.
    EXPECT_TRUE(sweepDiscAgainstRectangle(MexPoint2d(5, -5), MexVec2(0, 1), 1.0f, MexPoint2d(0, 0), MexPoint2d(10, 0), t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_TRUE(sweepDiscAgainstRectangle(MexPoint2d(-5, 0), MexVec2(1, 0), 1.0f, MexPoint2d(0, 0), MexPoint2d(10, 0), t));
    EXPECT_FLOAT_EQ(t, 4.0f);

    const MexPoint2d a(0, 0);
    const MexVec2 u(1, 0);
    EXPECT_TRUE(segmentPassesNearPoint(a, u, 10, MexPoint2d(5, 0.9f), 1.0f));
    EXPECT_FALSE(segmentPassesNearPoint(a, u, 10, MexPoint2d(5, 1.1f), 1.0f));
    // About 0.85 from the start of the segment, so near it. The next point is within 1 on both
    // axes but about 1.27 away, which a square end would wrongly take in.
    EXPECT_TRUE(segmentPassesNearPoint(a, u, 10, MexPoint2d(-0.6f, 0.6f), 1.0f));
    EXPECT_FALSE(segmentPassesNearPoint(a, u, 10, MexPoint2d(-0.9f, 0.9f), 1.0f)); // the rounded corner
    // Before the start of the segment the distance is taken to the start itself: 9 + 16 = 25.
    // Beside the interior only the 4 across counts, giving 16.
    EXPECT_FLOAT_EQ(sqrDistanceToSegment(MexPoint2d(-3, 4), a, u, 10), 25.0f);
    EXPECT_FLOAT_EQ(sqrDistanceToSegment(MexPoint2d(5, 4), a, u, 10), 16.0f);
}

TEST(NavClearanceGeometryTest, OutlinesRunCounterClockwise)
{
    ctl_vector<MexPoint2d> out;
    // The second and third arguments add up to the radius kept clear, 1.51. The vertices lie at
    // 1.51 / cos(pi / 10), about 1.588, so that the edges of the ten-sided outline touch that
    // circle without cutting into it.
    circleOutline(MexPoint2d(0, 0), 1.0f, 0.51f, 0.6f, out);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_NEAR(out[0].x(), 1.51f / std::cos(3.14159265f / 10.0f), 1e-5f);
    EXPECT_NEAR(out[0].y(), 0.0f, 1e-6f);
    // The first vertex is on the +x axis, so a second one above it shows the outline turning
    // counter-clockwise.
    EXPECT_GT(out[1].y(), 0.0f);
    // Cleared before each outline, so that the size read next counts that call's vertices alone.
    out.clear();
    circleOutline(MexPoint2d(0, 0), 0.5f, 0.51f, 0.6f, out);
    EXPECT_EQ(out.size(), 8u);
    out.clear();
    // Even with so coarse a last argument the outline keeps three vertices, the fewest that
    // enclose an area.
    circleOutline(MexPoint2d(0, 0), 1.0f, 0.0f, 100.0f, out);
    EXPECT_EQ(out.size(), 3u);

    out.clear();
    barrierOutline(MexPoint2d(0, 0), MexPoint2d(1, 0), 1.0f, out);
    ASSERT_EQ(out.size(), 4u);
    // The barrier from x = 0 to 1 grows by 1 on all sides, to x from -1 to 2 and y from -1 to 1.
    // The order starts beyond the second end and runs counter-clockwise.
    const MexPoint2d expected[4] = {MexPoint2d(2, -1), MexPoint2d(2, 1), MexPoint2d(-1, 1), MexPoint2d(-1, -1)};
    for (int i = 0; i != 4; ++i)
    {
        EXPECT_FLOAT_EQ(out[i].x(), expected[i].x());
        EXPECT_FLOAT_EQ(out[i].y(), expected[i].y());
    }

    out.clear();
    const MexConvexPolygon2d box = square(0, 0, 2, 2);
    polygonOutline(box, 0.5f, out);
    ASSERT_GE(out.size(), 4u);
    float area = 0.0f;
    for (std::size_t i = 0; i != out.size(); ++i)
    {
        const MexPoint2d& p = out[i];
        const MexPoint2d& q = out[(i + 1) % out.size()];
        // The shoelace sum gives twice the signed area. Only the sign matters here: positive means
        // counter-clockwise. The modulo joins the last vertex to the first.
        area += p.x() * q.y() - q.x() * p.y();
    }
    EXPECT_GT(area, 0.0f);
    const MexPoint2d centre = outlineCentre(box);
    EXPECT_FLOAT_EQ(centre.x(), 1.0f);
    EXPECT_FLOAT_EQ(centre.y(), 1.0f);
}

// Checks the two sweeps against a slow search that needs none of their geometry: it walks each
// path in small steps and notes the first one within reach.
TEST(NavClearanceGeometryTest, PolygonAndSegmentSweepsAgreeWithSteppingAlongThePath)
{
    // A pentagon and one of its edges as a barrier; starts clear of both, random headings.
    ctl_vector<MexPoint2d> points;
    for (int i = 0; i != 5; ++i)
    {
        const float a = 6.2831853f * static_cast<float>(i) / 5.0f;
        points.push_back(MexPoint2d(2.0f * std::cos(a), 2.0f * std::sin(a)));
    }
    const MexConvexPolygon2d pentagon(points);
    const MexPoint2d a = points[0];
    const MexPoint2d b = points[1];
    const float length = std::sqrt(a.sqrDistance(b));
    // The edge as the segment functions want it: start, end, unit direction and length.
    const MexVec2 u(a, b, length);
    const float r = 0.5f;
    const float L = 8.0f;
    unsigned seed = 12345u;
    // A small generator with a fixed seed, so a failure comes back in the same form on the next
    // run. Unsigned overflow wraps by definition, and the 16 bits taken give values from 0 to 1.
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xffff) / 65535.0f;
    };
    int hits = 0;
    for (int i = 0; i != 300; ++i)
    {
        const float angle = 6.2831853f * next();
        // The pentagon reaches 2 from the centre and the mover 0.5, so a start at 3 or more is at
        // least 0.5 clear of both shapes.
        const float distance = 3.0f + 3.0f * next();
        const MexPoint2d o(distance * std::cos(angle), distance * std::sin(angle));
        // Back towards the centre, give or take 1 radian, which yields hits as well as misses. The
        // draws stand in separate statements, which fixes their order.
        const float heading = angle + 3.14159265f + (next() - 0.5f) * 2.0f;
        const MexVec2 d(std::cos(heading), std::sin(heading));
        float firstPolygon = -1.0f;
        float firstSegment = -1.0f;
        // 8000 steps of 0.001 cover exactly the sweep length of 8. A step can find the contact up
        // to 0.001 late, which the tolerance of 0.002 below allows for.
        for (int step = 0; step <= 8000; ++step)
        {
            const float t = 0.001f * static_cast<float>(step);
            const MexPoint2d p(o.x() + t * d.x(), o.y() + t * d.y());
            if (firstPolygon < 0.0f && (pentagon.contains(p) || pentagon.sqrDistance(p) <= r * r))
                firstPolygon = t;
            if (firstSegment < 0.0f && sqrDistanceToSegment(p, a, u, length) <= r * r)
                firstSegment = t;
        }
        float got = -1.0f;
        // Both sweeps write to got, and it is read only after the sweep that has just reported a
        // hit.
        const bool polygonHit = sweepDiscAgainstPolygon(o, d, L, r, pentagon, got);
        ASSERT_EQ(polygonHit, firstPolygon >= 0.0f) << o << " " << d;
        if (polygonHit)
        {
            ++hits;
            EXPECT_NEAR(got, firstPolygon, 2e-3f) << o << " " << d;
        }
        const bool segmentHit = sweepDiscAgainstSegment(o, d, L, r, a, b, u, length, got);
        ASSERT_EQ(segmentHit, firstSegment >= 0.0f) << o << " " << d;
        if (segmentHit)
        {
            EXPECT_NEAR(got, firstSegment, 2e-3f) << o << " " << d;
        }
    }
    // Guards against a comparison that agrees merely because nearly all of the 300 paths miss.
    EXPECT_GT(hits, 50);
}
