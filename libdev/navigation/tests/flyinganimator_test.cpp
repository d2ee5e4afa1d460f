// The flying animator: take-off and landing animations, the bank joint rolled towards the bank
// asked for, and the hip's lift between the end of "Takeoff" and the start of "Fly".
#include "navigation/tests/animationfixture.hpp"

#include "navigation/bodystate.hpp"
#include "navigation/flyinganimator.hpp"
#include "navigation/motionslot.hpp"

#include "maths/eulerangles.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace
{
// Builds a small composite model whose animations have known lengths and heights, and drives a
// NavFlyingAnimator over it by hand. An update gets the current state and time, the previous state
// and time, and the flier's motion slot, so a take-off or landing begins where the mode differs
// between the two states. The world clock is shared through W4dManager, so each test sets it
// before building its models.
constexpr float kPi = std::numbers::pi_v<float>;

// A flier: its body a composite with a "hip" link 0.3 above it and a "bank" link; "Takeoff"
// (2 s) holds it 1.5 up, "Fly" (1 s) 0.5 up, "Land" (3 s) on the ground.
struct Flier
{
    explicit Flier(bool withLand = true)
    {
        pHip = new W4dEntity(nullptr, MexTransform3d(MexPoint3d(0.0f, 0.0f, 0.3f)));
        pHip->name("hip");
        pBank = new W4dEntity(nullptr, MexTransform3d(MexPoint3d(0.2f, 0.0f, 0.6f)));
        pBank->name("bank");
        W4dEntity::Entities parts;
        parts.push_back(pHip);
        parts.push_back(pBank);
        body.makeComposite(parts);
        navtest::addAnimation(body, "Takeoff", 2.0, 1.5f);
        navtest::addAnimation(body, "Fly", 1.0, 0.5f);
        if (withLand)
            navtest::addAnimation(body, "Land", 3.0);
    }

    // Takes a plain integer so that NavMotionMode values and the animator's own takingOff and
    // landing go through the same cast.
    NavBodyState state(std::int32_t mode) const
    {
        NavBodyState s(MexPoint3d(), 1.0f);
        s.motionMode = static_cast<NavMotionMode>(mode);
        return s;
    }

    // Declared before body, which is initialised with its address.
    W4dRoot root{1};
    W4dEntity& body = *new W4dEntity(&root, MexTransform3d());
    W4dEntity* pHip;
    W4dEntity* pBank;
    NavMotionSlot slot;
};

constexpr std::int32_t high = static_cast<std::int32_t>(NavMotionMode::HIGH_FLIGHT);
} // namespace

TEST(NavFlyingAnimatorTest, TheBankGrowsByPiOver120AStepAndComesBackToTheRestPose)
{
    W4dManager::instance().setTime(0.0);
    Flier flier;
    NavFlyingAnimator animator(&flier.body);
    ASSERT_TRUE(animator.hasFlight());
    ASSERT_EQ(animator.bankJoint(), flier.pBank);
    const MexTransform3d rest = flier.pBank->localTransform();
    animator.setTargetBank(0.3f);
    double t = 0.0;
    int steps = 0;
    // The bank moves at most pi / 120, about 0.0262, an update: eleven give 0.288 and the twelfth
    // covers the remaining 0.012, ending on 0.3 itself, which the exact comparison relies on. The
    // cap of 20 ends the loop if the target is never hit.
    while (animator.bank() != 0.3f && steps < 20)
    {
        animator.update(flier.state(high), t + 1.0 / 60.0, flier.state(high), t, flier.slot);
        t += 1.0 / 60.0;
        if (++steps < 12)
        {
            EXPECT_NEAR(animator.bank(), steps * kPi / 120.0f, 1e-5f) << "step " << steps;
        }
    }
    EXPECT_EQ(steps, 12);
    MexEulerAngles rolled;
    flier.pBank->localTransform().rotation(rolled);
    EXPECT_NEAR(rolled.roll().asScalar(), 0.3f, 1e-5f);
    EXPECT_EQ(flier.pBank->localTransform().position(), rest.position());

    animator.setTargetBank(0.0f);
    for (int step = 0; step < 12; ++step, t += 1.0 / 60.0)
        animator.update(flier.state(high), t + 1.0 / 60.0, flier.state(high), t, flier.slot);
    EXPECT_EQ(animator.bank(), 0.0f);
    EXPECT_TRUE(flier.pBank->localTransform() == rest) << "the saved pose exactly";
}

