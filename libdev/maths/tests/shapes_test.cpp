/*
 * Pins down the geometry of lines, boxes, circles, spheres, sausages, integer rectangles and the
 * grid walker with small hand-computed cases. Much of it concerns boundaries: whether touching
 * counts as a hit, which axis wins a tie, what a zero-length line yields and which outputs a miss
 * leaves alone. Results come back through reference arguments that several checks reuse, so a
 * value may stem from an earlier call in the same test. Expected values are exact where the
 * arithmetic is, and near matches elsewhere.
 */
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "maths/alignedbox2d.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/circle2d.hpp"
#include "maths/gridlinewalker.hpp"
#include "maths/intrectangle.hpp"
#include "maths/line2d.hpp"
#include "maths/line3d.hpp"
#include "maths/sausage3d.hpp"
#include "maths/sphere3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/eulerangles.hpp"
#include "maths/mathex.hpp"

namespace
{
// Lists the cells a walker visits, starting cell included, because each cell is stored before
// next() is called. The guard stops after 100 cells, so a walker that never reports done() fails
// the comparison instead of hanging the run.
std::vector<std::pair<int, int>> walk(float w, float h, float x0, float y0, float x1, float y1)
{
    std::vector<std::pair<int, int>> cells;
    MexGridLineWalker walker(w, h, x0, y0, x1, y1);
    for (int guard = 0; !walker.done() && guard < 100; ++guard)
    {
        cells.emplace_back(walker.cellX(), walker.cellY());
        walker.next();
    }
    return cells;
}

using Cells = std::vector<std::pair<int, int>>;
} // namespace

TEST(MexShapes, Line3d)
{
    // Both ends coincide, so there is no direction to normalise; the unit vector falls back to the
    // x axis and the triangle test reports no hit.
    const MexLine3d empty(MexPoint3d(1, 1, 1), MexPoint3d(1, 1, 1));
    MexVec3 u;
    empty.unitDirectionVector(u);
    EXPECT_EQ(u, MexVec3(1, 0, 0));
    float distance = 0, length = 0;
    EXPECT_FALSE(empty.intersectsTriangle(MexPoint3d(0, 0, 0), MexPoint3d(2, 0, 0), MexPoint3d(0, 2, 0), distance,
                                          length, MexLine3d::BOTH_SIDES));

    MexLine3d line(MexPoint3d(0, 0, 0), MexPoint3d(0, 0, 4));
    // -1 marks a length not yet computed. length() works it out and stores it, which is why
    // cachedLength() reads 4 further down.
    EXPECT_EQ(line.cachedLength(), -1.0f);
    EXPECT_EQ(line.length(), 4.0f);
    MexPoint3d p;
    line.pointAtDistance(1.0f, p);
    EXPECT_EQ(p, MexPoint3d(0, 0, 1));
    // The parameter is a fraction of the line, not a distance: 0.75 of length 4 is z = 3.
    line.pointAtParameter(0.75f, p);
    EXPECT_EQ(p, MexPoint3d(0, 0, 3));
    line.transform(MexTransform3d(MexPoint3d(0, 0, 10)));
    EXPECT_EQ(line.end1(), MexPoint3d(0, 0, 10));
    // Moving the line keeps its length, so the cached value survives the transform.
    EXPECT_EQ(line.cachedLength(), 4.0f);
}

TEST(MexShapes, LineAgainstTriangle)
{
    // The triangle's normal (b - a) × (c - b) points up (+z).
    const MexPoint3d a(0, 0, 1), b(2, 0, 1), c(0, 2, 1);
    // This line runs from z = 3 to z = 2, against the normal. The plane z = 1 is 2 from its start
    // but 1 past its end, so intersectsTriangle has to look beyond the segment; the length it
    // returns is the segment's own, 1.
    const MexLine3d down(MexPoint3d(0.5f, 0.5f, 3), MexPoint3d(0.5f, 0.5f, 2));
    const MexLine3d up(MexPoint3d(0.5f, 0.5f, -1), MexPoint3d(0.5f, 0.5f, 0));
    float distance = 0, length = 0;

    EXPECT_TRUE(down.intersectsTriangle(a, b, c, distance, length, MexLine3d::FRONT_ONLY));
    EXPECT_FLOAT_EQ(distance, 2.0f);
    EXPECT_FLOAT_EQ(length, 1.0f);
    // Facing away: only the two-sided mode accepts it.
    EXPECT_FALSE(up.intersectsTriangle(a, b, c, distance, length, MexLine3d::FRONT_ONLY));
    EXPECT_TRUE(up.intersectsTriangle(a, b, c, distance, length, MexLine3d::BOTH_SIDES));
    EXPECT_FLOAT_EQ(distance, 2.0f);

    // The segment stops short of the plane.
    EXPECT_FALSE(down.segmentIntersectsTriangle(a, b, c, distance, MexLine3d::FRONT_ONLY));
    // Same start and direction but 3 long, so the plane at distance 2 now lies within the segment.
    const MexLine3d through(MexPoint3d(0.5f, 0.5f, 3), MexPoint3d(0.5f, 0.5f, 0));
    EXPECT_TRUE(through.segmentIntersectsTriangle(a, b, c, distance, MexLine3d::FRONT_ONLY));
    // Outside the triangle, and parallel to it.
    const MexLine3d beside(MexPoint3d(1.5f, 1.5f, 3), MexPoint3d(1.5f, 1.5f, 0));
    // The plane is reached at (1.5, 1.5), where x + y = 3 lies past the triangle's slanted edge x
    // + y = 2.
    EXPECT_FALSE(beside.intersectsTriangle(a, b, c, distance, length, MexLine3d::BOTH_SIDES));
    const MexLine3d parallel(MexPoint3d(0, 0, 3), MexPoint3d(1, 0, 3));
    EXPECT_FALSE(parallel.intersectsTriangle(a, b, c, distance, length, MexLine3d::BOTH_SIDES));
}

