// Camera-facing rectangles and adaptors, and spinning polygons: geometry, UVs, copies, the
// winding check and the box about the spin axis.

#include "render/impl/ttfimpl.hpp"
#include "render/spintfpolygon.hpp"
#include "render/ttfpolygon.hpp"

#include "maths/alignedbox3d.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "persistence/persistence.hpp"

namespace
{
// Builds the outline and UV lists for the spinning polygon tests by pushing the braced points one
// at a time, so their order, which the winding tests depend on, is kept exactly.
ctl_vector<MexPoint2d> pointsOf(std::initializer_list<MexPoint2d> list)
{
    ctl_vector<MexPoint2d> points;
    for (const MexPoint2d& p : list)
        points.push_back(p);
    return points;
}

// The vector already holds n elements when computeVertices receives it. The callers pass the
// polygon's own vertex count, 4 for a rectangle and 3 for the adaptor below, and a new caller must
// do the same.
ctl_vector<RenIBasicVertex> verticesOf(const RenIFacingPolygon& polygon, std::size_t n)
{
    ctl_vector<RenIBasicVertex> vertices(n);
    polygon.computeVertices(vertices);
    return vertices;
}
} // namespace

TEST(RenTTFRectangle, DefaultCornersUVsAndRadius)
{
    const RenTTFRectangle rectangle;
    ASSERT_EQ(rectangle.nVertices(), 4);
    const ctl_vector<RenIBasicVertex> v = verticesOf(rectangle, 4);
    // Corners go round from the lower left by way of the upper left, which is clockwise with y up.
    // The UVs in the next table follow the same order.
    const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    // V runs against y: the lower corners have v = 1 and the upper ones v = 0, so the first row of
    // an image lands on the top edge.
    const MexPoint2d uvs[4] = {MexPoint2d(0, 1), MexPoint2d(0, 0), MexPoint2d(1, 0), MexPoint2d(1, 1)};
    for (std::uint16_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v[i].x, corners[i][0]) << i;
        EXPECT_EQ(v[i].y, corners[i][1]) << i;
        EXPECT_EQ(v[i].z, 0.0f) << i;
        EXPECT_EQ(rectangle.vertexUV(i), uvs[i]) << i;
    }
    // The radius is half the longer side, not the half diagonal, which would be about 0.707 here.
    EXPECT_EQ(rectangle.radius(), 0.5f);
    EXPECT_TRUE(rectangle.isVisible());
    EXPECT_TRUE(rectangle.isChanged());
    // Two triangles, 3-0-2 and 0-1-2, share the diagonal from corner 0 to corner 2, and both run
    // clockwise like the corners themselves.
    const std::uint16_t expected[6] = {3, 0, 2, 0, 1, 2};
    // The size must hold before the loop reads six entries, so this check ends the test when it
    // fails.
    ASSERT_EQ(rectangle.impl().indices().size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rectangle.impl().indices()[i], expected[i]);

    RenTTFRectangle wide;
    wide.setWidth(4);
    wide.setHeight(2);
    // Half of the width 4. The half diagonal of a 4 by 2 rectangle would be about 2.24.
    EXPECT_EQ(wide.radius(), 2.0f);
}

TEST(RenTTFRectangle, ScaleMovesAndResizes)
{
    RenTTFRectangle rectangle;
    rectangle.setPosition(MexPoint3d(1, 2, 3));
    // A new rectangle already counts as changed, as the test above shows. Without clearing the
    // flag, the last check here would pass even if scale did not set it.
    rectangle.clearChanged();
    rectangle.scale(2);
    EXPECT_EQ(rectangle.width(), 2.0f);
    EXPECT_EQ(rectangle.height(), 2.0f);
    // Scaling works about the origin of the surrounding space, not about the rectangle's centre,
    // so the position (1, 2, 3) is doubled together with the sides.
    EXPECT_EQ(rectangle.position(), MexPoint3d(2, 4, 6));
    EXPECT_TRUE(rectangle.isChanged());
}

TEST(RenTTFRectangle, DepthOffsetCountsBeyondATolerance)
{
    struct Case
    {
        float offset;
        bool has;
    };
    // The limit itself still counts as no offset: 0.001 is within the tolerance and 0.0011 is
    // beyond it, and the same holds for negative offsets.
    for (const Case& c : {Case{0.001f, false}, Case{-0.001f, false}, Case{0.0011f, true}, Case{-0.0011f, true},
                          Case{0, false}})
    {
        RenTTFRectangle rectangle;
        rectangle.setDepthOffset(c.offset);
        EXPECT_EQ(rectangle.hasDepthOffset(), c.has) << c.offset;
        // The tolerance only decides what hasDepthOffset answers. The value is kept as given, so
        // 0.001 is read back unrounded.
        EXPECT_EQ(rectangle.depthOffset(), c.offset);
    }
}

