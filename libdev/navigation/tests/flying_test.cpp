// Flight: the mode chooser's choices and the transitions they start, take-off and landing with
// the flier's animations, banking and the turn-limited speed, the cruise bands, and high flight
// over what it may fly over.
#include "navigation/tests/animationfixture.hpp"
#include "navigation/tests/stepfixture.hpp"

#include "navigation/flightdata.hpp"
#include "navigation/flyinganimator.hpp"
#include "navigation/flyingpolicy.hpp"
#include "navigation/impl/localplanner.hpp"
#include "navigation/impl/modechooser.hpp"
#include "navigation/logiccallbacks.hpp"
#include "navigation/modetransition.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/walkingpolicy.hpp"

#include "maths/vec2.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace
{
using navtest::StepWorld;
constexpr double kPi = std::numbers::pi;

// Keeps the mode changes it is told of, in order. The other callbacks decline: no blockage is
// resolved and no actor moved aside.
class ModeLog : public NavLogicCallbacks
{
public:
    explicit ModeLog(std::vector<NavMotionMode>& log) : log_(log) {}
    Resolution resolveBlockage(NavLogicObject, const ctl_vector<NavLogicObject>&, const ctl_vector<MexVec2>&) override
    {
        return NOT_RESOLVED;
    }
    bool moveActorAside(std::uint16_t, const MexPoint3d&) override { return false; }
    void motionModeChanged(NavLogicObject, NavMotionMode mode) override { log_.push_back(mode); }
    void announceMotionMode(std::uint16_t, NavMotionMode) override {}

private:
    // Only a reference, so the vector must outlive the space that holds these callbacks. The test
    // therefore declares its log before its world.
    std::vector<NavMotionMode>& log_;
};

// Puts the actor's entity and body at that height above the flat ground.
void raise(NavMobileActor& actor, float height)
{
    // The entity moves first and the body is then brought into line with it. The altitude is
    // written last, and equals the height because the ground is at 0.
    MexTransform3d placed = actor.entity().globalTransform();
    placed.setPosition(MexPoint3d(actor.position().x(), actor.position().y(), height));
    actor.entity().globalTransform(placed);
    actor.synchroniseWithEntity();
    actor.impl().state().altitude = height;
}

struct FlyingWorld : StepWorld
{
    // A flier at (x, y) on the ground. With animations its model has a "hip" link 0.3 up and a
    // "bank" link, "Takeoff" (2 s) holding it 1.5 up, "Fly" (1 s) 0.5 up and "Land" (3 s): its
    // take-off lift is 1.0. Without, its flying animator plays nothing and transitions are at once.
    NavMobileActor& flier(float x, float y, bool animated = false)
    {
        auto* pEntity = new W4dEntity(&root, MexTransform3d(MexPoint3d(x, y, 0.0f)));
        // Numbers the fliers from 1, by their place in the actor list.
        pEntity->clientData(static_cast<std::uint32_t>(actors.size() + 1));
        if (animated)
        {
            // The heights given to the animations are the hip's own: 1.8 is its rest height of 0.3
            // plus 1.5, 0.8 is 0.3 plus 0.5, and Land ends at rest. The lift is the difference
            // between the first two, 1.8 - 0.8 = 1.0.
            auto* pHip = new W4dEntity(nullptr, MexTransform3d(MexPoint3d(0.0f, 0.0f, 0.3f)));
            pHip->name("hip");
            auto* pBank = new W4dEntity(nullptr, MexTransform3d(MexPoint3d(0.2f, 0.0f, 0.6f)));
            pBank->name("bank");
            W4dEntity::Entities parts;
            parts.push_back(pHip);
            parts.push_back(pBank);
            // Both parts were made without a parent; this joins them to the entity.
            pEntity->makeComposite(parts);
            // The animations move the hip, never the entity that navigation places.
            navtest::addAnimation(*pEntity, "Takeoff", 2.0, 1.8f, pHip);
            navtest::addAnimation(*pEntity, "Fly", 1.0, 0.8f, pHip);
            navtest::addAnimation(*pEntity, "Land", 3.0, 0.3f, pHip);
        }
        actors.push_back(std::make_unique<NavMobileActor>(pEntity, *pSpace, false, 0));
        NavMobileActor& actor = *actors.back();
        // Made last, when the entity already has its parts and animations.
        actor.setFlyingMover(new NavFlyingAnimator(pEntity));
        return actor;
    }

    // Only for actors made by flier, whose flying mover is of this type: the result of the cast is
    // dereferenced directly.
    static NavFlyingAnimator& wings(NavMobileActor& actor)
    {
        return *dynamic_cast<NavFlyingAnimator*>(actor.impl().flyingAnimator());
    }
};
} // namespace

