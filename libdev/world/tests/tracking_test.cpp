// Tracking plans (the short way round, at a limited speed, frozen time, the aim point), world-
// coordinate plans under a moving parent, both stored and read back, and the entity behind the
// transform-target interface.
#include "world/tests/worldfixture.hpp"

#include "maths/eulerangles.hpp"
#include "motion/linearmotionplan.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/entitytransformtarget.hpp"
#include "world/globalplanadaptor.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/tracktargetplan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using w4dtest::at;
using w4dtest::BoxObject;

namespace
{
const double FOREVER = std::numeric_limits<double>::infinity();

MexTransform3d turnedBy(float azimuth)
{
    return MexTransform3d(MexEulerAngles(azimuth, 0.0f, 0.0f));
}

// The angle comes back within half a turn of zero, so a turn of 3.2 reads as 3.2 - 2 pi, about
// -3.083.
float azimuthOf(const MexTransform3d& transform)
{
    MexEulerAngles angles;
    transform.rotation(angles);
    return angles.azimuth().asScalar();
}

// The same world transform at every time.
class FixedPlan : public PhysMotionPlan
{
public:
    explicit FixedPlan(const MexTransform3d& transform) : PhysMotionPlan(10.0), transform_(transform) {}
    void transform(const double&, MexTransform3d* pResult) const override { *pResult = transform_; }

private:
    MexTransform3d transform_;
};

// A link at the origin turned to azimuth 3.0 about z, watching a box at azimuth -3.0.
struct Turret
{
    // The short way from 3.0 to -3.0 leads up through pi and measures 2 pi - 6, about 0.283 rad,
    // against 6 rad back through zero. The shared manager is unfrozen and its clock reset first,
    // whatever the test before left behind.
    explicit Turret(float speed)
    {
        W4dManager::instance().unfreeze();
        W4dManager::instance().setTime(0.0);
        pLink = new W4dEntity(&root, turnedBy(3.0f));
        pTarget = new W4dEntity(&root, at(10.0f * std::cos(-3.0f), 10.0f * std::sin(-3.0f), 0.0f));
        pTarget->physicalObject(new BoxObject());
        pPlan = new W4dTrackTargetPlan(pLink, pTarget, MexTransform3d(), W4dTrackTargetPlan::Z_AXIS,
                                       W4dTrackTargetPlan::X_AXIS, speed, FOREVER);
        plan = PhysMotionPlan::PlanPtr(pPlan);
    }
    // The azimuth the plan gives at a world time.
    float angleAt(double time)
    {
        // The plan is handed a local time of 0.0 at each call and takes its step from the
        // manager's clock. Outside a freeze a call also moves the plan's current angle on, so
        // results depend on the order of calls.
        W4dManager::instance().setTime(time);
        MexTransform3d result;
        plan->transform(0.0, &result);
        return azimuthOf(result);
    }