TEST(MexShapes, SegmentAgainstBox)
{
    const MexAlignedBox3d box(0, 0, 0, 1, 1, 1);
    float entry = 99, exit = 99;

    const MexLine3d across(MexPoint3d(-1, 0.5f, 0.5f), MexPoint3d(2, 0.5f, 0.5f));
    ASSERT_TRUE(box.intersects(across, entry, exit, false));
    // Entry and exit are distances from the first end, not fractions: from x = -1 the faces x = 0
    // and x = 1 are 1 and 2 away.
    EXPECT_FLOAT_EQ(entry, 1.0f);
    EXPECT_FLOAT_EQ(exit, 2.0f);

    const MexLine3d fromInside(MexPoint3d(0.5f, 0.5f, 0.5f), MexPoint3d(3, 0.5f, 0.5f));
    ASSERT_TRUE(box.intersects(fromInside, entry, exit, false));
    // A start inside the box gives a negative entry, since the face x = 0 lies 0.5 behind it.
    EXPECT_FLOAT_EQ(entry, -0.5f);
    EXPECT_FLOAT_EQ(exit, 0.5f);

    // Along the face z = 1, across the box: a hit only when widened.
    const MexLine3d inFace(MexPoint3d(-1, 0.5f, 1), MexPoint3d(2, 0.5f, 1));
    EXPECT_TRUE(box.intersects(inFace, entry, exit, true));
    // The hit above overwrote both values. Setting them to 99 again lets the check below show that
    // a miss leaves entry untouched.
    entry = exit = 99;
    EXPECT_FALSE(box.intersects(inFace, entry, exit, false));
    EXPECT_EQ(entry, 99.0f);

    const MexLine3d shortOfIt(MexPoint3d(-3, 0.5f, 0.5f), MexPoint3d(-1, 0.5f, 0.5f));
    EXPECT_FALSE(box.intersects(shortOfIt, entry, exit, true));
    // The box lies wholly behind this start, so even the widened test must reject it.
    const MexLine3d past(MexPoint3d(2, 0.5f, 0.5f), MexPoint3d(3, 0.5f, 0.5f));
    EXPECT_FALSE(box.intersects(past, entry, exit, true));
}

TEST(MexShapes, Boxes2d)
{
    // The two-point constructor sorts each axis separately, giving (0, 1) and (3, 4). The
    // four-number one below stores its arguments as given, so its caller must supply them in
    // order.
    const MexAlignedBox2d ordered(MexPoint2d(3, 1), MexPoint2d(0, 4));
    EXPECT_EQ(ordered.minCorner(), MexPoint2d(0, 1));
    EXPECT_EQ(ordered.maxCorner(), MexPoint2d(3, 4));
    const MexAlignedBox2d unordered(3, 1, 0, 4);
    EXPECT_EQ(unordered.minCorner(), MexPoint2d(3, 1));
    EXPECT_EQ(unordered.maxCorner(), MexPoint2d(0, 4));

    const MexAlignedBox2d box(0, 0, 1, 1);
    EXPECT_TRUE(box.contains(MexPoint2d(1, 1)));
    EXPECT_FALSE(box.contains(MexPoint2d(1.00001f, 1)));
    const MexAlignedBox2d touching(1, 0, 2, 1);
    EXPECT_TRUE(box.intersects(touching, true));
    EXPECT_FALSE(box.intersects(touching, false));
    // The nearest box point is the corner (1, 1), so the result is 1² + 2² = 5. Points in the box
    // or on its edge give 0.
    EXPECT_FLOAT_EQ(box.sqrEuclideanDistance(MexPoint2d(2, 3)), 5.0f);
    EXPECT_EQ(box.sqrEuclideanDistance(MexPoint2d(0.5f, 1)), 0.0f);

    // The centre is exactly 1 from the edge x = 1, so radius 1 touches and counts, while 0.99
    // falls short.
    EXPECT_TRUE(mexBoxIntersectsCircle(box, MexCircle2d(MexPoint2d(2, 0.5f), 1.0f)));
    EXPECT_FALSE(mexBoxIntersectsCircle(box, MexCircle2d(MexPoint2d(2, 0.5f), 0.99f)));

    MexAlignedBox2d grown = box;
    // A point and one number mean centre and half-size, here 1 to 3 on both axes. A point and two
    // numbers, as below, mean the lower corner with width and height.
    grown.unite(MexAlignedBox2d(MexPoint2d(2, 2), 1.0f));
    EXPECT_EQ(grown.maxCorner(), MexPoint2d(3, 3));
    const MexAlignedBox2d sized(MexPoint2d(1, 1), 2.0, 3.0);
    EXPECT_EQ(sized.maxCorner(), MexPoint2d(3, 4));
}

