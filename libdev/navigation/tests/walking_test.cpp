// Walking: the length of a frame's step against what lies ahead, turning on the spot, the pose on
// slopes, and the walk animator's choice and scrubbing of the five walking animations.
#include "navigation/tests/stepfixture.hpp"
#include "navigation/tests/animationfixture.hpp"

#include "navigation/bodystate.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/motionslot.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/movementpolicy.hpp"
#include "navigation/walkanimator.hpp"
#include "navigation/walkinganimator.hpp"
#include "navigation/walkingpolicy.hpp"
#include "navigation/walkingpose.hpp"

#include "maths/vec3.hpp"
#include "world/manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using navtest::ActorWorld;
using navtest::flatSpace;
using navtest::StepWorld;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;

// Sets the heading alone and leaves the other fields of NavTurnResult at their defaults, so a test
// that needs an angle or a remaining turn has to fill it in afterwards.
NavTurnResult straightOn(const MexVec2& heading)
{
    NavTurnResult turn;
    turn.heading = heading;
    return turn;
}
} // namespace

TEST(NavWalkingPolicyTest, TheStepSlowsTowardsWhatLiesAheadAndStopsShortOfIt)
{
    // Speed 2.0, dt 0.1, allowed 10: the step is 0.2 and the sweep reaches 2.0; the blocker is a
    // standing actor whose disc the walker's disc first touches at the contact distance.
    struct Case
    {
        float contact;
        float step;
    };
    // A contact of -1 stands for no blocker at all. Contact at 2.0, the very end of the sweep,
    // costs nothing, and contact at half of it takes only a quarter off the step, 0.15 instead of
    // 0.2. At 0.005 the walker is as good as touching and the step is exactly 0.
    for (const Case& c : {Case{-1.0f, 0.2f}, Case{1.0f, 0.15f}, Case{2.0f, 0.2f}, Case{0.005f, 0.0f}})
    {
        ActorWorld world(flatSpace());
        NavMobileActor& walker = world.add(100.0f, 100.0f);
        walker.setSpeed(2.0f);
        // The extra 1.0 is the sum of the two disc radii: with the centres 1.0 + contact apart,
        // the walker's disc travels the contact distance before the two touch.
        if (c.contact >= 0.0f)
            world.add(100.0f + 1.0f + c.contact, 100.0f);
        const float step = NavWalkingPolicy::stepLength(walker.impl(), MexVec2(1.0f, 0.0f),
                                                        straightOn(MexVec2(1.0f, 0.0f)), 10.0f, 10.0f, 0.1);
        EXPECT_NEAR(step, c.step, 1e-5f) << "contact at " << c.contact;
    }
}

TEST(NavWalkingPolicyTest, AStandingWalkerTurnsOnTheSpotUntilFiveDegreesAreLeft)
{
    StepWorld world;
    NavMobileActor& walker = world.add(100.0f, 100.0f);
    NavMobileActorImpl& body = walker.impl();
    const float angle = 30.0f * kPi / 180.0f;
    // The goal lies 10 away at 30 degrees from the walker's facing along +x, well beyond the 5
    // degrees at which it may start walking.
    world.walkTo(walker, 100.0f + 10.0f * std::cos(angle), 100.0f + 10.0f * std::sin(angle));

    int turning = 0;
    for (int frame = 1; frame <= 30; ++frame)
    {
        // frame() takes the absolute world time, so these are steps of 1/30 s over at most one
        // second.
        world.frame(frame / 30.0);
        // A null turn means that this frame finished turning on the spot. The break comes before
        // the count and the checks, because in this frame the walker already has speed and has
        // left x = 100.
        if (!body.motion().turn())
            break;
        ++turning;
        EXPECT_EQ(body.state().speed, 0.0f) << "frame " << frame;
        EXPECT_FLOAT_EQ(walker.position().x(), 100.0f) << "frame " << frame;
    }
    // Without this lower bound the test would also pass if the walker never turned on the spot and
    // the loop ended in its first frame.
    EXPECT_GT(turning, 3);
    // The frame that left 5 degrees or less walks on while it turns.
    EXPECT_EQ(body.motion().turn(), nullptr);
    EXPECT_GT(body.state().speed, 0.0f);
    EXPECT_GT(walker.position().x(), 100.0f);
    // The goal's angle less the heading's. It has to be above 0, so the turn has not overshot, and
    // at most 5 degrees.
    const float left = angle - std::atan2(body.heading().y(), body.heading().x());
    EXPECT_GT(left, 0.0f);
    EXPECT_LE(left, 5.0f * kPi / 180.0f);
}

