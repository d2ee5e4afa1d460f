// Projectiles: firing makes the entity in the domain under the muzzle with the launch plan and a
// ballistic body; each frame the body tests the flown stretch against the predicted impact from
// its time on, stops the entity where it met something and tells the owner, whose answer keeps
// the entity standing or removes it with the body. A muzzle outside every domain fires nothing.
#include "navigation/tests/weaponfixture.hpp"

#include "navigation/ballisticbody.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/projectileowner.hpp"
#include "navigation/racefilter.hpp"

#include "containers/countedptr.hpp"
#include "motion/linearmotionplan.hpp"
#include "render/persistentclasses.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

using navtest::WeaponWorld;

namespace
{
// Shoots along the muzzle's x axis, dropping by `drop` over the full range; the impact it
// predicts is the test's to choose.
class StraightShot : public NavProjectileSolution
{
public:
    // The muzzle is mounted 1 ahead of the holder's origin and 2 above it, so a holder at x = 10
    // shoots from (11, 0, 2). The hit kind and the time to impact are kept as given and never
    // checked against the path.
    StraightShot(NavManager& space, W4dEntity* pHolder, float speed, float range, float drop, std::int32_t hitKind,
                 double timeToImpact)
        : NavProjectileSolution(space, pHolder, MexTransform3d(MexPoint3d(1.0f, 0.0f, 2.0f)), speed, 0.0f, range),
          drop_(drop), hitKind_(hitKind), timeToImpact_(timeToImpact)
    {
    }
    // This check and the next always agree to the shot, so reach and line of fire play no part in
    // these tests. The next one leaves its two output arguments untouched.
    NavAttackResult check() override { return ATTACK_IN_REACH; }
    NavAttackResult checkLineOfFire(W4dEntity*&, MexPoint3d&) override { return ATTACK_CLEAR; }
    // Builds the end of the flight in the muzzle's frame and carries it into the world. With range
    // 10 and drop 4, (10, 0, -4) becomes (21, 0, -2) for a muzzle at (11, 0, 2).
    void aimPoint(MexPoint3d& point) override
    {
        MexPoint3d end(mount().range(), 0.0f, -drop_);
        mount().currentMuzzleTransform().transform(end);
        point = end;
    }
    // Makes the plan in the frame of the parent the projectile will hang under. Both end poses are
    // first worked out in world coordinates, then taken into that frame; a plan left in world
    // coordinates would be wrong under any parent that is not at the origin.
    PlanPtr launchPlan(const MexTransform3d& parent, std::int32_t& hitKind, double& timeToImpact) override
    {
        const MexTransform3d muzzle = mount().currentMuzzleTransform();
        MexPoint3d end;
        aimPoint(end);
        // Starts as a copy of the muzzle so that the projectile keeps its orientation; only the
        // position differs at the end.
        MexTransform3d last = muzzle;
        last.setPosition(end);
        MexTransform3d from;
        MexTransform3d to;
        parent.transformInverse(muzzle, from);
        parent.transformInverse(last, to);
        hitKind = hitKind_;
        timeToImpact = timeToImpact_;
        // The duration is range over speed, 10 / 10 = 1 s. The drop does not lengthen it, so x
        // advances at exactly the given speed. A range of 0 gives a plan of no duration.
        return PlanPtr(new PhysLinearMotionPlan(from, to, mount().range() / mount().speed()));
    }

private:
    float drop_;
    std::int32_t hitKind_;
    double timeToImpact_;
};

struct Outcome
{
    // 0 for landed, 1 for ground and 2 for an object; -1 means that nothing was recorded.
    int kind = -1;
    MexPoint3d position;
    W4dEntity* pMet = nullptr;
};

// Records how the flight ended and answers the seconds the entity stays.
class Shot : public NavProjectileOwner
{
public:
    // The outcome and the flag are references to the test's own variables, because the shot is
    // usually deleted before the test can look at it. Those variables must therefore outlive the
    // shot.
    Shot(NavManager& space, const W4dEntity& model, NavProjectileSolution& solution, std::optional<Outcome>& outcome,
         bool& deleted, double stay = 0.0)
        : NavProjectileOwner(space, model, solution), outcome_(outcome), deleted_(deleted), stay_(stay)
    {
    }
    // Lets a test see the deletion without touching the dead pointer.
    ~Shot() override { deleted_ = true; }
    double landed(const MexTransform3d& final) override { return tell(0, final, nullptr); }
    double hitGround(const MexTransform3d& final) override { return tell(1, final, nullptr); }
    double hitObject(const MexTransform3d& final, W4dEntity* pMet) override { return tell(2, final, pMet); }

private:
    // The three endings meet here. A flight may end once only, so a second report fails the test.
    // The returned seconds tell the body how long the entity remains: 0 removes it in the same
    // frame.
    double tell(int kind, const MexTransform3d& final, W4dEntity* pMet)
    {
        EXPECT_FALSE(outcome_.has_value()) << "told twice";
        outcome_ = Outcome{kind, final.position(), pMet};
        return stay_;
    }

