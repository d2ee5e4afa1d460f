// The camera flight over the demo planet: above the ground, straight, angles as they are.

#include "terrainfixture.hpp"

#include "terrain/flyoverplan.hpp"

#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

class FlyOverTest : public TerrainFixture
{
};

// The flight covers 18 units in 9 seconds, 2 a second along x, and is sampled ten times a second.
// Its straight line lies at 0.5, lower than the ground plus 1 at every sample, so the expected
// height comes from the ground: 1 over the grass, 3.7 at x = 19.
TEST_F(FlyOverTest, AFlightOverTheSlopeStaysAMetreAboveTheGround)
{
    LevelInGame& level = load(TERRAIN_PARSE_TEXT);
    const MexTransform3d start(MexPoint3d(1, 5, 0.5f));
    const MexTransform3d end(MexPoint3d(19, 5, 0.5f));
    const TerrainFlyOverMotionPlan plan(start, end, 9.0, &level);
    bool lifted = false;
    for (int i = 0; i <= 90; ++i)
    {
        const double t = i * 0.1;
        MexTransform3d at;
        plan.transform(t, &at);
        const MexPoint3d p = at.position();
        EXPECT_NEAR(p.x(), 1.0f + 2.0f * float(t), 1e-4);
        EXPECT_NEAR(p.y(), 5.0f, 1e-5);
        const float ground = level.terrainHeight(p.x(), p.y());
        EXPECT_NEAR(p.z(), std::fmax(0.5f, ground + 1.0f), 1e-4) << t;
        // Shows that the slope was really climbed: z passes 3 once the ground is above 2, from
        // about x = 16.7.
        lifted = lifted || p.z() > 3.0f;
    }
    EXPECT_TRUE(lifted) << "over the top of the slope";

    // High enough at the start it starts there; outside the level the edge's ground counts.
    const TerrainFlyOverMotionPlan high(MexTransform3d(MexPoint3d(5, 5, 6)), end, 9.0, &level);
    MexTransform3d at;
    high.transform(0.0, &at);
    EXPECT_EQ(at.position(), MexPoint3d(5, 5, 6));
    const TerrainFlyOverMotionPlan outside(MexTransform3d(MexPoint3d(-5, 5, 0)), MexTransform3d(MexPoint3d(-5, 25, 0)),
                                           2.0, &level);
    outside.transform(1.0, &at);
    EXPECT_FLOAT_EQ(at.position().z(), 3.0f) << "the point (0, 15) of the grass at 2, plus 1";
}

// Plain interpolation from 3.1 to -3.1 gives 0 halfway, where the shorter turn would pass through
// pi. Time is not clamped to the duration either: at 6 of 4 seconds x is 5 + 10 * 1.5 = 20.
TEST_F(FlyOverTest, AnglesAreInterpolatedAsTheyAreAndAZeroDurationIsAtItsEnd)
{
    LevelInGame& level = load(TERRAIN_PARSE_TEXT);
    const MexTransform3d start(MexEulerAngles(3.1f, 0.2f, 0.0f), MexPoint3d(5, 5, 10));
    const MexTransform3d end(MexEulerAngles(-3.1f, -0.2f, 0.0f), MexPoint3d(15, 5, 10));
    const TerrainFlyOverMotionPlan plan(start, end, 4.0, &level);
    MexTransform3d at;
    plan.transform(2.0, &at);
    MexEulerAngles angles;
    at.rotation(angles);
    EXPECT_NEAR(angles.azimuth(), 0.0f, 1e-4) << "the long way round";
    EXPECT_NEAR(angles.elevation(), 0.0f, 1e-4);
    plan.transform(6.0, &at);
    EXPECT_NEAR(at.position().x(), 20.0f, 1e-4) << "beyond the duration the line goes on";

    // A duration of 0 leaves no fraction of the way to compute, so time 0 has to give the end's
    // position and angles.
    const TerrainFlyOverMotionPlan instant(start, end, 0.0, &level);
    instant.transform(0.0, &at);
    EXPECT_NEAR(at.position().x(), 15.0f, 1e-4);
    at.rotation(angles);
    EXPECT_NEAR(angles.azimuth(), -3.1f, 1e-4);
}

TEST_F(FlyOverTest, APlanReadBackFollowsNoGroundUntilGivenALevel)
{
    LevelInGame& level = load(TERRAIN_PARSE_TEXT);
    const MexTransform3d start(MexPoint3d(1, 5, 0));
    const MexTransform3d end(MexPoint3d(19, 5, 0));
    PhysMotionPlan* pPlan = new TerrainFlyOverMotionPlan(start, end, 2.0, &level);
    std::stringstream stream;
    {
        PerOstream out(stream);
        // Written and read through the base pointer, so the stream has to carry the concrete type
        // for the cast below to succeed.
        out << static_cast<const PhysMotionPlan*>(pPlan);
    }
    delete pPlan;
    PerIstream in(stream);
    PhysMotionPlan* pRead = nullptr;
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    auto* pFlyOver = dynamic_cast<TerrainFlyOverMotionPlan*>(pRead);
    ASSERT_NE(pFlyOver, nullptr);
    EXPECT_DOUBLE_EQ(pFlyOver->duration(), 2.0);
    MexTransform3d at;
    // At 1.5 of 2 seconds x is 1 + 18 * 0.75 = 14.5. Without a level z stays on the line at 0;
    // with one it is the slope's 1.35 plus 1.
    pFlyOver->transform(1.5, &at);
    EXPECT_NEAR(at.position().z(), 0.0f, 1e-5);
    pFlyOver->level(&level);
    pFlyOver->transform(1.5, &at);
    EXPECT_NEAR(at.position().z(), level.terrainHeight(14.5f, 5.0f) + 1.0f, 1e-4);
    delete pRead;
}
