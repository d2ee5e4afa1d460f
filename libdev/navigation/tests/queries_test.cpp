// Spatial queries over mobile actors, the segment-through-volume tests, the query filters and
// the segment test.

#include "navigation/tests/actorfixture.hpp"

#include "navigation/flightdata.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/segmenttest.hpp"
#include "navigation/segmenttests.hpp"

#include "maths/circle2d.hpp"
#include "maths/convexpolygon2d.hpp"
#include "maths/line3d.hpp"
#include "maths/point2d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using navtest::ActorWorld;

namespace
{
// Flat ground that counts the line tests asked of it and meets every line reaching below 0.
class CountingGround : public navtest::FlatTerrain
{
public:
    // The counter is a reference because the terrain is handed over to the space; it must be
    // declared before the world that uses it.
    explicit CountingGround(int& asked) : asked_(asked) {}
    // Reports only a crossing from above: the line must start at 0 or higher and end below 0, so
    // the divisor z1 - z2 is never 0. From z = 1 to z = -1 the distance is half the length. On a
    // miss the distance is left as it was.
    bool intersectGround(const MexLine3d& line, float& distance) const override
    {
        // Counted before any decision, so misses count too.
        ++asked_;
        const float z1 = line.end1().z();
        const float z2 = line.end2().z();
        if (z2 >= 0.0f || z1 < 0.0f)
            return false;
        distance = z1 / (z1 - z2) * line.length();
        return true;
    }

private:
    int& asked_;
};

// One segment and what it should give. The fractions are not looked at when no hit is expected.
struct Through
{
    const char* what;
    MexPoint3d a;
    MexPoint3d b;
    bool hits;
    // As fractions of the segment's length.
    float entry;
    float exit;
};

// The tested functions give distances, so the fractions are scaled by the length: 0.25 of a
// segment of length 4 is 1. The assertion leaves this helper alone, and the caller's loop goes on
// to its next case.
void expectThrough(const Through& c, bool hit, float entry, float exit, float length)
{
    ASSERT_EQ(hit, c.hits) << c.what;
    if (!hit)
        return;
    EXPECT_NEAR(entry, c.entry * length, 1e-4f) << c.what;
    EXPECT_NEAR(exit, c.exit * length, 1e-4f) << c.what;
}
} // namespace

