// Obstacle handles, their bodies in the grid, and the three shapes.

#include "navigation/tests/navfixture.hpp"

#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/obstacleholder.hpp"
#include "navigation/obstacleshapes.hpp"

#include "base/usererror.hpp"
#include "maths/circle2d.hpp"
#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "utility/attributemaskset.hpp"
#include "world/domain.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
// Default-built, so it moves nothing: shapes made with it stand at the coordinates and heights
// written in the test. Tests that need a lift or a shift pass their own transform.
const MexTransform3d kIdentity;

// Keeps the list's order, which matters because the polygon tests depend on whether the vertices
// run clockwise or counter-clockwise.
ctl_vector<MexPoint2d> points(std::initializer_list<MexPoint2d> list)
{
    ctl_vector<MexPoint2d> out;
    for (const MexPoint2d& p : list)
        out.push_back(p);
    return out;
}

// A real barrier that reports its own destruction through a flag, so a test can tell whether a
// space or a holder deleted the handle. It stores a reference, so the bool has to be declared
// where it outlives the handle.
class CountedBarrier : public NavBarrierObstacle
{
public:
    CountedBarrier(NavManager& space, bool& deleted)
        : NavBarrierObstacle(space, MexPoint2d(100, 100), MexPoint2d(130, 100), 0, 0.0f, 1.0f, kIdentity, 0),
          deleted_(deleted)
    {
    }
    // Runs for a delete through a base pointer too, since the base destructor is virtual; the
    // owners under test know only the base type.
    ~CountedBarrier() override { deleted_ = true; }

private:
    bool& deleted_;
};
} // namespace

// Filing goes by the bounding box and heights by the transform, while the ground under the
// obstacle comes from the terrain and is not moved by that transform.
TEST(NavObstacleTest, ACircleIsFiledInEveryCellItsBoxOverlapsAndStandsOnTheGround)
{
    const auto pSpace = navtest::makeSpace();
    // Ground 0.1 x: 32 at x = 320. The transform lifts the circle by 5.
    const MexTransform3d lift(MexPoint3d(0.0f, 0.0f, 5.0f));
    {
        // The box runs from 319 to 321 in x and from 324 to 326 in y. It straddles the cell border
        // at x = 320 but stays on one side of the one at y = 320, hence two cells.
        NavCircleObstacle circle(*pSpace, 320.0f, 325.0f, 1.0f, 30.0f, 32.0f, lift, 0);
        NavObstacleBody& body = *circle.body();
        EXPECT_EQ(body.cellCount(), 2u);
        EXPECT_EQ(navtest::obstaclesIn(*pSpace, 319.5f, 325.0f), 1u);
        EXPECT_EQ(navtest::obstaclesIn(*pSpace, 320.5f, 325.0f), 1u);
        EXPECT_FLOAT_EQ(body.groundHeight(), 32.0f);
        // The given heights 30 and 32 plus the lift of 5 make 35 and 37. Above the ground of 32
        // the bottom is then 35 - 32 = 3.
        EXPECT_FLOAT_EQ(body.bottom(), 35.0f);
        EXPECT_FLOAT_EQ(body.top(), 37.0f);
        EXPECT_FLOAT_EQ(body.bottomAboveGround(), 3.0f);
        EXPECT_FALSE(body.isLarge());
    }
    // The handle went out of scope in the block above and took its body out of both cells; a body
    // left in either one would still be counted here.
    EXPECT_EQ(navtest::obstaclesIn(*pSpace, 319.5f, 325.0f), 0u);
    EXPECT_EQ(navtest::obstaclesIn(*pSpace, 320.5f, 325.0f), 0u);
}