TEST(NavFlyingTest, TheChooserFliesHighOnLongTripsInTheOpenLowUnderARoofAndWalksShortOnes)
{
    struct Trip
    {
        const char* what;
        float length;
        bool roofed;
        bool interior;
        NavMotionMode mode;
    };
    // The seconds in the names equal the lengths. The rows put the limit between walking and
    // flying somewhere from 2 to 5, and the one between low and high flight from 5 to 12. A roof
    // or an interior level holds a long trip down to low flight.
    const Trip trips[] = {
        {"12 s in the open", 12.0f, false, false, NavMotionMode::HIGH_FLIGHT},
        {"12 s under a roof", 12.0f, true, false, NavMotionMode::LOW_FLIGHT},
        {"12 s on an interior level", 12.0f, false, true, NavMotionMode::LOW_FLIGHT},
        {"5 s in the open", 5.0f, false, false, NavMotionMode::LOW_FLIGHT},
        {"2 s from the ground", 2.0f, false, false, NavMotionMode::GROUND},
    };
    for (const Trip& trip : trips)
    {
        std::vector<NavMotionMode> log;
        FlyingWorld world;
        world.pSpace->setLogicCallbacks(new ModeLog(log));
        if (trip.interior)
            world.pSpace->impl().setWholeLevelInterior();
        // An overhang high enough for the tallest actor to pass under.
        NavCircleObstacle roof(*world.pSpace, 100.0f, 100.0f, 3.0f, 3.0f, 4.0f, MexTransform3d(), 0);
        // The roof exists in all rows and is only switched off in the open ones. Its circle of
        // radius 3 is centred on the flier's start.
        if (!trip.roofed)
            roof.setEnabled(false);
        NavMobileActor& bat = world.flier(100.0f, 100.0f);
        world.walkTo(bat, 100.0f + trip.length, 100.0f);
        world.frame(0.1);
        // The actor reports the mode that was chosen, its body the mode it is in. Without
        // animations there is no transition to separate the two.
        EXPECT_EQ(bat.motionMode(), trip.mode) << trip.what;
        EXPECT_EQ(bat.impl().currentMotionMode(), trip.mode) << trip.what << ": at once without animations";
        EXPECT_EQ(bat.impl().transition(), nullptr) << trip.what;
        const NavMovementPolicy& policy = bat.impl().movementPolicy();
        switch (trip.mode)
        {
        case NavMotionMode::HIGH_FLIGHT:
            EXPECT_NE(dynamic_cast<const NavHighFlightPolicy*>(&policy), nullptr) << trip.what;
            break;
        case NavMotionMode::LOW_FLIGHT:
            EXPECT_NE(dynamic_cast<const NavLowFlightPolicy*>(&policy), nullptr) << trip.what;
            break;
        case NavMotionMode::GROUND:
            EXPECT_NE(dynamic_cast<const NavWalkingPolicy*>(&policy), nullptr);
            break;
        }
        // One entry for a change of mode and none for staying on the ground, so a repeated report
        // would fail here as well.
        EXPECT_EQ(log, trip.mode == NavMotionMode::GROUND ? std::vector<NavMotionMode>{}
                                                          : std::vector<NavMotionMode>{trip.mode})
            << trip.what;
        world.frame(0.6);
        EXPECT_GT(bat.position().x(), 100.0f) << trip.what << ": on its way";
        // The actor goes before the roof and the space, which are destroyed at the end of the loop
        // body.
        world.actors.clear();
    }
}

