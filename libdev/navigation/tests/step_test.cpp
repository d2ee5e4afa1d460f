// The mobile actor's step: the turn ramp, arrival within the tolerance and on the final heading,
// lapsing destinations, the watch on arrival, suspension, and the observers' notices.
#include "navigation/tests/stepfixture.hpp"

#include "navigation/flyinganimator.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/locomotionanimator.hpp"
#include "navigation/movementpolicy.hpp"
#include "navigation/watch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using navtest::NoticeLog;
using navtest::StepWorld;

namespace
{
// Steps one mobile actor through hand-picked world times and checks its position, heading,
// animators and notices. Most tests build a StepWorld, hand the actor a goal with walkTo and call
// frame, which sets the world clock and then updates the space, so the times passed are absolute
// and must rise. The turn test runs no frames: it calls turnToward directly and carries the
// heading over itself. Observers live on the test's stack and go before the world does, so each is
// removed before its test ends.
constexpr double kPi = std::numbers::pi;
using Notices = std::vector<std::string>;
} // namespace

TEST(NavStepTest, TurningRampsUpToTheTurnRateAndEndsOnTheWantedHeading)
{
    // Turn rate pi/2, acceleration 5 pi, a 90-degree turn at 30 frames a second.
    StepWorld world;
    NavMobileActorImpl& body = world.add(100.0f, 100.0f).impl();
    const MexVec2 wanted(0.0f, 1.0f);
    const double dt = 1.0 / 30.0;
    std::vector<double> turns;
    double was = 0.0;
    for (int frame = 0; frame < 60; ++frame)
    {
        const NavTurnResult turn = body.turnToward(wanted, dt);
        // Storing the heading lets the next call turn on from it; without this every frame would
        // start again from the first heading.
        body.state().heading = turn.heading;
        const double now = std::atan2(turn.heading.y(), turn.heading.x());
        // A frame that turns nothing ends the loop before it is recorded, so turns holds only
        // frames that moved the heading.
        if (now == was)
            break;
        turns.push_back(now - was);
        was = now;
        if (frame == 0)
        {
            // The rate gains 5 pi / 30 = pi/6 a frame, and the frame turns at the raised rate:
            // pi/6 / 30 = pi/180, one degree.
            EXPECT_NEAR(body.turnSpeed(), kPi / 6.0, 1e-6);
        }
        if (frame == 2)
        {
            EXPECT_NEAR(body.turnSpeed(), kPi / 2.0, 1e-6) << "full rate in the third frame";
        }
    }
    // Guards the indexing below. The ramp covers 1 + 2 + 3 = 6 degrees and the other 84 take about
    // 28 frames of 3 degrees, well inside the 60 allowed.
    ASSERT_GT(turns.size(), 3u);
    EXPECT_NEAR(turns[0], kPi / 180.0, 1e-6);
    EXPECT_NEAR(turns[1], kPi / 90.0, 1e-6);
    EXPECT_NEAR(turns[2], kPi / 60.0, 1e-6);
    EXPECT_LE(turns.back(), kPi / 60.0 + 1e-6) << "the last frame turns the rest only";
    EXPECT_NEAR(was, kPi / 2.0, 1e-6) << "never past the wanted heading";
    EXPECT_EQ(body.turnSpeed(), 0.0f) << "straight ahead the turning speed is reset";

    // Dead behind turns; within a tenth of a degree ahead does not.
    EXPECT_NEAR(std::fabs(body.turnToward(MexVec2(0.0f, -1.0f), dt).angle), kPi, 1e-6);
    // This comes to 0.09 degrees past the present heading, just inside the tenth of a degree that
    // counts as straight ahead.
    const float tiny = static_cast<float>(kPi / 2.0 + 0.0009 * kPi / 180.0 * 100.0);
    EXPECT_EQ(body.turnToward(MexVec2(std::cos(tiny), std::sin(tiny)), dt).angle, 0.0);
    EXPECT_EQ(body.turnSpeed(), 0.0f);
}