// Covers the reverse of the usual order, where handles go before their space. The handles are made
// with new because a local one would be destroyed at the end of the scope whatever the space did.
TEST(NavObstacleTest, TearingTheGridDownFirstDeletesTheBodyAndAnOwnedHandle)
{
    // Without ownsHandle the handle survives with no body; with it the handle goes too.
    auto pSpace = navtest::makeSpace();
    auto* pKept = new NavCircleObstacle(*pSpace, 320.0f, 320.0f, 1.0f, 0.0f, 1.0f, kIdentity, 0);
    bool ownedDeleted = false;
    auto* pOwned = new CountedBarrier(*pSpace, ownedDeleted);
    // Passes the deletion of this handle to its body, so the test must not delete pOwned itself.
    pOwned->setOwnsHandle(true);
    // Centred on the crossing of the borders at x = 320 and y = 320, the body is filed in four
    // cells, yet the teardown below has to delete it only once.
    EXPECT_EQ(pKept->body()->cellCount(), 4u);
    pSpace.reset();
    // The dying body clears the pointer in its handle. That null is what lets the handle's
    // destructor run later without reaching into the destroyed grid.
    EXPECT_EQ(pKept->body(), nullptr);
    EXPECT_TRUE(ownedDeleted);
    delete pKept; // nothing left to delete; must not touch freed memory
}

// The interior bit is a property of the body, not one of the attributes a mover is matched
// against, so it is split off when the body is made.
TEST(NavObstacleTest, TheInteriorBitIsTakenOutAndAttributesDecidePassability)
{
    UtlAttributeMaskSet& names = W4dManager::instance().attributeMaskSet();
    // Has to come before the space is made, because the space looks the interior bit up at that
    // moment.
    names.define("interior", 11);
    const auto pSpace = navtest::makeSpace();
    const bool staleBefore = pSpace->impl().groundBeaconsStale();
    EXPECT_FALSE(staleBefore);
    // Bit 11 is interior and 0b0110 are ordinary attributes. The body reports the first through
    // interior() and keeps just the second in its mask.
    NavCircleObstacle roof(*pSpace, 50.0f, 50.0f, 2.0f, 0.0f, 1.0f, kIdentity, (1u << 11) | 0b0110u);
    EXPECT_TRUE(roof.body()->interior());
    EXPECT_EQ(roof.body()->attributes(), 0b0110u);
    // A new roof may change which beacons are covered, so adding it marks the ground beacons
    // stale; the flag was false before.
    EXPECT_TRUE(pSpace->impl().groundBeaconsStale());

    struct Case
    {
        std::uint32_t obstacle;
        std::uint32_t mover;
        bool passable;
    };
    // A mover passes when it has all the obstacle's bits: 0b0110 against 0b0010 leaves 0b0100
    // unmatched and blocks. Extra bits in the mover do no harm. An obstacle with no attributes
    // blocks even a mover with all bits set.
    const Case cases[] = {{0b0110, 0b0110, true}, {0b0110, 0b1111, true}, {0b0110, 0b0010, false}, {0, ~0u, false}};
    for (const Case& c : cases)
    {
        NavCircleObstacle circle(*pSpace, 100.0f, 100.0f, 1.0f, 0.0f, 1.0f, kIdentity, c.obstacle);
        EXPECT_EQ(circle.body()->isPassableFor(c.mover), c.passable) << c.obstacle << " " << c.mover;
    }
}