TEST(NavWalkingPolicyTest, AStepUnderAThousandthNeverMovesTheBody)
{
    ActorWorld world(flatSpace());
    NavMobileActorImpl& body = world.add(100.0f, 100.0f).impl();
    // The speed starts at 1 so that the 0 expected below proves that move() wrote it and did not
    // merely leave it alone.
    body.state().speed = 1.0f;
    NavWalkingPolicy::move(body, straightOn(MexVec2(1.0f, 0.0f)), 0.0009f, 1.0, 0.1);
    EXPECT_EQ(body.state().speed, 0.0f);
    EXPECT_EQ(body.position().x(), 100.0f);
    // A step of 0.05 in 0.1 s gives the speed 0.5: the stored speed follows from the distance
    // really walked, not from the value held before.
    NavWalkingPolicy::move(body, straightOn(MexVec2(1.0f, 0.0f)), 0.05f, 1.1, 0.1);
    EXPECT_FLOAT_EQ(body.state().speed, 0.5f);
    EXPECT_FLOAT_EQ(body.position().x(), 100.05f);
}

TEST(NavWalkingPoseTest, SlopesScaleTheSpeedAndStylesPoseTheEntity)
{
    ActorWorld world(flatSpace());
    NavMobileActorImpl& body = world.add(100.0f, 100.0f).impl();
    // The factors apply in proportion to the sine of the slope. Uphill at sine 0.3 gives 1 - 0.3 *
    // (1 - 0.5) = 0.85, downhill 1 + 0.3 * (1.2 - 1) = 1.06, and level ground leaves 1.
    body.uphillFactor(0.5f);
    body.downhillFactor(1.2f);
    struct Case
    {
        float nx;
        float factor;
    };
    // Heading along x: a normal leaning back (-x) is an uphill of sine -nx.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{-0.3f, 0.85f}, Case{0.3f, 1.06f}})
    {
        // A fresh copy of the body's state per case, so that no slope factor carries over from the
        // case before.
        NavBodyState pose = body.state();
        pose.heading.set(1.0f, 0.0f);
        // The z component is computed from nx to keep the normal at unit length; otherwise -nx
        // would not be the sine of the slope.
        applyWalkingPose(body, pose, MexVec3(c.nx, 0.0f, std::sqrt(1.0f - c.nx * c.nx)));
        EXPECT_NEAR(pose.slopeFactor, c.factor, 1e-5f) << "normal x " << c.nx;
    }

    const MexVec3 slope(-0.3f, 0.0f, std::sqrt(0.91f));
    NavBodyState pose = body.state();
    // The height 2.0 is set in the pose alone. Finding it on the entity further down shows that
    // applyWalkingPose() hands the position over along with the orientation.
    pose.position = MexPoint3d(100.0f, 100.0f, 2.0f);
    MexVec3 z;
    body.walkStyle(0);
    applyWalkingPose(body, pose, slope);
    body.entity()->globalTransform().zBasis(z);
    EXPECT_FLOAT_EQ(z.z(), 1.0f) << "upright";
    EXPECT_FLOAT_EQ(body.entity()->globalTransform().position().z(), 2.0f);
    body.walkStyle(1);
    applyWalkingPose(body, pose, slope);
    body.entity()->globalTransform().zBasis(z);
    EXPECT_NEAR(z.x(), -0.3f, 1e-5f) << "flat on the terrain";
    // Here the forward axis is checked instead of the up axis. Perpendicular to the normal (-0.3,
    // 0, 0.954) and heading along x, it is (0.954, 0, 0.3), so its z is the sine of the slope.
    body.walkStyle(2);
    applyWalkingPose(body, pose, slope);
    MexVec3 x;
    body.entity()->globalTransform().xBasis(x);
    EXPECT_NEAR(x.z(), 0.3f, 1e-5f) << "tilted forwards up the slope";
}