TEST(NavFlyingTest, AHeldModeStandsAndAnIdleFlierLandsOnlyWhereItMay)
{
    FlyingWorld world;
    NavMobileActor& bat = world.flier(100.0f, 100.0f);
    // A trip of 30 in the open would be flown high if the chooser decided, so low flight shows
    // that the held mode wins.
    bat.holdMotionMode(NavMotionMode::LOW_FLIGHT);
    world.walkTo(bat, 130.0f, 100.0f);
    world.frame(0.1);
    EXPECT_EQ(bat.impl().currentMotionMode(), NavMotionMode::LOW_FLIGHT) << "held, not chosen";

    // Released and idle without a destination: it stays up unless its kind lands when idle.
    bat.releaseMotionMode();
    bat.cancelDestination();
    bat.setIdle(true);
    // Makes the chooser decide on the next frame; without it the test would have to wait for the
    // next regular decision.
    bat.impl().modeChooser()->reset();
    world.frame(0.2);
    EXPECT_EQ(bat.impl().currentMotionMode(), NavMotionMode::LOW_FLIGHT);

    bat.flyingMotion().landsWhenIdle = true;
    // Placed exactly under the hovering flier, on the spot it would land on.
    NavMobileActor& below = world.add(bat.position().x(), bat.position().y());
    bat.impl().modeChooser()->reset();
    world.frame(0.3);
    EXPECT_EQ(bat.impl().currentMotionMode(), NavMotionMode::LOW_FLIGHT) << "another actor stands below";
    below.entity().localTransform(MexTransform3d(MexPoint3d(150.0f, 150.0f, 0.0f)));
    below.synchroniseWithEntity();
    // There is no reset this time, so the jump from 0.3 to 1.4 has to cover the chooser's own wait
    // of about a second.
    world.frame(1.4);
    EXPECT_NE(bat.impl().transition(), nullptr) << "a second later, a free spot: coming down";
    world.frame(1.5);
    EXPECT_EQ(bat.impl().currentMotionMode(), NavMotionMode::GROUND);
    EXPECT_FLOAT_EQ(bat.impl().state().altitude, 0.0f);
}

TEST(NavFlyingTest, TakingOffPlaysTakeoffThenRisesToTheLiftAndFliesOnUpIntoTheHighBand)
{
    FlyingWorld world;
    NavMobileActor& bat = world.flier(100.0f, 100.0f, true);
    NavFlyingAnimator& wings = FlyingWorld::wings(bat);
    ASSERT_TRUE(wings.hasFlight());
    ASSERT_NEAR(wings.takeoffLift(), 1.0f, 1e-5f);
    // 100 away in the open, long enough for high flight.
    world.walkTo(bat, 200.0f, 100.0f);

    world.frame(0.5);
    const NavModeTransition* pTakeOff = bat.impl().transition();
    ASSERT_NE(pTakeOff, nullptr);
    EXPECT_EQ(pTakeOff->targetMode(), NavMotionMode::HIGH_FLIGHT);
    EXPECT_TRUE(pTakeOff->startedOnGround());
    // The transition aims at the lift of 1.0 and not at the high band; climbing to the band is
    // left to the flight that follows.
    EXPECT_NEAR(pTakeOff->targetHeight(), 1.0f, 1e-5f);
    EXPECT_DOUBLE_EQ(wings.phaseEnd(), 2.5) << "Takeoff from 0.5 for 2 s";
    EXPECT_EQ(bat.impl().currentAnimator(), &wings);

    EXPECT_TRUE(navActorIsBusy(bat.impl())) << "changing mode, it counts as busy to a blocked planner";
    // Stops before 2.5, when Takeoff ends: at 1.0, 1.5 and 2.0 the mode is still ground and the
    // place unchanged, although the chosen mode is already high flight.
    for (double t = 1.0; t < 2.5; t += 0.5)
    {
        world.frame(t);
        EXPECT_EQ(bat.impl().currentMotionMode(), NavMotionMode::GROUND) << t;
        EXPECT_EQ(bat.position(), MexPoint3d(100.0f, 100.0f, 0.0f)) << t << ": waiting on the ground";
    }
    // This frame covers the 0.5 s since 2.0. At a climb rate of 1 it adds 0.5 to the lift of 1.0,
    // which gives 1.5.
    world.frame(2.5);
    EXPECT_EQ(bat.impl().currentMotionMode(), NavMotionMode::HIGH_FLIGHT);
    EXPECT_EQ(bat.impl().transition(), nullptr);
    // Up to the lift, then on in the same step: half a second's climb.
    EXPECT_NEAR(bat.position().z(), 1.5f, 1e-5f);
    EXPECT_NEAR(bat.impl().state().altitude, 1.5f, 1e-5f);

    // Up to the middle of the high band (2 to 5), by at most the climb rate, and along.
    float height = bat.position().z();
    // Four seconds in steps of 0.1, so no step may rise by more than 0.1. The climb slows as it
    // nears the middle of the band at 3.5, hence a final height between 3.0 and 3.5.
    for (int frame = 1; frame <= 40; ++frame)
    {
        world.frame(2.5 + 0.1 * frame);
        EXPECT_GE(bat.position().z(), height - 1e-5f);
        EXPECT_LE(bat.position().z() - height, 0.1f + 1e-5f);
        height = bat.position().z();
    }
    EXPECT_GT(height, 3.0f);
    EXPECT_LE(height, 3.5f + 1e-4f);
    EXPECT_GT(bat.position().x(), 105.0f);
    EXPECT_EQ(bat.impl().entity()->globalTransform().position(), bat.position()) << "the entity follows";
}