TEST(NavFlyingAnimatorTest, TakingOffPlaysTakeoffThenFliesAndLandingWaitsForTheFlightToEnd)
{
    W4dManager::instance().setTime(1.0);
    Flier flier;
    NavFlyingAnimator animator(&flier.body);
    EXPECT_NEAR(animator.takeoffLift(), 1.0f, 1e-5f) << "the hip 1.5 + 0.3 up, then 0.5 + 0.3";

    // The mode changes at 1.0, so the two-second "Takeoff" fills the phase from 1.0 to 3.0 and
    // "Fly" follows.
    animator.update(flier.state(NavFlyingAnimator::takingOff), 1.0, flier.state(0), 0.9, flier.slot);
    EXPECT_EQ(animator.phaseStart(), 1.0);
    EXPECT_EQ(animator.phaseEnd(), 3.0);
    EXPECT_NEAR(navtest::shownAt(flier.body, 2.0).z(), 1.5f, 1e-5f) << "taking off";
    EXPECT_NEAR(navtest::shownAt(flier.body, 3.5).z(), 0.5f, 1e-5f) << "flying";
    // 1003.25 is 1000 whole "Fly" cycles and a quarter after 3.0, so x is 0.25 again instead of
    // growing with the cycles.
    EXPECT_NEAR(navtest::shownAt(flier.body, 1003.25).x(), 0.25f, 1e-4f) << "flying over and over";

    // Read before landing is requested, since the landing phase has to begin at this time,
    // whatever time is passed to update; "Land" then adds its 3 seconds.
    const double running = flier.body.endTime(NavFlyingAnimator::animationId);
    EXPECT_GE(running, 3.0);
    animator.update(flier.state(NavFlyingAnimator::landing), 5.0, flier.state(high), 4.9, flier.slot);
    EXPECT_DOUBLE_EQ(animator.phaseStart(), running) << "once the running animations end";
    EXPECT_DOUBLE_EQ(animator.phaseEnd(), animator.phaseStart() + 3.0);

    animator.stop();
    EXPECT_FALSE(flier.body.entityPlan().hasMotionPlan());
    EXPECT_EQ(animator.targetBank(), 0.0f);
    // restart takes no time argument and flies from the world clock, so the clock is moved first.
    W4dManager::instance().setTime(8.0);
    animator.restart();
    EXPECT_EQ(animator.phaseEnd(), 0.0);
    EXPECT_NEAR(navtest::shownAt(flier.body, 8.5).z(), 0.5f, 1e-5f) << "flying from the world time";

    Flier other;
    std::unique_ptr<NavLocomotionAnimator> pCopy(animator.copyFor(&other.body));
    auto& copy = static_cast<NavFlyingAnimator&>(*pCopy);
    EXPECT_TRUE(copy.hasFlight());
    EXPECT_EQ(copy.takeoffLift(), animator.takeoffLift());
    // The copy rolls the bank link of the body it was given, not the source animator's.
    EXPECT_EQ(copy.bankJoint(), other.pBank);
}

TEST(NavFlyingAnimatorTest, AModelWithoutLandNeitherPlaysNorBanks)
{
    W4dManager::instance().setTime(0.0);
    Flier flier(false);
    NavFlyingAnimator animator(&flier.body);
    EXPECT_FALSE(animator.hasFlight());
    EXPECT_EQ(animator.takeoffLift(), 0.0f);
    animator.setTargetBank(0.3f);
    animator.update(flier.state(NavFlyingAnimator::takingOff), 1.0, flier.state(0), 0.9, flier.slot);
    // With a bank of 0.3 asked for, this step in high flight would turn the joint if hasFlight
    // were true; here the bank stays 0.
    animator.update(flier.state(high), 1.1, flier.state(high), 1.0, flier.slot);
    EXPECT_EQ(animator.bank(), 0.0f);
    EXPECT_FALSE(flier.body.entityPlan().hasMotionPlan());
}