    std::optional<Outcome>& outcome_;
    bool& deleted_;
    double stay_;
};

// A holder at (x, 0, 0) facing +x; its muzzle is 1 ahead and 2 up.
struct Holder
{
    // The entity is created as a child of the root, and this struct does not delete it.
    explicit Holder(W4dRoot& root, float x) : pEntity(new W4dEntity(&root, MexTransform3d(MexPoint3d(x, 0.0f, 0.0f))))
    {
    }
    W4dEntity* pEntity;
};

// Counts direct children only. Used on the domain, it shows whether a projectile's entity is still
// there.
std::size_t childCount(const W4dEntity& parent)
{
    std::size_t count = 0;
    for (const W4dEntity* pChild = parent.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        ++count;
    return count;
}
} // namespace

// The plain case: no impact is predicted, so the shot goes from x = 11 to x = 21 in one second and
// reports a landing. It is fired at time 0, which makes the end time equal to the duration.
TEST(NavProjectileTest, AShotFliesItsPlanFromTheMuzzleInTheDomainAndLandsWhenItsTimeIsOver)
{
    WeaponWorld world;
    const W4dEntity model;
    const Holder holder(world.root, 10.0f);
    StraightShot solution(*world.pSpace, holder.pEntity, 10.0f, 10.0f, 0.0f, 0, 1.0);
    std::optional<Outcome> outcome;
    bool deleted = false;
    // The test does not delete this shot: the end of the flight does. After the frame that ends
    // it, only the outcome and the flag may be read.
    auto* pShot = new Shot(*world.pSpace, model, solution, outcome, deleted);
    ASSERT_TRUE(pShot->hasBody());
    ASSERT_NE(pShot->entity(), nullptr);
    // The parent is the domain and not the holder, so the projectile does not follow whoever fired
    // it.
    EXPECT_EQ(pShot->entity()->pParent(), world.pDomain);
    EXPECT_EQ(world.pSpace->impl().ballisticBodies().size(), 1u);
    EXPECT_DOUBLE_EQ(pShot->body()->endTime(), 1.0);
    EXPECT_DOUBLE_EQ(pShot->body()->impactTime(), 1.0);
    const MexPoint3d start = pShot->entity()->globalTransform().position();
    EXPECT_FLOAT_EQ(start.x(), 11.0f);
    EXPECT_FLOAT_EQ(start.z(), 2.0f);

    world.frame(0.5);
    EXPECT_FALSE(outcome.has_value());
    EXPECT_NEAR(pShot->entity()->globalTransform().position().x(), 16.0f, 1e-4f);
    // Printed in mid-flight, because the owner no longer exists after the next frame.
    std::ostringstream out;
    out << *pShot;
    EXPECT_NE(out.str().find("flying"), std::string::npos) << out.str();

    world.frame(1.0);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, 0);
    EXPECT_NEAR(outcome->position.x(), 21.0f, 1e-4f);
    // Told in the frame its time ran out; owner, body and entity went in that same frame.
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(world.pSpace->impl().ballisticBodies().empty());
    EXPECT_EQ(childCount(*world.pDomain), 0u);
}