TEST(NavFlyingTest, LandingWaitsForTheBankToComeBackToNought)
{
    FlyingWorld world;
    NavMobileActor& bat = world.flier(100.0f, 100.0f, true);
    NavFlyingAnimator& wings = FlyingWorld::wings(bat);
    // 2 selects low flight.
    bat.setMotionMode(2);
    // Exactly the take-off lift, the height at which a landing begins, so the wait seen below is
    // due to the bank and not to a descent.
    raise(bat, 1.0f);
    // Banked 0.3 into a turn.
    wings.setTargetBank(0.3f);
    const NavBodyState flying = bat.impl().state();
    // One update over 0.2 s is enough: at pi/2 a second it could turn 0.314, more than the 0.3
    // asked for.
    wings.update(flying, 0.2, flying, 0.0, bat.impl().motion());
    ASSERT_NEAR(wings.bank(), 0.3f, 1e-6f);

    bat.holdMotionMode(NavMotionMode::GROUND);
    double t = 0.0;
    double levelAt = -1.0;
    double landingAt = -1.0;
    // Records the first frame at which the wings are level and the first at which Land has been
    // scheduled. The 20 s limit ends the loop if the landing never finishes.
    while (bat.impl().currentMotionMode() != NavMotionMode::GROUND && t < 20.0)
    {
        world.frame(t += 0.05);
        // An exact comparison works because the last step back stops at 0 and does not overshoot
        // it.
        if (levelAt < 0.0 && wings.bank() == 0.0f)
            levelAt = t;
        // An end time other than 0 shows that Land has been scheduled. It starts no earlier than
        // the present frame, since it waits for the running flight animation.
        if (landingAt < 0.0 && wings.phaseEnd() != 0.0)
        {
            landingAt = t;
            EXPECT_GE(wings.phaseStart(), t) << "Land after the running flight";
        }
        if (landingAt < 0.0)
        {
            EXPECT_NEAR(bat.position().z(), 1.0f, 1e-5f) << t << ": held at the lift";
        }
    }
    // A step of 0.05 s takes off 0.0785, so 0.3 needs 3.8 steps, rounded up to four.
    EXPECT_NEAR(levelAt, 0.2, 1e-9) << "0.3 at pi/2 a second: four steps of 0.05";
    EXPECT_GT(landingAt, levelAt) << "the landing begins once level";
    EXPECT_EQ(bat.impl().currentMotionMode(), NavMotionMode::GROUND);
    // The body counts as being on the ground only when Land has played to its end.
    EXPECT_GE(t, wings.phaseEnd());
    EXPECT_EQ(bat.position().z(), 0.0f);
    EXPECT_EQ(bat.impl().state().altitude, 0.0f);
}