TEST(RenTTFRectangle, CopiesAreDeepButShareTheMaterial)
{
    RenTTFRectangle original;
    original.setMaterial(RenMaterial(RenColour(0.5f, 0.25f, 1)));
    original.setDepthOffset(2);
    original.setVisible(false);
    // The clone belongs to the caller, hence the unique_ptr.
    const std::unique_ptr<RenTTFPolygon> copy(original.clone());
    // The original is changed after cloning. The copy must still have (0, 1), the default UV of
    // corner 0, which proves that the UVs are not shared.
    original.setVertexUV(0, MexPoint2d(9, 9));
    EXPECT_EQ(copy->vertexUV(0), MexPoint2d(0, 1));
    EXPECT_EQ(copy->material(), original.material());
    EXPECT_EQ(copy->depthOffset(), 2.0f);
    EXPECT_TRUE(copy->hasDepthOffset());
    EXPECT_FALSE(copy->isVisible());
    // Addresses are compared, not contents: both rectangles use one and the same index list, so it
    // must not be altered for a single polygon.
    EXPECT_EQ(&copy->impl().indices(), &original.impl().indices());
    // facingPosition returns a reference. In a copy it has to refer to the copy's own position,
    // since one left bound to the original would follow that object and dangle after its end.
    EXPECT_EQ(&copy->facingPosition(), &copy->position());
}

TEST(RenTTFAdaptor, ExtentAndRadiusOfItsPoints)
{
    // The adaptor is given the address of this list, so the list is static and outlives it.
    static const RenTTFPolygon::Indices indices = [] {
        RenTTFPolygon::Indices list;
        for (std::uint16_t i : {0, 1, 2})
            list.push_back(i);
        return list;
    }();
    const MexPoint2d points[3] = {MexPoint2d(-1, 0), MexPoint2d(3, 0), MexPoint2d(0, 2)};
    RenTTFAdaptor adaptor(points, 3, &indices);
    // The radius is measured from the local origin: the points lie 1, 3 and 2 away, which gives 3.
    // Half of the width 4 would give only 2.
    EXPECT_EQ(adaptor.radius(), 3.0f);
    EXPECT_FALSE(adaptor.isRectangle());
    EXPECT_EQ(adaptor.asRectangle(), nullptr);
    std::ostringstream text;
    adaptor.print(text);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(text.str().rfind("TTF adaptor: ", 0), 0u) << text.str();
    // The extent runs from -1 to 3 in x and from 0 to 2 in y, which gives the width 4 and the
    // height 2.
    EXPECT_NE(text.str().find(" w=4 h=2 depth off=0 "), std::string::npos) << text.str();
    const ctl_vector<RenIBasicVertex> v = verticesOf(adaptor, 3);
    EXPECT_EQ(v[1].x, 3.0f);
    EXPECT_EQ(v[2].y, 2.0f);
}

TEST(RenSpinTFPolygon, WindingCheckReordersCrossedOutlines)
{
    const RenMaterial material;
    const SpinAxis axis(MexPoint3d(0, 0, 0), MexVec3(1, 0, 0));
    // All four UVs differ, so the checks below can tell whether a UV moved together with its
    // point.
    const ctl_vector<MexPoint2d> uvs = pointsOf({MexPoint2d(0, 0), MexPoint2d(1, 0), MexPoint2d(0.5f, 1), MexPoint2d(1, 1)});

    // This outline runs round the square without crossing itself, so points and UVs stay in the
    // order given.
    const RenSpinTFPolygon square(pointsOf({MexPoint2d(0, 0), MexPoint2d(1, 0), MexPoint2d(1, 1), MexPoint2d(0, 1)}),
                                  uvs, material, axis);
    EXPECT_EQ(square.points()[2], MexPoint2d(1, 1));
    EXPECT_EQ(square.vertexUV(2), MexPoint2d(0.5f, 1));
    EXPECT_TRUE(square.windingChecked());
    EXPECT_EQ(square.nVertices(), 4);

    // Here the side from (1, 0) to (0, 1) crosses the one from (1, 1) back to (0, 0). The check
    // swaps the last two points, and their UVs with them, or the texture would be torn from its
    // corners.
    const RenSpinTFPolygon crossed(
        pointsOf({MexPoint2d(0, 0), MexPoint2d(1, 0), MexPoint2d(0, 1), MexPoint2d(1, 1)}), uvs, material, axis);
    EXPECT_EQ(crossed.points()[2], MexPoint2d(1, 1));
    EXPECT_EQ(crossed.points()[3], MexPoint2d(0, 1));
    EXPECT_EQ(crossed.vertexUV(2), MexPoint2d(1, 1));
    EXPECT_EQ(crossed.vertexUV(3), MexPoint2d(0.5f, 1));

    // Three points cannot cross. This triangle runs clockwise while the square above runs the
    // other way, and still its order is kept: the check does not force one direction.
    const RenSpinTFPolygon triangle(pointsOf({MexPoint2d(0, 0), MexPoint2d(0, 1), MexPoint2d(1, 0)}),
                                    pointsOf({MexPoint2d(0, 0), MexPoint2d(0, 1), MexPoint2d(1, 0)}), material, axis);
    EXPECT_EQ(triangle.points()[1], MexPoint2d(0, 1));
    EXPECT_TRUE(triangle.windingChecked());
    EXPECT_EQ(triangle.nVertices(), 3);
    EXPECT_EQ(triangle.impl().indices().size(), 3u);
    EXPECT_EQ(square.impl().indices()[1], 0);
}

