/*
 * Checks how axis conventions are described, how points, vectors, quaternions and transforms
 * convert between two of them, and how the coordinate system takes its handedness from the
 * registry. Expected values come from worked cases and from comparing two routes to the same
 * point. The coordinate system tests share one instance and one stored value, so the order in
 * which they run matters.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "maths/conventionsconverter.hpp"
#include "maths/coordsystem.hpp"
#include "maths/eulerangles.hpp"
#include "maths/quaternion.hpp"
#include "platform/registry/registry.hpp"

namespace
{
// The arguments are forwards, up and a left-handed flag. Axes count 1 to 3 for x to z, and a minus
// sign means the opposite direction, so this is x forwards, z up, left-handed.
const MexAxisConventions programDefault(1, 3, 1);
const MexAxisConventions yForwardsRightHanded(2, 3, 0);
} // namespace

TEST(MexAxisConventions, SideAxis)
{
    struct Case
    {
        int forwards, up, leftHanded, side;
    };
    // The expected side is the cross product up × forwards when left-handed, and its negative when
    // right-handed. For {1, 2, 1} that is y × x = -z, hence -3.
    const Case cases[] = {
        {1, 3, 1, 2},  {1, 3, 0, -2}, {-1, 3, 1, -2}, {2, 3, 1, -1}, {2, 3, 0, 1},
        {1, 2, 1, -3}, {3, 2, 1, 1},  {2, 1, 0, -3},  {-3, -1, 1, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MexAxisConventions(c.forwards, c.up, c.leftHanded).side(), c.side)
            << c.forwards << " " << c.up << " " << c.leftHanded;

    // The default is the program's own convention, consistently.
    EXPECT_EQ(MexAxisConventions(), programDefault);
}

TEST(MexConventionsConverter, IdenticalConventionsChangeNothing)
{
    const MexConventionsConverter same(yForwardsRightHanded, yForwardsRightHanded);
    MexPoint3d p(1, 2, 3);
    same.convertPoint(p);
    EXPECT_EQ(p, MexPoint3d(1, 2, 3));
    // The squared norm is 0.95, not 1, so the exact comparison would also show up a normalisation.
    MexQuaternion q(0.1f, 0.2f, 0.3f, 0.9f);
    same.convert(q);
    EXPECT_EQ(q, MexQuaternion(0.1f, 0.2f, 0.3f, 0.9f));
}

TEST(MexConventionsConverter, RightHandedYForwardsIntoTheProgramsConvention)
{
    const MexConventionsConverter converter(yForwardsRightHanded, programDefault);
    // Up is z in both. Forwards goes from y to x and the side axis from x to y, so the first two
    // coordinates trade places and z stays.
    MexPoint3d p(1, 2, 3);
    converter.convertPoint(p);
    EXPECT_FLOAT_EQ(p.x(), 2.0f);
    EXPECT_FLOAT_EQ(p.y(), 1.0f);
    EXPECT_FLOAT_EQ(p.z(), 3.0f);
    MexVec3 v(0, 1, 0); // forwards there is forwards here
    converter.convertVector(v);
    EXPECT_EQ(v, MexVec3(1, 0, 0));

    // 90° about z turns into -90° about z: the mirror reverses the turn.
    const float h = std::sqrt(0.5f);
    // h is both the sine and the cosine of 45°, the half angle of a 90° turn.
    MexQuaternion q(0, 0, h, h);
    converter.convert(q);
    EXPECT_NEAR(q.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(q.y(), 0.0f, 1e-6f);
    EXPECT_NEAR(q.z(), -h, 1e-6f);
    EXPECT_NEAR(q.w(), h, 1e-6f);

    // A transform converts as its quaternion and position.
    MexTransform3d t(MexQuaternion(0, 0, h, h), MexPoint3d(1, 2, 3));
    // Converting in place must give the transform a new stamp, although the object is the same.
    const auto stamp = t.stamp();
    converter.convert(t);
    EXPECT_NE(t.stamp(), stamp);
    MexEulerAngles angles;
    t.rotation(angles);
    EXPECT_NEAR(angles.azimuth(), -1.5707964f, 1e-5f);
    const MexPoint3d position = t.position();
    EXPECT_NEAR(position.x(), 2.0f, 1e-6f);
    EXPECT_NEAR(position.y(), 1.0f, 1e-6f);

    // Mapping a point through the source transform, then converting, equals converting both first.
    const MexTransform3d source(MexEulerAngles(0.4f, 0.3f, -0.2f), MexPoint3d(4, 5, 6));
    MexPoint3d viaSource(1, -2, 0.5f);
    source.transform(viaSource);
    converter.convertPoint(viaSource);
    MexTransform3d converted = source;
    converter.convert(converted);
    MexPoint3d viaConverted(1, -2, 0.5f);
    converter.convertPoint(viaConverted);
    converted.transform(viaConverted);
    // The two routes round differently, so they agree within a tolerance, not bit for bit.
    EXPECT_NEAR(viaConverted.x(), viaSource.x(), 1e-5f);
    EXPECT_NEAR(viaConverted.y(), viaSource.y(), 1e-5f);
    EXPECT_NEAR(viaConverted.z(), viaSource.z(), 1e-5f);
}

TEST(MexConventionsConverter, MirrorsExactlyWhenTheHandednessDiffers)
{
    struct Case
    {
        MexAxisConventions from, to;
        bool mirrors;
    };
    // Handedness alone decides: (3, 2, 1) to (-1, -3, 1) moves every axis yet does not mirror,
    // because both are left-handed. Changing one flag makes the same pair mirror.
    const Case cases[] = {
        {yForwardsRightHanded, yForwardsRightHanded, false},
        {yForwardsRightHanded, programDefault, true},
        {programDefault, yForwardsRightHanded, true},
        {MexAxisConventions(-2, 3, 1), programDefault, false},
        {MexAxisConventions(-2, 3, 0), programDefault, true},
        {MexAxisConventions(3, 2, 1), MexAxisConventions(-1, -3, 1), false},
        {MexAxisConventions(3, 2, 0), MexAxisConventions(-1, -3, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MexConventionsConverter(c.from, c.to).mirrors(), c.mirrors) << c.from << " to " << c.to;
}

TEST(MexCoordSystem, StartsLeftHanded)
{
    // This expects the shared instance before anything has switched it to right-handed.
    const MexCoordSystem& system = MexCoordSystem::instance();
    EXPECT_EQ(system.conventions(), programDefault);
    EXPECT_EQ(system.isRightHanded(), 0);
}

TEST(MexCoordSystem, ReadsTheDeveloperSwitch)
{
    namespace reg = platform::registry;
    const std::string section = "Software\\Skarnel Ltd.\\Environment\\Mathex";
    MexCoordSystem& system = MexCoordSystem::instance();

    // Unset: left-handed, and the default is written back.
    system.readFromRegistry();
    EXPECT_TRUE(system.hasBeenRead());
    EXPECT_EQ(system.conventions(), programDefault);
    std::string stored;
    ASSERT_TRUE(reg::getString(reg::Hive::currentUser, section, "coord sys", &stored));
    EXPECT_EQ(stored, "left");

    struct Case
    {
        const char* value;
        int rightHanded;
    };
    // The word "right" counts in any letter case, but a misspelling or a trailing space falls back
    // to left-handed. The last entry leaves both the stored value and the shared instance on left.
    const Case cases[] = {{"RIGHT", 1}, {"rihgt", 0}, {"Right", 1}, {"right ", 0}, {"left", 0}};
    for (const Case& c : cases)
    {
        // A failed write ends the test here, since the next read would see the previous case's
        // value.
        ASSERT_TRUE(reg::setString(reg::Hive::currentUser, section, "coord sys", c.value));
        system.readFromRegistry();
        EXPECT_EQ(system.isRightHanded(), c.rightHanded) << c.value;
        // The constructor's third argument means left-handed, the opposite sense of isRightHanded,
        // hence the swapped 0 and 1.
        EXPECT_EQ(system.conventions(), MexAxisConventions(1, 3, c.rightHanded ? 0 : 1)) << c.value;
    }
    EXPECT_EQ(MexAxisConventions(1, 3, 0).side(), -2);
}