TEST(NavWalkingPoseTest, AWantedDirectionBehindGivesNoStep)
{
    ActorWorld world(flatSpace());
    NavMobileActorImpl& body = world.add(100.0f, 100.0f).impl();
    NavTurnResult turn = straightOn(MexVec2(1.0f, 0.0f));
    // The turn has barely begun: of a half circle, 0.05 is done. The wanted direction (-1, 0) is
    // straight behind the heading, where a step forward would lead away from the goal.
    turn.angle = std::numbers::pi;
    turn.remaining = std::numbers::pi - 0.05;
    float step = 0.1f;
    limitStepForTurn(body, MexVec2(-1.0f, 0.0f), turn, 5.0f, 0.1, step);
    EXPECT_EQ(step, 0.0f);

    // Ahead but turning: the step shrinks to what still lets the turn end on the goal's line.
    turn.remaining = 0.5;
    // The step is passed by reference and cut in place, so it has to be set again after the call
    // above brought it to 0.
    step = 0.5f;
    limitStepForTurn(body, MexVec2(std::cos(0.5f), std::sin(0.5f)), turn, 1.0f, 0.1, step);
    // The goal is at distance 1 and angle 0.5. After a step s along x it is seen at the angle
    // whose tangent is sin 0.5 / (cos 0.5 - s). Setting that angle to 0.5 + half, with half about
    // 0.079, gives s of about 0.143, well below the 0.5 offered.
    const double half = 0.5 * kPi * 0.1 * 0.5;
    EXPECT_NEAR(step, std::cos(0.5) - std::sin(0.5) / std::tan(0.5 + half), 1e-5);
}

namespace
{
// An entity with the five animations the walk animator looks up by name. Pointers are kept for the
// three that the tests compare with current(). The root is declared before the entity because
// members are initialised in order of declaration and the entity's constructor takes the root's
// address.
struct WalkModel
{
    WalkModel()
    {
        // The lengths differ on purpose: a phase times the wrong animation's length gives a wrong
        // stored time, for instance 0.5 * 0.8 = 0.4 for a turn.
        pStand = navtest::addAnimation(entity, "Stand", 2.0);
        navtest::addAnimation(entity, "WalkLeft", 1.0);
        pWalkRight = navtest::addAnimation(entity, "WalkRight", 1.0);
        pTurnLeft = navtest::addAnimation(entity, "TurnLeft", 0.8);
        navtest::addAnimation(entity, "TurnRight", 0.8);
    }

    NavBodyState at(float x, float speed) const
    {
        NavBodyState state(MexPoint3d(x, 0.0f, 0.0f), speed);
        return state;
    }

    W4dRoot root{1};
    W4dEntity& entity = *new W4dEntity(&root, MexTransform3d());
    W4dEntityAnimation* pStand;
    W4dEntityAnimation* pWalkRight;
    W4dEntityAnimation* pTurnLeft;
};
} // namespace