TEST(NavFlyingTest, BankingTurnRatesAndTheTurnLimitedSpeed)
{
    NavFlightData data;
    data.speed = 4.0f;
    const float most = data.maxBankAngle.asScalar();
    const float threshold = data.stopAndTurnThreshold.asScalar();
    struct Bank
    {
        double remaining;
        float bank;
        float speed;
    };
    // The bank grows with the share of the threshold still to turn, and takes the opposite sign to
    // the turn. The speed falls with the square of what is left: half the threshold gives half the
    // bank and 0.5 squared, a quarter of 4. The share stops at 0.99, so a little speed remains
    // even in the sharpest turn.
    const Bank banks[] = {
        // Beyond the stop-and-turn angle: 0.99 of the largest bank, (0.01)² of the speed.
        {3.0, -0.99f * most, 4.0f * 0.0001f},
        {-threshold / 2.0, 0.5f * most, 4.0f * 0.25f},
        {0.0, 0.0f, 4.0f},
    };
    for (const Bank& b : banks)
    {
        const NavFlyingPolicy::Banking banking = NavFlyingPolicy::banking(data, b.remaining);
        EXPECT_NEAR(banking.bank, b.bank, 1e-5f) << b.remaining;
        EXPECT_NEAR(banking.speed, b.speed, 1e-6f) << b.remaining;
    }

    FlyingWorld world;
    NavMobileActor& bat = world.flier(100.0f, 100.0f);
    const NavLowFlightPolicy policy;
    const float slowest = bat.flyingMotion().minTurnRate.asScalar();
    const float fastest = bat.flyingMotion().maxTurnRate.asScalar();
    // The rate rises evenly with the angle still to turn: the least at 0, the mean of both at half
    // the threshold, the most beyond it. The sign of the angle plays no part.
    EXPECT_FLOAT_EQ(policy.turnRateLimit(bat.impl(), 0.0), slowest);
    EXPECT_FLOAT_EQ(policy.turnRateLimit(bat.impl(), -threshold / 2.0), (slowest + fastest) / 2.0f);
    EXPECT_FLOAT_EQ(policy.turnRateLimit(bat.impl(), 3.0), fastest);

    // A first argument of 0 leaves no speed at all. The three calls after it have no turn to make,
    // one of almost half a circle, or a step of no time, and each of them returns the value that
    // means no limit.
    EXPECT_EQ(NavFlyingPolicy::turnLimitedSpeed(0.0f, 1.0f, 1.0, 0.1), 0.0f);
    EXPECT_EQ(NavFlyingPolicy::turnLimitedSpeed(2.0f, 1.0f, 0.0, 0.1), NavFlyingPolicy::noSpeedLimit);
    EXPECT_EQ(NavFlyingPolicy::turnLimitedSpeed(2.0f, 1.0f, kPi - 0.0001, 0.1), NavFlyingPolicy::noSpeedLimit);
    EXPECT_EQ(NavFlyingPolicy::turnLimitedSpeed(2.0f, 1.0f, 1.0, 0.0), NavFlyingPolicy::noSpeedLimit);
    // A rate of 1 for 0.1 s turns 0.1 in a step, and 0.05 is half of that. The result is about
    // 1.0008, and the negative rate passed in gives the same as a positive one.
    const double expected = 2.0 * std::sin(0.05) / std::sin(kPi / 2.0 + 0.05) / 0.1;
    EXPECT_NEAR(NavFlyingPolicy::turnLimitedSpeed(2.0f, -1.0f, kPi / 2.0, 0.1), expected, 1e-5);
}