TEST(NavProjectileTest, OnlyThePredictedImpactIsTestedFromItsTimeOn)
{
    // The shot goes from (11, 0, 2) down to (21, 0, -2) in 1 s: it passes the ground at x = 16.
    // A post of an entity stands at x = 13, a bare post at x = 15, both of radius 0.5.
    const struct
    {
        // What the solution predicts: 0 nothing, 1 ground, 2 an obstacle. Only the predicted kind
        // is tested against.
        std::int32_t hitKind;
        // At 0.6 s the shot is at x = 17. The farther post ends at 15.5, so testing from then on
        // finds neither post.
        double timeToImpact;
        // Switches off the entity's post, which leaves the bare one as the first in the way.
        bool bareOnly;
        int kind;
        // The near side of a post is its centre less 0.5: 12.5 for the post at 13 and 14.5 for the
        // one at 15.
        float x;
        const char* what;
    } cases[] = {
        {1, 0.0, false, 1, 16.0f, "predicted ground: through the posts into the ground"},
        {2, 0.0, false, 2, 12.5f, "predicted obstacle: the post's entity"},
        {2, 0.0, true, 1, 14.5f, "a post of no entity counts as ground"},
        {2, 0.6, false, 0, 21.0f, "the posts are passed before the impact time: it lands"},
        {0, 0.0, false, 0, 21.0f, "no impact predicted: it lands, under the ground"},
    };
    for (const auto& c : cases)
    {
        WeaponWorld world;
        const W4dEntity model;
        const Holder holder(world.root, 10.0f);
        // Its own position does not matter here; it is tied to the post by setEntity below and
        // serves to be recognised in the outcome.
        W4dEntity* pPostEntity = new W4dEntity(&world.root, MexTransform3d());
        NavCircleObstacle post(*world.pSpace, 13.0f, 0.0f, 0.5f, 0.0f, 10.0f, MexTransform3d(), 0);
        NavCircleObstacle bare(*world.pSpace, 15.0f, 0.0f, 0.5f, 0.0f, 10.0f, MexTransform3d(), 0);
        if (c.bareOnly)
            post.setEnabled(false);
        else
            post.setEntity(pPostEntity);

        StraightShot solution(*world.pSpace, holder.pEntity, 10.0f, 10.0f, 4.0f, c.hitKind, c.timeToImpact);
        std::optional<Outcome> outcome;
        bool deleted = false;
        new Shot(*world.pSpace, model, solution, outcome, deleted);
        // Frames of 0.1 s reach the end time of 1 s with the tenth. The loop stops at the first
        // outcome, after which the shot is gone.
        for (int frame = 1; frame <= 10 && !outcome; ++frame)
            world.frame(0.1 * frame);
        ASSERT_TRUE(outcome.has_value()) << c.what;
        EXPECT_EQ(outcome->kind, c.kind) << c.what;
        // Each frame covers 1 in x, from 12 to 13 for instance, yet the position told is the
        // contact at 12.5 and not the place reached by the frame.
        EXPECT_NEAR(outcome->position.x(), c.x, 1e-3f) << c.what;
        EXPECT_EQ(outcome->pMet, c.kind == 2 ? pPostEntity : nullptr) << c.what;
        EXPECT_TRUE(deleted) << c.what;
    }
}

