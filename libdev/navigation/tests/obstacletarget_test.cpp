// The obstacle target: its extent and aim point from its obstacles' bodies, distances with and
// without a height limit, the placement of points against several bodies, and segments through
// them.
#include "navigation/tests/navfixture.hpp"

#include "navigation/obstacle.hpp"
#include "navigation/obstacleholder.hpp"
#include "navigation/obstacletarget.hpp"

#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"

#include <gtest/gtest.h>

namespace
{
// Flat ground at height 10.
class RaisedGround : public navtest::PlaneTerrain
{
public:
    RaisedGround() : PlaneTerrain(MexAlignedBox2d(0.0f, 0.0f, 200.0f, 200.0f)) {}
    float groundHeightAndNormal(float, float, MexVec3& normal) const override
    {
        normal.set(0.0f, 0.0f, 1.0f);
        return 10.0f;
    }
    float groundHeight(float, float) const override { return 10.0f; }
};

struct TowerWorld
{
    // An entity standing on the ground at (50, 50) with client data 21.
    TowerWorld() { pEntity->clientData(21); }

    // A circle of the radius at (x, y) of the entity's frame from bottom to top above its feet.
    NavObstacle* circle(float x, float y, float radius, float bottom, float top)
    {
        return new NavCircleObstacle(space, x, y, radius, bottom, top, pEntity->globalTransform(), 0);
    }

    W4dRoot root{1};
    NavManager space{new RaisedGround, new navtest::SeeAll, 10.0f, false};
    W4dEntity* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(50.0f, 50.0f, 10.0f)));
};
} // namespace

TEST(NavObstacleTargetTest, OneCircleFromTwoToFiveAboveTheGroundAimsMidway)
{
    TowerWorld world;
    ctl_pvector<NavObstacle> obstacles;
    obstacles.push_back(world.circle(0.0f, 0.0f, 1.0f, 2.0f, 5.0f));
    NavObstacleGroupHolder set(obstacles);
    const NavObstacleTarget target(*world.pEntity, set);

    float bottom = -1.0f;
    float top = -1.0f;
    target.verticalExtent(bottom, top);
    EXPECT_FLOAT_EQ(bottom, 2.0f);
    EXPECT_FLOAT_EQ(top, 5.0f);
    EXPECT_EQ(target.aimOffset(), MexPoint3d(0.0f, 0.0f, 3.5f));
    EXPECT_EQ(target.aimPoint(), MexPoint3d(50.0f, 50.0f, 13.5f));
    EXPECT_EQ(target.subject(), 21u);
    EXPECT_FALSE(target.isMoving());
    EXPECT_EQ(&target.transform(), &world.pEntity->globalTransform());

    // Five from the centre: four from the edge. A body standing 2 up counts below a limit of 3
    // but not of 2, where the distance is to the aim point.
    const MexPoint3d from(55.0f, 50.0f, 10.0f);
    EXPECT_FLOAT_EQ(target.edgeDistanceSquared(from, 10.0f), 16.0f);
    EXPECT_FLOAT_EQ(target.edgeDistanceSquared(from, 10.0f, 3.0f), 16.0f);
    EXPECT_FLOAT_EQ(target.edgeDistanceSquared(from, 10.0f, 2.0f), 25.0f);
}