// Size gives a body its first large flag, and the handle can change it afterwards.
TEST(NavObstacleTest, LargeThresholdsAndTheHandlesFlags)
{
    const auto pSpace = navtest::makeSpace();
    // The circle's limit is exclusive: a radius of exactly 3 is not large, 3.5 is.
    NavCircleObstacle atThreshold(*pSpace, 100, 100, 3.0f, 0, 1, kIdentity, 0);
    NavCircleObstacle above(*pSpace, 100, 100, 3.5f, 0, 1, kIdentity, 0);
    // For barriers the length decides: 1 is not large, 2 is.
    NavBarrierObstacle shortBarrier(*pSpace, MexPoint2d(10, 10), MexPoint2d(11, 10), 0, 0, 1, kIdentity, 0);
    NavBarrierObstacle longBarrier(*pSpace, MexPoint2d(10, 10), MexPoint2d(12, 10), 0, 0, 1, kIdentity, 0);
    // Sides of about 0.1, and still large: a polygon's size does not make it small.
    NavPolygonObstacle tiny(*pSpace, points({{1, 1}, {1.1f, 1}, {1.1f, 1.1f}}), 0, 1, kIdentity, 0);
    EXPECT_FALSE(atThreshold.body()->isLarge());
    EXPECT_TRUE(above.body()->isLarge());
    EXPECT_FALSE(shortBarrier.body()->isLarge());
    EXPECT_TRUE(longBarrier.body()->isLarge());
    EXPECT_TRUE(tiny.body()->isLarge());
    // Cutting routes makes the body count as large although its radius of 3 did not.
    atThreshold.setCutsRoutes(true);
    EXPECT_TRUE(atThreshold.body()->isLarge());
    // The setter overrides the value derived from the radius of 3.5, and the change shows in the
    // body at once.
    above.setLarge(false);
    EXPECT_FALSE(above.body()->isLarge());
    above.setEnabled(false);
    EXPECT_FALSE(above.body()->enabled());
}

TEST(NavObstacleTest, PolygonsAreMadeCounterClockwiseAndANonConvexOneIsRefused)
{
    const auto pSpace = navtest::makeSpace();
    // Up the left side first, then right and down: clockwise as written. The inside test below has
    // to give the same answer as for a counter-clockwise square.
    NavPolygonObstacle clockwise(*pSpace, points({{10, 10}, {10, 20}, {20, 20}, {20, 10}}), 0, 1, kIdentity, 0);
    const auto& body = static_cast<const NavPolygonObstacleBody&>(*clockwise.body());
    float depth = 0.0f;
    EXPECT_TRUE(body.depthInside(MexPoint2d(12, 15), depth));
    // The depth is the distance to the nearest side: from (12, 15) the left side is 2 away, the
    // right one 8, the top and bottom 5.
    EXPECT_FLOAT_EQ(depth, 2.0f);
    EXPECT_FLOAT_EQ(body.anchor().x(), 15.0f);
    // Ground 0.1 x: the highest vertex ground is 2.
    EXPECT_FLOAT_EQ(body.groundHeight(), 2.0f);

    // The counter belongs to the whole process and earlier tests may have raised it, so only the
    // difference is compared.
    const std::uint32_t warnings = BaseUserError::instance().warningCount();
    // At (15, 12) the outline turns right where the other corners turn left. The handle is still
    // constructed, but it has no body, so callers must check body() for null.
    NavPolygonObstacle dented(*pSpace, points({{10, 10}, {20, 10}, {15, 12}, {20, 20}, {10, 20}}), 0, 1, kIdentity, 0);
    EXPECT_EQ(dented.body(), nullptr);
    EXPECT_EQ(BaseUserError::instance().warningCount(), warnings + 1);
}

