/*
 * Checks the colour type as a plain value: what its constructors store, how two colours are
 * blended or compared, and how one is printed. Channels are floats that may leave the range 0 to
 * 1, so the tests use values beyond both ends. The printing tests go through one helper that also
 * watches the stream's state.
 */
#include "render/colour.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
// Sets a known precision first, so that a change left behind by the operator is noticed.
std::string printed(const RenColour& colour)
{
    std::ostringstream out;
    out.precision(6);
    out << colour;
    EXPECT_EQ(out.precision(), 6) << "precision restored";
    return out.str();
}
} // namespace

TEST(RenColourTest, ConstructorsGiveOpaqueGreyOrTheFourChannels)
{
    const RenColour black;
    EXPECT_TRUE(black.isNearlyEqual(RenColour::black()));
    const RenColour grey(0.25f);
    EXPECT_EQ(grey.r(), 0.25f);
    EXPECT_EQ(grey.g(), 0.25f);
    EXPECT_EQ(grey.b(), 0.25f);
    EXPECT_EQ(grey.alpha(), 1.0f);
    RenColour c(1.5f, -0.2f, 0.5f, 2.0f); // never clamped when stored
    EXPECT_EQ(c.r(), 1.5f);
    EXPECT_EQ(c.g(), -0.2f);
    EXPECT_EQ(c.alpha(), 2.0f);
    c.g(0.75f);
    c.alpha(0.5f);
    EXPECT_EQ(c.g(), 0.75f);
    EXPECT_EQ(c.alpha(), 0.5f);
}

TEST(RenColourTest, NamedColours)
{
    EXPECT_TRUE(RenColour::magenta().isNearlyEqual(RenColour(1, 0, 1, 1)));
    EXPECT_TRUE(RenColour::yellow().isNearlyEqual(RenColour(1, 1, 0, 1)));
    EXPECT_TRUE(RenColour::cyan().isNearlyEqual(RenColour(0, 1, 1, 1)));
    // The named colours are shared objects: two calls give the same address.
    EXPECT_EQ(&RenColour::white(), &RenColour::white());
}

// Time 15 between 10 and 20 gives a factor of 0.5. Time 30 gives 2, and the result goes beyond the
// second colour unclamped.
TEST(RenColourTest, InterpolateBlendsAndExtrapolates)
{
    RenColour c;
    c.interpolate(15.0f, RenColour(0, 0, 0, 0), 10.0f, RenColour(1, 0.5f, 0.2f, 1), 20.0f);
    EXPECT_TRUE(c.isNearlyEqual(RenColour(0.5f, 0.25f, 0.1f, 0.5f)));
    c.interpolate(30.0f, RenColour(0, 0, 0, 0), 10.0f, RenColour(1, 0.5f, 0.2f, 1), 20.0f);
    EXPECT_TRUE(c.isNearlyEqual(RenColour(2.0f, 1.0f, 0.4f, 2.0f)));
}

TEST(RenColourTest, NearlyEqualBelowOneThousandth)
{
    EXPECT_TRUE(RenColour(0.5f, 0.5f, 0.5f, 0.5f).isNearlyEqual(RenColour(0.5f, 0.5f, 0.5f, 0.5009f)));
    EXPECT_FALSE(RenColour(0.5f, 0.5f, 0.5f, 0.5f).isNearlyEqual(RenColour(0.5f, 0.5f, 0.5f, 0.502f)));
    EXPECT_FALSE(RenColour(0, 0, 0, 1).isNearlyEqual(RenColour(0, 0, 0.002f, 1)));
}

TEST(RenColourTest, PrintShowsAlphaOnlyWhenBelowOne)
{
    EXPECT_EQ(printed(RenColour(1, 0.5f, 0, 1)), "RenColour: (1,0.5,0)");
    EXPECT_EQ(printed(RenColour(1, 0.5f, 0, 0.25f)), "RenColour: (1,0.5,0, a=0.25)");
    // A NaN alpha is printed although it is not below one. The text is cut after 25 characters, as
    // the rest of a NaN's spelling may vary.
    EXPECT_EQ(printed(RenColour(1, 0.502f, 0, std::nanf(""))).substr(0, 25), "RenColour: (1,0.5,0, a=na");
}