// Three shapes, one contract: the segment's part inside the shape is given as an entry and an exit
// distance, clipped to the segment's ends. Starting inside gives entry 0, ending inside gives an
// exit at the full length.
TEST(NavSegmentTests, SegmentsThroughACylinderAPrismAndAWall)
{
    // Radius 1 round (2, 0), from height 0 to 3.
    const Through cylinder[] = {
        {"through the centre", MexPoint3d(0, 0, 1), MexPoint3d(4, 0, 1), true, 0.25f, 0.75f},
        {"starting inside", MexPoint3d(2, 0, 1), MexPoint3d(6, 0, 1), true, 0.0f, 0.25f},
        {"ending inside", MexPoint3d(-2, 0, 1), MexPoint3d(2, 0, 1), true, 0.75f, 1.0f},
        {"vertical inside", MexPoint3d(2, 0.5f, 1), MexPoint3d(2, 0.5f, 2), true, 0.0f, 1.0f},
        {"vertical beside", MexPoint3d(3.5f, 0, 1), MexPoint3d(3.5f, 0, 2), false, 0, 0},
        // Still over the circle, it leaves through the top at height 3.
        {"rising through the top", MexPoint3d(0, 0, 1), MexPoint3d(4, 0, 5), true, 0.25f, 0.5f},
        {"above", MexPoint3d(0, 0, 3.5f), MexPoint3d(4, 0, 4), false, 0, 0},
        {"passing by", MexPoint3d(0, 1.2f, 1), MexPoint3d(4, 1.2f, 1), false, 0, 0},
    };
    // Footprint and height band both limit the stretch. The rising segment is over the circle from
    // 0.25 to 0.75, but its height 1 + 4t reaches 3 at t = 0.5, so it leaves there.
    for (const Through& c : cylinder)
    {
        const float length = MexLine3d(c.a, c.b).length();
        // No real distance is negative, so -1 shows up if a hit leaves the value unset.
        float entry = -1.0f;
        float exit = -1.0f;
        const bool hit = segmentThroughCylinder(c.a, c.b, length, MexPoint2d(2, 0), 1.0f, 0.0f, 3.0f, entry, exit);
        expectThrough(c, hit, entry, exit, length);
    }

    // Counter-clockwise, and as wide in x as the cylinder above, from 1 to 3, so the segments
    // straight across share their fractions with it.
    ctl_vector<MexPoint2d> square;
    square.push_back(MexPoint2d(1, -1));
    square.push_back(MexPoint2d(3, -1));
    square.push_back(MexPoint2d(3, 1));
    square.push_back(MexPoint2d(1, 1));
    const MexConvexPolygon2d prism(square);
    const Through prisms[] = {
        {"across", MexPoint3d(0, 0, 1), MexPoint3d(4, 0, 1), true, 0.25f, 0.75f},
        {"starting inside", MexPoint3d(2, 0, 1), MexPoint3d(6, 0, 1), true, 0.0f, 0.25f},
        {"through a corner", MexPoint3d(0, -2, 1), MexPoint3d(4, 2, 1), true, 0.25f, 0.75f},
        {"vertical inside", MexPoint3d(2, 0, 1), MexPoint3d(2, 0, 2), true, 0.0f, 1.0f},
        {"beside", MexPoint3d(0, 1.5f, 1), MexPoint3d(4, 1.5f, 1), false, 0, 0},
        {"too low", MexPoint3d(0, 0, -1), MexPoint3d(4, 0, -0.5f), false, 0, 0},
    };
    // The diagonal case runs along y = x - 2 and so touches two corners exactly, (1, -1) and (3,
    // 1), at a quarter and three quarters of its way.
    for (const Through& c : prisms)
    {
        const float length = MexLine3d(c.a, c.b).length();
        float entry = -1.0f;
        float exit = -1.0f;
        const bool hit = segmentThroughPrism(c.a, c.b, length, prism, 0.0f, 3.0f, entry, exit);
        expectThrough(c, hit, entry, exit, length);
    }

    // A wall along x = 2 from y = -1 to 1, from height 0 to 3.
    const Through walls[] = {
        {"across", MexPoint3d(0, 0, 1), MexPoint3d(4, 0, 1), true, 0.5f, 0.5f},
        {"over it", MexPoint3d(0, 0, 2), MexPoint3d(4, 0, 6), false, 0, 0},
        {"vertical on it", MexPoint3d(2, 0, 0), MexPoint3d(2, 0, 3), false, 0, 0},
        {"beside its end", MexPoint3d(0, 1.5f, 1), MexPoint3d(4, 1.5f, 1), false, 0, 0},
    };
    // A wall has no thickness, so entry and exit are equal. The segment over it has height 4 at x
    // = 2, above the top at 3. A vertical segment lying in the wall never crosses it and is no
    // hit.
    for (const Through& c : walls)
    {
        const float length = MexLine3d(c.a, c.b).length();
        float entry = -1.0f;
        float exit = -1.0f;
        const bool hit = segmentThroughWall(c.a, c.b, length, MexPoint2d(2, -1), MexPoint2d(2, 1), 2.0f, 0.0f, 3.0f,
                                            entry, exit);
        expectThrough(c, hit, entry, exit, length);
    }
}

TEST(NavManager, ActorsInABoxAndTheNearestOnASegment)
{
    ActorWorld world;
    // Three actors: two on the line y = 100 and one 20 to the side, which neither the box nor the
    // segment may find.
    NavMobileActor& near = world.add(104.0f, 100.0f, 1);
    NavMobileActor& far = world.add(108.0f, 100.0f, 2);
    near.setHeight(2.0f);
    far.setHeight(2.0f);
    world.add(104.0f, 120.0f, 1);

    ctl_pvector<NavMobileActor> found;
    // The box reaches 0.5 short of the near one's centre: its interaction disc (0.55) overlaps it.
    EXPECT_EQ(world.pSpace->impl().actorsInBox(MexAlignedBox2d(100, 99, 103.5f, 101), false, nullptr, found), 1u);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &near);

    const MexLine3d line(MexPoint3d(100, 100, 1), MexPoint3d(110, 100, 1));
    NavMobileActorImpl* pHit = nullptr;
    float distance = 0.0f;
    ASSERT_TRUE(world.pSpace->impl().nearestActorOnSegment(line, nullptr, pHit, distance));
    EXPECT_EQ(pHit, &near.impl());
    // The body's radius is 0.5, so the near side is at 103.5. This is less than the interaction
    // disc used for the box.
    EXPECT_NEAR(distance, 3.5f, 1e-4f);

    // The filter takes out the actors it matches. With race 1 gone, the farther actor of race 2
    // becomes the nearest.
    const NavRaceMaskFilter race1(NavRaceMask(1u << 1));
    ASSERT_TRUE(world.pSpace->impl().nearestActorOnSegment(line, &race1, pHit, distance));
    EXPECT_EQ(pHit, &far.impl());

    float entry = 0.0f;
    float exit = 0.0f;
    // Both actors are 2 high, so a segment at 2.5 passes over them.
    EXPECT_FALSE(near.intersectSegment(MexLine3d(MexPoint3d(100, 100, 2.5f), MexPoint3d(110, 100, 2.5f)), entry, exit));
}