// The barrier runs along +x, so its left is the side of positive y. Side 1 stops movers coming
// from the left only, side 0 stops them from both.
TEST(NavObstacleTest, BarrierSidesDistancesAndDirections)
{
    const auto pSpace = navtest::makeSpace();
    NavBarrierObstacle oneSided(*pSpace, MexPoint2d(0, 0), MexPoint2d(10, 0), 1, 0, 1, kIdentity, 0);
    NavBarrierObstacle twoSided(*pSpace, MexPoint2d(0, 0), MexPoint2d(10, 0), 0, 0, 1, kIdentity, 0);
    float distance = -1.0f;
    // The disc of radius 0.5 starts 1 away from the line and touches it after 1 - 0.5 = 0.5,
    // within its sweep of 2.
    EXPECT_TRUE(oneSided.body()->sweepContact(NavSweptDisc(MexPoint2d(5, 1), MexVec2(0, -1), 2.0f, 0.5f), distance));
    EXPECT_FLOAT_EQ(distance, 0.5f);
    // The same sweep mirrored comes from the right, which a barrier of side 1 lets through.
    EXPECT_FALSE(oneSided.body()->sweepContact(NavSweptDisc(MexPoint2d(5, -1), MexVec2(0, 1), 2.0f, 0.5f), distance));
    EXPECT_TRUE(twoSided.body()->sweepContact(NavSweptDisc(MexPoint2d(5, -1), MexVec2(0, 1), 2.0f, 0.5f), distance));

    MexVec2 away;
    twoSided.body()->awayDirection(MexPoint2d(5, -2), away);
    EXPECT_FLOAT_EQ(away.y(), -1.0f);
    // On the line itself neither side is nearer, so the left normal is the answer and the
    // direction is still a unit vector.
    twoSided.body()->awayDirection(MexPoint2d(5, 0), away);
    EXPECT_FLOAT_EQ(away.y(), 1.0f);
    // (-3, 4) lies beyond the start, so the distance goes to the end point: 9 + 16 = 25. For (5,
    // 4) the nearest point is (5, 0), giving 16.
    EXPECT_FLOAT_EQ(twoSided.body()->sqrDistance(MexPoint2d(-3, 4), 0.0f), 25.0f);
    EXPECT_FLOAT_EQ(twoSided.body()->sqrDistance(MexPoint2d(5, 4), 0.0f), 16.0f);
    // A barrier has no area, so not even a point on the line is inside.
    EXPECT_FALSE(twoSided.body()->depthInside(MexPoint2d(5, 0), distance));

    NavSegment crossing{MexPoint2d(5, -1), MexPoint2d(5, 1)};
    // Crosses the barrier's line at (11, 0), one past its end at x = 10, which does not count.
    NavSegment beside{MexPoint2d(11, -1), MexPoint2d(11, 1)};
    EXPECT_TRUE(twoSided.body()->crossesSegment(crossing));
    EXPECT_FLOAT_EQ(crossing.length, 2.0f);
    EXPECT_FALSE(twoSided.body()->crossesSegment(beside));

    std::ostringstream text;
    twoSided.body()->print(text);
    EXPECT_EQ(text.str(), " Barrier from (0,0) to (10,0)\n");
}

