/*
 * Verifies the 3D and 2D transforms: composition order, inverses, conversion to and from angles,
 * quaternions, matrices and a compressed form, and the change stamps that caches may key on. Most
 * tests go out and back, or compute one result by two routes, and compare within a small tolerance
 * through the two helpers. The 3D and 2D mexMultiply apply their arguments in opposite orders,
 * which the composition tests fix with worked points. One test runs several threads to show that
 * stamps stay unique.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "maths/alignedbox2d.hpp"
#include "maths/compressedtransform3d.hpp"
#include "maths/eulerangles.hpp"
#include "maths/mathex.hpp"
#include "maths/quaternion.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"

namespace
{
const float pi = static_cast<float>(Mathex::PI);

void expectNear(const MexPoint3d& actual, const MexPoint3d& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z(), expected.z(), tolerance) << actual << " vs " << expected;
}

// Compares the twelve stored elements: rows 0 to 2 are the axes and row 3 is the position. The row
// and column are printed on a mismatch.
void expectSameMatrix(const MexTransform3d& a, const MexTransform3d& b, float tolerance = 1e-5f)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(a.element(row, column), b.element(row, column), tolerance) << row << "," << column;
}
} // namespace

TEST(MexTransform3d, StampsTrackChanges)
{
    MexTransform3d t;
    const auto first = t.stamp();
    t.setPosition(MexPoint3d(1, 2, 3));
    const auto second = t.stamp();
    t.translate(MexVec3(1, 0, 0));
    // Each setter must give a fresh stamp, so a cache holding the old one can tell that the
    // transform moved.
    EXPECT_NE(first, second);
    EXPECT_NE(second, t.stamp());

    // A copy counts as unchanged for a cache keyed on the stamp.
    MexTransform3d copy = t;
    EXPECT_EQ(copy.stamp(), t.stamp());
    MexTransform3d assigned;
    assigned = t;
    EXPECT_EQ(assigned.stamp(), t.stamp());

    // copyRotation alone keeps the stamp; mexMultiply leaves out's stamp alone.
    const auto kept = assigned.stamp();
    // The rotation changes but the stamp does not, so a cache keyed on it would not notice;
    // callers who copy just the rotation must allow for that.
    assigned.copyRotation(MexTransform3d(MexEulerAngles(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(assigned.stamp(), kept);
    mexMultiply(t, t, assigned);
    EXPECT_EQ(assigned.stamp(), kept);
    EXPECT_EQ(sizeof(t.stamp()), 8u);
}

// Threads number their changes from blocks of their own: across blocks and threads no stamp is
// handed out twice, and each thread's stamps increase.
TEST(MexTransform3d, StampsStayUniqueAcrossThreads)
{
    constexpr int THREADS = 4;
    constexpr int CHANGES = 150000; // more than two blocks each
    // Sized before the threads start, so the outer vector never reallocates under them. Each
    // thread writes just its own element, which is why no lock is needed.
    std::vector<std::vector<std::uint64_t>> seen(THREADS);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&seen, i] {
            MexTransform3d t;
            MexTransform3d out;
            std::vector<std::uint64_t>& stamps = seen[i];
            stamps.reserve(CHANGES);
            for (int c = 0; c < CHANGES; ++c)
            {
                // Odd rounds change t in place; even rounds write into out and assign it back, so
                // t takes over out's stamp. Both routes have to yield a newer stamp than the round
                // before.
                if (c % 2)
                    t.setPosition(MexPoint3d(static_cast<float>(c), 0, 0));
                else
                    t.transform(t, out), t = out;
                stamps.push_back(t.stamp());
            }
        });
    // The vectors may be read only after every writer has been joined.
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::uint64_t> all;
    for (const std::vector<std::uint64_t>& stamps : seen)
    {
        // is_sorted accepts equal neighbours, so the adjacent_find below is also needed to prove
        // the stamps strictly increase.
        EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
        EXPECT_EQ(std::adjacent_find(stamps.begin(), stamps.end()), stamps.end());
        all.insert(all.end(), stamps.begin(), stamps.end());
    }
    // Sorting the merged list puts equal stamps from different threads side by side, where
    // adjacent_find can see them.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(MexTransform3d, EulerRoundTrip)
{
    // Azimuth, elevation and roll. Elevations stay within ±π/2 and the other two within ±π, so
    // each rotation has one set of angles to return; 1.5 comes close to the limit of about 1.5708.
    const float angles[][3] = {{0.3f, 0.4f, -0.5f}, {-2.5f, -1.2f, 3.0f}, {3.0f, 0.0f, 0.0f}, {1.0f, 1.5f, -2.0f}};
    for (const auto& a : angles)
    {
        MexTransform3d t;
        t.setRotation(MexEulerAngles(a[0], a[1], a[2]));
        MexEulerAngles back;
        t.rotation(back);
        EXPECT_NEAR(back.azimuth(), a[0], 1e-5f);
        EXPECT_NEAR(back.elevation(), a[1], 1e-5f);
        EXPECT_NEAR(back.roll(), a[2], 1e-5f);
    }

    // Straight up: azimuth and roll merge.
    MexTransform3d up;
    up.setRotation(MexEulerAngles(0.7f, static_cast<float>(Mathex::PI_DIV_2), 0.2f));
    MexEulerAngles back;
    up.rotation(back);
    // At this elevation azimuth and roll turn about the same line, so just their difference can be
    // recovered: 0.7 - 0.2 = 0.5 goes to the azimuth and the roll is set to exactly 0.
    EXPECT_NEAR(back.azimuth(), 0.5f, 1e-5f);
    EXPECT_NEAR(back.elevation(), static_cast<float>(Mathex::PI_DIV_2), 1e-5f);
    EXPECT_EQ(back.roll(), 0.0f);

    // A positive elevation tilts the x axis towards -z.
    MexVec3 x;
    MexTransform3d(MexEulerAngles(0.0f, 0.5f, 0.0f)).xBasis(x);
    EXPECT_LT(x.z(), 0.0f);
}

TEST(MexTransform3d, QuaternionRoundTrip)
{
    MexQuaternion q;
    MexTransform3d().rotation(q);
    // Components are ordered x, y, z, w, so no rotation is w = 1.
    EXPECT_EQ(q, MexQuaternion(0, 0, 0, 1));

    // π about z: s = 0 takes the m22 branch.
    MexTransform3d(MexQuaternion(MexVec3(0, 0, 1), MexRadians(pi))).rotation(q);
    EXPECT_NEAR(q.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(q.y(), 0.0f, 1e-6f);
    EXPECT_NEAR(q.z(), 1.0f, 1e-6f);
    EXPECT_NEAR(q.w(), 0.0f, 1e-6f);

    // π about x and about y take the other branches.
    MexTransform3d(MexQuaternion(MexVec3(1, 0, 0), MexRadians(pi))).rotation(q);
    // A quaternion and its negative describe the same rotation, so the sign of the half-turn
    // result is left open.
    EXPECT_NEAR(std::fabs(q.x()), 1.0f, 1e-6f);
    MexTransform3d(MexQuaternion(MexVec3(0, 1, 0), MexRadians(pi))).rotation(q);
    EXPECT_NEAR(std::fabs(q.y()), 1.0f, 1e-6f);

    // The half angle is 1.1, whose cosine is about 0.45. With w clearly positive the signs agree
    // and the components can be compared directly.
    const MexQuaternion general(MexVec3(1, -2, 0.5f), MexRadians(2.2f));
    MexTransform3d(general).rotation(q);
    EXPECT_NEAR(q.x(), general.x(), 1e-5f);
    EXPECT_NEAR(q.y(), general.y(), 1e-5f);
    EXPECT_NEAR(q.z(), general.z(), 1e-5f);
    EXPECT_NEAR(q.w(), general.w(), 1e-5f);

    // The quaternion and the Euler angles agree on what a rotation about z is.
    expectSameMatrix(MexTransform3d(MexQuaternion(MexVec3(0, 0, 1), MexRadians(0.8f))),
                     MexTransform3d(MexEulerAngles(0.8f, 0.0f, 0.0f)));
}

TEST(MexTransform3d, CompositionOrder)
{
    // a: turn a quarter about z; b: move by (10, 0, 0). a then b.
    const MexTransform3d a(MexEulerAngles(static_cast<float>(Mathex::PI_DIV_2), 0.0f, 0.0f), MexPoint3d(1, 0, 0));
    const MexTransform3d b(MexPoint3d(10, 0, 0));
    MexTransform3d ab;
    // The first argument is applied first. (1, 0, 0) turns to (0, 1, 0), a's own position makes it
    // (1, 1, 0), and b moves it to (11, 1, 0).
    mexMultiply(a, b, ab);
    MexPoint3d p(1, 0, 0);
    ab.transform(p);
    expectNear(p, MexPoint3d(11, 1, 0));

    // Each member form against the free function it is defined by.
    MexTransform3d viaTransform = a;
    viaTransform.transform(b); // b then a
    MexTransform3d ba;
    mexMultiply(b, a, ba);
    expectSameMatrix(viaTransform, ba);

    MexTransform3d viaTransformBy = a;
    viaTransformBy.transformBy(b);
    expectSameMatrix(viaTransformBy, ab);

    // Aliasing out with an argument.
    MexTransform3d alias = a;
    // Here out is also the first input, so the product must not read elements it has already
    // overwritten.
    mexMultiply(alias, b, alias);
    expectSameMatrix(alias, ab);
}

TEST(MexTransform3d, InverseRoundTrips)
{
    const MexTransform3d frame(MexEulerAngles(0.4f, -0.3f, 1.1f), MexPoint3d(5, -2, 7));
    const MexTransform3d t(MexEulerAngles(-1.0f, 0.2f, 0.5f), MexPoint3d(1, 2, 3));

    MexTransform3d out;
    MexTransform3d back;
    // Takes t from frame's axes to the outer ones; transformInverse below undoes that and must
    // return t.
    frame.transform(t, out);
    frame.transformInverse(out, back);
    expectSameMatrix(back, t);

    MexPoint3d p(3, -4, 5);
    frame.transform(p);
    frame.transformInverse(p);
    expectNear(p, MexPoint3d(3, -4, 5));

    MexTransform3d inverse;
    frame.invert(inverse);
    MexTransform3d identity;
    mexMultiply(frame, inverse, identity);
    expectSameMatrix(identity, MexTransform3d());

    MexVec3 t2;
    frame.inverseTranslation(t2);
    // inverseTranslation has to agree with the position row of the full inverse; x is element (3,
    // 0).
    EXPECT_NEAR(t2.x(), inverse.element(3, 0), 1e-6f);

    MexTransform3d relative = frame;
    // Re-expresses the argument in the frame the object held before the call and stores the result
    // there. As out is t carried through frame, t comes back.
    relative.setToRelative(out);
    expectSameMatrix(relative, t);

    MexTransform3d inPlace = frame;
    inPlace.invert();
    expectSameMatrix(inPlace, inverse);
}

TEST(MexTransform3d, TranslateAndRotateInLocalAxes)
{
    MexTransform3d t(MexEulerAngles(static_cast<float>(Mathex::PI_DIV_2), 0.0f, 0.0f), MexPoint3d(1, 1, 1));
    t.translate(MexVec3(2, 0, 0)); // forwards in its own axes is +y outside
    expectNear(t.position(), MexPoint3d(1, 3, 1));

    // rotateBy applies the other rotation first: a roll then the azimuth.
    MexTransform3d r(MexEulerAngles(static_cast<float>(Mathex::PI_DIV_2), 0.0f, 0.0f));
    // The argument acts before the rotation already held. Euler angles also apply roll before
    // azimuth, so the result equals one transform built with both.
    r.rotate(MexEulerAngles(0.0f, 0.0f, 0.5f));
    expectSameMatrix(r, MexTransform3d(MexEulerAngles(static_cast<float>(Mathex::PI_DIV_2), 0.0f, 0.5f)));
}

TEST(MexTransform3d, EqualityIgnoresTheZAxis)
{
    const MexTransform3d t(MexVec3(1, 0, 0), MexVec3(0, 1, 0), MexVec3(0, 0, 1), MexPoint3d(1, 2, 3));
    // The z axis is reversed and the position is off by 0.00005, yet the two compare equal. In a
    // right-handed transform z follows from x and y, so comparing those two is enough.
    const MexTransform3d flipped(MexVec3(1, 0, 0), MexVec3(0, 1, 0), MexVec3(0, 0, -1), MexPoint3d(1, 2, 3.00005f));
    EXPECT_TRUE(t == flipped);
    // A position difference of 0.0002 is too much, so the tolerance lies between the two values.
    const MexTransform3d moved(MexVec3(1, 0, 0), MexVec3(0, 1, 0), MexVec3(0, 0, 1), MexPoint3d(1, 2, 3.0002f));
    EXPECT_FALSE(t == moved);
    EXPECT_FALSE(t == MexTransform3d(MexEulerAngles(0.1f, 0.0f, 0.0f), MexPoint3d(1, 2, 3)));
}

TEST(MexTransform3d, SetFromAxes)
{
    // Neither vector has unit length and they are not perpendicular, so setFromAxes must both
    // normalise and straighten them.
    const MexVec3 a(2, 0, 0);
    const MexVec3 b(1, 1, 1);
    // For each code: the axis along a and the axis in the a-b plane.
    const int roles[6][2] = {{0, 1}, {0, 2}, {1, 2}, {1, 0}, {2, 0}, {2, 1}};
    for (int code = 0; code < 6; ++code)
    {
        MexTransform3d t;
        // The cast relies on the enumerators having values 0 to 5 in the same order as the rows of
        // roles.
        t.setFromAxes(static_cast<MexTransform3d::Axes>(code), a, b, MexPoint3d(1, 2, 3));
        MexVec3 axes[3];
        t.xBasis(axes[0]);
        t.yBasis(axes[1]);
        t.zBasis(axes[2]);
        // Right-handed and orthonormal.
        MexVec3 z;
        MexVec3::crossProduct(axes[0], axes[1], z);
        EXPECT_TRUE(z.isNearlyEqual(axes[2])) << code;
        for (const MexVec3& axis : axes)
            EXPECT_NEAR(axis.length(), 1.0f, 1e-6f) << code;
        // First axis along a, second on b's side of it.
        const int first = roles[code][0];
        const int second = roles[code][1];
        EXPECT_TRUE(axes[first].isNearlyEqual(MexVec3(1, 0, 0))) << code;
        EXPECT_GT(axes[second].dotProduct(b), 0.0f) << code;
        // The indices 0, 1 and 2 add up to 3, so this picks the remaining axis: for code 1 it is 3
        // - 0 - 2 = 1. It must be perpendicular to b.
        EXPECT_NEAR(axes[3 - first - second].dotProduct(b), 0.0f, 1e-6f) << code;
        expectNear(t.position(), MexPoint3d(1, 2, 3));
    }
}

TEST(MexTransform3d, CompressedForm)
{
    const MexTransform3d t(MexEulerAngles(0.5f, 0.0f, 0.0f), MexPoint3d(12.345f, 0.5f, -3.0f));
    const MexCompressedTransform3d c(t);
    unsigned char bytes[32];
    // Copying the object's bytes lets the test pin the stored layout, which the accessors would
    // hide.
    std::memcpy(bytes, &c, sizeof bytes);
    // Position x is stored in hundredths, low byte first: 12.345 becomes 1234, so it comes back as
    // 12.34 below.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 1234);
    // These two bytes precede the x axis at byte 8 and must be zero rather than left unset.
    EXPECT_EQ(bytes[6], 0);
    EXPECT_EQ(bytes[7], 0);
    float xAxis0;
    std::memcpy(&xAxis0, bytes + 8, 4);
    EXPECT_EQ(xAxis0, t.element(0, 0));

    const MexTransform3d back(c);
    expectNear(back.position(), MexPoint3d(12.34f, 0.5f, -3.0f));
    MexVec3 z;
    back.zBasis(z);
    EXPECT_TRUE(z.isNearlyEqual(MexVec3(0, 0, 1)));
}

TEST(MexTransform3d, MatrixAndBoxes)
{
    const MexTransform3d t(MexEulerAngles(static_cast<float>(Mathex::PI_DIV_2), 0.0f, 0.0f), MexPoint3d(10, 0, 0));
    float m[16];
    t.matrix4x4(m);
    EXPECT_EQ(m[3], 0.0f);
    // The position sits in elements 12 to 14, the last row when the array is read in rows of four;
    // element 3 belongs to the constant last column.
    EXPECT_EQ(m[12], 10.0f);
    EXPECT_EQ(m[15], 1.0f);
    MexTransform3d copy;
    copy.setFromMatrix4x4(m);
    // Zero tolerance: going through the array must copy the values without changing them.
    expectSameMatrix(copy, t, 0.0f);

    MexAlignedBox2d box(0.0f, 0.0f, 2.0f, 1.0f);
    box.flag(true);
    // The quarter turn sends (x, y) to (-y, x), so x becomes -1..0 and y 0..2; adding 10 gives x
    // from 9 to 10. The flag must survive.
    t.transform(box);
    EXPECT_NEAR(box.xMin(), 9.0f, 1e-5f);
    EXPECT_NEAR(box.xMax(), 10.0f, 1e-5f);
    EXPECT_NEAR(box.yMin(), 0.0f, 1e-5f);
    EXPECT_NEAR(box.yMax(), 2.0f, 1e-5f);
    EXPECT_TRUE(box.flag());
    // The original box returns because a quarter turn keeps the edges aligned; at a slanted angle
    // each pass would widen the bounds.
    t.transformInverse(box);
    EXPECT_NEAR(box.xMax(), 2.0f, 1e-5f);
    EXPECT_NEAR(box.yMax(), 1.0f, 1e-5f);
}

TEST(MexTransform2d, RotationAndCompositionOrder)
{
    const MexTransform2d quarter{MexRadians(static_cast<float>(Mathex::PI_DIV_2))};
    MexPoint2d p(1, 0);
    quarter.transform(p);
    EXPECT_NEAR(p.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(p.y(), 1.0f, 1e-6f);
    quarter.transformInverse(p);
    EXPECT_NEAR(p.x(), 1.0f, 1e-6f);
    EXPECT_NEAR(p.y(), 0.0f, 1e-6f);

    // mexMultiply(a, b): b first, then a.
    const MexTransform2d shift(MexPoint2d(5, 0));
    MexTransform2d out;
    // The 2D order is the reverse of the 3D one. (1, 0) shifts to (6, 0) and then turns to (0, 6);
    // the other order would give (5, 1).
    mexMultiply(quarter, shift, out);
    MexPoint2d q(1, 0);
    out.transform(q);
    EXPECT_NEAR(q.x(), 0.0f, 1e-5f);
    EXPECT_NEAR(q.y(), 6.0f, 1e-5f);

    // transform(t): t first, then this.
    MexTransform2d t = shift;
    // The argument is the one modified; quarter itself is const and stays as it was.
    quarter.transform(t);
    MexPoint2d r(1, 0);
    t.transform(r);
    EXPECT_NEAR(r.x(), 0.0f, 1e-5f);
    EXPECT_NEAR(r.y(), 6.0f, 1e-5f);

    MexRadians angle;
    quarter.rotation(angle);
    EXPECT_NEAR(angle, static_cast<float>(Mathex::PI_DIV_2), 1e-6f);
}

TEST(MexTransform2d, Reflection)
{
    MexTransform2d t;
    // √0.5 gives the diagonal unit length; reflecting about it swaps x and y.
    const float h = std::sqrt(0.5f);
    t.setReflection(MexVec2(h, h)); // about the diagonal
    MexPoint2d p(1, 0);
    t.transform(p);
    EXPECT_NEAR(p.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(p.y(), 1.0f, 1e-6f);

    t.setXBasis(MexVec2(0, 1));
    MexVec2 v(1, 0);
    // The vector (1, 0) maps onto the x basis itself, so the result is the (0, 1) just set.
    t.transform(v);
    EXPECT_NEAR(v.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(v.y(), 1.0f, 1e-6f);
}