    W4dEntity root;
    W4dEntity* pLink;
    W4dEntity* pTarget;
    W4dTrackTargetPlan* pPlan;
    // Holds the plan that pPlan points to. Declared last, it is released first, while root still
    // keeps the link and the target alive.
    PhysMotionPlan::PlanPtr plan;
};

// Looks at direct children alone and returns null when none has the name. A grandchild needs one
// call per level, as in the adaptor test.
W4dEntity* childNamed(const W4dEntity& parent, const char* name)
{
    for (W4dEntity* pChild = parent.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (std::strcmp(pChild->name().text().c_str(), name) == 0)
            return pChild;
    return nullptr;
}

// The caller owns the returned tree and deletes it. A failed read is reported here without ending
// the test, so callers assert on the pointer before using it.
W4dEntity* readBack(const W4dEntity& top)
{
    std::string error;
    W4dEntity* pRead = w4dtest::restored(w4dtest::stored(&top), &error);
    EXPECT_NE(pRead, nullptr) << error;
    return pRead;
}
} // namespace

TEST(W4dTrackTargetPlan, TurnsTheShortWayThroughPiAtItsAngularSpeed)
{
    Turret turret(1.0f);
    EXPECT_NEAR(turret.pPlan->currentAngle(), 3.0f, 1e-5f) << "the link's own turn from the base";
    // 0.1 rad per 0.1 s, upwards through pi, until the target's -3.0 is reached.
    struct Step
    {
        double time;
        float angle;
    };
    // From 3.0 the plan reaches 3.1, then 3.2, which reads as -3.083. What remains to -3.0 is
    // 0.083, less than a step of 0.1, so the third step stops on the target and the angle stays
    // there.
    for (const Step& step : {Step{0.1, 3.1f}, Step{0.2, 3.2f - 2.0f * 3.14159265f}, Step{0.3, -3.0f}, Step{5.0, -3.0f}})
    {
        EXPECT_NEAR(turret.angleAt(step.time), step.angle, 1e-4f) << "at " << step.time;
        EXPECT_NEAR(turret.pPlan->currentAngle(), step.angle, 1e-4f) << "at " << step.time;
    }

    // A fast plan turns by +0.28 at once, not by -6.0.
    Turret fast(100.0f);
    EXPECT_NEAR(fast.angleAt(1.0), -3.0f, 1e-4f);
}

TEST(W4dTrackTargetPlan, FrozenTimeGivesOneAngleAndKeepsTheLastTime)
{
    Turret turret(1.0f);
    // While frozen at 0.05 the plan sees that time whatever setTime is given, so each evaluation
    // yields 3.0 + 0.05 * 1.0 = 3.05. None of them is stored, and currentAngle stays 3.0.
    W4dManager::instance().freeze(0.05);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(turret.angleAt(7.0), 3.05f, 1e-4f) << "evaluation " << i;
    EXPECT_NEAR(turret.pPlan->currentAngle(), 3.0f, 1e-5f);
    W4dManager::instance().unfreeze();
    // The step runs from 0 to 0.1 and adds the full 0.1 rad to 3.0. Had the frozen time been
    // stored without its angle, the result would be 3.05.
    EXPECT_NEAR(turret.angleAt(0.1), 3.1f, 1e-4f) << "the step counts from the time before the freeze";
}

TEST(W4dTrackTargetPlan, ATargetAlongTheAxisLeavesTheAngleAndTheAimIgnoresTheBoxBelowZero)
{
    Turret turret(1.0f);
    // Straight above the link, the target has no direction in the plane the link turns in, so
    // there is no angle to turn to.
    turret.pTarget->localTransform(at(0, 0, 10));
    EXPECT_NEAR(turret.angleAt(1.0), 3.0f, 1e-5f);

    // The aim point is in the target's own coordinates: the target stands at z = 10, yet the
    // result is 0.5, the middle of the box's part from 0 to 1.
    const MexPoint3d aim = turret.pPlan->targetPoint(*turret.pTarget);
    EXPECT_TRUE(aim == MexPoint3d(0, 0, 0.5f)) << "the box reaches from -1 to 1";

    // Retargeting reads the new point at once.
    W4dEntity* pOther = new W4dEntity(&turret.root, at(0, 10, 0));
    pOther->physicalObject(new BoxObject());
    turret.pPlan->target(pOther);
    // The new target lies at pi / 2. The 9 s since the last evaluation allow 9 rad, far more than
    // the 1.43 needed.
    EXPECT_NEAR(turret.angleAt(10.0), 3.14159265f / 2.0f, 1e-4f);
}

TEST(W4dTrackTargetPlan, QueuedOnTheLinkItDrivesItsLocalTransform)
{
    Turret turret(1.0f);
    turret.pLink->entityPlanForEdit().motionPlan(turret.plan, 0.0, 1);
    W4dManager::instance().setTime(0.1);
    W4dManager::instance().render();
    EXPECT_NEAR(azimuthOf(turret.pLink->localTransform()), 3.1f, 1e-4f);
}

TEST(W4dGlobalPlanAdaptor, AFixedWorldTransformStaysPutWhileTheParentMoves)
{
    W4dManager::instance().unfreeze();
    W4dManager::instance().setTime(0.0);
    W4dEntity root;
    W4dEntity* pParent = new W4dEntity(&root, at(5, 0, 0));
    W4dEntity* pChild = new W4dEntity(pParent, at(1, 0, 0));
    const MexTransform3d world(MexEulerAngles(1.0f, 0.0f, 0.0f), MexPoint3d(2, 3, 4));
    w4dAddGlobalPlan(*pChild, PhysMotionPlan::PlanPtr(new FixedPlan(world)), 0.0, 1, 7);
    EXPECT_DOUBLE_EQ(pChild->entityPlanForEdit().endTime(), 10.0);

    for (const MexTransform3d& parentAt : {at(5, 0, 0), at(-9, 2, 3), MexTransform3d(turnedBy(2.0f))})
    {
        // With the parent moved, the child's local transform has to be worked out anew for its
        // world transform to hold. The times 1, 2 and 3 stay within the plan's 10 s.
        pParent->localTransform(parentAt);
        W4dManager::instance().setTime(W4dManager::instance().time() + 1.0);
        W4dManager::instance().render();
        EXPECT_TRUE(pChild->globalTransform() == world) << pChild->globalTransform();
    }
}

TEST(W4dTrackTargetPlan, AHeadReadBackGoesOnTurningTowardsItsMovingTargetAtItsRate)
{
    w4dRegisterPersistentClasses();
    W4dManager& manager = W4dManager::instance();
    manager.unfreeze();
    manager.setTime(0.0);
    // A head at the origin, facing along x, watching a target that walks along x = 10 from
    // y = -10 to y = 10 in 20 s; it turns at 0.2 rad/s, slower than the target sweeps.
    W4dEntity* pTop = new W4dEntity();
    W4dEntity* pHead = new W4dEntity(pTop, MexTransform3d());
    pHead->name("head");
    W4dEntity* pTarget = new W4dEntity(pTop, at(10, -10, 0));
    pTarget->name("target");
    pTarget->entityPlanForEdit().motionPlan(
        PhysMotionPlan::PlanPtr(new PhysLinearMotionPlan(at(10, -10, 0), at(10, 10, 0), 20.0)), 0.0, 1);
    pHead->entityPlanForEdit().motionPlan(
        PhysMotionPlan::PlanPtr(new W4dTrackTargetPlan(pHead, pTarget, MexTransform3d(), W4dTrackTargetPlan::Z_AXIS,
                                                       W4dTrackTargetPlan::X_AXIS, 0.2f, FOREVER)),
        0.0, 1);
    for (double t = 0.1; t < 2.05; t += 0.1)
    {
        manager.setTime(t);
        manager.render();
        pHead->localTransform();
    }
    // Twenty steps of 0.02 rad give -0.4. The target has walked to y = -8 by then, at azimuth
    // atan(-0.8), about -0.675, so the head is stored while still catching up.
    const float angleWhenSaved = azimuthOf(pHead->localTransform());
    EXPECT_NEAR(angleWhenSaved, -0.4f, 1e-3f) << "turning at full rate towards the target";

    W4dEntity* pCopy = readBack(*pTop);
    ASSERT_NE(pCopy, nullptr);
    W4dEntity* pHeadCopy = childNamed(*pCopy, "head");
    ASSERT_NE(pHeadCopy, nullptr);
    ASSERT_NE(childNamed(*pCopy, "target"), nullptr);
    // The clock has not moved since the tree was stored, so the copy must show the same angle and
    // not start again from 0.
    EXPECT_NEAR(azimuthOf(pHeadCopy->localTransform()), angleWhenSaved, 1e-5f);

    // The head read back turns as the original does, 0.02 rad a step, then follows the target.
    float previous = angleWhenSaved;
    // The target stands still from 20 s on, so the loop ends with both heads at rest on it, at pi
    // / 4.
    for (double t = 2.1; t < 30.0; t += 0.1)
    {
        manager.setTime(t);
        manager.render();
        const float original = azimuthOf(pHead->localTransform());
        const float copy = azimuthOf(pHeadCopy->localTransform());
        ASSERT_NEAR(copy, original, 1e-5f) << "at " << t;
        ASSERT_LE(std::fabs(copy - previous), 0.02f + 1e-4f) << "at " << t;
        previous = copy;
    }
    EXPECT_NEAR(previous, std::atan2(10.0f, 10.0f), 1e-3f) << "facing the target where it stopped";
    EXPECT_NEAR(azimuthOf(pHeadCopy->localTransform()), azimuthOf(pHead->localTransform()), 1e-5f);
    delete pCopy;
    delete pTop;
}

TEST(W4dGlobalPlanAdaptor, ReadBackItKeepsTheWorldPathWhileTheParentMoves)
{
    w4dRegisterPersistentClasses();
    W4dManager& manager = W4dManager::instance();
    manager.unfreeze();
    manager.setTime(0.0);
    W4dEntity* pTop = new W4dEntity();
    W4dEntity* pParent = new W4dEntity(pTop, at(5, 0, 0));
    pParent->name("parent");
    W4dEntity* pChild = new W4dEntity(pParent, at(1, 0, 0));
    pChild->name("child");
    const MexTransform3d from(MexEulerAngles(1.0f, 0.0f, 0.0f), MexPoint3d(2, 3, 4));
    const MexTransform3d to(MexEulerAngles(1.0f, 0.0f, 0.0f), MexPoint3d(12, 3, 4));
    const PhysMotionPlan::PlanPtr path(new PhysLinearMotionPlan(from, to, 10.0));
    w4dAddGlobalPlan(*pChild, path, 0.0, 1, 7);

    W4dEntity* pCopy = readBack(*pTop);
    // The original tree goes before the copy is used, so the copy cannot lean on it. The path
    // stays valid because the test holds a counted pointer to it.
    delete pTop;
    ASSERT_NE(pCopy, nullptr);
    W4dEntity* pParentCopy = childNamed(*pCopy, "parent");
    ASSERT_NE(pParentCopy, nullptr);
    W4dEntity* pChildCopy = childNamed(*pParentCopy, "child");
    ASSERT_NE(pChildCopy, nullptr);
    EXPECT_DOUBLE_EQ(pChildCopy->entityPlanForEdit().endTime(), 10.0);
    for (const MexTransform3d& parentAt : {at(-9, 2, 3), MexTransform3d(turnedBy(2.0f)), at(0, 0, 7)})
    {
        pParentCopy->localTransform(parentAt);
        manager.setTime(manager.time() + 2.0);
        manager.render();
        MexTransform3d expected;
        // The plan was queued at world time 0, so the manager's time is also the path's own time:
        // at 2, 4 and 6 s the expected x is 4, 6 and 8.
        path->transform(manager.time(), &expected);
        EXPECT_TRUE(pChildCopy->globalTransform() == expected) << pChildCopy->globalTransform();
    }
    delete pCopy;
}

TEST(W4dEntityTransformTarget, SixOperationsOnTheEntity)
{
    W4dEntity root;
    W4dEntity* pParent = new W4dEntity(&root, at(5, 0, 0));
    W4dEntity* pEntity = new W4dEntity(pParent, at(1, 0, 0));
    // The overloads that take a pointer read a transform out, and those that take a value set it.
    W4dEntityTransformTarget target(pEntity);

    // The entity's own global transform (same stamp) and an equal one change nothing.
    const std::uint64_t before = pEntity->localTransform().stamp();
    target.updateGlobalTransform(pEntity->globalTransform());
    target.globalTransform(at(6, 0, 0));
    EXPECT_EQ(pEntity->localTransform().stamp(), before);

    // Under a parent at (5, 0, 0), the global position (8, 1, 0) becomes the local (3, 1, 0).
    target.updateGlobalTransform(at(8, 1, 0));
    MexTransform3d out;
    target.localTransform(&out);
    EXPECT_TRUE(out.position() == MexPoint3d(3, 1, 0));
    target.globalTransform(at(5, 5, 5));
    target.globalTransform(&out);
    EXPECT_TRUE(out.position() == MexPoint3d(5, 5, 5));

    // Takes the rotation alone: the position of 100s is dropped, and the local (0, 5, 5) that
    // followed from the global (5, 5, 5) stays.
    target.orientation(MexTransform3d(MexEulerAngles(0.5f, 0.0f, 0.0f), MexPoint3d(100, 100, 100)));
    target.localTransform(&out);
    EXPECT_TRUE(out.position() == MexPoint3d(0, 5, 5)) << "the local position stays";
    EXPECT_NEAR(azimuthOf(out), 0.5f, 1e-5f);
    target.localTransform(at(1, 2, 3));
    EXPECT_TRUE(pEntity->localTransform().position() == MexPoint3d(1, 2, 3));
}