TEST(NavObstacleTest, CircleDistancesTangentsAndContainment)
{
    const auto pSpace = navtest::makeSpace();
    NavCircleObstacle circle(*pSpace, 0, 0, 2.0f, 0, 2, kIdentity, 0);
    const NavObstacleBody& body = *circle.body();
    // The distance is taken to the rim and then squared: (5 - 2) squared is 9. Inside the circle
    // it is 0, not negative.
    EXPECT_FLOAT_EQ(body.sqrDistance(MexPoint2d(5, 0), 0.0f), 9.0f);
    EXPECT_FLOAT_EQ(body.sqrDistance(MexPoint2d(1, 0), 0.0f), 0.0f);
    float depth = 0.0f;
    EXPECT_TRUE(body.depthInside(MexPoint2d(1, 0), depth));
    EXPECT_FLOAT_EQ(depth, 1.0f);
    EXPECT_TRUE(body.depthInside(MexPoint2d(2, 0), depth)); // on the circle, depth 0

    float distance = -1.0f;
    // Overlapping at the start: moving away passes, heading for the centre hits at once.
    EXPECT_FALSE(body.sweepContact(NavSweptDisc(MexPoint2d(2, 0), MexVec2(1, 0), 3.0f, 0.5f), distance));
    EXPECT_TRUE(body.sweepContact(NavSweptDisc(MexPoint2d(2, 0), MexVec2(-1, 0), 3.0f, 0.5f), distance));
    // Exact comparison: a hit from the overlapping start is reported as 0, not as a small or
    // negative distance.
    EXPECT_EQ(distance, 0.0f);

    MexVec2 d1;
    MexVec2 d2;
    float l1 = 0.0f;
    float l2 = 0.0f;
    // The return value is how deep the point lies inside the circle grown by the clearance, here 2
    // + 0.5 = 2.5. At 2.505 it is barely outside, where rounding must not turn the result
    // negative; at x = 1 it is 2.5 - 1 = 1.5.
    EXPECT_GE(body.tangents(MexPoint2d(2.505f, 0), 0.5f, d1, l1, d2, l2), 0.0f);
    EXPECT_FLOAT_EQ(body.tangents(MexPoint2d(10, 0), 0.5f, d1, l1, d2, l2), 0.0f);
    EXPECT_NEAR(body.tangents(MexPoint2d(1, 0), 0.5f, d1, l1, d2, l2), 1.5f, 1e-5f);

    // The ground is 0 at x = 0: the volume runs from 0 to 2.
    EXPECT_EQ(body.containment(MexPoint3d(0, 0, -1), depth), 2);
    // The codes are 0 inside, 1 above, 2 below and 3 beside the volume.
    EXPECT_EQ(body.containment(MexPoint3d(0, 0, 3), depth), 1);
    EXPECT_EQ(body.containment(MexPoint3d(5, 0, 1), depth), 3);
    EXPECT_EQ(body.containment(MexPoint3d(0.5f, 0, 1.8f), depth), 0);
    // The depth goes to the nearest face: the top is 2 - 1.8 = 0.2 away, the rim 1.5 and the
    // bottom 1.8.
    EXPECT_NEAR(depth, 0.2f, 1e-5f);
    // Touching counts as overlapping: the centres are 3 apart and the radii add up to 3. At 3.1
    // there is a gap.
    EXPECT_TRUE(body.overlapsCircle(MexCircle2d(MexPoint2d(3, 0), 1.0f)));
    EXPECT_FALSE(body.overlapsCircle(MexCircle2d(MexPoint2d(3.1f, 0), 1.0f)));
}

TEST(NavObstacleTest, SegmentsThroughTheVolumes)
{
    const auto pSpace = navtest::makeSpace();
    // Ground 0.1 x + 0 at x = 100: 10. Volumes from 10 to 14.
    NavCircleObstacle cylinder(*pSpace, 100, 100, 1.0f, 10, 14, kIdentity, 0);
    // A square of side 2 around the cylinder's centre, so lines through the middle enter and leave
    // both volumes at the same places and one loop can check both.
    NavPolygonObstacle prism(*pSpace, points({{99, 99}, {101, 99}, {101, 101}, {99, 101}}), 10, 14, kIdentity, 0);
    NavBarrierObstacle wall(*pSpace, MexPoint2d(100, 99), MexPoint2d(100, 101), 0, 10, 14, kIdentity, 0);
    const MexLine3d alongX(MexPoint3d(98, 100, 12), MexPoint3d(102, 100, 12));
    const MexLine3d alongY(MexPoint3d(100, 98, 12), MexPoint3d(100, 102, 12));
    const MexLine3d climbing(MexPoint3d(98, 100, 11), MexPoint3d(102, 100, 13));
    float a = 0.0f;
    float b = 0.0f;
    for (const NavObstacleBody* pBody : {cylinder.body(), prism.body()})
    {
        // ASSERT rather than EXPECT, because a and b would hold values of an earlier call if this
        // one missed.
        ASSERT_TRUE(pBody->hitBySegment(alongX, a, b));
        EXPECT_NEAR(a, 1.0f, 1e-4f);
        EXPECT_NEAR(b, 3.0f, 1e-4f);
        ASSERT_TRUE(pBody->hitBySegment(alongY, a, b));
        EXPECT_NEAR(a, 1.0f, 1e-4f);
        EXPECT_NEAR(b, 3.0f, 1e-4f);
        ASSERT_TRUE(pBody->hitBySegment(climbing, a, b));
        // Distances are measured along the sloping segment, not in x. It is about 4.472 long and
        // enters after a quarter of its run, at about 1.118.
        EXPECT_NEAR(a, climbing.length() / 4.0f, 1e-4f);
        EXPECT_NEAR(b, 3.0f * climbing.length() / 4.0f, 1e-4f);
        // Passes over the footprint at heights from 15 to 16, above the top of 14.
        EXPECT_FALSE(pBody->hitBySegment(MexLine3d(MexPoint3d(98, 100, 15), MexPoint3d(102, 100, 16)), a, b));
    }
    ASSERT_TRUE(wall.body()->hitBySegment(alongX, a, b));
    // The wall has no thickness, so it is met at x = 100, which is 2 from the start at 98.
    EXPECT_NEAR(a, 2.0f, 1e-4f);
    // A vertical segment runs within the wall's own plane and does not cross it, so it is no hit
    // although it passes through the wall's heights.
    EXPECT_FALSE(wall.body()->hitBySegment(MexLine3d(MexPoint3d(100, 100, 9), MexPoint3d(100, 100, 15)), a, b));
}

