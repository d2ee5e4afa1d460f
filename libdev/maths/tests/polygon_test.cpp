#include <cmath>
#include <initializer_list>
#include <sstream>

#include <gtest/gtest.h>

#include "maths/alignedbox2d.hpp"
#include "maths/circle2d.hpp"
#include "maths/convexpolygon2d.hpp"
#include "maths/mathex.hpp"

namespace
{
MexConvexPolygon2d polygon(std::initializer_list<MexPoint2d> points)
{
    ctl_vector<MexPoint2d> v;
    for (const MexPoint2d& p : points)
        v.push_back(p);
    return MexConvexPolygon2d(v);
}

MexConvexPolygon2d unitSquare()
{
    return polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

void expectVertex(const MexPolygon2d& p, std::size_t i, float x, float y)
{
    EXPECT_NEAR(p.vertex(i).x(), x, 1e-5f) << i;
    EXPECT_NEAR(p.vertex(i).y(), y, 1e-5f) << i;
}
} // namespace

TEST(MexPolygon2d, Winding)
{
    EXPECT_TRUE(unitSquare().isClockwiseAndConvex());
    EXPECT_FALSE(polygon({{0, 1}, {1, 1}, {1, 0}, {0, 0}}).isClockwiseAndConvex());
    EXPECT_FALSE(polygon({{0, 0}, {1, 0}, {2, 0}}).isClockwiseAndConvex());
    EXPECT_FALSE(polygon({{0, 0}, {1, 0}}).isClockwiseAndConvex());
    // A dent shows only in a later triple.
    EXPECT_FALSE(polygon({{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}}).isClockwiseAndConvex());
}

TEST(MexPolygon2d, ContainsWithAndWithoutTheCache)
{
    MexConvexPolygon2d square = unitSquare();
    struct Case
    {
        MexPoint2d p;
        bool inside;
    };
    const Case cases[] = {{{0.5f, 0.5f}, true}, {{1.00005f, 0.5f}, true}, {{1.001f, 0.5f}, false},
                          {{0.5f, -0.001f}, false}, {{0, 0}, true}};
    for (bool caching : {false, true})
    {
        square.isCachingData(caching);
        for (const Case& c : cases)
            EXPECT_EQ(square.contains(c.p), c.inside) << c.p << " caching " << caching;
    }
    EXPECT_TRUE(polygon({}).contains(MexPoint2d(5, 5)));
}

TEST(MexPolygon2d, DistancesAndBoundary)
{
    const MexConvexPolygon2d square = unitSquare();
    EXPECT_EQ(square.sqrDistance(MexPoint2d(0.5f, 0.5f)), 0.0f);
    EXPECT_FLOAT_EQ(square.sqrDistance(MexPoint2d(1.5f, 0.5f)), 0.25f);
    EXPECT_FLOAT_EQ(square.sqrDistance(MexPoint2d(1.5f, 1.5f)), 0.5f);

    float distance = 0;
    EXPECT_TRUE(square.insideDistance(MexPoint2d(0.25f, 0.5f), distance));
    EXPECT_FLOAT_EQ(distance, 0.25f);
    EXPECT_FALSE(square.insideDistance(MexPoint2d(1.25f, 0.5f), distance));

    MexAlignedBox2d box;
    polygon({{1, 5}, {3, 2}, {4, 6}}).boundary(box);
    EXPECT_EQ(box.minCorner(), MexPoint2d(1, 2));
    EXPECT_EQ(box.maxCorner(), MexPoint2d(4, 6));

    ctl_vector<MexVec2> edges;
    square.unitEdgeVectors(edges);
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_EQ(edges[3].y(), -1.0f);
}

TEST(MexPolygon2d, NearestEdgePoint)
{
    const MexConvexPolygon2d square = unitSquare();
    unsigned edge = 9;
    bool onEdge = false, inside = false;
    EXPECT_NEAR(square.nearestEdgePoint(MexPoint2d(0.5f, 0.1f), edge, onEdge, inside), 0.1f, 1e-6f);
    EXPECT_EQ(edge, 0u);
    EXPECT_TRUE(onEdge);
    EXPECT_TRUE(inside);

    EXPECT_NEAR(square.nearestEdgePoint(MexPoint2d(1.5f, 0.5f), edge, onEdge, inside), 0.5f, 1e-6f);
    EXPECT_EQ(edge, 1u);
    EXPECT_TRUE(onEdge);
    EXPECT_FALSE(inside);

    // Beyond a corner: the vertex wins.
    EXPECT_NEAR(square.nearestEdgePoint(MexPoint2d(2, 2), edge, onEdge, inside), std::sqrt(2.0f), 1e-6f);
    EXPECT_EQ(edge, 2u);
    EXPECT_FALSE(onEdge);
}

TEST(MexPolygon2d, SegmentTests)
{
    MexConvexPolygon2d square = unitSquare();
    struct Case
    {
        MexPoint2d a, b;
        bool thorough, onePass;
    };
    const Case cases[] = {
        {{0.2f, 0.2f}, {0.8f, 0.8f}, true, true},  // wholly inside
        {{-1, 0.5f}, {2, 0.5f}, true, true},      // straight across
        {{-1, 0.5f}, {0.5f, 0.5f}, true, true},   // into the middle
        {{-1, 2}, {2, 2}, false, false},          // above it
        {{-1, 0}, {2, 0}, true, false},           // along edge 0: the one-pass test says no
        {{2, 0.5f}, {3, 0.5f}, false, false},     // beside it on the same line
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(square.intersects(c.a, c.b, true), c.thorough) << c.a << c.b;
        EXPECT_EQ(square.intersects(c.a, c.b, false), c.onePass) << c.a << c.b;
    }
    // The thorough test builds the cache for itself and drops it again while caching is off.
    EXPECT_FALSE(square.isCachingData());
}

TEST(MexPolygon2d, EdgeAgainstSegment)
{
    const MexPoint2d start(0, 0);
    const MexVec2 d(1, 0);
    int code = -1;
    // Crossing, both ends outside the edge's line (positive side is -y here), ends on the line.
    EXPECT_TRUE(mexEdgeIntersectsSegment(start, d, 2, {1, -1}, {1, 1}, code, 0));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(mexEdgeIntersectsSegment(start, d, 2, {1, 1}, {1, 2}, code, 0));
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(mexEdgeIntersectsSegment(start, d, 2, {1, 0}, {1, 1}, code, 0));
    EXPECT_TRUE(mexEdgeIntersectsSegment(start, d, 2, {1, 0}, {1, 1}, code, 1));
    EXPECT_TRUE(mexEdgeIntersectsSegment(start, d, 2, {-1, 0}, {3, 0}, code, 1));
    EXPECT_FALSE(mexEdgeIntersectsSegment(start, d, 2, {3, 0}, {4, 0}, code, 1));
    // At the edge's end: counted only when widened.
    EXPECT_TRUE(mexEdgeIntersectsSegment(start, d, 2, {2, -1}, {2, 1}, code, 1));
    EXPECT_FALSE(mexEdgeIntersectsSegment(start, d, 2, {2, -1}, {2, 1}, code, 0));

    EXPECT_EQ(mexSideOfLine({0, 0}, {1, 0}, {0.5f, 1}), 1);
    EXPECT_EQ(mexSideOfLine({0, 0}, {1, 0}, {0.5f, -1}), 0);
    EXPECT_EQ(mexSideOfLine({0, 0}, {1, 0}, {0.5f, 0.00005f}), 2);
    EXPECT_EQ(mexSideOfLine({0, 0}, {0, 0}, {0.5f, 1}), 0);
}

TEST(MexPolygon2d, CircleTests)
{
    const MexConvexPolygon2d square = unitSquare();
    EXPECT_FALSE(square.intersectsCircle(MexCircle2d(MexPoint2d(2, 0.5f), 0.5f), 1));
    EXPECT_TRUE(square.intersectsCircle(MexCircle2d(MexPoint2d(1.4f, 0.5f), 0.5f), 0));
    EXPECT_TRUE(square.intersectsCircle(MexCircle2d(MexPoint2d(1.5f, 0.5f), 0.5f), 1));
    EXPECT_FALSE(square.intersectsCircle(MexCircle2d(MexPoint2d(1.5f, 0.5f), 0.5f), 0));
    EXPECT_TRUE(square.intersectsCircle(MexCircle2d(MexPoint2d(0.5f, 0.5f), 0.1f), 0));
    // Near a corner, diagonally out.
    EXPECT_TRUE(square.intersectsCircle(MexCircle2d(MexPoint2d(1.3f, 1.3f), 0.5f), 0));
    EXPECT_FALSE(square.intersectsCircle(MexCircle2d(MexPoint2d(1.4f, 1.4f), 0.5f), 0));
    EXPECT_TRUE(polygon({}).intersectsCircle(MexCircle2d(MexPoint2d(9, 9), 1.0f), 0));
}

TEST(MexPolygon2d, Expansion)
{
    const MexConvexPolygon2d grown(unitSquare(), 1.0f);
    ASSERT_EQ(grown.nVertices(), 4u);
    expectVertex(grown, 0, -1, -1);
    expectVertex(grown, 1, 2, -1);
    expectVertex(grown, 2, 2, 2);
    expectVertex(grown, 3, -1, 2);

    // A triangle with corners of 30° (at the origin), 90° and 60°: the right angle stays one
    // vertex, the two sharper corners are bevelled into two each.
    const MexConvexPolygon2d triangle = polygon({{0, 0}, {4, 0}, {4, 4 * std::tan(static_cast<float>(Mathex::PI) / 6.0f)}});
    ASSERT_TRUE(triangle.isClockwiseAndConvex());
    const MexConvexPolygon2d bevelled(triangle, 1.0f);
    ASSERT_EQ(bevelled.nVertices(), 5u);
    expectVertex(bevelled, 2, 5, -1);
    EXPECT_TRUE(bevelled.isClockwiseAndConvex());
    // Both bevel vertices lie out along the two edges' normals, at the same distance from the
    // corner, and every edge of the result keeps 1 from the source's vertices.
    const float d0 = std::sqrt(bevelled.vertex(0).sqrDistance(MexPoint2d(0, 0)));
    const float d1 = std::sqrt(bevelled.vertex(1).sqrDistance(MexPoint2d(0, 0)));
    EXPECT_NEAR(d0, d1, 1e-5f);
    EXPECT_GT(d0, 1.0f);
    unsigned edge = 0;
    bool onEdge = false, inside = false;
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(bevelled.nearestEdgePoint(triangle.vertex(i), edge, onEdge, inside), 1.0f, 1e-4f) << i;
        EXPECT_TRUE(inside);
    }
    // The bevel cuts the sharp corner: the plain meeting point of the moved edges lies outside.
    EXPECT_FALSE(bevelled.contains(MexPoint2d(-1.0f / std::tan(static_cast<float>(Mathex::PI) / 12.0f), -1.0f)));

    // Parallel neighbours drop the vertex between them.
    const MexConvexPolygon2d withMidpoint = polygon({{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(MexConvexPolygon2d(withMidpoint, 1.0f).nVertices(), 4u);
}

TEST(MexPolygon2d, Printing)
{
    std::ostringstream o;
    o << polygon({{0, 0}, {1, 0}, {1, 1}});
    const std::string text = o.str();
    EXPECT_EQ(text.rfind("2D poly: 0x", 0), 0u);
    EXPECT_NE(text.find("(0,0)(1,0)(1,1)\n isClockwiseAndConvex 1 allVerticesDiscrete 1"), std::string::npos) << text;
    EXPECT_EQ(unitSquare().perMostDerivedClassName(), std::string("MexConvexPolygon2d"));
}
