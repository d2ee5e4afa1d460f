/*
 * Checks the conversion between RGB and hue, saturation and value both ways, and how setHue brings
 * an angle into range. Hue is in degrees, while saturation and value are fractions up to 1. The
 * two helpers build an HSV colour from RGB and compare an RGB result, and most tests run them over
 * tables of worked cases.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "maths/colourhsv.hpp"

namespace
{
ColourHSV hsv(float r, float g, float b)
{
    ColourHSV c;
    // Alpha goes in as 0.5 while expectColour wants 1 back, so the round trip shows that alpha is
    // not carried through.
    c.fromRGB(RenColour(r, g, b, 0.5f));
    return c;
}

void expectColour(const RenColour& c, float r, float g, float b)
{
    EXPECT_NEAR(c.r(), r, 1e-6f) << c;
    EXPECT_NEAR(c.g(), g, 1e-6f) << c;
    EXPECT_NEAR(c.b(), b, 1e-6f) << c;
    EXPECT_EQ(c.alpha(), 1.0f);
}
} // namespace

TEST(ColourHSV, FromRGB)
{
    struct Case
    {
        float r, g, b;
        double hue, saturation, value;
    };
    // In the last case the value is the largest channel, 0.5, and the saturation is (0.5 - 0.25) /
    // 0.5 = 0.5.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},        {0, 0, 1, 240, 1, 1},   {1, 0, 1, 300, 1, 1},
        {0, 1, 0, 120, 1, 1},      {1, 1, 0, 60, 1, 1},    {0.5f, 0.25f, 0.25f, 0, 0.5, 0.5},
    };
    for (const Case& c : cases)
    {
        const ColourHSV h = hsv(c.r, c.g, c.b);
        EXPECT_TRUE(h.hueDefined());
        EXPECT_NEAR(h.hue(), c.hue, 1e-9) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(h.saturation(), c.saturation, 1e-9);
        EXPECT_NEAR(h.value(), c.value, 1e-9);
    }
}

TEST(ColourHSV, GreysHaveNoHue)
{
    ColourHSV c;
    c.setHue(100);
    c.fromRGB(RenColour(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(c.hueDefined());
    EXPECT_EQ(c.hue(), 100.0); // kept as it was
    EXPECT_EQ(c.saturation(), 0.0);
    EXPECT_EQ(c.value(), 0.5);

    const ColourHSV black = hsv(0, 0, 0);
    EXPECT_EQ(black.value(), 0.0);
    EXPECT_EQ(black.saturation(), 0.0);
    EXPECT_FALSE(black.hueDefined());

    ColourHSV red = hsv(1, 0, 0);
    // Taking the saturation away also takes the hue away; the value stays 1, so red turns white.
    red.setSaturation(0);
    EXPECT_FALSE(red.hueDefined());
    expectColour(red.toRGB(), 1, 1, 1);
}

TEST(ColourHSV, ToRGBBySector)
{
    struct Case
    {
        double hue;
        float r, g, b;
    };
    // 30 lies halfway from red at 0 to yellow at 60, so green is at half. 360 is a legal hue of
    // its own and must give red, as 0 does.
    const Case cases[] = {{0, 1, 0, 0},   {60, 1, 1, 0},   {120, 0, 1, 0}, {180, 0, 1, 1},
                          {240, 0, 0, 1}, {300, 1, 0, 1},  {360, 1, 0, 0}, {30, 1, 0.5f, 0},
                          {330, 1, 0, 0.5f}};
    for (const Case& c : cases)
    {
        ColourHSV h;
        h.setHue(c.hue);
        h.setSaturation(1);
        h.setValue(1);
        SCOPED_TRACE(c.hue);
        expectColour(h.toRGB(), c.r, c.g, c.b);
    }

    // Round trip of an arbitrary colour.
    ColourHSV h = hsv(0.2f, 0.7f, 0.4f);
    expectColour(h.toRGB(), 0.2f, 0.7f, 0.4f);
}

TEST(ColourHSV, SetHueWrapsAndEnds)
{
    struct Case
    {
        double in, out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Whole turns are removed, but the sign decides the end for exact multiples: 720 gives 360 and
    // -360 gives 0. Otherwise -750 + 3 * 360 = 330. Infinities and NaN become 0 and still count as
    // a defined hue.
    const Case cases[] = {{-30, 330}, {720, 360}, {360, 360}, {0, 0},       {-360, 0},  {370, 10},
                          {-750, 330}, {36000010, 10}, {-36000010, 350}, {1e300, 360}, {-1e300, 0},
                          {inf, 0},    {-inf, 0},  {std::nan(""), 0}};
    for (const Case& c : cases)
    {
        ColourHSV h;
        h.setHue(c.in);
        EXPECT_TRUE(h.hueDefined());
        EXPECT_DOUBLE_EQ(h.hue(), c.out) << c.in;
    }
    // 1e300 is a whole number of turns in double precision.
    EXPECT_EQ(std::fmod(1e300, 360.0), 0.0);
}