TEST(NavObstacleQueryTest, CircleQueriesReportEachObstacleOnceAndHonourLayersAndFilters)
{
    UtlAttributeMaskSet& names = W4dManager::instance().attributeMaskSet();
    names.define("interior", 11);
    const auto pSpace = navtest::makeSpace();
    // On the crossing of four cells: filed four times, reported once.
    NavCircleObstacle shared(*pSpace, 320, 320, 1.0f, 0, 1, kIdentity, 0b0010);
    // Within the query radius, as is the disabled barrier below, so distance does not explain why
    // neither is reported.
    NavCircleObstacle roof(*pSpace, 322, 320, 0.5f, 0, 40, kIdentity, 1u << 11);
    NavBarrierObstacle off(*pSpace, MexPoint2d(318, 318), MexPoint2d(318, 322), 0, 0, 1, kIdentity, 0);
    off.setEnabled(false);
    ctl_pvector<NavObstacle> found;
    pSpace->obstaclesInCircle(MexCircle2d(MexPoint2d(320, 320), 3.0f), nullptr, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &shared);

    found.clear();
    // This filter drops obstacles that a mover with these bits could pass. The shared circle has
    // exactly 0b0010, so nothing is left.
    const NavAttributeFilter passable(0b0010);
    pSpace->obstaclesInCircle(MexCircle2d(MexPoint2d(320, 320), 3.0f), &passable, found);
    EXPECT_TRUE(found.empty());
    found.clear();
    // Lets through what it is shown, yet the count stays at one: the interior and the disabled
    // obstacle are held back apart from the filter.
    const NavAnyObstacleFilter none;
    pSpace->obstaclesInCircle(MexCircle2d(MexPoint2d(320, 320), 3.0f), &none, found);
    EXPECT_EQ(found.size(), 1u);

    // Only the cover query sees the interior roof: the entity stands at height 0, the roof's top at 40.
    EXPECT_TRUE(pSpace->isUnderCover(MexPoint3d(322, 320, 35)));
    EXPECT_FALSE(pSpace->isUnderCover(MexPoint3d(322, 320, 45)));
    EXPECT_FALSE(pSpace->isUnderCover(MexPoint3d(330, 320, 33)));
}

