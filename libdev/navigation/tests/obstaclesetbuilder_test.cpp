// The obstacles made from a model's navigation space data, placed by the entity and held as one set.

#include "navigation/tests/navfixture.hpp"

#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstacleholder.hpp"
#include "navigation/obstaclesetbuilder.hpp"
#include "navigation/obstacleshapes.hpp"

#include "base/usererror.hpp"
#include "containers/countedptr.hpp"
#include "maths/circle2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/persistentclasses.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/spacedata.hpp"

#include <gtest/gtest.h>

namespace
{
// Copies the corners in the order given, so a test decides the winding itself: a clockwise list
// reaches the obstacle clockwise.
W4dSpacePolygonObstacle::Points points(std::initializer_list<MexPoint2d> list)
{
    W4dSpacePolygonObstacle::Points out;
    for (const MexPoint2d& p : list)
        out.push_back(p);
    return out;
}

// A quarter turn to the left, then moved to (100, 100).
const MexTransform3d kPlaced(MexVec3(0, 1, 0), MexVec3(-1, 0, 0), MexVec3(0, 0, 1), MexPoint3d(100, 100, 0));
} // namespace

// Fills one entity's space data with seven items, of which three become obstacles in the order
// they were added: circle 0, barrier 1, polygon 2. kPlaced takes a model point (x, y) to (100 - y,
// 100 + x), and the expected positions below follow from that.
TEST(NavObstacleSetBuilderTest, EveryObstacleItemMakesAPlacedObstacleOfTheEntity)
{
    const auto pSpace = navtest::makeSpace();
    W4dRoot root{1};
    auto* pModel = new W4dEntity(&root, kPlaced);
    W4dSpaceData& data = pModel->entityImpl().spaceDataForEdit();
    // The last two arguments are the attributes, asked for later through isPassableFor, and the
    // importance, which can override the body's own choice between large and small.
    data.add(new W4dSpaceCircleObstacle(MexCircle2d(MexPoint2d(2, 0), 0.5f), 0, 2, 0b01, 1));
    data.add(new W4dSpaceBarrierObstacle(MexPoint2d(0, 0), MexPoint2d(4, 0), 1, 0, 2, 0b10, 2));
    auto* pFrom = new W4dSpaceBeacon(MexPoint2d(-5, 0), 1);
    auto* pTo = new W4dSpaceBeacon(MexPoint2d(-5, 5), 1);
    data.add(pFrom);
    data.add(pTo);
    // The arc takes its two ends by pointer, so both beacons have to be made before it.
    data.add(new W4dSpaceArc(pFrom, pTo, 0));
    // Clockwise in the model: made counter-clockwise.
    data.add(new W4dSpacePolygonObstacle(points({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 0, 2, 0, 0));
    // Dented: no obstacle, one warning.
    data.add(new W4dSpacePolygonObstacle(points({{10, 10}, {20, 10}, {15, 12}, {20, 20}, {10, 20}}), 0, 2, 0, 0));

    // The counter belongs to a singleton that outlives this test, so its growth is compared and
    // not its value.
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    NavObstacleSetBuilder builder;
    NavObstacleHolder* pSet = builder.make(*pModel, *pSpace);
    // The dented outline turns left at (20, 10) but right at (15, 12), so it is not convex and
    // costs the one warning. The clockwise square is accepted without one.
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 1);
    ASSERT_NE(pSet, nullptr);
    ASSERT_NE(dynamic_cast<NavObstacleGroupHolder*>(pSet), nullptr);
    ASSERT_EQ(pSet->count(), 3u);
    for (std::size_t i = 0; i != pSet->count(); ++i)
    {
        // A handle can exist without a body, so this is asserted before the body is used.
        ASSERT_NE(pSet->obstacle(i).body(), nullptr);
        EXPECT_EQ(pSet->obstacle(i).body()->entity(), pModel);
    }

    // Importance 1 makes the small circle large; it stands at (100, 102).
    const auto* pCircle = dynamic_cast<const NavCircleObstacleBody*>(pSet->obstacle(0).body());
    ASSERT_NE(pCircle, nullptr);
    EXPECT_NEAR(pCircle->anchor().x(), 100.0f, 1e-4f);
    EXPECT_NEAR(pCircle->anchor().y(), 102.0f, 1e-4f);
    EXPECT_TRUE(pCircle->isLarge());
    EXPECT_TRUE(pCircle->isPassableFor(0b01));
    // Importance 2 makes the long barrier small; it runs from (100, 100) up to (100, 104).
    const auto* pBarrier = dynamic_cast<const NavBarrierObstacleBody*>(pSet->obstacle(1).body());
    ASSERT_NE(pBarrier, nullptr);
    EXPECT_FALSE(pBarrier->isLarge());
    EXPECT_EQ(pBarrier->side(), 1);
    // The barrier's nearest point is its upper end (100, 104), 3 away, which gives 9 when squared.
    EXPECT_NEAR(pBarrier->sqrDistance(MexPoint2d(103, 104), 0.0f), 9.0f, 1e-3f);
    // Importance 0 keeps the polygon's own decision: every polygon is large.
    const auto* pPolygon = dynamic_cast<const NavPolygonObstacleBody*>(pSet->obstacle(2).body());
    ASSERT_NE(pPolygon, nullptr);
    EXPECT_TRUE(pPolygon->isLarge());
    EXPECT_TRUE(pPolygon->polygon().isClockwiseAndConvex());
    float depth = 0.0f;
    // The unit square lands on x 99 to 100 and y 100 to 101. The point (99.5, 100.5) is the
    // model's (0.5, 0.5), inside; (100.5, 100.5) is (0.5, -0.5), outside. Moved without the turn,
    // the square would give the opposite answers.
    EXPECT_TRUE(pPolygon->depthInside(MexPoint2d(99.5f, 100.5f), depth));
    EXPECT_FALSE(pPolygon->depthInside(MexPoint2d(100.5f, 100.5f), depth));

    // The set owns the handles and so their bodies.
    EXPECT_GE(navtest::obstaclesIn(*pSpace, 99.5f, 100.5f), 2u);
    EXPECT_GE(navtest::obstaclesIn(*pSpace, 100.0f, 102.0f), 2u);
    // The caller deletes the set. The body pointers taken above dangle from here on, so the
    // remaining checks ask the space alone.
    delete pSet;
    EXPECT_EQ(navtest::obstaclesIn(*pSpace, 99.5f, 100.5f), 0u);
    EXPECT_EQ(navtest::obstaclesIn(*pSpace, 100.0f, 102.0f), 0u);
}

// The result depends on the number of obstacles: null for none, a single holder for one, a group
// for the three of the test above. A caller has to check for null first.
TEST(NavObstacleSetBuilderTest, NoObstacleMakesNoSetAndOneASingleHolder)
{
    const auto pSpace = navtest::makeSpace();
    W4dRoot root{1};
    NavObstacleSetBuilder builder;
    auto* pBare = new W4dEntity(&root, kPlaced);
    EXPECT_EQ(builder.make(*pBare, *pSpace), nullptr);

    // Beacons, arcs and a polygon of two vertices make nothing.
    auto* pBeacons = new W4dEntity(&root, kPlaced);
    pBeacons->entityImpl().spaceDataForEdit().add(new W4dSpaceBeacon(MexPoint2d(1, 1), 1));
    pBeacons->entityImpl().spaceDataForEdit().add(new W4dSpacePolygonObstacle(points({{0, 0}, {1, 0}}), 0, 1, 0, 0));
    EXPECT_EQ(builder.make(*pBeacons, *pSpace), nullptr);

    auto* pPost = new W4dEntity(&root, kPlaced);
    pPost->entityImpl().spaceDataForEdit().add(
        new W4dSpaceCircleObstacle(MexCircle2d(MexPoint2d(0, 0), 1), 0, 1, 0, 0));
    // Each make starts from an empty list.
    for (int round = 0; round != 2; ++round)
    {
        // A handle kept from the first round would make two obstacles in the second, and so no
        // single holder. The cast also gives null for a null set, so one assertion covers both
        // cases.
        NavObstacleHolder* pSet = builder.make(*pPost, *pSpace);
        ASSERT_NE(dynamic_cast<NavSingleObstacleHolder*>(pSet), nullptr);
        EXPECT_EQ(pSet->count(), 1u);
        EXPECT_EQ(pSet->obstacle(0).body()->entity(), pPost);
        // The set is deleted inside the loop, so the first round's circle is gone and the count is
        // 1 again in the second.
        EXPECT_EQ(navtest::obstaclesIn(*pSpace, 100, 100), 1u);
        delete pSet;
    }
}

TEST(NavObstacleSetBuilderTest, TheDemoShrineMakesItsFourObstacles)
{
    // Both registrations come before load, which reads persistent objects from the model file.
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    repository.load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), false);
    CtlCountedPtr<W4dEntity> shrine;
    repository.prototypeEntity(&shrine, "shrine");
    ASSERT_TRUE(shrine.isSet());

    const auto pSpace = navtest::makeSpace();
    W4dRoot root{1};
    // The obstacles must name this placed copy as their entity, not the prototype it was made
    // from.
    auto* pShrine = new W4dEntity(*shrine, &root, kPlaced);
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    NavObstacleSetBuilder builder;
    NavObstacleHolder* pSet = builder.make(*pShrine, *pSpace);
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings);
    ASSERT_NE(pSet, nullptr);
    // Two polygons, a barrier and a circle; the beacons and arcs make none.
    ASSERT_EQ(pSet->count(), 4u);
    for (std::size_t i = 0; i != pSet->count(); ++i)
    {
        const NavObstacleBody* pBody = pSet->obstacle(i).body();
        ASSERT_NE(pBody, nullptr);
        EXPECT_EQ(pBody->entity(), pShrine);
        // 400 is 20 squared. An obstacle left in the model's frame, near the origin, would have a
        // squared distance of about 20000.
        EXPECT_LT(MexPoint2d(100, 100).sqrDistance(pBody->anchor()), 400.0f);
        // The cast is null for the barrier and the circle, which have no winding to check.
        if (const auto* pPolygon = dynamic_cast<const NavPolygonObstacleBody*>(pBody))
        {
            EXPECT_TRUE(pPolygon->polygon().isClockwiseAndConvex());
        }
    }
    delete pSet;
}