TEST(NavObstacleTargetTest, PointsAndSegmentsMeetTheBodiesOfTheSet)
{
    TowerWorld world;
    ctl_pvector<NavObstacle> obstacles;
    // A trunk from the ground to 3 and a crown from 2 to 6 beside it.
    obstacles.push_back(world.circle(0.0f, 0.0f, 1.0f, 0.0f, 3.0f));
    obstacles.push_back(world.circle(3.0f, 0.0f, 2.0f, 2.0f, 6.0f));
    NavObstacleGroupHolder set(obstacles);
    const NavObstacleTarget target(*world.pEntity, set);
    float bottom = 0.0f;
    float top = 0.0f;
    target.verticalExtent(bottom, top);
    EXPECT_FLOAT_EQ(bottom, 0.0f);
    EXPECT_FLOAT_EQ(top, 6.0f);

    struct Case
    {
        MexPoint3d point;
        NavTarget::Placement placement;
        float depth;
    };
    const Case cases[] = {
        // In both: the trunk 0.5 deep, the crown 0.5 from its bottom; the larger wins.
        {MexPoint3d(50.5f, 50.0f, 12.5f), NavTarget::INSIDE, 0.5f},
        // In the crown alone, 1.5 from its edge and 2 from its faces.
        {MexPoint3d(53.0f, 50.0f, 14.0f), NavTarget::INSIDE, 2.0f},
        // Above the trunk, beside the crown: above is the smaller code.
        {MexPoint3d(49.5f, 50.0f, 13.5f), NavTarget::ABOVE, -1.0f},
        {MexPoint3d(53.0f, 50.0f, 11.0f), NavTarget::BELOW, -1.0f},
        // Heights are tested before the footprint: beside both only within both bands.
        {MexPoint3d(60.0f, 50.0f, 12.5f), NavTarget::BESIDE, -1.0f},
        {MexPoint3d(60.0f, 50.0f, 11.0f), NavTarget::BELOW, -1.0f},
    };
    for (const Case& c : cases)
    {
        float depth = -1.0f;
        EXPECT_EQ(target.classifyPoint(c.point, depth), c.placement) << c.point;
        EXPECT_NEAR(depth, c.depth, 1e-5f) << c.point;
    }

    // Along x at 2.5 above the feet: the trunk from 49 to 51, the crown from 51 to 55.
    float entry = -1.0f;
    float exit = -1.0f;
    ASSERT_TRUE(
        target.sweepTest(MexLine3d(MexPoint3d(40.0f, 50.0f, 12.5f), MexPoint3d(60.0f, 50.0f, 12.5f)), entry, exit));
    EXPECT_NEAR(entry, 9.0f, 1e-4f);
    EXPECT_NEAR(exit, 15.0f, 1e-4f);
    EXPECT_FALSE(
        target.sweepTest(MexLine3d(MexPoint3d(40.0f, 50.0f, 17.0f), MexPoint3d(60.0f, 50.0f, 17.0f)), entry, exit));
}

TEST(NavObstacleTargetTest, WithoutBodiesItIsAPointBesideEverything)
{
    TowerWorld world;
    ctl_pvector<NavObstacle> obstacles;
    // A polygon of two vertices makes no body.
    ctl_vector<MexPoint2d> line;
    line.push_back(MexPoint2d(0.0f, 0.0f));
    line.push_back(MexPoint2d(1.0f, 0.0f));
    obstacles.push_back(new NavPolygonObstacle(world.space, line, 0.0f, 1.0f, world.pEntity->globalTransform(), 0));
    NavObstacleGroupHolder set(obstacles);
    const NavObstacleTarget target(*world.pEntity, set);
    float bottom = -1.0f;
    float top = -1.0f;
    target.verticalExtent(bottom, top);
    EXPECT_EQ(bottom, 0.0f);
    EXPECT_EQ(top, 0.0f);
    float depth = -1.0f;
    EXPECT_EQ(target.classifyPoint(MexPoint3d(50.0f, 50.0f, 10.0f), depth), NavTarget::BESIDE);
    EXPECT_FLOAT_EQ(target.edgeDistanceSquared(MexPoint3d(53.0f, 54.0f, 0.0f), 1.0f), 25.0f);
    float entry = 0.0f;
    float exit = 0.0f;
    EXPECT_FALSE(
        target.sweepTest(MexLine3d(MexPoint3d(40.0f, 50.0f, 10.0f), MexPoint3d(60.0f, 50.0f, 10.0f)), entry, exit));
}