TEST(MexShapes, Boxes3dFlagsAndTransforms)
{
    const MexAlignedBox3d defaulted;
    const MexAlignedBox3d copied(defaulted);
    // The default constructor sets the first flag and a copy carries it over; boxes built from
    // coordinates start with it clear.
    EXPECT_TRUE(copied.firstFlag());
    EXPECT_FALSE(copied.secondFlag());
    EXPECT_FALSE(MexAlignedBox3d(0, 0, 0, 1, 1, 1).firstFlag());
    EXPECT_FALSE(MexAlignedBox3d::zeroBox().firstFlag());

    // The tight box of the turned box equals the bounds of its eight mapped corners.
    const MexAlignedBox3d box(MexPoint3d(1, 2, 3), MexPoint3d(2, 4, 6));
    const MexTransform3d t(MexEulerAngles(0.6f, -0.4f, 1.3f), MexPoint3d(-5, 1, 2));
    const MexAlignedBox3d mapped(box, t);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of corner choose the low or high x, y and z; corner 5, binary 101, is (2,
        // 2, 6).
        MexPoint3d p(corner & 1 ? 2 : 1, corner & 2 ? 4 : 2, corner & 4 ? 6 : 3);
        t.transform(p);
        const float c[3] = {p.x(), p.y(), p.z()};
        for (int j = 0; j < 3; ++j)
            lo[j] = std::fmin(lo[j], c[j]), hi[j] = std::fmax(hi[j], c[j]);
    }
    EXPECT_NEAR(mapped.minCorner().x(), lo[0], 1e-5f);
    EXPECT_NEAR(mapped.minCorner().y(), lo[1], 1e-5f);
    EXPECT_NEAR(mapped.minCorner().z(), lo[2], 1e-5f);
    EXPECT_NEAR(mapped.maxCorner().x(), hi[0], 1e-5f);
    EXPECT_NEAR(mapped.maxCorner().y(), hi[1], 1e-5f);
    EXPECT_NEAR(mapped.maxCorner().z(), hi[2], 1e-5f);

    MexAlignedBox3d united(MexPoint3d(0, 0, 0), MexPoint3d(0, 0, 0));
    // Uniting with a transform maps the box first, then merges it with the point box at the
    // origin, hence the fmin and fmax against 0.
    united.unite(box, t);
    EXPECT_NEAR(united.minCorner().x(), std::fmin(0.0f, lo[0]), 1e-5f);
    EXPECT_NEAR(united.maxCorner().z(), std::fmax(0.0f, hi[2]), 1e-5f);
}

TEST(MexShapes, SausageAndSphere)
{
    const MexSausage3d cube(MexAlignedBox3d(0, 0, 0, 2, 2, 2));
    EXPECT_EQ(cube.axis().end1(), MexPoint3d(1, 1, 0));
    EXPECT_EQ(cube.axis().end2(), MexPoint3d(1, 1, 2));
    // The radius is half the diagonal of the 2 by 2 cross-section, about 1.414. With all sides
    // equal the axis runs along z.
    EXPECT_FLOAT_EQ(cube.radius(), std::sqrt(8.0f) / 2.0f);
    EXPECT_EQ(cube.axis().cachedLength(), -1.0f);

    const MexSausage3d longX(MexAlignedBox3d(0, 0, 0, 4, 2, 1));
    EXPECT_EQ(longX.axis().end1(), MexPoint3d(0, 1, 0.5f));
    // x and y tie: y wins.
    const MexSausage3d tie(MexAlignedBox3d(0, 0, 0, 3, 3, 1));
    EXPECT_EQ(tie.axis().end2(), MexPoint3d(1.5f, 3, 0.5f));

    MexSphere3d sphere(MexAlignedBox3d(0, 0, 0, 2, 2, 2));
    EXPECT_EQ(sphere.centre(), MexPoint3d(1, 1, 1));
    // The sphere passes through the box corners: half of √12 is √3.
    EXPECT_FLOAT_EQ(sphere.radius(), std::sqrt(3.0f));
    sphere.enclose(MexPoint3d(1, 1, 5), 1.0f);
    // enclose() keeps the centre and grows the radius: distance 4 plus radius 1 is 5. The next
    // sphere reaches just 1 + 1 = 2, so nothing changes.
    EXPECT_FLOAT_EQ(sphere.radius(), 5.0f);
    sphere.enclose(MexSphere3d(MexPoint3d(1, 1, 2), 1.0f));
    EXPECT_FLOAT_EQ(sphere.radius(), 5.0f);
    EXPECT_EQ(sphere.centre(), MexPoint3d(1, 1, 1));
}