// With an answer of 2 seconds the owner and the body still go at once, while the entity stays
// behind in the deletion queue.
TEST(NavProjectileTest, AnOwnersAnswerKeepsTheEntityStandingWhereItStoppedForThatLong)
{
    WeaponWorld world;
    const W4dEntity model;
    const Holder holder(world.root, 10.0f);
    StraightShot solution(*world.pSpace, holder.pEntity, 10.0f, 10.0f, 4.0f, 1, 0.0);
    std::optional<Outcome> outcome;
    bool deleted = false;
    auto* pShot = new Shot(*world.pSpace, model, solution, outcome, deleted, 2.0);
    // Taken now because the owner is deleted on impact, while the entity outlives it.
    W4dEntity* pEntity = pShot->entity();
    world.frame(0.3);
    // Between these frames the shot passes from z = 0.8 to z = -0.4, so the ground at x = 16 is
    // met within the stretch, at neither of its ends.
    world.frame(0.6);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, 1);
    EXPECT_TRUE(deleted);
    // Stopped at the point of contact, its plan dropped, waiting in the deletion queue.
    ASSERT_EQ(childCount(*world.pDomain), 1u);
    EXPECT_TRUE(pEntity->isQueuedForDeletion());
    EXPECT_FALSE(pEntity->entityPlan().hasMotionPlan());
    // With its plan still in place the entity would now be at x = 21; it must not have moved.
    world.frame(1.0);
    EXPECT_NEAR(pEntity->globalTransform().position().x(), 16.0f, 1e-3f);
    EXPECT_NEAR(pEntity->globalTransform().position().z(), 0.0f, 1e-3f);

    // The impact was told at 0.6, so the 2 seconds are over at 2.6: the entity is still there at
    // 2.5 and gone at 2.65.
    W4dManager::instance().setTime(2.5);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(childCount(*world.pDomain), 1u);
    W4dManager::instance().setTime(2.65);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(childCount(*world.pDomain), 0u);
}

TEST(NavProjectileTest, AMuzzleOutsideEveryDomainFiresNothing)
{
    WeaponWorld world;
    const W4dEntity model;
    // The muzzle stands at x = -9: no domain there.
    const Holder holder(world.root, -10.0f);
    StraightShot solution(*world.pSpace, holder.pEntity, 10.0f, 10.0f, 0.0f, 0, 1.0);
    std::optional<Outcome> outcome;
    bool deleted = false;
    // Without a body there is no flight whose end would delete the owner, so the test deletes it
    // further down.
    auto* pShot = new Shot(*world.pSpace, model, solution, outcome, deleted);
    EXPECT_FALSE(pShot->hasBody());
    EXPECT_EQ(pShot->entity(), nullptr);
    EXPECT_TRUE(world.pSpace->impl().ballisticBodies().empty());
    EXPECT_EQ(childCount(*world.pDomain), 0u);
    std::ostringstream out;
    out << *pShot;
    EXPECT_EQ(out.str(), "NavProjectileOwner with no projectile");
    delete pShot;
    world.frame(1.0);
    EXPECT_FALSE(outcome.has_value());
}

// Two ways for a flight to be cut short, by deleting the owner and by deleting the space. Neither
// counts as an ending, so no outcome is recorded, but the entities go in both cases.
TEST(NavProjectileTest, TheSpaceDeletesTheOwnersOfProjectilesStillFlyingAndAnOwnerDeletedInFlightLeavesIt)
{
    WeaponWorld world;
    const W4dEntity model;
    const Holder holder(world.root, 10.0f);
    StraightShot solution(*world.pSpace, holder.pEntity, 10.0f, 10.0f, 0.0f, 0, 1.0);
    std::optional<Outcome> first;
    std::optional<Outcome> second;
    bool firstDeleted = false;
    bool secondDeleted = false;
    auto* pFirst = new Shot(*world.pSpace, model, solution, first, firstDeleted);
    new Shot(*world.pSpace, model, solution, second, secondDeleted);
    EXPECT_EQ(world.pSpace->impl().ballisticBodies().size(), 2u);
    // Takes the body out of the space's list as well; the second shot must be unaffected.
    delete pFirst;
    EXPECT_EQ(world.pSpace->impl().ballisticBodies().size(), 1u);
    world.frame(0.5);
    // The second owner writes its flag while being deleted, so the space goes here, with the flag
    // still in scope.
    world.pSpace.reset();
    EXPECT_TRUE(secondDeleted);
    EXPECT_FALSE(first.has_value());
    EXPECT_FALSE(second.has_value());
    EXPECT_EQ(childCount(*world.pDomain), 0u);
}

