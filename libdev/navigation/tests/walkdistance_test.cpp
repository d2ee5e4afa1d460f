// How far an actor walks to a point: straight across open ground, by the ground beacons around
// what stands in the way, and no way at all behind a shut gate or when the search runs out of time.

#include "navigation/tests/routefixture.hpp"

#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilereader.hpp"
#include "navigation/walkdistance.hpp"

#include "maths/transform3d.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/root.hpp"

#include <gtest/gtest.h>

#include <cmath>

using navtest::StandingActor;
using navtest::StepClock;

namespace
{
const MexTransform3d kIdentity;

// The demo level's navigation file with the yard's gate (logic object 42) in the gap of its west wall.
class NavWalkDistanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const SysPathName path(
            (testsupport::demoDir() / "models" / "planets" / "greenvale" / "greenvale.nav").string());
        ASSERT_TRUE(NavObstacleFileReader().read(path, *pSpace_));
        gateEntity_->clientData(42);
        gate_.setEntity(gateEntity_);
        gate_.setCutsRoutes(true);
    }

    float ground(float x) const { return 0.1f * x; }

    bool defined_ = navtest::defineDemoAttributes();
    std::unique_ptr<NavManager> pSpace_ = navtest::makeSpace(20.0f, 20.0f);
    W4dRoot root_{1};
    W4dEntity* gateEntity_ = new W4dEntity(&root_, kIdentity);
    NavBarrierObstacle gate_{*pSpace_, MexPoint2d(12, 14), MexPoint2d(12, 16), 0, 0.0f, 3.0f, kIdentity, 0};
};
} // namespace

TEST_F(NavWalkDistanceTest, OnOpenGroundTheWayIsTheStraightDistanceHeightsIncluded)
{
    // Into the hall, between its posts (which are not large).
    StandingActor walker(*pSpace_, MexPoint3d(2, 9, 1.0f));
    float length = -1.0f;
    NavLogicObject blocker = 7;
    EXPECT_TRUE(NavWalkDistance(walker).estimate(MexPoint3d(5, 13, 13.0f), length, blocker));
    EXPECT_FLOAT_EQ(length, 13.0f);
    EXPECT_EQ(blocker, 0u);
}

TEST_F(NavWalkDistanceTest, BehindTheShutGateThereIsNoWayAndTheGateIsTheBlocker)
{
    StandingActor walker(*pSpace_, MexPoint3d(9.5f, 15, ground(9.5f)));
    const MexPoint3d inside(14.5f, 15, ground(14.5f));
    float length = -1.0f;
    NavLogicObject blocker = 0;
    EXPECT_FALSE(NavWalkDistance(walker).estimate(inside, length, blocker));
    EXPECT_EQ(blocker, 42u);

    // A gate that no longer cuts routes still stands in the gap: the way goes by the gate's
    // beacons (10.5, 15) and (13.5, 15).
    gate_.setCutsRoutes(false);
    EXPECT_TRUE(NavWalkDistance(walker).estimate(inside, length, blocker));
    EXPECT_FLOAT_EQ(length, 1.0f + 3.0f + 1.0f);
    EXPECT_EQ(blocker, 0u);

    // Open: straight through the gap.
    gate_.setEnabled(false);
    EXPECT_TRUE(NavWalkDistance(walker).estimate(inside, length, blocker));
    EXPECT_FLOAT_EQ(length, std::hypot(5.0f, 0.5f));
}

TEST_F(NavWalkDistanceTest, AWalkAroundThePondGoesByItsBeaconsAndAClearanceTooWideForTheGateFindsNone)
{
    // From west of the pond to its east, the way passes the beacons (1.5, 8), (5, 10.5) and (9, 8)
    // north of it.
    StandingActor walker(*pSpace_, MexPoint3d(1.5f, 5, ground(1.5f)));
    float length = 0.0f;
    NavLogicObject blocker = 0;
    ASSERT_TRUE(NavWalkDistance(walker).estimate(MexPoint3d(8.5f, 5, ground(8.5f)), length, blocker));
    const float expected = 3.0f + std::hypot(3.5f, 2.5f) + std::hypot(4.0f, 2.5f) + std::hypot(0.5f, 3.0f);
    EXPECT_NEAR(length, expected, 1e-4f);

    // A dragon of clearance 2 takes the gate's narrow beacons only as a last resort: no way in,
    // and nothing closes it.
    gate_.setCutsRoutes(false);
    StandingActor dragon(*pSpace_, MexPoint3d(9, 9, ground(9)), 2.0f);
    EXPECT_FALSE(NavWalkDistance(dragon).estimate(MexPoint3d(15.5f, 15, ground(15.5f)), length, blocker));
    EXPECT_EQ(blocker, 0u);
}

TEST_F(NavWalkDistanceTest, ASearchThatCannotFinishInItsBudgetGivesNoWay)
{
    // A second space: a lattice split by a long wall that closes the arcs it crosses.
    const auto pSpace = navtest::makeSpace(100.0f, 100.0f);
    NavBeaconGraph& graph = pSpace->impl().groundGraph();
    navtest::addLattice(graph, 30, 1.0f);
    NavBarrierObstacle wall(*pSpace, MexPoint2d(30, -10), MexPoint2d(30, 50), 0, 0.0f, 3.0f, kIdentity, 0);
    wall.setCutsRoutes(true);
    StepClock clock(1.0);
    graph.realTimeClock(&clock);

    StandingActor walker(*pSpace, MexPoint3d(11, 11, 1.1f));
    const MexPoint3d beyond(49, 11, 4.9f);
    float length = 0.0f;
    NavLogicObject blocker = 3;
    EXPECT_FALSE(NavWalkDistance(walker).estimate(beyond, length, blocker));
    EXPECT_EQ(blocker, 0u);

    clock.step(0.000001);
    ASSERT_TRUE(NavWalkDistance(walker).estimate(beyond, length, blocker));
    // Along the lattice up past the wall's end at y 50 and down again.
    EXPECT_NEAR(length, 18.0f + 40.0f + 2.0f + 18.0f + 40.0f, 1e-3f);
}

TEST_F(NavWalkDistanceTest, AMobileActorBodyIsMeasuredWithItsOwnClearanceHeightAndPassAttributes)
{
    // A goblin body standing west of the shut gate.
    W4dRoot root{1};
    auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(9.5f, 15, ground(9.5f))));
    pEntity->clientData(5);
    NavMobileActor goblin(pEntity, *pSpace_, false, 1);
    goblin.setClearance(0.5f);
    float length = 0.0f;
    NavLogicObject blocker = 0;
    EXPECT_FALSE(NavWalkDistance(goblin).estimate(MexPoint3d(14.5f, 15, ground(14.5f)), length, blocker));
    EXPECT_EQ(blocker, 42u);

    // The pond is water: a body that passes water walks straight across it.
    const MexPoint3d west(1.5f, 5, ground(1.5f));
    const MexPoint3d east(8.5f, 5, ground(8.5f));
    goblin.impl().placeAt(west, MexVec2(1, 0));
    ASSERT_TRUE(NavWalkDistance(goblin).estimate(east, length, blocker));
    EXPECT_GT(length, 7.5f);
    goblin.setAttributes(1u << 10);
    ASSERT_TRUE(NavWalkDistance(goblin).estimate(east, length, blocker));
    EXPECT_FLOAT_EQ(length, west.euclideanDistance(east));
}