TEST(NavStepTest, AWalkEndsWithinTheToleranceAndOnTheFinalHeading)
{
    StepWorld world;
    NavMobileActor& walker = world.add(100.0f, 100.0f);
    NoticeLog log;
    walker.addObserver(&log);
    NavExplicitDestination& goal = world.walkTo(walker, 102.0f, 100.0f);
    goal.setTolerance(0.05f);
    goal.setFinalHeading(MexVec2(0.0f, -1.0f));
    double t = 0.0;
    // The limit of ten seconds keeps a walker that never arrives from hanging the test; the
    // assertion after the loop then reports it.
    while (!walker.hasArrived() && t < 10.0)
        world.frame(t += 1.0 / 30.0);
    ASSERT_TRUE(walker.hasArrived());
    EXPECT_LE(std::fabs(walker.position().x() - 102.0f), 0.05f);
    // The final heading has x 0, so an x below sin(0.5 degrees), about 0.0087, puts the body
    // within half a degree of that line in the very frame it arrives.
    EXPECT_LT(std::fabs(walker.impl().heading().x()), std::sin(0.5 * kPi / 180.0));
    EXPECT_EQ(log.notices, (Notices{"destination", "arrived"}));
    world.frame(t += 1.0 / 30.0);
    EXPECT_EQ(log.notices.size(), 2u) << "told once";
    EXPECT_EQ(walker.impl().state().speed, 0.0f);
    walker.removeObserver(&log);
}

TEST(NavStepTest, ALapsedDestinationStopsTheBodyWithoutArriving)
{
    StepWorld world;
    NavMobileActor& walker = world.add(100.0f, 100.0f);
    NoticeLog log;
    walker.addObserver(&log);
    world.walkTo(walker, 150.0f, 100.0f).setExpiryTime(0.5);
    world.frame(0.25);
    EXPECT_TRUE(walker.isMoving());
    // The expiry time is a world time and is inclusive: a frame at exactly 0.5 already lapses the
    // goal.
    world.frame(0.5);
    EXPECT_FALSE(walker.isMoving());
    EXPECT_EQ(log.notices, (Notices{"destination", "stopped"}));
    walker.removeObserver(&log);
}

namespace
{
// Leaves the body's observers from inside its arrived notice.
struct LeavesOnArrival : NoticeLog
{
    void arrived(NavMobileActor& actor) override
    {
        NoticeLog::arrived(actor);
        // Changes the actor's observer list while the actor is still going through it.
        actor.removeObserver(this);
    }
};

struct CountingWatch : NavWatch
{
    bool check(NavMobileActor&) override
    {
        ++checks;
        return answer;
    }
    int checks = 0;
    bool answer = false;
};
} // namespace

TEST(NavStepTest, AnObserverLeavingInsideArrivedIsNotToldAgainAndTheOthersAre)
{
    StepWorld world;
    NavMobileActor& walker = world.add(100.0f, 100.0f);
    LeavesOnArrival leaver;
    NoticeLog stays;
    // Registered ahead of the other observer, so a removal that upset the round of notices would
    // cost that one its own.
    walker.addObserver(&leaver);
    walker.addObserver(&stays);
    world.walkTo(walker, 100.2f, 100.0f);
    world.frame(0.5);
    world.frame(0.6);
    world.walkTo(walker, 100.4f, 100.0f);
    world.frame(1.0);
    world.frame(1.1);
    EXPECT_EQ(leaver.notices, (Notices{"destination", "arrived"}));
    EXPECT_EQ(stays.notices, (Notices{"destination", "arrived", "destination", "arrived"}));
    walker.removeObserver(&stays);
}