TEST(NavProjectileTest, TheDemoArrowFliesAsAnInstanceOfItsModel)
{
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    repository.load(SysPathName((testsupport::demoDir() / "models/projectiles.enf").string()), false);
    CtlCountedPtr<W4dEntity> arrow;
    repository.prototypeEntity(&arrow, "arrow");
    ASSERT_TRUE(arrow.isSet());

    WeaponWorld world;
    const Holder holder(world.root, 10.0f);
    StraightShot solution(*world.pSpace, holder.pEntity, 10.0f, 10.0f, 0.0f, 0, 1.0);
    std::optional<Outcome> outcome;
    bool deleted = false;
    auto* pShot = new Shot(*world.pSpace, *arrow, solution, outcome, deleted);
    ASSERT_TRUE(pShot->hasBody());
    // The entity made from the loaded model must have a physical object, not just a position.
    EXPECT_TRUE(pShot->entity()->hasPhysicalObject());
    world.frame(1.0);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(childCount(*world.pDomain), 0u);
}

// The same flight twice. Unfiltered, the actor is met after (13.5 - 11) / 10 = 0.25 s, long before
// the predicted impact at 1 s: the impact time does not hold back the test against actors.
TEST(NavProjectileTest, AnActorOnTheWayIsHitAtAnyTimeOfTheFlightUnlessTheFilterMatchesIt)
{
    for (const bool filtered : {false, true})
    {
        WeaponWorld world;
        const W4dEntity model;
        const Holder holder(world.root, 10.0f);
        // On the level flight at x = 14 (its near side at 13.5), of race 3.
        const navtest::Creature goblin(world, 14.0f, 0.0f, 3, 77);
        // An obstacle is predicted only at the end of the flight.
        StraightShot solution(*world.pSpace, holder.pEntity, 10.0f, 10.0f, 0.0f, 2, 1.0);
        std::optional<Outcome> outcome;
        bool deleted = false;
        auto* pShot = new Shot(*world.pSpace, model, solution, outcome, deleted);
        // A filter names those to be left out: bit 3 stands for race 3, the goblin's. It is set
        // before the first frame, so no stretch is flown without it.
        if (filtered)
            pShot->setFilter(CtlCountedPtr<NavRaceFilter>(new NavRaceMaskFilter(NavRaceMask(1u << 3))));
        for (int frame = 1; frame <= 10 && !outcome; ++frame)
            world.frame(0.1 * frame);
        ASSERT_TRUE(outcome.has_value()) << filtered;
        if (filtered)
        {
            // Nothing stands at the predicted impact either, so the shot flies its full range and
            // lands.
            EXPECT_EQ(outcome->kind, 0);
            EXPECT_NEAR(outcome->position.x(), 21.0f, 1e-3f);
        }
        else
        {
            EXPECT_EQ(outcome->kind, 2);
            EXPECT_EQ(outcome->pMet, goblin.pEntity);
            EXPECT_NEAR(outcome->position.x(), 13.5f, 1e-3f);
        }
    }
}

TEST(NavProjectileTest, AProjectileThatDoesNotMoveTestsNothingAndLandsWhereItStandsWhenItsTimeHasCome)
{
    WeaponWorld world;
    const W4dEntity model;
    const Holder holder(world.root, 10.0f);
    // An actor stands right at the muzzle: a projectile that never moves does not meet it.
    const navtest::Creature goblin(world, 11.0f, 0.0f, 3, 77);
    // A range of 0 makes start and end the same and the duration 0, so the shot is due at once.
    // Ground is predicted from time 0, yet the outcome must be a landing.
    StraightShot solution(*world.pSpace, holder.pEntity, 10.0f, 0.0f, 0.0f, 1, 0.0);
    std::optional<Outcome> outcome;
    bool deleted = false;
    new Shot(*world.pSpace, model, solution, outcome, deleted);
    world.frame(0.0);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, 0);
    EXPECT_FLOAT_EQ(outcome->position.x(), 11.0f);
    EXPECT_FLOAT_EQ(outcome->position.z(), 2.0f);
    EXPECT_TRUE(deleted);
}
