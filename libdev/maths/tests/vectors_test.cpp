/*
 * Pins down the behaviour of the small maths value types with fixed inputs: sign classification,
 * vector angles and tolerances, quaternions, compressed points, degree conversion and printing.
 * Each test builds its own values and shares no state with the others, so they can run in any
 * order. Results that pass through trigonometry or square roots are compared with a tolerance,
 * while integer codes, stored integers and printed text must match exactly. The expected numbers
 * also fix conventions, such as which way a positive angle turns.
 */
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "maths/compressedpoint3d.hpp"
#include "maths/degrees.hpp"
#include "maths/epsilon.hpp"
#include "maths/mathex.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/quaternion.hpp"
#include "maths/vec2.hpp"
#include "maths/vec3.hpp"

namespace
{
// Compares component by component, so q and -q count as different although they describe the same
// rotation. The slerp test relies on this to see which sign comes back.
void expectQuaternion(const MexQuaternion& q, float x, float y, float z, float w, float tolerance = 1e-6f)
{
    EXPECT_NEAR(q.x(), x, tolerance);
    EXPECT_NEAR(q.y(), y, tolerance);
    EXPECT_NEAR(q.z(), z, tolerance);
    EXPECT_NEAR(q.w(), w, tolerance);
}
} // namespace

TEST(MexValues, EpsilonAndConstants)
{
    EXPECT_EQ(MexEpsilon::instance(), 0.0001f);
    EXPECT_DOUBLE_EQ(Mathex::PI_MUL_2, 6.283185307179586);
    EXPECT_DOUBLE_EQ(Mathex::PI_DIV_2, 1.5707963267948966);
}

