// Weapon targets and firing checks: point and actor targets with their prediction, the straight
// and arced projectile solutions (range, arcs, the turned and the current muzzle, what is in the
// way, launch plans) and the two close-combat solutions.
#include "navigation/tests/weaponfixture.hpp"

#include "navigation/actortarget.hpp"
#include "navigation/arcedprojectilesolution.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/linearprojectilesolution.hpp"
#include "navigation/meleesolution.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/pointtarget.hpp"
#include "navigation/projectileowner.hpp"
#include "navigation/racefilter.hpp"

#include "maths/eulerangles.hpp"
#include "maths/line3d.hpp"
#include "motion/motionplan.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

using navtest::Creature;
using navtest::WeaponWorld;

namespace
{
constexpr double pi = std::numbers::pi;

// Stands the entity at (x, y, z) facing the azimuth (radians from +x).
void place(W4dEntity& entity, float x, float y, float azimuth = 0.0f, float z = 0.0f)
{
    // Moves the entity only. Where a test needs the actor's own position or heading to follow, it
    // calls refreshFromEntity() afterwards.
    entity.globalTransform(
        MexTransform3d(MexEulerAngles(MexRadians(azimuth), MexRadians(0.0f), MexRadians(0.0f)), MexPoint3d(x, y, z)));
}

// A muzzle at the offset, pitched up by the elevation (radians).
MexTransform3d muzzleAt(float x, float y, float z, float elevation = 0.0f)
{
    // The three axes form a right-handed orthonormal frame, with x along the barrel. At an
    // elevation of pi/4 the barrel points along (0.707, 0, 0.707), which is a slope of 1.
    const float c = std::cos(elevation);
    const float s = std::sin(elevation);
    return MexTransform3d(MexVec3(c, 0.0f, s), MexVec3(0.0f, 1.0f, 0.0f), MexVec3(-s, 0.0f, c), MexPoint3d(x, y, z));
}

// Turns a result into text so that a failed check prints a word instead of a number.
const char* name(NavAttackResult result)
{
    // Indexed by the value of the enumerator, so the order here has to match NavAttackResult, and
    // a new result needs its name at the same place.
    static const char* const names[] = {"TOO_FAR",     "TOO_CLOSE", "TOO_HIGH",          "TOO_LOW",
                                        "NOT_AIMED",   "IN_REACH",  "BLOCKED",           "BLOCKED_BY_OBJECT",
                                        "BLOCKED_BY_ACTOR", "CLEAR"};
    return names[result];
}

// Counts the predictions a target is asked to begin and end.
class CountingTarget : public NavPointTarget
{
public:
    using NavPointTarget::NavPointTarget;
    // Neither override calls the base class, so the hooks do nothing but count. The prediction
    // time itself is kept outside them, as predictionTime() still answers correctly in the test
    // that uses this class.
    void beginPrediction(double) override { ++begun; }
    void endPrediction() override { ++ended; }
    int begun = 0;
    int ended = 0;
};
} // namespace