TEST(NavWalkAnimatorTest, WalkingAdvancesByDistanceOverStride)
{
    WalkModel model;
    NavWalkAnimator animator(&model.entity, 2.0f);
    ASSERT_TRUE(animator.valid());
    NavMotionSlot slot;
    W4dManager::instance().setTime(3.0);
    // The body is 5 from the start point passed in and the stride is 2, which makes 2.5 strides.
    // "WalkRight" lasts 1.0, so phase 0.5 is also time 0.5.
    animator.update(model.at(5.0f, 1.0f), 3.0, MexPoint3d(0.0f, 0.0f, 0.0f), 2.0, slot);
    EXPECT_EQ(animator.mode(), NavWalkAnimator::WALKING);
    EXPECT_EQ(animator.current(), model.pWalkRight);
    EXPECT_FLOAT_EQ(animator.phase(), 0.5f) << "2.5 strides, the whole ones dropped";
    // The walk's plans read the animator's stored time, whatever the clock says.
    EXPECT_DOUBLE_EQ(animator.timeSource().time(), 0.5);
    EXPECT_NEAR(navtest::shownAt(model.entity, 3.0).x(), 0.5f, 1e-5f);
    EXPECT_NEAR(navtest::shownAt(model.entity, 500.0).x(), 0.5f, 1e-5f);

    // Standing again: the walk is cleared and "Stand" starts at phase 0.
    animator.update(model.at(5.0f, 0.0f), 3.1, MexPoint3d(5.0f, 0.0f, 0.0f), 3.0, slot);
    EXPECT_EQ(animator.mode(), NavWalkAnimator::STANDING);
    EXPECT_EQ(animator.current(), model.pStand);
    EXPECT_EQ(animator.phase(), 0.0f);
    EXPECT_NEAR(navtest::shownAt(model.entity, 3.1).x(), 0.0f, 1e-5f);
}

TEST(NavWalkAnimatorTest, TurnsShowTheShareDoneOrWalkThroughSmallOnes)
{
    WalkModel model;
    NavWalkAnimator animator(&model.entity, 2.0f);
    NavMotionSlot slot;
    // A turn of -2 with -1 left is half done, hence phase 0.5, and 0.5 * 0.8 s gives the stored
    // time 0.4. The negative sign selects the left turn.
    slot.updateTurn(-2.0f, -1.0f);
    animator.update(model.at(0.0f, 0.0f), 1.0, MexPoint3d(), 0.9, slot);
    EXPECT_EQ(animator.current(), model.pTurnLeft) << "beyond the threshold of pi/2, to the left";
    EXPECT_FLOAT_EQ(animator.phase(), 0.5f);
    EXPECT_DOUBLE_EQ(animator.timeSource().time(), 0.4);

    NavMotionSlot small;
    small.updateTurn(0.5f, 0.3f);
    // The numbers tell the possible sources apart: 0.25 s of a 1.0 s walk is 0.25, while the share
    // of the turn done would give 0.4 and the distance 3 over the stride 2 would give 0.5.
    animator.update(model.at(3.0f, 0.0f), 1.25, MexPoint3d(), 1.0, small);
    EXPECT_EQ(animator.current(), model.pWalkRight) << "a small turn is walked through";
    EXPECT_FLOAT_EQ(animator.phase(), 0.25f) << "by time, not by distance";
}

TEST(NavWalkAnimatorTest, AModelWithoutAllFiveAnimationsIsLeftAlone)
{
    W4dRoot root{1};
    W4dEntity& entity = *new W4dEntity(&root, MexTransform3d());
    navtest::addAnimation(entity, "Stand", 1.0);
    navtest::addAnimation(entity, "WalkLeft", 1.0);
    NavWalkAnimator animator(&entity, 1.0f);
    EXPECT_FALSE(animator.valid());
    NavMotionSlot slot;
    // Position and speed would call for walking in a complete model. Here update() must return
    // without choosing an animation or giving the entity a motion plan.
    animator.update(NavBodyState(MexPoint3d(3.0f, 0.0f, 0.0f), 1.0f), 1.0, MexPoint3d(), 0.0, slot);
    EXPECT_EQ(animator.current(), nullptr);
    EXPECT_FALSE(entity.entityPlan().hasMotionPlan());
}

