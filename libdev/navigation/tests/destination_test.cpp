// Destinations: the explicit destination's tolerance and final heading and its re-checked
// target; following within a distance band, facing, sightings, re-planning and the followed
// actor's deletion.
#include "navigation/tests/stepfixture.hpp"

#include "navigation/followactor.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/routefollower.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

using navtest::StepWorld;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;

struct Steered
{
    NavSteerResult result;
    MexVec2 direction;
    float distance;
};

// Asks the destination once, from the actor's present place and heading. Direction and distance
// start from defined values, so they can be read whatever the result, and the returned point is
// dropped. Each call counts as a real steering call for a destination that keeps a counter.
Steered steer(NavDestination& goal, const NavMobileActor& actor)
{
    const NavMobileActorImpl& body = actor.impl();
    Steered out{STEER_MOVE, body.heading(), 0.0f};
    MexPoint3d point;
    out.result = goal.steer(body.position(), body.heading(), out.direction, out.distance, point);
    return out;
}

// Measured counter-clockwise from +x, the way the actors in these tests face at first.
MexVec2 degreesOff(float degrees)
{
    const float a = degrees * kPi / 180.0f;
    return MexVec2(std::cos(a), std::sin(a));
}
} // namespace

TEST(NavExplicitDestinationTest, ReachedWithinTheToleranceAndHalfADegreeOfTheFinalHeading)
{
    StepWorld world;
    NavMobileActor& walker = world.add(100.0f, 100.0f);
    NavExplicitDestination goal(&walker, MexPoint3d(100.5f, 100.0f, 7.0f), 0);
    goal.setTolerance(0.5f);
    EXPECT_EQ(steer(goal, walker).result, STEER_ARRIVED) << "exactly at the tolerance; heights play no part";
    // 0.0001 more than the tolerance is enough to set the actor walking, and the distance returned
    // is the full way to the target, not the way to the edge of the tolerance.
    goal.setTarget(MexPoint3d(100.5001f, 100.0f, 0.0f));
    const Steered on = steer(goal, walker);
    EXPECT_EQ(on.result, STEER_MOVE);
    EXPECT_NEAR(on.distance, 0.5001f, 1e-5f);
    EXPECT_FLOAT_EQ(on.direction.x(), 1.0f);

    // The target is now the actor's own place, so only the heading can keep it from arriving: 0.4
    // degrees off is within the half degree, 0.6 is not.
    goal.setTarget(MexPoint3d(100.0f, 100.0f, 0.0f));
    goal.setFinalHeading(degreesOff(0.4f));
    EXPECT_EQ(steer(goal, walker).result, STEER_ARRIVED);
    // Given at ten times unit length on purpose: the direction that comes back must be of unit
    // length again.
    goal.setFinalHeading(MexVec2(10.0f * degreesOff(0.6f).x(), 10.0f * degreesOff(0.6f).y()));
    const Steered turn = steer(goal, walker);
    EXPECT_EQ(turn.result, STEER_MOVE) << "turns on the spot first";
    EXPECT_EQ(turn.distance, 0.0f);
    EXPECT_NEAR(turn.direction.y(), degreesOff(0.6f).y(), 1e-6f) << "the heading is kept normalised";

    std::ostringstream text;
    text << goal;
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(text.str().rfind("NavExplicitDestination:: to: ", 0), 0u);
    EXPECT_NE(text.str().find(" final heading "), std::string::npos);
}

TEST(NavExplicitDestinationTest, ARecheckedTargetMovesOffACrowdedSpot)
{
    StepWorld world;
    NavMobileActor& walker = world.add(100.0f, 100.0f);
    // Occupies the very spot the walker is sent to.
    world.add(110.0f, 100.0f);
    // The last argument turns re-checking on here; the second walk below passes 0 and keeps its
    // target.
    NavExplicitDestination& moved = world.walkTo(walker, 110.0f, 100.0f, 1);
    world.frame(3.0);
    EXPECT_EQ(moved.target(), moved.requested()) << "first checked once 3 s have passed";
    world.frame(3.1);
    EXPECT_GT(moved.target().euclideanDistance(MexPoint3d(110.0f, 100.0f, 0.0f)), 1.0f)
        << "the spot is taken by a standing actor";
    // Only the working target moves. The requested point is kept, and the route follower is given
    // the new target.
    EXPECT_EQ(moved.requested(), MexPoint3d(110.0f, 100.0f, 0.0f));
    EXPECT_EQ(walker.impl().routeFollower().goal(), moved.target());

    // Takes the place of the first destination, so the reference moved is not used from here on.
    NavExplicitDestination& kept = world.walkTo(walker, 110.0f, 100.0f, 0);
    // Both frames come 3.1 s after the one before, long enough for a check if one were due.
    world.frame(6.2);
    world.frame(9.3);
    EXPECT_EQ(kept.target(), MexPoint3d(110.0f, 100.0f, 0.0f)) << "never re-checked";
}