TEST(MexShapes, CirclesAndRectangles)
{
    const MexCircle2d a(MexPoint2d(0, 0), 1.0f);
    const MexCircle2d touching(MexPoint2d(2, 0), 1.0f);
    // The centres are 2 apart, exactly the sum of the radii, so the mode alone decides.
    EXPECT_TRUE(a.intersects(touching, MexCircle2d::TOUCHING));
    EXPECT_FALSE(a.intersects(touching, MexCircle2d::STRICT));

    std::ostringstream o;
    o << a;
    // rfind with position 0 is a starts-with test. The digits after 0x are left unchecked.
    EXPECT_EQ(o.str().rfind("MexCircle2d 0x", 0), 0u);
    EXPECT_NE(o.str().find("(0,0) 1"), std::string::npos);

    MexIntRectangle r(0, 0, 10, 10);
    EXPECT_TRUE(r.intersects(MexIntRectangle(9, 9, 5, 5)));
    // The far edge is exclusive: r covers x from 0 up to but not including 10, so a rectangle
    // starting at 10 does not overlap.
    EXPECT_FALSE(r.intersects(MexIntRectangle(10, 0, 5, 5)));
    r.intersectWith(MexIntRectangle(5, -5, 10, 10));
    EXPECT_EQ(r.x(), 5);
    EXPECT_EQ(r.y(), 0);
    EXPECT_EQ(r.width(), 5);
    EXPECT_EQ(r.height(), 5);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(MexIntRectangle(1, 1, 0, 5).isEmpty());

    const MexLine2d line(MexPoint2d(0, 0), MexPoint2d(4, 0));
    // The projection ignores the offset across the line: (1, 7) lands at x = 1, a quarter of the
    // way to 4.
    EXPECT_FLOAT_EQ(line.projectionParameter(MexPoint2d(1, 7)), 0.25f);
    MexPoint2d p;
    line.pointAtDistance(3.0f, p);
    EXPECT_EQ(p, MexPoint2d(3, 0));
    line.pointAtParameter(0.5, p);
    EXPECT_EQ(p, MexPoint2d(2, 0));
}

TEST(MexShapes, GridWalker)
{
    EXPECT_EQ(walk(1, 1, 0.2f, 0.2f, 0.8f, 0.7f), (Cells{{0, 0}}));
    // Along a row: x steps only.
    EXPECT_EQ(walk(1, 1, 0.5f, 0.5f, 3.5f, 0.7f), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(walk(1, 1, 0.5f, 2.5f, 0.5f, 0.5f), (Cells{{0, 2}, {0, 1}, {0, 0}}));
    // A diagonal: x first where it crosses first, ties step y.
    EXPECT_EQ(walk(1, 1, 0.5f, 0.2f, 2.5f, 1.2f), (Cells{{0, 0}, {1, 0}, {2, 0}, {2, 1}}));
    // Cells are 2 wide, and both borders are crossed halfway along, so the tie steps to (0, 1)
    // before (1, 1).
    EXPECT_EQ(walk(2, 2, 1, 1, 3, 3), (Cells{{0, 0}, {0, 1}, {1, 1}}));
    // Negative coordinates: the cell is the floor; an exact negative multiple starts its cell.
    EXPECT_EQ(walk(1, 1, -0.5f, 0.5f, -0.5f, 0.5f), (Cells{{-1, 0}}));
    EXPECT_EQ(walk(1, 1, -2.0f, 0.5f, -1.5f, 0.5f), (Cells{{-2, 0}}));
    EXPECT_EQ(walk(2, 2, -4.0f, -2.0f, -3.0f, -1.0f), (Cells{{-2, -1}}));

    MexGridLineWalker walker(1, 1, 0.5f, 0.2f, 2.5f, 1.2f);
    walker.next();
    // After one step the walker is where x reaches 1: (1 - 0.5) / 2 = 0.25 of the way along.
    EXPECT_FLOAT_EQ(walker.entryParameter(), 0.25f);
}