TEST(RenSpinTFPolygon, BoxHoldsEverySpinAngle)
{
    struct Case
    {
        MexVec3 direction;
        MexPoint3d low, high;
    };
    // The x of a point runs along the axis, here from -1 to 3. Its y is the distance from the
    // axis, at most 2 in size, and sweeps a circle as the polygon spins.
    const ctl_vector<MexPoint2d> points = pointsOf({MexPoint2d(-1, 1), MexPoint2d(3, -2), MexPoint2d(0, 0)});
    // For the axis along z through (10, 0, 0), x reaches 10 - 2 = 8 to 10 + 2 = 12, y runs from -2
    // to 2, and z from -1 to 3.
    const Case cases[] = {
        {MexVec3(0, 0, 1), MexPoint3d(8, -2, -1), MexPoint3d(12, 2, 3)},
        {MexVec3(1, 0, 0), MexPoint3d(9, -2, -2), MexPoint3d(13, 2, 2)},
        {MexVec3(0, 1, 0), MexPoint3d(8, -1, -2), MexPoint3d(12, 3, 2)},
        // Along -x: d.x * x spans [-3, 1].
        {MexVec3(-1, 0, 0), MexPoint3d(5, -2, -2), MexPoint3d(13, 2, 2)},
    };
    for (const Case& c : cases)
    {
        const RenSpinTFPolygon polygon(points, points, RenMaterial(), SpinAxis(MexPoint3d(10, 0, 0), c.direction));
        MexAlignedBox3d box;
        polygon.boundingBox(box);
        EXPECT_EQ(box.minCorner(), c.low) << c.direction;
        EXPECT_EQ(box.maxCorner(), c.high) << c.direction;
    }
}

TEST(RenSpinTFPolygon, AxisIsNormalisedAndCopiesAreDeep)
{
    const SpinAxis axis(MexPoint3d(1, 2, 3), MexVec3(0, 0, 5));
    // The axis stores a unit vector, so a length of 5 does not stretch distances measured along
    // it.
    EXPECT_EQ(axis.direction(), MexVec3(0, 0, 1));
    // liesFlat is true for a direction along z and false for one halfway between y and z.
    EXPECT_TRUE(axis.liesFlat());
    EXPECT_FALSE(SpinAxis(MexPoint3d(), MexVec3(0, 1, 1)).liesFlat());

    const ctl_vector<MexPoint2d> points = pointsOf({MexPoint2d(0, 0), MexPoint2d(1, 0), MexPoint2d(0, 1)});
    RenSpinTFPolygon original(points, points, RenMaterial(RenColour(1, 0, 0)), axis);
    const RenSpinTFPolygon copy(original);
    original.setVertexUV(0, MexPoint2d(5, 5));
    EXPECT_EQ(copy.vertexUV(0), MexPoint2d(0, 0));
    EXPECT_EQ(copy.material(), original.material());
    // As with the rectangle, the facing position of a copy must be a reference into the copy
    // itself, here to the base of its own axis.
    EXPECT_EQ(&copy.facingPosition(), &copy.axis().base());
    EXPECT_EQ(copy.facingPosition(), MexPoint3d(1, 2, 3));
}

namespace
{
// Returns the bytes an object is stored as. The inner block ends the archive before the buffer is
// read, so that whatever it writes on destruction is included.
template <class T>
std::string written(const T& object)
{
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        PerOstream out(buffer);
        out << object;
    }
    return buffer.str();
}
} // namespace