TEST(NavFlyingTest, TheCruiseBandIsApproachedFasterFromFartherAndNotAtItsMiddle)
{
    // The low band 0 to 0.5 (half 0.25), climb rate 1, steps of 0.1 s.
    struct Case
    {
        float height;
        float change;
    };
    // The change is the climb rate times 0.9 of the relative distance from the middle plus 0.1,
    // over the step. At 0.125 the relative distance is 0.125 / 0.25 = 0.5, so 0.55 x 0.1 = 0.055.
    // Beyond the band it is capped at 1, the full rate. At 0.249 the formula gives about 0.0104,
    // more than the 0.001 left, so the smaller value counts.
    const Case cases[] = {
        {0.25f, 0.0f},     // the middle
        {0.25005f, 0.0f},  // within 0.0001
        {-1.0f, 0.1f},     // far below: the full rate
        {0.125f, 0.055f},  // 0.125 below: 0.9 x 0.5 + 0.1 of the rate
        {0.249f, 0.001f},  // just below: no more than the way to the middle
        {0.375f, -0.055f}, // the same above
        {3.0f, -0.1f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NavFlyingPolicy::bandApproach(0.0f, 0.5f, 1.0f, c.height, 0.1), c.change, 1e-5f) << c.height;
    // Half of a band without width is 0, which cannot serve as a divisor. The full rate applies.
    EXPECT_NEAR(NavFlyingPolicy::bandApproach(2.0f, 2.0f, 1.0f, 1.0f, 0.1), 0.1f, 1e-6f) << "a band of no width";

    // A low flier at the middle of its band flies level.
    FlyingWorld world;
    NavMobileActor& bat = world.flier(100.0f, 100.0f);
    // Held, because the chooser would take a trip of 40 high and the height would not stay put.
    bat.holdMotionMode(NavMotionMode::LOW_FLIGHT);
    bat.setMotionMode(2);
    raise(bat, 0.25f);
    world.walkTo(bat, 140.0f, 100.0f);
    for (int frame = 1; frame <= 10; ++frame)
    {
        world.frame(0.1 * frame);
        EXPECT_FLOAT_EQ(bat.position().z(), 0.25f) << frame;
    }
    // Ten frames of 0.1 s at 2 a second make 2.
    EXPECT_NEAR(bat.position().x(), 102.0f, 1e-3f) << "at the flight speed of 2";
    EXPECT_FLOAT_EQ(bat.impl().state().altitude, 0.25f);
}

TEST(NavFlyingTest, AHighFlierClimbsOverWhatItMayFlyOverAndStopsShortOfWhatItMayNot)
{
    FlyingWorld world;
    NavMobileActor& bat = world.flier(100.0f, 100.0f);
    bat.holdMotionMode(NavMotionMode::HIGH_FLIGHT);
    bat.setMotionMode(1);
    // The middle of the high band, so any climb from here on is due to the tower.
    raise(bat, 3.5f);
    // The bit matches the tower's attributes, which is what lets the flier pass over it.
    bat.flyingMotion().flyOverAttributes = 0b100;
    // A tower it may fly over, 6 high, 5 ahead.
    NavCircleObstacle tower(*world.pSpace, 106.0f, 100.0f, 1.0f, 0.0f, 6.0f, MexTransform3d(), 0b100);
    world.walkTo(bat, 140.0f, 100.0f);
    float height = bat.position().z();
    for (int frame = 1; frame <= 40 && bat.position().x() < 107.0f; ++frame)
    {
        world.frame(0.1 * frame);
        height = std::max(height, bat.position().z());
        // The tower spans x from 105 to 107, and the extra 0.5 at both ends is the flier's
        // clearance: it has to be at full height before its edge reaches the tower.
        if (bat.position().x() > 104.5f && bat.position().x() < 107.5f)
        {
            EXPECT_GE(bat.position().z(), 6.0f) << "over the tower at x " << bat.position().x();
        }
    }
    // Makes sure the flier got as far as the tower; otherwise the check inside the loop might
    // never have run.
    EXPECT_GT(bat.position().x(), 105.0f);
    EXPECT_GE(height, 6.0f);

    // A tower it may not fly over is never entered: the flier goes round it.
    FlyingWorld walled;
    NavMobileActor& other = walled.flier(100.0f, 100.0f);
    other.holdMotionMode(NavMotionMode::HIGH_FLIGHT);
    other.setMotionMode(1);
    raise(other, 3.5f);
    // The obstacle has no attribute bits, and at 50 it is far above the high band.
    NavCircleObstacle wall(*walled.pSpace, 104.0f, 100.0f, 1.0f, 0.0f, 50.0f, MexTransform3d(), 0);
    walled.walkTo(other, 140.0f, 100.0f);
    for (int frame = 1; frame <= 60; ++frame)
    {
        walled.frame(0.1 * frame);
        const float dx = other.position().x() - 104.0f;
        const float dy = other.position().y() - 100.0f;
        // The distance is measured in the plane only, so being above the obstacle would not count
        // as clear of it.
        EXPECT_GE(std::sqrt(dx * dx + dy * dy), 1.0f + other.clearance() - 1e-3f) << "frame " << frame;
        EXPECT_LT(other.position().z(), 50.0f) << "not over it";
    }
    EXPECT_GT(other.position().x(), 105.0f) << "past it";
}

TEST(NavFlyingTest, SettingTheModeDropsATransitionInProgress)
{
    FlyingWorld world;
    NavMobileActor& bat = world.flier(100.0f, 100.0f, true);
    world.walkTo(bat, 200.0f, 100.0f);
    // One frame is enough to begin the take-off, and with animations it is still running.
    world.frame(0.5);
    ASSERT_NE(bat.impl().transition(), nullptr);
    std::ostringstream out;
    out << *bat.impl().transition();
    EXPECT_NE(out.str().find("from the ground"), std::string::npos) << out.str();

    // Set directly, the mode applies at once, without waiting for Takeoff to end. The chosen mode
    // changes along with the current one, so the earlier choice of high flight does not linger.
    bat.setMotionMode(2);
    EXPECT_EQ(bat.impl().transition(), nullptr);
    EXPECT_EQ(bat.impl().currentMotionMode(), NavMotionMode::LOW_FLIGHT);
    EXPECT_EQ(bat.motionMode(), NavMotionMode::LOW_FLIGHT) << "the chooser follows";
}