TEST(NavFollowActorTest, AFollowerOutsideTheBandCorrectsUntilTheGapCrossesItsMiddle)
{
    // Clearances 0.5 each: the gap is the centre distance less 1.
    StepWorld world;
    NavMobileActor& leader = world.add(100.0f, 100.0f);
    // The gap is 4.0005 - 1 = 3.0005, just over the maximum of 3 but still accepted. At 4.002 the
    // gap of 3.002 is too far, so the slack at the edge lies between those two values.
    NavMobileActor& follower = world.add(100.0f - 4.0005f, 100.0f);
    auto* pFollow = new NavFollowActor(&follower, &leader, 1.0f, 3.0f);
    pFollow->setUseSightings(false);
    follower.setDestination(NavMobileActor::Destination(pFollow));
    EXPECT_EQ(steer(*pFollow, follower).result, STEER_ARRIVED) << "a gap of 3.0005 is in range";

    follower.impl().placeAt(MexPoint3d(100.0f - 4.002f, 100.0f, 0.0f), MexVec2(1.0f, 0.0f));
    const Steered far = steer(*pFollow, follower);
    EXPECT_EQ(far.result, STEER_MOVE);
    EXPECT_EQ(pFollow->followState(), NavFollowActor::FOLLOW_TOO_FAR);
    // The distance to go is measured between the centres, 4.002, not between the edges.
    EXPECT_NEAR(far.distance, 4.002f, 1e-4f);

    double t = 0.0;
    // Steps at 30 frames a second; the 5 s limit ends the loop if the follower never arrives.
    while (!follower.hasArrived() && t < 5.0)
        world.frame(t += 1.0 / 30.0);
    // Taking off 1 for the two clearances leaves the gap. The middle of the band is (1 + 3) / 2 =
    // 2, so a follower that started too far away ends just below it, not at the maximum.
    const float gap = leader.position().x() - follower.position().x() - 1.0f;
    EXPECT_LE(gap, 2.0f);
    EXPECT_GT(gap, 2.0f - 0.05f) << "stopped as soon as the middle was crossed";

    // 0.5 inside the minimum: backs away by the maximum less the gap.
    follower.impl().placeAt(MexPoint3d(100.0f - 1.5f, 100.0f, 0.0f), MexVec2(1.0f, 0.0f));
    const Steered close = steer(*pFollow, follower);
    EXPECT_EQ(pFollow->followState(), NavFollowActor::FOLLOW_TOO_CLOSE);
    EXPECT_FLOAT_EQ(close.direction.x(), -1.0f);
    // Centres 1.5 apart leave a gap of 0.5, and 3 - 0.5 = 2.5.
    EXPECT_NEAR(close.distance, 2.5f, 1e-5f);
}

TEST(NavFollowActorTest, TurningToFaceAndTheReplanningGoal)
{
    StepWorld world;
    NavMobileActor& leader = world.add(100.0f, 100.0f);
    // The gap is 2 - 1 = 1, inside the band from 0.5 to 3, so the facing alone decides the next
    // two results.
    NavMobileActor& follower = world.add(98.0f, 100.0f);
    auto* pFollow = new NavFollowActor(&follower, &leader, 0.5f, 3.0f);
    pFollow->setUseSightings(false);
    pFollow->setTurnToFace(true);
    follower.setDestination(NavMobileActor::Destination(pFollow));
    EXPECT_EQ(follower.impl().routeFollower().goal(), leader.position()) << "activation aims at the leader";

    follower.impl().placeAt(follower.position(), degreesOff(2.0f));
    const Steered facing = steer(*pFollow, follower);
    EXPECT_EQ(facing.result, STEER_MOVE);
    EXPECT_EQ(facing.distance, 0.0f);
    EXPECT_FLOAT_EQ(facing.direction.x(), 1.0f);
    follower.impl().placeAt(follower.position(), degreesOff(0.5f));
    EXPECT_EQ(steer(*pFollow, follower).result, STEER_ARRIVED);

    // Outside the band, the route follower gets the leader's new place on the 50th call.
    leader.impl().placeAt(MexPoint3d(120.0f, 100.0f, 0.0f), MexVec2(1.0f, 0.0f));
    // 49 calls leave the old goal in place. The two calls made inside the band above do not count,
    // or the new goal would have come sooner.
    for (int call = 1; call < 50; ++call)
        steer(*pFollow, follower);
    EXPECT_EQ(follower.impl().routeFollower().goal(), MexPoint3d(100.0f, 100.0f, 0.0f));
    steer(*pFollow, follower);
    EXPECT_EQ(follower.impl().routeFollower().goal(), leader.position());
    // The count starts again after the new goal is handed over.
    EXPECT_EQ(pFollow->replanCounter(), 0);
}

TEST(NavFollowActorTest, AnUnseenOrDeletedLeaderEndsTheFollow)
{
    StepWorld world;
    NavMobileActor& follower = world.add(90.0f, 100.0f, 1);
    NavMobileActor& leader = world.add(100.0f, 100.0f, 2);
    {
        // Lives only in this block, so it is gone before the second follow is made. The gap is 10
        // - 1 = 9, well outside the band, yet an unseen leader still counts as arrived until
        // sightings are switched off.
        NavFollowActor follow(&follower, &leader, 1.0f, 3.0f);
        EXPECT_EQ(steer(follow, follower).result, STEER_ARRIVED) << "never seen by race 1";
        follow.setUseSightings(false);
        EXPECT_EQ(steer(follow, follower).result, STEER_MOVE);
    }
    auto* pFollow = new NavFollowActor(&follower, &leader, 1.0f, 3.0f);
    // Holds the follow without giving it to the actor, so the test alone steers it.
    NavMobileActor::Destination held(pFollow);
    pFollow->setUseSightings(false);
    // Destroys the leader, which was added last; the order of the two add calls matters. The
    // reference leader must not be used after this.
    world.actors.pop_back();
    EXPECT_EQ(pFollow->followed(), nullptr);
    EXPECT_EQ(steer(*pFollow, follower).result, STEER_ARRIVED);
    EXPECT_FALSE(pFollow->follows(follower.entity()));
    std::ostringstream text;
    text << *pFollow;
    EXPECT_NE(text.str().find("not set ]"), std::string::npos) << text.str();
}