TEST(NavStepTest, ArrivingChecksTheWatchAtOnce)
{
    StepWorld world;
    NavMobileActor& walker = world.add(100.0f, 100.0f);
    NoticeLog log;
    walker.addObserver(&log);
    auto* pWatch = new CountingWatch;
    walker.setPeriodicCheck(NavMobileActor::Watch(pWatch));
    world.walkTo(walker, 100.2f, 100.0f);
    world.frame(0.1);
    EXPECT_EQ(pWatch->checks, 1) << "due at once, then a second later";
    world.frame(0.2);
    EXPECT_EQ(pWatch->checks, 1);
    pWatch->answer = true;
    world.frame(0.3);
    // Only 0.2 seconds have passed since the first check, less than the interval, so the arrival
    // must have caused this one.
    EXPECT_EQ(pWatch->checks, 2) << "checked again in the frame it arrived";
    EXPECT_EQ(log.notices, (Notices{"destination", "check", "arrived"}));
    walker.removeObserver(&log);
}

TEST(NavStepTest, AStoppedBodyStaysUntilItsResumeTime)
{
    StepWorld world;
    NavMobileActor& walker = world.add(100.0f, 100.0f);
    world.walkTo(walker, 150.0f, 100.0f);
    world.frame(0.5);
    const float there = walker.position().x();
    EXPECT_GT(there, 100.0f);
    walker.stop();
    // A new destination does not lift the stop; the body stays put until its resume time.
    world.walkTo(walker, 150.0f, 150.0f);
    world.frame(1.0);
    world.frame(2.0);
    EXPECT_EQ(walker.position().x(), there);
    walker.resumeAt(4.0);
    world.frame(3.9);
    EXPECT_EQ(walker.position().x(), there);
    world.frame(4.0);
    world.frame(4.5);
    // Only the second goal lies off y 100, so a growing y also shows that the body follows the
    // goal it was given while stopped.
    EXPECT_GT(walker.position().y(), 100.0f) << "moves again once its resume time came";
}

namespace
{
// Counts the calls it gets.
struct CountingAnimator : NavLocomotionAnimator
{
    void stop() override { ++calls; }
    void restart() override { ++calls; }
    void update(const NavBodyState&, double, const NavBodyState&, double, const NavMotionSlot&) override { ++calls; }
    NavLocomotionAnimator* copyFor(W4dEntity*) const override { return new CountingAnimator; }
    int calls = 0;
};
} // namespace

TEST(NavStepTest, ABodyLeftWithoutACurrentAnimatorStopsResumesAndStepsWithoutOne)
{
    StepWorld world;
    NavMobileActor& flier = world.add(100.0f, 100.0f);
    flier.setFlyingMover(new CountingAnimator);
    flier.setMotionMode(1);
    // Replacing the current flying animator leaves the body with none.
    auto* pReplacement = new CountingAnimator;
    flier.setFlyingMover(pReplacement);
    ASSERT_EQ(flier.impl().currentAnimator(), nullptr);
    flier.stop();
    // The resume time falls between the two frames, so the body is stepped without an animator
    // both while stopped and after resuming.
    flier.resumeAt(0.2);
    world.frame(0.1);
    world.frame(0.3);
    flier.synchroniseWithEntity();
    flier.setMotionMode(3);
    world.walkTo(flier, 110.0f, 100.0f);
    world.frame(0.6);
    EXPECT_GT(flier.position().x(), 100.0f) << "it walks on";
    EXPECT_EQ(pReplacement->calls, 0);
}

TEST(NavStepTest, AFlierThatHaltsLevelsOut)
{
    StepWorld world;
    NavMobileActor& flier = world.add(100.0f, 100.0f);
    flier.setGroundMover(new CountingAnimator);
    auto* pFlying = new NavFlyingAnimator(flier.impl().entity());
    flier.setFlyingMover(pFlying);
    flier.setMotionMode(1);
    pFlying->setTargetBank(0.3f);
    world.walkTo(flier, 110.0f, 100.0f);
    // Cancelling levels the target bank at once, with no frame in between.
    flier.cancelDestination();
    EXPECT_EQ(pFlying->targetBank(), 0.0f);
}