TEST(MexValues, ClassifySignBoundsAreExclusive)
{
    // Code 0 means positive, 1 negative and 2 too close to zero to have a sign. The bound itself,
    // 0.0001f, still gives 2; 0.00011f is beyond it and gives 0.
    struct Case
    {
        float value;
        int code;
    };
    const Case cases[] = {{0.0001f, 2}, {0.00011f, 0}, {-0.0001f, 2}, {-0.00011f, 1}, {0.0f, 2}, {5.0f, 0}, {-5.0f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(mexClassifySign(c.value), c.code) << c.value;
}

TEST(MexValues, SignedAngleBetween)
{
    const float halfPi = static_cast<float>(Mathex::PI_DIV_2);
    const MexVec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Cross product (0, 0, 1): positive z gives a positive angle, and swapping the operands
    // negates both.
    EXPECT_NEAR(x.signedAngleBetween(y), halfPi, 1e-6f);
    EXPECT_NEAR(y.signedAngleBetween(x), -halfPi, 1e-6f);
    // Cross product (1, 0, 0): z is 0, so x decides.
    EXPECT_NEAR(y.signedAngleBetween(z), halfPi, 1e-6f);
    // Cross product (-1, 0, 0).
    EXPECT_NEAR(z.signedAngleBetween(y), -halfPi, 1e-6f);
    // Cross product (0, -1, 0): only y is left to decide.
    EXPECT_NEAR(x.signedAngleBetween(z), -halfPi, 1e-6f);
    // Opposite vectors have a zero cross product, so only the unsigned angle is checked here.
    EXPECT_NEAR(x.angleBetween(MexVec3(-1, 0, 0)), static_cast<float>(Mathex::PI), 1e-6f);
}

TEST(MexValues, VectorTolerances)
{
    // The second vector is -2 times the first: opposite directions count as parallel.
    EXPECT_TRUE(MexVec3(1, 2, 3).isParallel(MexVec3(-2, -4, -6)));
    EXPECT_FALSE(MexVec3(1, 0, 0).isParallel(MexVec3(1, 0.001f, 0)));
    // The differences 0.00009 and 0.0002 lie on either side of the 0.0001 tolerance.
    EXPECT_TRUE(MexVec3(1, 2, 3).isNearlyEqual(MexVec3(1.00009f, 2, 3)));
    EXPECT_FALSE(MexVec3(1, 2, 3).isNearlyEqual(MexVec3(1.0002f, 2, 3)));

    MexVec3 a(1, 2, 3);
    // The result replaces a, with a as the left operand: x = 2·6 - 3·5 = -3, y = 3·4 - 1·6 = 6, z
    // = 1·5 - 2·4 = -3. The other order would negate all three.
    a.crossInto(MexVec3(4, 5, 6));
    EXPECT_EQ(a, MexVec3(-3, 6, -3));

    MexVec2 v(1, 0);
    v.rotate(MexRadians(static_cast<float>(Mathex::PI_DIV_2)));
    EXPECT_NEAR(v.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(v.y(), 1.0f, 1e-6f);
    // In 2D the angle is signed: turning from +x to -y is clockwise, hence negative, and the
    // lengths 2 and 3 have no effect.
    EXPECT_NEAR(MexVec2(2, 0).angleBetween(MexVec2(0, -3)), -static_cast<float>(Mathex::PI_DIV_2), 1e-6f);

    // The last argument is the weight of the second point: 0.25·4 = 1 and 0.25·2 = 0.5.
    const MexPoint2d mid(MexPoint2d(0, 0), MexPoint2d(4, 2), 0.25f);
    EXPECT_EQ(mid, MexPoint2d(1, 0.5f));
}

TEST(MexValues, QuaternionAngleAxis)
{
    MexVec3 axis;
    // The identity turns about no particular axis, so the x axis is expected as the fallback
    // beside the angle 0.
    EXPECT_EQ(MexQuaternion().angleAxis(axis), 0.0f);
    EXPECT_EQ(axis, MexVec3(1, 0, 0));

    // The axis goes in with length 2 and comes back with length 1, leaving the angle unaffected.
    const MexQuaternion q(MexVec3(0, 0, 2), MexRadians(1.0f));
    EXPECT_NEAR(q.angleAxis(axis), 1.0f, 1e-6f);
    EXPECT_TRUE(axis.isNearlyEqual(MexVec3(0, 0, 1)));
}

TEST(MexValues, SlerpEndPoints)
{
    const MexQuaternion q(MexVec3(0, 0, 1), MexRadians(0.5f));
    const MexQuaternion other(MexVec3(1, 0, 0), MexRadians(2.0f));
    const MexQuaternion negated(-other.x(), -other.y(), -other.z(), -other.w());
    MexQuaternion out;

    // t = 1 hands back the second bit for bit, even on the other hemisphere.
    q.interpolate(negated, 1.0f, out);
    EXPECT_EQ(out, negated);

    q.interpolate(other, 0.0f, out);
    expectQuaternion(out, q.x(), q.y(), q.z(), q.w());

    // Between q and -q the shorter arc is no arc at all.
    const MexQuaternion minusQ(-q.x(), -q.y(), -q.z(), -q.w());
    q.interpolate(minusQ, 0.5f, out);
    expectQuaternion(out, q.x(), q.y(), q.z(), q.w());

    // Half way from the identity to 1 rad about z is 0.5 rad about z.
    MexQuaternion().interpolate(MexQuaternion(MexVec3(0, 0, 1), MexRadians(1.0f)), 0.5f, out);
    // A quaternion holds the sine and cosine of half its angle, so 0.5 rad appears as 0.25.
    expectQuaternion(out, 0, 0, std::sin(0.25f), std::cos(0.25f));
}

TEST(MexValues, NormaliseQuaternion)
{
    float x = 0, y = 0, z = 3, w = 4;
    // The four floats are changed in place: the length is sqrt(9 + 16) = 5, giving 3/5 and 4/5.
    mexNormaliseQuaternion(x, y, z, w);
    EXPECT_FLOAT_EQ(z, 0.6f);
    EXPECT_FLOAT_EQ(w, 0.8f);
}

TEST(MexValues, CompressedPoint)
{
    // Coordinates are stored in steps of 0.01, and z is shifted by 32768 to allow negatives. 1.239
    // drops to 123, and -0.005 lands one step below zero at 32767, which reads back as -0.01.
    const MexCompressedPoint3d c(MexPoint3d(1.239f, 0.0f, -0.005f));
    EXPECT_EQ(c.x(), 123);
    EXPECT_EQ(c.y(), 0);
    EXPECT_EQ(c.z(), 32767);
    const MexPoint3d p = c.point();
    EXPECT_FLOAT_EQ(p.x(), 1.23f);
    EXPECT_FLOAT_EQ(p.y(), 0.0f);
    EXPECT_FLOAT_EQ(p.z(), -0.01f);

    // 327.67 is the top of the z range: 32767 + 32768 = 65535.
    const MexCompressedPoint3d ends(MexPoint3d(655.0f, 0.0f, 327.67f));
    EXPECT_EQ(ends.x(), 65500);
    EXPECT_EQ(ends.z(), 65535);
}

TEST(MexValues, CompressedPointClampsOutOfRange)
{
    // Outside the ranges the values go to the nearest end rather than wrapping.
    const MexCompressedPoint3d low(MexPoint3d(-5.0f, -0.001f, -400.0f));
    EXPECT_EQ(low.x(), 0);
    EXPECT_EQ(low.y(), 0);
    EXPECT_EQ(low.z(), 0);
    const MexCompressedPoint3d high(MexPoint3d(1000.0f, 700.0f, 400.0f));
    EXPECT_EQ(high.x(), 65535);
    EXPECT_EQ(high.y(), 65535);
    EXPECT_EQ(high.z(), 65535);
    // NaN becomes 0 even in z, where 0 stands for the lowest value, not for the origin. The valid
    // y beside it is still converted.
    const MexCompressedPoint3d notANumber(MexPoint3d(std::nanf(""), 1.0f, std::nanf("")));
    EXPECT_EQ(notANumber.x(), 0);
    EXPECT_EQ(notANumber.y(), 100);
    EXPECT_EQ(notANumber.z(), 0);
}

TEST(MexValues, DegreesToRadians)
{
    // Relies on the implicit conversion from degrees to radians.
    const MexRadians r = MexDegrees(180.0f);
    EXPECT_FLOAT_EQ(r.asScalar(), static_cast<float>(Mathex::PI));
}

TEST(MexValues, Printing)
{
    std::ostringstream o;
    o << MexPoint2d(1, 2.5f) << MexVec2(3, 4) << MexPoint3d(1, 2, 3) << MexVec3(4, 5, 6);
    // The 3D forms end in a space and the 2D forms do not, so the whole string is compared to fix
    // the separators.
    EXPECT_EQ(o.str(), "(1,2.5)(3,4)( 1, 2, 3 ) ( 4, 5, 6 ) ");
}
