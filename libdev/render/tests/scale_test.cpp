// Scale factors, their cached flags, the row operations and persistence.

#include "render/scale.hpp"

#include "maths/eulerangles.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/persistence.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

namespace gfx = platform::gfx;

namespace
{
// The setters leave the cached flags alone, so the flags match the factors only after the
// recompute.
RenScale scaleOf(float x, float y, float z)
{
    RenScale s;
    s.x(x);
    s.y(y);
    s.z(z);
    s.recomputeFlags();
    return s;
}
} // namespace

TEST(RenScale, FlagsWithinTheTolerance)
{
    struct Case
    {
        float x, y, z;
        bool uniform, unity;
    };
    // A difference of 0.00005 still counts as equal and one of 0.001 does not, so the tolerance
    // lies between them. The second case is uniform without being unity, as its factors agree with
    // each other but not with 1.
    const Case cases[] = {
        {1, 1, 1, true, true},
        {2, 2, 2.00005f, true, false},
        {1, 1.00005f, 1, true, true},
        {1, 1, 1.001f, false, false},
        {1.001f, 1, 1, false, false},
        {0.5f, 1, 1, false, false},
    };
    for (const Case& c : cases)
    {
        const RenScale s = scaleOf(c.x, c.y, c.z);
        EXPECT_EQ(s.isUniform(), c.uniform) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(s.isUnity(), c.unity) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(s.uniformFlag(), c.uniform);
        EXPECT_EQ(s.unityFlag(), c.unity);
    }
    // The factors add up to 6, and the expected value multiplies by the rounded third instead of
    // dividing by 3.
    EXPECT_FLOAT_EQ(scaleOf(1, 2, 3).average(), 6 * 0.33333333f);
}

TEST(RenScale, StaleUnityFlagSkipsScaling)
{
    RenScale s;
    s.x(2);
    s.y(3);
    s.z(4);
    MexVec3 v(1, 1, 1);
    // The flag from construction still says unity, so the vector stays as it is despite factors of
    // 2, 3 and 4. The same call scales it once the flags are recomputed.
    s.applyTo(v);
    EXPECT_EQ(v, MexVec3(1, 1, 1));
    s.recomputeFlags();
    s.applyTo(v);
    EXPECT_EQ(v, MexVec3(2, 3, 4));
}

TEST(RenScale, MultiplyAndComposeRecomputeTheFlags)
{
    RenScale product;
    // Factor by factor: 2 * 0.5 = 1, 2 * 1 = 2 and 2 * 1 = 2, neither uniform nor unity.
    product.multiply(scaleOf(2, 2, 2), scaleOf(0.5f, 1, 1));
    EXPECT_FLOAT_EQ(product.x(), 1);
    EXPECT_FLOAT_EQ(product.y(), 2);
    EXPECT_FLOAT_EQ(product.z(), 2);
    EXPECT_FALSE(product.uniformFlag());
    EXPECT_FALSE(product.unityFlag());
    // Reuses the same object, whose unity flag is false by now, to show that the flag is also set
    // again when the products all come to 1.
    product.multiply(scaleOf(2, 4, 4), scaleOf(0.5f, 0.25f, 0.25f));
    EXPECT_TRUE(product.unityFlag());

    const MexTransform3d quarterTurn(
        MexEulerAngles(MexRadians(std::numbers::pi_v<float> / 2), MexRadians(0), MexRadians(0)));
    RenScale turned;
    // The quarter turn carries the factor 2 from x to y. The results are compared with a margin
    // because the sine and cosine of a float quarter turn are not exact.
    turned.composeWith(scaleOf(2, 1, 1), quarterTurn);
    EXPECT_NEAR(turned.x(), 1, 1e-6f);
    EXPECT_NEAR(turned.y(), 2, 1e-6f);
    EXPECT_NEAR(turned.z(), 1, 1e-6f);
    EXPECT_FALSE(turned.unityFlag());
}

TEST(RenScale, RowOperations)
{
    // The zero factor is there for the inverse below; the average is 5 / 3.
    const RenScale s = scaleOf(2, 3, 0);
    gfx::Matrix rows = gfx::Matrix::identity();
    rows.m[3][0] = 7;
    s.applyToRows(rows);
    EXPECT_EQ(rows.m[0][0], 2);
    EXPECT_EQ(rows.m[1][1], 3);
    EXPECT_EQ(rows.m[2][2], 0);
    EXPECT_EQ(rows.m[3][0], 7) << "the position row is not scaled";

    gfx::Matrix uniform = gfx::Matrix::identity();
    s.applyUniformToRows(uniform);
    EXPECT_FLOAT_EQ(uniform.m[0][0], s.average());
    EXPECT_FLOAT_EQ(uniform.m[2][2], s.average());

    gfx::Matrix inverse = gfx::Matrix::identity();
    s.applyInverseToRows(inverse);
    EXPECT_FLOAT_EQ(inverse.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(inverse.m[1][1], 1.0f / 3);
    // A zero factor inverts to a large finite number, so no infinity gets into the matrix.
    EXPECT_FLOAT_EQ(inverse.m[2][2], 1e15f);

    // The unity flag skips the scaling rows but not the inverse.
    RenScale stale;
    // Only the factor changes; the unity flag keeps its value from construction. Both scaling
    // calls therefore leave the identity as it was, while the inverse still turns the 1 into 1 /
    // 4.
    stale.x(4);
    gfx::Matrix skipped = gfx::Matrix::identity();
    stale.applyToRows(skipped);
    stale.applyUniformToRows(skipped);
    EXPECT_EQ(skipped.m[0][0], 1);
    stale.applyInverseToRows(skipped);
    EXPECT_EQ(skipped.m[0][0], 0.25f);
}

TEST(RenScale, PersistsTheFactorsOnly)
{
    // Binary mode keeps the bytes as written. The writer's scope closes before the reader opens on
    // the same buffer.
    std::stringstream buffer(std::ios::in | std::ios::out | std::ios::binary);
    {
        PerOstream out(buffer);
        out << scaleOf(2, 3, 4);
    }
    RenScale read;
    {
        PerIstream in(buffer);
        in >> read;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    EXPECT_EQ(read.x(), 2);
    EXPECT_EQ(read.y(), 3);
    EXPECT_EQ(read.z(), 4);
    // The flags are those of construction until recomputed.
    EXPECT_TRUE(read.unityFlag());
    // Factors of 2, 3 and 4 are neither uniform nor unity, so whoever reads a scale has to call
    // recomputeFlags() before applying it, or the scaling is skipped.
    EXPECT_TRUE(read.uniformFlag());
}