TEST(NavObstacleQueryTest, AnOverhangGivesCoverAndAPondGivesItsSurfaceAndDepth)
{
    UtlAttributeMaskSet& names = W4dManager::instance().attributeMaskSet();
    names.define("water", 10);
    const auto pSpace = navtest::makeSpace();
    // Names the bits that mean fluid. The pond carries one of them, which is why its cell reports
    // fluid below.
    pSpace->setFluidAttributes(1u << 10);
    // Ground 0.1 x: 5 at x = 50. The pond's surface lies 0.8 above it.
    NavCircleObstacle pond(*pSpace, 50, 50, 3.0f, -1.0f, 0.8f, MexTransform3d(MexPoint3d(0, 0, 5)), 1u << 10);
    EXPECT_TRUE(pSpace->impl().grid().cellAt(50, 50)->fluid());
    float depth = -1.0f;
    MexVec3 normal;
    // Over the pond the height is the surface, 5 + 0.8, and the depth is that less the ground of
    // 5. The normal points straight up, not along the slope of the ground.
    EXPECT_FLOAT_EQ(pSpace->terrain().heightAndDepth(50, 50, depth, &normal), 5.8f);
    EXPECT_NEAR(depth, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(normal.z(), 1.0f);
    EXPECT_FLOAT_EQ(pSpace->terrain().heightAndDepth(60, 50, depth), 6.0f); // beside the pond
    // Reset so that the check below can tell an untouched depth from one written by an earlier
    // call.
    depth = -1.0f;
    EXPECT_FLOAT_EQ(pSpace->terrain().heightAndDepth(100, 50, depth), 10.0f);
    EXPECT_EQ(depth, -1.0f); // dry land leaves it alone

    // A bridge deck 3 above the ground at x = 200 (ground 20): cover below it, not above.
    NavPolygonObstacle bridge(*pSpace, points({{195, 45}, {205, 45}, {205, 55}, {195, 55}}), 3.0f, 3.5f,
                              MexTransform3d(MexPoint3d(0, 0, 20)), 0);
    // The deck lies from 23 to 23.5, so 21 is beneath it and 24 above. It has no interior bit: an
    // ordinary obstacle overhead gives cover as well.
    EXPECT_TRUE(pSpace->isUnderCover(MexPoint3d(200, 50, 21)));
    EXPECT_FALSE(pSpace->isUnderCover(MexPoint3d(200, 50, 24)));
}

namespace
{
// The plane terrain with one domain, shifted by 100 in x, holding every point.
class DomainTerrain : public navtest::PlaneTerrain
{
public:
    explicit DomainTerrain(W4dDomain* pDomain)
        : navtest::PlaneTerrain(MexAlignedBox2d(0.0f, 0.0f, 640.0f, 640.0f)), pDomain_(pDomain)
    {
    }
    // Ignores the point, so a display is placed in this domain wherever its obstacle stands.
    W4dDomain* domainAt(const MexPoint3d&) const override { return pDomain_; }

private:
    // Not deleted here; the domain is made as a child of the test's root.
    W4dDomain* pDomain_;
};
} // namespace

TEST(NavObstacleDisplayTest, DisplaysAreMadeInTheDomainOfTheirPlace)
{
    // Declared first and so destroyed last, after the handles and the space that refer to its
    // domain.
    W4dRoot root{1};
    auto* pDomain = new W4dDomain(&root, MexTransform3d(MexPoint3d(100.0f, 0.0f, 0.0f)));
    NavManager space(new DomainTerrain(pDomain), new navtest::SeeAll, 10.0f, false);
    NavCircleObstacle circle(space, 150, 50, 1.0f, 0, 1, kIdentity, 0);
    NavPolygonObstacle square(space, points({{150, 60}, {152, 60}, {152, 62}, {150, 62}}), 0, 1, kIdentity, 0);
    NavBarrierObstacle wall(space, MexPoint2d(150, 70), MexPoint2d(155, 70), 0, 0, 1, kIdentity, 0);
    for (const NavObstacleBody* pBody : {circle.body(), square.body(), wall.body()})
    {
        W4dEntity* pDisplay = pBody->makeDisplay();
        ASSERT_NE(pDisplay, nullptr);
        EXPECT_EQ(pDisplay->pParent(), pDomain);
        // The caller owns what makeDisplay returns, so it has to be deleted here, while the domain
        // it hangs in still exists.
        delete pDisplay;
    }
    // No domain there: no display.
    const auto pBare = navtest::makeSpace();
    NavCircleObstacle bare(*pBare, 150, 50, 1.0f, 0, 1, kIdentity, 0);
    EXPECT_EQ(bare.body()->makeDisplay(), nullptr);
}

TEST(NavObstacleQueryTest, BoxQueriesAndTheNearestObstacleOnASegment)
{
    const auto pSpace = navtest::makeSpace();
    const NavManagerImpl& impl = pSpace->impl();
    // Entities at height 0 on a ground rising with x; the bands run from 0 to 50.
    NavCircleObstacle near(*pSpace, 105, 100, 1.0f, 0, 50, kIdentity, 0b01);
    NavBarrierObstacle far(*pSpace, MexPoint2d(110, 95), MexPoint2d(110, 105), 0, 0, 50, kIdentity, 0b10);
    NavCircleObstacle elsewhere(*pSpace, 300, 300, 1.0f, 0, 50, kIdentity, 0);
    ctl_pvector<NavObstacleBody> found;
    // The box takes in the circle at x = 105 and the barrier at x = 110; the one at (300, 300) is
    // far outside.
    EXPECT_EQ(impl.obstaclesInBox(MexAlignedBox2d(100, 90, 120, 110), nullptr, found), 2u);
    found.clear();
    // Keeps obstacles that share a bit with the mask. Despite the variable's name, the one with
    // 0b01 stays and the one with 0b10 goes.
    const NavNoAttributeFilter notFirst(0b01);
    EXPECT_EQ(impl.obstaclesInBox(MexAlignedBox2d(100, 90, 120, 110), &notFirst, found), 1u);
    EXPECT_EQ(found[0], near.body());

    NavObstacleBody* pHit = nullptr;
    float distance = 0.0f;
    ASSERT_TRUE(
        impl.nearestObstacleOnSegment(MexPoint3d(100, 100, 20), MexPoint3d(120, 100, 20), 0, 0, pHit, distance));
    EXPECT_EQ(pHit, near.body());
    // The circle's rim is at 105 - 1 = 104, so it is met 4 from the start, ahead of the barrier at
    // 10.
    EXPECT_NEAR(distance, 4.0f, 1e-4f);
    // With this filter the circle counts as passable and is skipped, and the search goes on to the
    // barrier behind it.
    const NavAttributeFilter passable(0b01);
    ASSERT_TRUE(impl.nearestObstacleOnSegment(MexLine3d(MexPoint3d(100, 100, 20), MexPoint3d(120, 100, 20)), &passable,
                                              pHit, distance));
    EXPECT_EQ(pHit, far.body());
    EXPECT_NEAR(distance, 10.0f, 1e-4f);
    // At y = 120 the segment passes clear of the circle, which ends at 101, and of the barrier,
    // which ends at 105.
    EXPECT_FALSE(
        impl.nearestObstacleOnSegment(MexPoint3d(100, 120, 20), MexPoint3d(120, 120, 20), 0, 0, pHit, distance));
}

TEST(NavObstacleHolderTest, HoldersGiveTheirHandlesAndDeleteThem)
{
    const auto pSpace = navtest::makeSpace();
    bool first = false;
    bool second = false;
    {
        ctl_pvector<NavObstacle> list;
        list.push_back(new CountedBarrier(*pSpace, first));
        list.push_back(new CountedBarrier(*pSpace, second));
        // Takes over the two handles, while the list keeps its pointers. Declared after the list,
        // the group is destroyed first and deletes the handles; the list must not delete them
        // again.
        const NavObstacleGroupHolder group(list);
        EXPECT_EQ(group.count(), 2u);
        EXPECT_EQ(&group.obstacle(1), list[1]);
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    bool single = false;
    {
        auto* pHandle = new CountedBarrier(*pSpace, single);
        const NavSingleObstacleHolder holder(pHandle);
        EXPECT_EQ(holder.count(), 1u);
        // The index is ignored with a single handle, so even 5 gives the same obstacle.
        EXPECT_EQ(&holder.obstacle(5), &holder.obstacle(0));
        EXPECT_EQ(&holder.obstacle(0), pHandle);
    }
    EXPECT_TRUE(single);
}