TEST(NavTargetTest, PointAndActorTargetsPlaceAimAndClassifyPoints)
{
    WeaponWorld world;
    // Seen from the origin the point is 3 and 4 across, so the edge distance squared below is 25,
    // although the asking point is 7 higher: height does not count in it.
    const NavPointTarget point(MexPoint3d(3.0f, 4.0f, 2.0f), 1.0f);
    EXPECT_EQ(point.subject(), 0u);
    EXPECT_FALSE(point.isMoving());
    const MexPoint3d pointAim = point.aimPoint();
    EXPECT_FLOAT_EQ(pointAim.x(), 3.0f);
    EXPECT_FLOAT_EQ(pointAim.z(), 2.0f);
    // To the point itself, the radius not taken off.
    EXPECT_FLOAT_EQ(point.edgeDistanceSquared(MexPoint3d(0.0f, 0.0f, 9.0f), 0.0f), 25.0f);

    // The last argument is the number that the target reports as its subject; a bare point reports
    // 0.
    Creature creature(world, 10.0f, 0.0f, 1, 77);
    const NavActorTarget actor(*creature.pActor);
    EXPECT_EQ(actor.subject(), 77u);
    const MexPoint3d actorAim = actor.aimPoint();
    EXPECT_FLOAT_EQ(actorAim.z(), 1.5f) << "three quarters of the height 2";
    // The edge is the clearance 0.5 in from the centre, and never behind the point.
    EXPECT_FLOAT_EQ(actor.edgeDistanceSquared(MexPoint3d(6.0f, 0.0f, 0.0f), 0.0f), 3.5f * 3.5f);
    // 10.2 is 0.2 from the centre and so already inside the clearance of 0.5. The distance is held
    // at 0 instead of going to -0.3 and being squared into a false 0.09.
    EXPECT_FLOAT_EQ(actor.edgeDistanceSquared(MexPoint3d(10.2f, 0.0f, 0.0f), 0.0f), 0.0f);

    // The depth is the distance to the nearest surface of the cylinder. At (10.1, 0, 1.9) the top
    // is 0.1 away and the side 0.4, which gives 0.1; at (10.2, 0, 1.0) the side is nearer with
    // 0.3. The depth column has a meaning only in the INSIDE rows.
    const struct
    {
        const NavTarget* pTarget;
        MexPoint3d point;
        NavTarget::Placement placement;
        float depth;
    } cases[] = {
        {&point, MexPoint3d(3.0f, 4.0f, 2.25f), NavTarget::INSIDE, 0.75f},
        {&point, MexPoint3d(3.0f, 4.0f, 3.5f), NavTarget::ABOVE, 0.0f},
        {&point, MexPoint3d(3.0f, 4.0f, 0.5f), NavTarget::BELOW, 0.0f},
        {&point, MexPoint3d(4.0f, 5.0f, 2.0f), NavTarget::BESIDE, 0.0f},
        {&actor, MexPoint3d(10.1f, 0.0f, 1.9f), NavTarget::INSIDE, 0.1f},
        {&actor, MexPoint3d(10.2f, 0.0f, 1.0f), NavTarget::INSIDE, 0.3f},
        {&actor, MexPoint3d(10.0f, 0.0f, 2.5f), NavTarget::ABOVE, 0.0f},
        {&actor, MexPoint3d(10.0f, 0.0f, -0.5f), NavTarget::BELOW, 0.0f},
        {&actor, MexPoint3d(10.6f, 0.0f, 1.0f), NavTarget::BESIDE, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Starts at a value that no depth can have, so an INSIDE answer that forgot to write the
        // depth would fail the check below.
        float depth = -1.0f;
        EXPECT_EQ(c.pTarget->classifyPoint(c.point, depth), c.placement) << c.point;
        if (c.placement == NavTarget::INSIDE)
        {
            EXPECT_NEAR(depth, c.depth, 1e-5f) << c.point;
        }
    }

    // Volumes: the point's cylinder spans centre -/+ radius, the actor's its feet to its top.
    float entry = 0.0f;
    // Entry and exit are distances from the start of the line, not fractions of it: on the line of
    // length 20 the actor at x = 10 with clearance 0.5 is entered at 9.5 and left at 10.5. The
    // point's cylinder reaches from height 1 to 3, so the line at 2.5 meets it and the one at 3.5
    // passes over.
    float exit = 0.0f;
    EXPECT_TRUE(point.sweepTest(MexLine3d(MexPoint3d(0.0f, 4.0f, 2.5f), MexPoint3d(6.0f, 4.0f, 2.5f)), entry, exit));
    EXPECT_NEAR(entry, 2.0f, 1e-4f);
    EXPECT_FALSE(point.sweepTest(MexLine3d(MexPoint3d(0.0f, 4.0f, 3.5f), MexPoint3d(6.0f, 4.0f, 3.5f)), entry, exit));
    EXPECT_TRUE(actor.sweepTest(MexLine3d(MexPoint3d(0.0f, 0.0f, 1.0f), MexPoint3d(20.0f, 0.0f, 1.0f)), entry, exit));
    EXPECT_NEAR(entry, 9.5f, 1e-4f);
    EXPECT_NEAR(exit, 10.5f, 1e-4f);
}

TEST(NavTargetTest, AnActorTargetIsUprightAndPredictedOnlyInsideTheScope)
{
    WeaponWorld world;
    Creature creature(world, 10.0f, 0.0f, 1, 5);
    // Leaning, facing +y, and moving at 2.
    const MexTransform3d leaning(MexEulerAngles(MexRadians(pi / 2), MexRadians(0.0f), MexRadians(0.3f)),
                                 MexPoint3d(10.0f, 0.0f, 0.0f));
    creature.pEntity->globalTransform(leaning);
    // Brings the actor's state in line with the entity just placed; the speed is written after
    // that.
    creature.pActor->impl().refreshFromEntity();
    creature.pActor->impl().state().speed = 2.0f;
    NavActorTarget target(*creature.pActor);
    EXPECT_TRUE(target.isMoving());

    MexVec3 up;
    MexVec3 facing;
    // The entity's lean of 0.3 must not show here. If it were kept, the z of the up axis would be
    // about 0.955 instead of 1. The facing along +y does come through.
    target.transform().zBasis(up);
    target.transform().xBasis(facing);
    EXPECT_NEAR(up.z(), 1.0f, 1e-5f);
    EXPECT_NEAR(facing.y(), 1.0f, 1e-5f);
    {
        // While this object lives, the target stands where it will be in 1.5 s: at speed 2 along
        // +y that is y = 3. The inner block ends its life, and with it the prediction, before the
        // checks that follow.
        const NavTargetPrediction predict(target, 1.5);
        EXPECT_DOUBLE_EQ(target.predictionTime(), 1.5);
        EXPECT_NEAR(target.transform().position().y(), 3.0f, 1e-4f);
        target.transform().zBasis(up);
        EXPECT_NEAR(up.z(), 1.0f, 1e-5f);
    }
    EXPECT_DOUBLE_EQ(target.predictionTime(), 0.0);
    EXPECT_NEAR(target.transform().position().y(), 0.0f, 1e-5f);
}

TEST(NavTargetTest, APredictionBeginsOnlyWhenItsTimeOrTheWorldTimeChanged)
{
    WeaponWorld world;
    CountingTarget target(MexPoint3d(0.0f, 0.0f, 0.0f), 1.0f);
    {
        // A time of 0 asks for no prediction. With none active there is nothing to begin, and
        // nothing to end when the scope closes.
        const NavTargetPrediction none(target, 0.0);
        EXPECT_EQ(target.begun, 0);
    }
    EXPECT_EQ(target.ended, 0) << "nothing was active";
    {
        // These objects need names: an unnamed temporary would be destroyed at the end of its own
        // statement and end the prediction before the next one is made.
        const NavTargetPrediction outer(target, 1.0);
        const NavTargetPrediction same(target, 1.0);
        EXPECT_EQ(target.begun, 1) << "same time, same world time";
        // Another time begins a new prediction straight over the running one. No end is counted in
        // between, as the total of 1 after the stop further down shows.
        const NavTargetPrediction longer(target, 2.0);
        EXPECT_EQ(target.begun, 2);
        // The world time moves on while the prediction time stays at 2.0, so a target that has
        // moved since is predicted afresh.
        world.frame(0.5);
        const NavTargetPrediction later(target, 2.0);
        EXPECT_EQ(target.begun, 3);
        // A time of 0 ends the running prediction at once. The objects made before are still
        // alive, and their destructors later find nothing active, so the count of ends stays at 1.
        const NavTargetPrediction stop(target, 0.0);
        EXPECT_EQ(target.ended, 1);
        EXPECT_DOUBLE_EQ(target.predictionTime(), 0.0);
    }
    EXPECT_EQ(target.ended, 1) << "the scopes found nothing left to end";
}

TEST(NavFiringSolutionTest, RangeMinimumRangeAndTheVerticalArcDecideTheQuickCheck)
{
    // Range 10, no minimum unless given; the muzzle on the holder's feet, arcs of 10° up and down.
    WeaponWorld world;
    Creature holder(world, 0.0f, 0.0f, 1, 1);
    // The solution takes its arcs as tangents, not as angles. At a distance of 5 this one allows
    // about 0.88 up or down from the muzzle.
    const double tan10 = std::tan(10.0 * pi / 180.0);
    // Reach ends at 0.95 of the range, here 9.5. A point is measured to its centre, an actor to
    // its edge: 10.1 - 0.5 = 9.6 is out and 9.9 - 0.5 = 9.4 is in. Those two actors stand 1.5
    // lower so that their aim point, 1.5 above their feet, is level with the muzzle and the
    // vertical arc has no say.
    const struct
    {
        float minRange;
        bool actor;
        MexPoint3d at;
        NavAttackResult result;
        const char* what;
    } cases[] = {
        {0.0f, false, MexPoint3d(9.6f, 0.0f, 0.0f), ATTACK_TOO_FAR, "point at 0.96 x range"},
        {0.0f, false, MexPoint3d(9.4f, 0.0f, 0.0f), ATTACK_IN_REACH, "point at 0.94 x range"},
        {0.0f, true, MexPoint3d(10.1f, 0.0f, -1.5f), ATTACK_TOO_FAR, "actor edge at 0.96 x range"},
        {0.0f, true, MexPoint3d(9.9f, 0.0f, -1.5f), ATTACK_IN_REACH, "actor edge at 0.94 x range"},
        {3.0f, false, MexPoint3d(2.5f, 0.0f, 0.0f), ATTACK_TOO_CLOSE, "inside the minimum range"},
        {0.0f, false, MexPoint3d(5.0f, 0.0f, 3.0f), ATTACK_TOO_HIGH, "point above the arc"},
        {0.0f, false, MexPoint3d(5.0f, 0.0f, -3.0f), ATTACK_TOO_LOW, "point below the arc"},
        {0.0f, true, MexPoint3d(5.0f, 0.0f, 2.0f), ATTACK_TOO_HIGH, "actor above the arc"},
        {0.0f, true, MexPoint3d(5.0f, 0.0f, -4.0f), ATTACK_TOO_LOW, "actor below the arc"},
    };
    for (const auto& c : cases)
    {
        // After the muzzle come the speed, the minimum range, the range and then the tangents of
        // the vertical and the horizontal half arc. A horizontal value of 1.0 is 45 degrees to
        // either side.
        NavLinearProjectileSolution solution(*world.pSpace, holder.pEntity, MexTransform3d(), 10.0f, c.minRange, 10.0f,
                                             tan10, 1.0);
        // A victim is made for the point cases too, where it is not the target. It ends with the
        // loop body, so the next case does not meet it.
        Creature victim(world, c.at.x(), c.at.y(), 2, 2);
        place(*victim.pEntity, c.at.x(), c.at.y(), 0.0f, c.at.z());
        NavActorTarget actorTarget(*victim.pActor);
        NavPointTarget pointTarget(c.at, 0.5f);
        // The two branches have unrelated pointer types, so one of them has to be cast to the
        // common base before the conditional operator can convert the other.
        solution.target(c.actor ? static_cast<NavTarget*>(&actorTarget) : &pointTarget);
        EXPECT_STREQ(name(solution.check()), name(c.result)) << c.what;
    }
}

TEST(NavFiringSolutionTest, OutsideTheHorizontalArcTheHolderMustTurn)
{
    WeaponWorld world;
    Creature holder(world, 0.0f, 0.0f, 1, 1);
    // 6 away at 60 degrees: well within the range of 10, so the angle alone can refuse the shot.
    Creature victim(world, 6.0f * std::cos(pi / 3), 6.0f * std::sin(pi / 3), 2, 2);
    NavActorTarget target(*victim.pActor);
    // Half arcs of 45°, the muzzle 0.5 ahead and 1.5 up.
    NavLinearProjectileSolution solution(*world.pSpace, holder.pEntity, muzzleAt(0.5f, 0.0f, 1.5f), 10.0f, 0.0f, 10.0f,
                                         1.0, 1.0);
    solution.target(&target);
    EXPECT_STREQ(name(solution.check()), "NOT_AIMED") << "60 degrees off the facing";
    // Both are results that checkLineOfFire() fills in when something blocks the line. This test
    // looks at the returned verdict only.
    W4dEntity* pEntity = nullptr;
    MexPoint3d hit;
    EXPECT_STREQ(name(solution.checkLineOfFire(pEntity, hit)), "NOT_AIMED");

    // Turning the entity is enough and no refresh is needed, because the projectile solution reads
    // its holder's transform at each check.
    place(*holder.pEntity, 0.0f, 0.0f, static_cast<float>(pi / 3));
    EXPECT_STREQ(name(solution.check()), "IN_REACH");
    EXPECT_STREQ(name(solution.checkLineOfFire(pEntity, hit)), "CLEAR");
    MexPoint3d aim;
    // The aim point lies on the target, not on the muzzle's axis: x is 6 * cos 60 degrees = 3, and
    // z is three quarters of the actor's height of 2.
    solution.aimPoint(aim);
    EXPECT_NEAR(aim.x(), 3.0f, 1e-4f);
    EXPECT_NEAR(aim.z(), 1.5f, 1e-4f);
}

TEST(NavFiringSolutionTest, TheLineOfFireIsTestedFromTheTurnedMuzzleThenTheCurrentOne)
{
    // The holder faces +x, the target stands at 45°; without arcs both muzzles reach it. The
    // line from the current muzzle (1, 0, 1) passes (2, 1.15), the turned one's 0.6 beside it.
    const struct
    {
        MexPoint2d post;
        NavAttackResult result;
        const char* what;
    } cases[] = {
        {MexPoint2d(30.0f, 30.0f), ATTACK_CLEAR, "nothing in the way"},
        {MexPoint2d(2.0f, 1.15f), ATTACK_NOT_AIMED, "clear once turned, blocked from where it faces"},
        {MexPoint2d(1.6f, 1.6f), ATTACK_BLOCKED, "blocked even once turned"},
    };
    for (const auto& c : cases)
    {
        WeaponWorld world;
        Creature holder(world, 0.0f, 0.0f, 1, 1);
        Creature victim(world, 6.0f, 6.0f, 2, 2);
        NavActorTarget target(*victim.pActor);
        NavCircleObstacle post(*world.pSpace, c.post.x(), c.post.y(), 0.2f, 0.0f, 10.0f, MexTransform3d(), 0);
        // Without the two arc arguments the solution has no limits of angle, so a target 45
        // degrees off the facing is not refused before the lines are tested.
        NavLinearProjectileSolution solution(*world.pSpace, holder.pEntity, muzzleAt(1.0f, 0.0f, 1.0f), 10.0f, 0.0f,
                                             20.0f);
        solution.target(&target);
        // The quick check does not look at what stands in the way: it answers IN_REACH in all
        // three cases, including those where the line of fire is blocked.
        EXPECT_STREQ(name(solution.check()), "IN_REACH") << c.what;
        W4dEntity* pEntity = nullptr;
        MexPoint3d hit;
        EXPECT_STREQ(name(solution.checkLineOfFire(pEntity, hit)), name(c.result)) << c.what;
    }
}

TEST(NavFiringSolutionTest, TheNearerOfAnActorAndAnObstacleOnTheLineDecides)
{
    // The shot runs along +x at height 1.5 to an actor at x = 10; the holder and the target
    // stand on the line themselves and are passed.
    const struct
    {
        float postX;
        bool postHasEntity;
        float actorX;
        NavAttackResult result;
        float hitX;
        const char* what;
    } cases[] = {
        {4.0f, false, 6.0f, ATTACK_BLOCKED, 3.5f, "a bare post before the actor"},
        {4.0f, true, 6.0f, ATTACK_BLOCKED_BY_OBJECT, 3.5f, "a post of an entity before the actor"},
        {6.0f, true, 4.0f, ATTACK_BLOCKED_BY_ACTOR, 3.5f, "the actor before the post"},
        {30.0f, false, 30.0f, ATTACK_CLEAR, 0.0f, "both beyond the target"},
    };
    for (const auto& c : cases)
    {
        WeaponWorld world;
        Creature holder(world, 0.0f, 0.0f, 1, 1);
        Creature victim(world, 10.0f, 0.0f, 2, 2);
        Creature bystander(world, c.actorX, 0.0f, 2, 3);
        W4dEntity* pPostEntity = new W4dEntity(&world.root, MexTransform3d());
        // Gives the post's entity a number that differs from those of the holder (1), the target
        // (2) and the bystander (3), since the actors to be passed are told by such numbers.
        pPostEntity->clientData(4);
        NavCircleObstacle post(*world.pSpace, c.postX, 0.0f, 0.5f, 0.0f, 10.0f, MexTransform3d(), 0);
        // The entity exists in all cases, but only a post linked to it can be reported as an
        // object; a bare post is a plain BLOCKED.
        if (c.postHasEntity)
            post.setEntity(pPostEntity);
        NavActorTarget target(*victim.pActor);
        NavLinearProjectileSolution solution(*world.pSpace, holder.pEntity, muzzleAt(0.0f, 0.0f, 1.5f), 10.0f, 0.0f,
                                             20.0f);
        solution.target(&target);
        W4dEntity* pEntity = nullptr;
        MexPoint3d hit;
        EXPECT_STREQ(name(solution.checkLineOfFire(pEntity, hit)), name(c.result)) << c.what;
        // A clear line has no hit point or blocking entity to compare.
        if (c.result == ATTACK_CLEAR)
            continue;
        EXPECT_NEAR(hit.x(), c.hitX, 1e-3f) << c.what;
        // For the bare post this is null: the line is blocked, but there is no entity to name.
        W4dEntity* pExpected = c.result == ATTACK_BLOCKED_BY_OBJECT  ? pPostEntity
                               : c.result == ATTACK_BLOCKED_BY_ACTOR ? bystander.pEntity
                                                                     : nullptr;
        EXPECT_EQ(pEntity, pExpected) << c.what;
    }
}

TEST(NavFiringSolutionTest, AShotHeldByALinkPassesItsOwnCompositesObstacleAndActor)
{
    // A turret: the holder's body stands inside its own post; the shot leaves from its "aim" link
    // 3 up, whose own client data is 0.
    WeaponWorld world;
    Creature turret(world, 0.0f, 0.0f, 1, 1);
    // Made without a parent; makeComposite() below joins it to the turret. The assertion after
    // that matters because the link's client data of 0 cannot identify the shooter, so the
    // composite that owns the link has to.
    auto* pAim = new W4dEntity(nullptr, MexTransform3d(MexPoint3d(0.0f, 0.0f, 3.0f)));
    pAim->name("aim");
    W4dEntity::Entities parts;
    parts.push_back(pAim);
    turret.pEntity->makeComposite(parts);
    ASSERT_EQ(pAim->owningComposite(), turret.pEntity);
    // The muzzle, 0.5 ahead of the link, is still inside this post of radius 1 and below its top
    // at 6, so the shot would be stopped at once if the post were not recognised as its own.
    NavCircleObstacle post(*world.pSpace, 0.0f, 0.0f, 1.0f, 0.0f, 6.0f, MexTransform3d(), 0);
    post.setEntity(turret.pEntity);
    // The shot leaves at 3 + 0.2 = 3.2. At the usual height of 2 the turret's actor would end
    // below the line, and passing it would prove nothing.
    turret.pActor->setHeight(4.0f);
    Creature victim(world, 10.0f, 0.0f, 2, 2);
    NavActorTarget target(*victim.pActor);
    NavLinearProjectileSolution solution(*world.pSpace, pAim, muzzleAt(0.5f, 0.0f, 0.2f), 10.0f, 0.0f, 20.0f);
    solution.target(&target);
    W4dEntity* pEntity = nullptr;
    MexPoint3d hit;
    EXPECT_STREQ(name(solution.checkLineOfFire(pEntity, hit)), "CLEAR");
    // Starts at -1 so that a value left unset can be told from an answer.
    std::int32_t hitKind = -1;
    double timeToImpact = 0.0;
    solution.launchPlan(MexTransform3d(), hitKind, timeToImpact);
    EXPECT_NE(hitKind, NavProjectileSolution::HIT_OBSTACLE) << "the launch passes its own post";
    // Another composite's post on the line still blocks.
    Creature other(world, 5.0f, 3.0f, 1, 3);
    NavCircleObstacle wall(*world.pSpace, 5.0f, 0.0f, 0.5f, 0.0f, 10.0f, MexTransform3d(), 0);
    wall.setEntity(other.pEntity);
    EXPECT_STREQ(name(solution.checkLineOfFire(pEntity, hit)), "BLOCKED_BY_OBJECT");
    EXPECT_EQ(pEntity, other.pEntity);
}

TEST(NavFiringSolutionTest, AMovingTargetIsAimedAtWhereTheShotWillFindIt)
{
    WeaponWorld world;
    Creature holder(world, 0.0f, 0.0f, 1, 1);
    Creature victim(world, 10.0f, 0.0f, 2, 2);
    // Facing +y makes the target cross the line of fire; the refresh lets the actor's heading
    // follow, and the speed of 2 then carries it along that heading.
    place(*victim.pEntity, 10.0f, 0.0f, static_cast<float>(pi / 2));
    victim.pActor->impl().refreshFromEntity();
    victim.pActor->impl().state().speed = 2.0f;
    NavActorTarget target(*victim.pActor);
    NavLinearProjectileSolution solution(*world.pSpace, holder.pEntity, MexTransform3d(), 10.0f, 0.0f, 20.0f);
    solution.target(&target);
    // The delay is the time between the decision and the shot. It counts when aiming, but no
    // longer when the projectile leaves.
    solution.mount().setFireDelay(0.5);
    // 10 away at 10 a second, plus the delay: 1.5 s at 2 a second along +y.
    EXPECT_DOUBLE_EQ(solution.flightTime(true), 1.5);
    EXPECT_DOUBLE_EQ(solution.flightTime(false), 1.0);
    MexPoint3d aim;
    // In 1.5 s at 2 a second the target gets to y = 3. The height stays at the usual aim height of
    // 1.5.
    solution.aimPoint(aim);
    EXPECT_NEAR(aim.y(), 3.0f, 1e-4f);
    EXPECT_NEAR(aim.z(), 1.5f, 1e-4f);
    EXPECT_DOUBLE_EQ(target.predictionTime(), 0.0) << "the prediction ends with the call";

    // The launch plan leads it by the flight time alone.
    std::int32_t hitKind = -1;
    double timeToImpact = 0.0;
    const auto plan = solution.launchPlan(MexTransform3d(), hitKind, timeToImpact);
    MexTransform3d end;
    plan->transform(plan->duration(), &end);
    // The plan runs on to the full range, so its end is not at the target. The direction is
    // compared instead: the target is at y = 2 after the flight of 1 s, which gives 2 / 10.
    EXPECT_NEAR(end.position().y() / end.position().x(), 2.0f / 10.0f, 1e-4f);
}

TEST(NavFiringSolutionTest, AStraightLaunchFliesToTheFullRangeAndPredictsItsImpact)
{
    // Speed 10, range 20, the muzzle 1.5 up at the origin.
    const struct
    {
        MexPoint3d aimAt;
        bool wall;
        std::int32_t hitKind;
        double timeToImpact;
        MexPoint3d end;
        const char* what;
    } cases[] = {
        {MexPoint3d(5.0f, 0.0f, 1.5f), false, NavProjectileSolution::HIT_NONE, 2.0, MexPoint3d(20.0f, 0.0f, 1.5f),
         "level and clear: the full range"},
        {MexPoint3d(5.0f, 0.0f, 1.5f), true, NavProjectileSolution::HIT_OBSTACLE, 0.95,
         MexPoint3d(20.0f, 0.0f, 1.5f), "a wall at 9.5"},
        {MexPoint3d(5.0f, 0.0f, 0.0f), false, NavProjectileSolution::HIT_GROUND, 0.5, MexPoint3d(20.0f, 0.0f, -4.5f),
         "down into the ground at 5"},
    };
    for (const auto& c : cases)
    {
        WeaponWorld world;
        Creature holder(world, 0.0f, 0.0f, 1, 1);
        NavCircleObstacle wall(*world.pSpace, 10.0f, 0.0f, 0.5f, 0.0f, 10.0f, MexTransform3d(), 0);
        // The wall is built in all cases and merely switched off where it is not wanted, so the
        // scenes differ in nothing else.
        wall.setEnabled(c.wall);
        NavPointTarget target(c.aimAt, 0.5f);
        NavLinearProjectileSolution solution(*world.pSpace, holder.pEntity, muzzleAt(0.0f, 0.0f, 1.5f), 10.0f, 0.0f,
                                             20.0f);
        solution.target(&target);
        std::int32_t hitKind = -1;
        double timeToImpact = 0.0;
        // Expressed in a parent frame 5 along x.
        const MexTransform3d parent(MexPoint3d(5.0f, 0.0f, 0.0f));
        const auto plan = solution.launchPlan(parent, hitKind, timeToImpact);
        EXPECT_EQ(hitKind, c.hitKind) << c.what;
        EXPECT_NEAR(timeToImpact, c.timeToImpact, 1e-4) << c.what;
        // 20 at 10 a second. The duration stays at 2 even when an impact is predicted earlier; for
        // a straight shot the prediction is reported but does not shorten the plan.
        EXPECT_DOUBLE_EQ(plan->duration(), 2.0) << c.what;
        MexTransform3d start;
        MexTransform3d end;
        plan->transform(0.0, &start);
        plan->transform(plan->duration(), &end);
        EXPECT_NEAR(start.position().x(), -5.0f, 1e-4f) << c.what;
        EXPECT_NEAR(end.position().x(), c.end.x() - 5.0f, 1e-3f) << c.what;
        EXPECT_NEAR(end.position().z(), c.end.z(), 1e-3f) << c.what;
        MexVec3 up;
        end.zBasis(up);
        // The steepest case falls 0.3 per unit, which leaves an up axis of about 0.958. The check
        // catches a projectile that is rolled over while being pointed along its path.
        EXPECT_GT(up.z(), 0.9f) << c.what;
    }
}

TEST(NavFiringSolutionTest, AnArcLeavesAlongTheBarrelAndBendsDownAtLeastALittle)
{
    WeaponWorld world;
    Creature holder(world, 0.0f, 0.0f, 1, 1);
    NavPointTarget target(MexPoint3d(10.0f, 0.0f, 1.5f), 0.5f);

    // A level barrel at the target's height: the least curvature, the aim lowered onto the arc.
    NavArcedProjectileSolution level(*world.pSpace, holder.pEntity, muzzleAt(0.0f, 0.0f, 1.5f), 10.0f, 0.0f, 20.0f);
    level.target(&target);
    MexPoint3d aim;
    level.aimPoint(aim);
    // A level barrel aimed at its own height would give a curvature of 0, a straight line. The arc
    // keeps at least this small bend, and over a distance of 10 it drops 0.0001 * 100 = 0.01, so
    // the aim point goes down to 1.49.
    EXPECT_FLOAT_EQ(level.arc().curvature, -0.0001f);
    EXPECT_FLOAT_EQ(level.arc().slope, 0.0f);
    EXPECT_NEAR(aim.z(), 1.5f - 0.0001f * 100.0f, 1e-5f);
    EXPECT_STREQ(name(level.check()), "IN_REACH");

    // Pitched up 45°: slope 1, the arc z = -0.1 (x - 5)² + 2.5 through the aim point.
    NavArcedProjectileSolution lobbed(*world.pSpace, holder.pEntity, muzzleAt(0.0f, 0.0f, 1.5f, pi / 4), 10.0f, 0.0f,
                                      20.0f);
    lobbed.target(&target);
    lobbed.aimPoint(aim);
    // The arc's heights are relative to the muzzle. Slope 1 and curvature -0.1 put the vertex at 1
    // / (2 * 0.1) = 5 and 2.5 above the barrel, which is 4.0 in the world. At x = 10 it is back at
    // the muzzle's height, where the target is.
    EXPECT_NEAR(lobbed.arc().slope, 1.0f, 1e-5f);
    EXPECT_NEAR(lobbed.arc().curvature, -0.1f, 1e-5f);
    EXPECT_NEAR(lobbed.arc().vertexX, 5.0f, 1e-4f);
    EXPECT_NEAR(lobbed.arc().vertexHeight, 2.5f, 1e-4f);
    EXPECT_NEAR(aim.z(), 1.5f, 1e-5f) << "an arc that bends down keeps its aim point";
}

TEST(NavFiringSolutionTest, AnArcClearsAWallThatStopsAStraightShotAndIsStoppedByATallerOne)
{
    // The lobbed arc from (0, 0, 1.5) peaks at 4.0 over x = 5.
    const struct
    {
        float wallTop;
        NavAttackResult arced;
        NavAttackResult straight;
    } cases[] = {
        {3.0f, ATTACK_CLEAR, ATTACK_BLOCKED},
        {6.0f, ATTACK_BLOCKED, ATTACK_BLOCKED},
    };
    for (const auto& c : cases)
    {
        WeaponWorld world;
        Creature holder(world, 0.0f, 0.0f, 1, 1);
        NavCircleObstacle wall(*world.pSpace, 5.0f, 0.0f, 0.5f, 0.0f, c.wallTop, MexTransform3d(), 0);
        NavPointTarget target(MexPoint3d(10.0f, 0.0f, 1.5f), 0.5f);
        NavArcedProjectileSolution lobbed(*world.pSpace, holder.pEntity, muzzleAt(0.0f, 0.0f, 1.5f, pi / 4), 10.0f,
                                          0.0f, 20.0f);
        // Same place, speed and range as the lobbed shot, with a level barrel, so the difference
        // in the verdicts comes from the shape of the path alone.
        NavLinearProjectileSolution straight(*world.pSpace, holder.pEntity, muzzleAt(0.0f, 0.0f, 1.5f), 10.0f, 0.0f,
                                             20.0f);
        lobbed.target(&target);
        straight.target(&target);
        W4dEntity* pEntity = nullptr;
        MexPoint3d hit;
        EXPECT_STREQ(name(lobbed.checkLineOfFire(pEntity, hit)), name(c.arced)) << "wall top " << c.wallTop;
        if (c.arced == ATTACK_BLOCKED)
        {
            EXPECT_NEAR(hit.x(), 4.5f, 0.1f);
            // The arc records what stopped it during checkLineOfFire(), so it is read after that
            // call.
            EXPECT_EQ(lobbed.arc().hitKind, NavArcedProjectileSolution::Arc::OBSTACLE);
        }
        EXPECT_STREQ(name(straight.checkLineOfFire(pEntity, hit)), name(c.straight)) << "wall top " << c.wallTop;

        // The launch plan flies the arc to the wall (and 0.05 s on) or the full range.
        std::int32_t hitKind = -1;
        double timeToImpact = 0.0;
        const auto plan = lobbed.launchPlan(MexTransform3d(), hitKind, timeToImpact);
        MexTransform3d at;
        // At 0.5 s the shot is over x = 5 at the peak. That instant is still covered in the
        // blocked case: impact at about 0.45 s plus the 0.05 s added makes a plan of about 0.5 s.
        plan->transform(0.5, &at);
        EXPECT_NEAR(at.position().x(), 5.0f, 1e-3f);
        EXPECT_NEAR(at.position().z(), 4.0f, 1e-3f);
        if (c.arced == ATTACK_BLOCKED)
        {
            EXPECT_EQ(hitKind, NavProjectileSolution::HIT_OBSTACLE);
            // The near side of the wall is 4.5 away at a horizontal speed of 10.
            EXPECT_NEAR(timeToImpact, 0.45, 0.01);
            EXPECT_NEAR(plan->duration(), timeToImpact + 0.05, 1e-9);
        }
        else
        {
            // Over the wall and down into the ground beyond the target.
            EXPECT_EQ(hitKind, NavProjectileSolution::HIT_GROUND);
            // The arc passes the target's height at x = 10 after 1 s and comes down at about x =
            // 11.3, so the impact is predicted shortly after that second.
            EXPECT_GT(timeToImpact, 1.0);
        }
    }
}

TEST(NavFiringSolutionTest, AShotFiredAlongTheLaunchPlanStopsAtThePredictedWall)
{
    WeaponWorld world;
    const W4dEntity model;
    // Standing at x = 1 with the muzzle 0.5 ahead, the shot starts at 1.5, right at the edge of
    // the holder's own disc.
    Creature holder(world, 1.0f, 0.0f, 1, 1);
    W4dEntity* pWallEntity = new W4dEntity(&world.root, MexTransform3d());
    NavCircleObstacle wall(*world.pSpace, 8.0f, 0.0f, 0.5f, 0.0f, 10.0f, MexTransform3d(), 0);
    wall.setEntity(pWallEntity);
    NavPointTarget target(MexPoint3d(15.0f, 0.0f, 1.5f), 0.5f);
    NavLinearProjectileSolution solution(*world.pSpace, holder.pEntity, muzzleAt(0.5f, 0.0f, 1.5f), 10.0f, 0.0f,
                                         20.0f);
    solution.target(&target);

    // Notes where the shot was stopped and by what. The results go through references into the
    // test's own variables, which outlive the flight, so nothing has to be read through pShot
    // after the hit.
    struct Shot : NavProjectileOwner
    {
        Shot(NavManager& space, const W4dEntity& model, NavProjectileSolution& solution, std::optional<float>& x,
             W4dEntity*& pMet)
            : NavProjectileOwner(space, model, solution), x_(x), pMet_(pMet)
        {
        }
        // Called with the transform at which the shot met something and with the entity it met.
        double hitObject(const MexTransform3d& final, W4dEntity* pMet) override
        {
            x_ = final.position().x();
            pMet_ = pMet;
            return 0.0;
        }
        std::optional<float>& x_;
        W4dEntity*& pMet_;
    };
    std::optional<float> stoppedAt;
    W4dEntity* pMet = nullptr;
    auto* pShot = new Shot(*world.pSpace, model, solution, stoppedAt, pMet);
    ASSERT_TRUE(pShot->hasBody());
    // The shot passes its own holder.
    pShot->setFilter(CtlCountedPtr<NavRaceFilter>(new NavThisActorFilter(*holder.pActor)));
    // The frames are 0.1 s apart and reach 2 s, which is the full range at this speed. The wall's
    // near side is 6 from the muzzle and is met at about 0.6 s.
    for (int frame = 1; frame <= 20 && !stoppedAt; ++frame)
        world.frame(0.1 * frame);
    // An assertion rather than an expectation: if the shot never stopped, the optional is empty
    // and must not be dereferenced below.
    ASSERT_TRUE(stoppedAt.has_value());
    // The wall's centre at 8 less its radius of 0.5. The position is that of the contact itself,
    // not that of the end of a frame.
    EXPECT_NEAR(*stoppedAt, 7.5f, 1e-3f);
    EXPECT_EQ(pMet, pWallEntity);
}

TEST(NavMeleeTest, AMountedWeaponReachesFacesAndKeepsToItsHeightBand)
{
    // Reach 2 (0.95 of it counts) plus 0.5 from the holder's feet; half arc 45°.
    const struct
    {
        MexPoint3d at;
        bool band;
        bool facingEntity;
        NavAttackResult result;
        const char* what;
    } cases[] = {
        {MexPoint3d(2.85f, 0.0f, 0.0f), false, false, ATTACK_IN_REACH, "edge 2.35 within 2.4"},
        {MexPoint3d(2.95f, 0.0f, 0.0f), false, false, ATTACK_TOO_FAR, "edge 2.45 beyond 2.4"},
        {MexPoint3d(1.0f, 1.8f, 0.0f), false, false, ATTACK_NOT_AIMED, "61 degrees off the facing"},
        {MexPoint3d(1.0f, 1.8f, 0.0f), false, true, ATTACK_IN_REACH, "the facing entity looks that way"},
        {MexPoint3d(2.0f, 0.0f, 2.0f), false, false, ATTACK_IN_REACH, "no band: any height"},
        {MexPoint3d(2.0f, 0.0f, 1.5f), true, false, ATTACK_TOO_HIGH, "its feet above the band's top 1"},
        {MexPoint3d(2.0f, 0.0f, -3.0f), true, false, ATTACK_TOO_LOW, "its top below the band's bottom -0.5"},
        {MexPoint3d(2.0f, 0.0f, 0.5f), true, false, ATTACK_IN_REACH, "within the band"},
    };
    for (const auto& c : cases)
    {
        WeaponWorld world;
        Creature holder(world, 0.0f, 0.0f, 1, 1);
        Creature victim(world, c.at.x(), c.at.y(), 2, 2);
        place(*victim.pEntity, c.at.x(), c.at.y(), 0.0f, c.at.z());
        NavActorTarget target(*victim.pActor);
        // The half arc is given as a cosine here, unlike the tangents of the projectile solutions.
        NavMountMeleeSolution::Reach reach(new NavMeleeReach(2.0f, std::cos(pi / 4)));
        if (c.band)
            reach->setHeightBand(-0.5f, 1.0f);
        W4dEntity* pLook = new W4dEntity(&world.root, MexTransform3d());
        // Looks 60 degrees to the side. The victim at (1, 1.8) is about 61 degrees round, outside
        // the holder's 45 but only one degree off this entity's facing.
        place(*pLook, 0.0f, 0.0f, static_cast<float>(pi / 3));
        if (c.facingEntity)
            reach->setFacingEntity(pLook);
        NavMountMeleeSolution solution(holder.pEntity, 0.5f, reach);
        solution.target(&target);
        EXPECT_STREQ(name(solution.check()), name(c.result)) << c.what;
        W4dEntity* pEntity = nullptr;
        MexPoint3d hit;
        // In these cases nothing stands between the two, so the line of fire turns IN_REACH into
        // CLEAR and passes any refusal on unchanged.
        EXPECT_STREQ(name(solution.checkLineOfFire(pEntity, hit)),
                     name(c.result == ATTACK_IN_REACH ? ATTACK_CLEAR : c.result))
            << c.what;
    }
}

TEST(NavMeleeTest, AnActorReachesItsClearanceFurtherAlongItsHeadingButNotUnderCoverFromTheAir)
{
    WeaponWorld world;
    Creature attacker(world, 0.0f, 0.0f, 1, 1);
    // The larger clearance is what brings the victim into reach: its edge is at 3.3 - 0.5 = 2.8,
    // within 1 + 1.9 = 2.9. With the usual 0.5 the limit would be 2.4.
    attacker.pActor->setClearance(1.0f);
    Creature victim(world, 3.3f, 0.0f, 2, 2);
    NavActorTarget target(*victim.pActor);
    // The cosine 0.9 allows about 26 degrees to either side of the heading.
    NavActorMeleeSolution solution(*attacker.pActor, NavActorMeleeSolution::Reach(new NavMeleeReach(2.0f, 0.9)));
    solution.target(&target);
    // Edge 2.8 within the clearance 1 plus 1.9.
    EXPECT_STREQ(name(solution.check()), "IN_REACH");
    W4dEntity* pEntity = nullptr;
    MexPoint3d hit;
    EXPECT_STREQ(name(solution.checkLineOfFire(pEntity, hit)), "CLEAR");

    place(*attacker.pEntity, 0.0f, 0.0f, static_cast<float>(pi / 2));
    // This solution goes by the actor's heading, so turning the entity has to be followed by a
    // refresh, both here and when it is turned back.
    attacker.pActor->impl().refreshFromEntity();
    EXPECT_STREQ(name(solution.check()), "NOT_AIMED") << "facing away along its heading";
    place(*attacker.pEntity, 0.0f, 0.0f, 0.0f);
    attacker.pActor->impl().refreshFromEntity();

    // Flying over a target under cover: too low, whatever else holds.
    world.pSpace->impl().setWholeLevelInterior();
    EXPECT_STREQ(name(solution.check()), "IN_REACH") << "on the ground";
    attacker.pActor->setMotionMode(1);
    EXPECT_STREQ(name(solution.check()), "TOO_LOW");
    // At 30 away the victim is far beyond the reach, yet the answer does not change to TOO_FAR:
    // the rule for flying over cover is applied before the range.
    place(*victim.pEntity, 30.0f, 0.0f);
    EXPECT_STREQ(name(solution.check()), "TOO_LOW") << "even out of reach";
}

TEST(NavLineOfFireFilterTest, MatchesTheActorsOfEitherLogicObject)
{
    WeaponWorld world;
    Creature a(world, 0.0f, 0.0f, 1, 10);
    Creature b(world, 2.0f, 0.0f, 1, 20);
    Creature c(world, 4.0f, 0.0f, 1, 30);
    // Holds the numbers of two logic objects, as for a shooter and its target. An actor matches if
    // its own number is either one, so a (10) and c (30) match and b (20) does not.
    const NavLineOfFireFilter filter(10, 30);
    EXPECT_TRUE(filter.matchesChain(*a.pActor));
    EXPECT_FALSE(filter.matchesChain(*b.pActor));
    EXPECT_TRUE(filter.matchesChain(*c.pActor));
    EXPECT_FALSE(filter.matchesNothing());
}