// Follows one neighbourhood through changes of state. Standing actors are listed among the
// obstacles, moving ones among the actors, and what begins at the walker's height or above it is
// left out.
TEST(NavMobileActor, NeighbourhoodCountsStandingActorsAsObstacles)
{
    ActorWorld world(std::make_unique<NavManager>(new navtest::FlatTerrain, new navtest::SeeAll, 10.0f, false));
    NavMobileActor& walker = world.add(100.0f, 100.0f);
    walker.setHeight(2.0f);
    NavMobileActor& other = world.add(102.0f, 100.0f);
    NavMobileActor& bat = world.add(99.0f, 101.0f);
    bat.impl().state().motionMode = NavMotionMode::HIGH_FLIGHT;
    // Exactly the walker's height, which is already too high to be in its way.
    bat.impl().state().altitude = 2.0f;
    NavCircleObstacle rock(*world.pSpace, 97.0f, 100.0f, 0.5f, 0.0f, 1.0f, MexTransform3d(), 0);
    // Headroom above the walker's height.
    NavCircleObstacle arch(*world.pSpace, 100.0f, 97.0f, 0.5f, 2.5f, 4.0f, MexTransform3d(), 0);

    ctl_pvector<NavSpaceBody> obstacles;
    ctl_pvector<NavMobileActorImpl> actors;
    EXPECT_EQ(walker.impl().neighbourhood(5.0f, false, obstacles, actors), 2u);
    ASSERT_EQ(obstacles.size(), 2u);
    EXPECT_EQ(obstacles[0], rock.body());
    EXPECT_EQ(obstacles[1], &other.impl());
    EXPECT_TRUE(actors.empty());

    // Walking, the same actor is an actor; a bat below the walker's height is seen.
    other.impl().state().speed = 1.0f;
    bat.impl().state().altitude = 1.5f;
    obstacles.clear();
    // Rock and bat are listed as obstacles and the moving actor as an actor. The bat has no speed,
    // so it counts as standing although it flies.
    EXPECT_EQ(walker.impl().neighbourhood(5.0f, false, obstacles, actors), 3u);
    ASSERT_EQ(actors.size(), 1u);
    EXPECT_EQ(actors[0], &other.impl());
    EXPECT_EQ(obstacles.size(), 2u);

    // The ignored subject is left out.
    walker.setIgnoredSubject(other.entity().clientData());
    obstacles.clear();
    actors.clear();
    EXPECT_EQ(walker.impl().neighbourhood(5.0f, false, obstacles, actors), 2u);
    EXPECT_TRUE(actors.empty());
    // With true the ignored subject is counted again. Only the returned count is checked here,
    // because the lists were not cleared after the last call.
    EXPECT_EQ(walker.impl().neighbourhood(5.0f, true, obstacles, actors), 3u);

    // The nearest of them along a step.
    ctl_pvector<NavSpaceBody> bodies;
    bodies.push_back(rock.body());
    bodies.push_back(&other.impl());
    float distance = 0.0f;
    NavSpaceBody* pBlocker = nullptr;
    // The rock lies behind, at x = 97, and is no blocker. The distance is the gap between the
    // bodies: 2 between the centres less 0.5 for each.
    ASSERT_TRUE(walker.impl().nearestBlockerOnStep(MexVec2(1, 0), 3.0f, bodies, false, distance, pBlocker));
    EXPECT_EQ(pBlocker, &other.impl());
    EXPECT_NEAR(distance, 1.0f, 1e-4f);
    // The actors go here, while rock and arch still exist; left to the closing brace, the
    // obstacles would go first.
    world.actors.clear();
}

TEST(NavRaceFilter, MasksChainsAndExceptions)
{
    ActorWorld world;
    NavMobileActor& one = world.add(100.0f, 100.0f, 1);
    NavMobileActor& two = world.add(100.5f, 100.0f, 2);
    NavMobileActor& three = world.add(99.5f, 100.0f, 3);
    (void)three;

    // Bits 1 and 2 take out races 1 and 2, which leaves the third actor although all three stand
    // in the circle.
    const NavRaceMaskFilter both(NavRaceMask((1u << 1) | (1u << 2)));
    ctl_pvector<NavMobileActor> found;
    world.pSpace->actorsInCircle(MexCircle2d(MexPoint2d(100, 100), 2.0f), false, &both, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->race(), 3);

    // Race 1 except this very actor, or else race 2.
    NavRaceMaskFilter chain(NavRaceMask(1u << 1));
    // The exception belongs to its own link of the chain. The next link, with races 1 and 2 in its
    // mask, still matches the actor that the first one spares.
    chain.setExcept(CtlCountedPtr<NavRaceFilter>(new NavThisActorFilter(one)));
    EXPECT_FALSE(chain.matchesChain(one));
    chain.setNext(CtlCountedPtr<NavRaceFilter>(new NavRaceMaskFilter(NavRaceMask(0b110))));
    EXPECT_TRUE(chain.matchesChain(one));
    EXPECT_TRUE(chain.matchesChain(two));

    // The argument chooses which state is matched: a newly added actor matches the filter made
    // with true and not the one made with false.
    const NavBusyActorFilter busy(false);
    const NavBusyActorFilter idle(true);
    EXPECT_FALSE(busy.matches(one));
    EXPECT_TRUE(idle.matches(one));
    // The stamp filter compares the actor's search mark with its own number, so only the actor
    // marked here matches.
    one.impl().searchMark(77);
    EXPECT_TRUE(NavStampFilter(77).matches(one));
    EXPECT_FALSE(NavStampFilter(77).matches(two));
}