TEST(NavWalkAnimatorTest, AZeroStrideOrLengthNeverHangsTheScrub)
{
    W4dRoot root{1};
    W4dEntity& entity = *new W4dEntity(&root, MexTransform3d());
    // All the lengths are 0, and so is the stride below, so both the division by the stride and
    // the one by an animation's length have a zero divisor. The phase has to stay at 0 rather than
    // become infinite or NaN.
    for (const char* name : {"Stand", "WalkLeft", "WalkRight", "TurnLeft", "TurnRight"})
        navtest::addAnimation(entity, name, 0.0);
    NavWalkAnimator animator(&entity, 0.0f);
    NavMotionSlot slot;
    animator.update(NavBodyState(MexPoint3d(3.0f, 0.0f, 0.0f), 1.0f), 1.0, MexPoint3d(), 0.0, slot);
    EXPECT_EQ(animator.phase(), 0.0f);
    slot.updateTurn(0.2f, 0.1f);
    animator.update(NavBodyState(MexPoint3d(3.0f, 0.0f, 0.0f), 1.0f), 2.0, MexPoint3d(), 1.0, slot);
    EXPECT_EQ(animator.phase(), 0.0f);
}

TEST(NavWalkingAnimatorTest, TheBodysWalkDrivesTheGroundAnimator)
{
    StepWorld world;
    NavMobileActor& walker = world.add(100.0f, 100.0f);
    WalkModel model;
    // The animations go onto the walker's own entity before the animator is built on it; model is
    // a second entity that serves as the target of the copy below.
    for (const char* name : {"Stand", "WalkLeft", "WalkRight", "TurnLeft", "TurnRight"})
        navtest::addAnimation(*walker.impl().entity(), name, 1.0);
    auto* pAnimator = new NavWalkingAnimator(walker.impl().entity(), 1.0f);
    walker.setGroundMover(pAnimator);
    world.walkTo(walker, 110.0f, 100.0f);
    // A quarter of a second moves the walker 0.25, and with a stride of 1 the same 0.25 comes back
    // as the phase.
    world.frame(0.25);
    EXPECT_FLOAT_EQ(walker.position().x(), 100.25f);
    EXPECT_EQ(pAnimator->walkAnimator().mode(), NavWalkAnimator::WALKING);
    EXPECT_FLOAT_EQ(pAnimator->walkAnimator().phase(), 0.25f);

    // copyFor() returns a raw pointer that the caller has to delete, hence the unique_ptr. The
    // static_cast does no check at run time and relies on the copy having the type of its source.
    std::unique_ptr<NavLocomotionAnimator> pCopy(pAnimator->copyFor(&model.entity));
    const auto& copy = static_cast<NavWalkingAnimator&>(*pCopy).walkAnimator();
    EXPECT_TRUE(copy.valid());
    EXPECT_EQ(copy.turnThreshold(), 0.0f);
    EXPECT_EQ(&copy.entity(), &model.entity);

    pAnimator->stop();
    EXPECT_FALSE(walker.impl().entity()->entityPlan().hasMotionPlan());
}

TEST(NavWalkingPolicyTest, AWalkerAcrossFluidsStandsOnThePondAndTheOthersWadeBeneath)
{
    StepWorld world;
    constexpr std::uint32_t water = 1u << 10;
    // The water bit is declared a fluid before the pond that carries it is built.
    world.pSpace->setFluidAttributes(water);
    const NavCircleObstacle pond(*world.pSpace, 110.0f, 100.0f, 5.0f, 0.0f, 0.8f, MexTransform3d(), water);
    NavMobileActor& skater = world.add(108.0f, 100.0f);
    NavMobileActor& wader = world.add(108.0f, 104.0f);
    for (NavMobileActor* pActor : {&skater, &wader})
        pActor->setAttributes(water);
    skater.setWalksAcrossFluids(true);
    world.walkTo(skater, 120.0f, 100.0f);
    world.walkTo(wader, 120.0f, 104.0f);
    // Both start inside the pond of radius 5, the skater 2 from its centre and the wader about
    // 4.5, and both are still in it after half a second. The heights therefore differ through the
    // setting alone: the pond's top at 0.8 against the ground at 0.
    world.frame(0.5);
    EXPECT_GT(skater.position().x(), 108.0f);
    EXPECT_FLOAT_EQ(skater.position().z(), 0.8f);
    EXPECT_GT(wader.position().x(), 108.0f);
    EXPECT_FLOAT_EQ(wader.position().z(), 0.0f);
}