TEST(RenTTFRectangle, ReadsBackItsUVsSizeAndDepthOffset)
{
    RenTTFRectangle rectangle;
    rectangle.setWidth(3);
    rectangle.setHeight(0.5f);
    rectangle.setPosition(MexPoint3d(1, 2, 3));
    rectangle.setDepthOffset(-0.75f);
    // Each corner gets its own UV, for example (0.75, 0.625) for corner 3. These fractions are
    // exact in binary, so the comparison after reading needs no tolerance.
    for (std::uint16_t i = 0; i < 4; ++i)
        rectangle.setVertexUV(i, MexPoint2d(i * 0.25f, 1 - i * 0.125f));
    rectangle.setMaterial(RenMaterial(RenColour(0.25f, 0.5f, 0.75f)));
    std::stringstream buffer(written(rectangle));
    RenTTFRectangle read;
    {
        PerIstream in(buffer);
        in >> read;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    EXPECT_EQ(read.width(), 3.0f);
    EXPECT_EQ(read.height(), 0.5f);
    EXPECT_EQ(read.position(), MexPoint3d(1, 2, 3));
    EXPECT_EQ(read.depthOffset(), -0.75f);
    EXPECT_TRUE(read.hasDepthOffset());
    EXPECT_EQ(read.material(), rectangle.material());
    for (std::uint16_t i = 0; i < 4; ++i)
        EXPECT_EQ(read.vertexUV(i), rectangle.vertexUV(i)) << i;
}

TEST(RenSpinTFPolygon, ReadsBackWithTheIndexListOfItsPointCount)
{
    const SpinAxis axis(MexPoint3d(1, 0, 0), MexVec3(0, 1, 0));
    const RenSpinTFPolygon quad(pointsOf({MexPoint2d(0, 0), MexPoint2d(1, 0), MexPoint2d(1, 1), MexPoint2d(0, 1)}),
                                pointsOf({MexPoint2d(0, 0), MexPoint2d(1, 0), MexPoint2d(1, 1), MexPoint2d(0, 1)}),
                                RenMaterial(RenColour(1, 0, 0)), axis);
    // UV 0 is (0.5, 0) while point 0 is (0, 0), so mixing up the two lists on reading would show.
    const RenSpinTFPolygon triangle(pointsOf({MexPoint2d(0, 0), MexPoint2d(2, 0), MexPoint2d(0, 1)}),
                                    pointsOf({MexPoint2d(0.5f, 0), MexPoint2d(1, 0), MexPoint2d(0, 1)}), RenMaterial(),
                                    axis);
    for (const RenSpinTFPolygon* pWritten : {&quad, &triangle})
    {
        std::stringstream buffer(written(*pWritten));
        // A default polygon takes its vertex count and index list from the stream: the quad needs
        // 6 indices for two triangles, the triangle only 3.
        RenSpinTFPolygon read;
        {
            PerIstream in(buffer);
            in >> read;
            ASSERT_FALSE(in.failed()) << in.errorText();
        }
        const std::uint16_t n = pWritten->nVertices();
        ASSERT_EQ(read.nVertices(), n);
        EXPECT_EQ(read.impl().indices().size(), n == 4 ? 6u : 3u);
        EXPECT_EQ(read.points().size(), std::size_t(n));
        EXPECT_TRUE(read.windingChecked());
        EXPECT_EQ(read.axis().base(), MexPoint3d(1, 0, 0));
        EXPECT_TRUE(read.axis().liesFlat() == pWritten->axis().liesFlat());
        EXPECT_EQ(read.material(), pWritten->material());
        EXPECT_EQ(read.vertexUV(n - 1), pWritten->vertexUV(n - 1));
        EXPECT_EQ(read.vertexUV(0), pWritten->vertexUV(0));
    }

    // An outline of another size is refused, not read past the polygon's vertices.
    RenSpinTFPolygon five(pointsOf({MexPoint2d(0, 0), MexPoint2d(1, 0), MexPoint2d(1, 1), MexPoint2d(0, 1)}),
                          pointsOf({MexPoint2d(0, 0), MexPoint2d(1, 0), MexPoint2d(1, 1), MexPoint2d(0, 1)}),
                          RenMaterial(), axis);
    // The polygon is built as a valid quad and gets its fifth point through setPoints afterwards.
    // The refusal is expected from the reader.
    ctl_vector<MexPoint2d> more = five.points();
    more.push_back(MexPoint2d(0.5f, 2));
    five.setPoints(more);
    std::stringstream buffer(written(five));
    RenSpinTFPolygon read;
    PerIstream in(buffer);
    in >> read;
    EXPECT_TRUE(in.failed());
    // After the refused read the polygon has no vertices, so no half-read outline is left to draw.
    EXPECT_EQ(read.nVertices(), 0);
}