TEST(NavObstacleFilter, AttributesAndHeadroom)
{
    auto space = std::make_unique<NavManager>(new navtest::FlatTerrain, new navtest::SeeAll, 10.0f, false);
    const MexTransform3d identity;
    NavCircleObstacle plain(*space, 50, 50, 1, 0.0f, 2.0f, identity, 0);
    NavCircleObstacle marked(*space, 60, 50, 1, 0.0f, 2.0f, identity, 0b1);
    NavCircleObstacle bridge(*space, 70, 50, 1, 2.5f, 3.0f, identity, 0);
    // A mask without bits matches no obstacle, whether or not that obstacle has attributes.
    const NavAttributeFilter none(0);
    EXPECT_FALSE(none.matches(plain));
    EXPECT_FALSE(none.matches(marked));
    const NavClearanceFilter headroom(2.0f, false);
    // The bridge begins at 2.5, above the 2.0 of headroom, so it matches. The plain one stands on
    // the ground and does not.
    EXPECT_TRUE(headroom.matches(bridge));
    EXPECT_FALSE(headroom.matches(plain));
}

// Along y = 100 stand an actor at 100, an entity's post at 103 and a bare post at 106. Each call
// shows which of them answers first and how it is classed.
TEST(NavSegmentTest, TheFirstThingTheSegmentMeets)
{
    int asked = 0;
    ActorWorld world(std::make_unique<NavManager>(new CountingGround(asked), new navtest::SeeAll, 10.0f, false));
    NavMobileActor& actor = world.add(100.0f, 100.0f, 0, 5);
    actor.setHeight(2.0f);
    auto* pHut = new W4dEntity(&world.root, MexTransform3d());
    pHut->clientData(6);
    NavCircleObstacle wall(*world.pSpace, 103.0f, 100.0f, 0.5f, 0.0f, 3.0f, MexTransform3d(), 0);
    wall.setEntity(pHut);
    NavCircleObstacle stone(*world.pSpace, 106.0f, 100.0f, 0.5f, 0.0f, 3.0f, MexTransform3d(), 0);

    NavSegmentTest test(*world.pSpace);
    float distance = -1.0f;
    W4dEntity* pHit = nullptr;
    // From inside the actor: nothing else is asked.
    EXPECT_EQ(test.firstHit(MexLine3d(MexPoint3d(100, 100, 1), MexPoint3d(110, 100, 1)), distance, pHit),
              NavSegmentTest::ACTOR);
    EXPECT_FLOAT_EQ(distance, 0.0f);
    EXPECT_EQ(pHit, &actor.entity());
    // At distance 0 nothing can be nearer, so the ground is not asked at all.
    EXPECT_EQ(asked, 0);

    // Stays in force for the calls that follow. Without the actor the post is met at 102.5, a
    // distance of 2.5.
    test.setTestActors(false);
    EXPECT_EQ(test.firstHit(MexLine3d(MexPoint3d(100, 100, 1), MexPoint3d(110, 100, 1)), distance, pHit),
              NavSegmentTest::OBJECT);
    EXPECT_NEAR(distance, 2.5f, 1e-4f);
    EXPECT_EQ(pHit, pHut);
    // This segment is level at height 1 and never reaches the ground. The bare post is met at
    // 105.5, and having no entity it is reported as ground.
    EXPECT_EQ(test.firstHit(MexLine3d(MexPoint3d(104, 100, 1), MexPoint3d(110, 100, 1)), distance, pHit),
              NavSegmentTest::GROUND);
    EXPECT_NEAR(distance, 1.5f, 1e-4f);
    EXPECT_EQ(test.firstHit(MexLine3d(MexPoint3d(100, 110, 1), MexPoint3d(110, 110, -1)), distance, pHit),
              NavSegmentTest::GROUND);
    // The segment has a length of sqrt(100 + 4) and falls from 1 to -1, so it meets the ground
    // halfway, at about 5.1.
    EXPECT_NEAR(distance, 0.5f * std::sqrt(104.0f), 1e-3f);
    world.actors.clear();
}
