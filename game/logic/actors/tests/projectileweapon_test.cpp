// Projectile weapons on the demo level: shot models from the weapon data, launch offsets measured
// by posing the model, fire tests, the launches, and the projectiles' hits and splashes.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/iweapondelayedevent.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/projectile.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/orders/aihelper.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/heldweapon.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/weapondata.hpp"
#include "maths/eulerangles.hpp"
#include "maths/circle2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/linearprojectilesolution.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/terrain.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/domain.hpp"
#include "render/boundingvolume.hpp"
#include "render/scale.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

using acttest::MobileWorldTest;

namespace
{
// A weapon named after a colon is the base that the entry starts from, and the block then
// overrides or adds to it. So two_angles has shoot as entry 0 and its own Claw as entry 1, and
// three_shots has shoot, Claw and Stand as entries 0, 1 and 2. The tests look up shot models by
// that index, so adding or moving an animation block shifts the values they expect.
const char* const testWeapons = R"(weapon omni_bow
{
type ranged_arc
range 12
speed 18
projectile arrow
weapon_link hand_r
horizontal_firearc 358
animation shoot
{
launch_delay 0.4
}
}

weapon arc_bow : omni_bow
{
horizontal_firearc 356
vertical_firearc 40
}

weapon two_angles : omni_bow
{
speed 20
animation Claw
{
launch_delay 0.2
launch_angle 60
}
}

weapon straight_bow : omni_bow
{
type ranged_linear
}

weapon bolt7
{
type ranged_linear
range 12
damage 7
speed 20
projectile arrow
weapon_link hand_r
horizontal_firearc 358
damage_multiplier_against_undead 1.5
animation shoot
{
launch_delay 0.4
}
}

weapon bolt7_weak : bolt7
{
damage_multiplier_against_undead 0.9
}

weapon splash_bolt : bolt7
{
radial_damage 4.0
}

weapon splash_bolt_2 : bolt7
{
radial_damage 2.0
}

weapon three_shots : bolt7
{
animation Claw
{
launch_delay 0.2
}
animation Stand
{
launch_delay 0.1
}
}

weapon unposed : bolt7
{
animation nothing_like_it
{
launch_delay 0.3
}
}

)";

// A goblin that the undead multipliers apply to.
const char* const ghoul = R"(
class ghoul
{
    stringid IDS_GOBLIN
    alignment chaos
    hitpoints 30
    body_type humanoid
    undead
    weapon claw
    clearance 0.3 0.6
    speed 2.0
    locomotion biped
}
)";

// A straight shot model whose line-of-fire test answers the codes it is given, in turn, with the
// point where the line is blocked.
class ScriptedShot : public NavLinearProjectileSolution
{
public:
    using NavLinearProjectileSolution::NavLinearProjectileSolution;
    // Both outputs are written on every call, whatever the code, so with no blocker set the
    // caller's entity pointer becomes null. The fields can be changed between two fire tests
    // without building the weapon again.
    NavAttackResult checkLineOfFire(W4dEntity*& pEntity, MexPoint3d& hitPoint) override
    {
        pEntity = pBlocker;
        hitPoint = blockedAt;
        return code;
    }
    NavAttackResult code = ATTACK_CLEAR;
    MexPoint3d blockedAt;
    W4dEntity* pBlocker = nullptr;
};

// Virtual calls made while the base constructor runs cannot reach this class's makeShot, so the
// shot models are of the scripted kind only after the second initialise() in the constructor body.
// The effector is left empty because this weapon is used for fire tests alone.
class ScriptedWeapon : public VLLogLinearProjectileWeapon
{
public:
    ScriptedWeapon(VLLogActor* pWielder, const char* name)
        : VLLogLinearProjectileWeapon(pWielder, new VLPhysWeapon(string(name)), pWielder->pEntity(), EffectorPtr())
    {
        // Set up again now that the shot models are this kind's.
        initialise();
    }
    // The unchecked cast holds because makeShot builds nothing but ScriptedShot and the
    // constructor has already rebuilt the entries with it. The index must be below nAnimations().
    ScriptedShot& scripted(std::size_t i) const { return static_cast<ScriptedShot&>(animationData(i).shot()); }

protected:
    // Speed, ranges and launch transform still come from the weapon data and the timing entry, so
    // only the line-of-fire answer is scripted. The rest of the fire test runs on ordinary values.
    NavProjectileSolution* makeShot(const VLPhysWeaponData& data, const VLPhysMissileTiming& entry,
                                    const MexPoint3d& offset, W4dEntity& holder) override
    {
        return new ScriptedShot(VLLogScenario::instance().navigation(), &holder, launchTransform(entry, offset),
                                data.speed(), data.minRange(), data.range());
    }
};

// Each callback appends one entry ending in a semicolon, in the order the calls arrive, so a test
// can ask what happened first by checking how the log begins. The zero returned matches what the
// tests expect from the real effectors' hits.
struct Recorder : VLLogImpactEffector
{
    std::string log;
    double flightEnded(VLLogProjectile*, const MexTransform3d& t) override
    {
        log += "landed " + std::to_string(t.position().x()) + " " + std::to_string(t.position().z()) + ";";
        return 0.0;
    }
    double hitGround(VLLogProjectile*, const MexTransform3d& t) override
    {
        log += "ground " + std::to_string(t.position().x()) + ";";
        return 0.0;
    }
    double hitEntity(VLLogProjectile*, const MexTransform3d& t, W4dEntity* p) override
    {
        // The struck entity is dereferenced without a check, so it must not be null. Its client
        // data is the same number the actor reports, which lets a test tell which actor was met.
        log += "entity " + std::to_string(p->clientData()) + " " + std::to_string(t.position().x()) + ";";
        return 0.0;
    }
};

class ProjectileWeaponTest : public MobileWorldTest
{
protected:
    // The order matters: the data file is rewritten and the ghoul's model name is known before the
    // parser reloads, and weapons are built by name only after that. The clock is set last, so
    // each test starts at 10 s.
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(
            SysPathName((testsupport::demoDir() / "models/projectiles.enf").string()), true);
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The same path is opened for truncation a few lines below, so the reading stream is
        // closed first.
        in.close();
        // The insertion point is found by searching the demo data. If the marker text were
        // missing, find would give npos and insert would throw std::out_of_range, so a change in
        // that file's wording or spacing stops the set-up here instead of yielding a half-made
        // class.
        text.insert(text.find("class goblin"), ghoul);
        text.insert(text.find("    mobile   goblin"), "    mobile   ghoul\n");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the reload below reads the file.
        std::ofstream("data/parmdata.dat", std::ios::trunc) << testWeapons << text;
        // The ghoul has no model of its own, so its name is made to stand for the goblin's model.
        W4dEntityRepository::instance().alias(string("ghoul"), string("goblin"));
        VLPhysDataParser::instance().reload();
        now_ = 10.0;
        at(now_);
    }

    // Builds the weapon the way a real one is equipped: the effector is picked from the weapon's
    // own data and the wielder's race, so splash weapons and plain ones get different hit
    // behaviour. The wielder must outlive the weapon, which is why a test that deletes a shooter
    // resets the weapon first.
    template <typename Kind = VLLogArcedProjectileWeapon>
    static std::unique_ptr<Kind> weaponOf(VLLogActor* pWielder, const char* name)
    {
        auto* pWeapon = new VLPhysWeapon(string(name));
        return std::make_unique<Kind>(pWielder, pWeapon, pWielder->pEntity(),
                                      VLLogProjectileWeapon::impactEffectorFor(*pWeapon->weaponData(), pWielder->race()));
    }

    // The actor's forward direction on the ground.
    static MexVec3 forwardOf(VLLogActor& actor)
    {
        MexVec3 x;
        actor.pEntity()->globalTransform().xBasis(x);
        return x;
    }

    // Frames of 0.05 s up to the time: the world and simulation clocks, the due strikes and
    // navigation's step.
    void runTo(double t)
    {
        // Adding 0.05 repeatedly can leave the clock a hair below the goal. The small tolerance
        // keeps that remainder from causing one more, almost empty frame.
        while (now_ + 1e-9 < t)
        {
            // The last frame is cut short so the clock lands on the goal itself: from 10.0 to
            // 10.12 the frames end at 10.05, 10.10 and 10.12.
            now_ = std::min(t, now_ + 0.05);
            // The clock moves before anything else in the frame, so rendering, the due strikes and
            // the navigation step share one time. A strike due at 10.4 therefore fires in the
            // first frame that reaches 10.4.
            at(now_);
            W4dManager::instance().render();
            SimManager::instance().executeDueEvents();
            VLLogScenario::instance().navigation().update();
        }
    }

    // The splash models in the domain under the point.
    static std::size_t splashesAt(const MexPoint3d& point)
    {
        // Only direct children of the domain are counted, and a point outside every domain gives
        // 0. Since earlier splashes may still be there, callers compare the count before and after
        // a hit and not its absolute value.
        std::size_t count = 0;
        if (W4dEntity* pDomain = VLLogScenario::instance().navigation().terrain().domainAt(point); pDomain)
            for (W4dEntity* pChild = pDomain->pFirstChild(); pChild; pChild = pChild->pNextSibling())
                count += pChild->name().text() == "splash_damage" ? 1 : 0;
        return count;
    }

    // Must agree with the world clock, since runTo counts on from here. A test that calls at()
    // directly does not move it.
    double now_ = 10.0;
};
} // namespace


TEST_F(ProjectileWeaponTest, ShotModelsFollowTheFireArcTheLaunchAngleAndTheFirstEntrysHorizontalSpeed)
{
    VLLogMobileActor* pArcher = makeMobile("archer", 2.0f, 5.0f);
    ASSERT_NE(pArcher, nullptr);
    // Minus 30 degrees in radians. It is expected of the first entry of each weapon in the table,
    // none of which gives a launch_angle for shoot, while Claw's 60 degrees gives -1.0472.
    const float thirty = -0.5236f;
    const struct
    {
        const char* weapon;
        bool arced;
        bool arcsLimited;
        // One expected speed per animation entry. For two_angles the second follows from the
        // first: 20 * sin 30 = 10, and 10 / sin 60 = 11.547, so both shots share the same
        // component although their angles differ.
        std::vector<float> speeds;
    } cases[] = {
        {"omni_bow", true, false, {18.0f}},
        {"arc_bow", true, true, {18.0f}},
        {"straight_bow", false, false, {18.0f}},
        {"two_angles", true, false, {20.0f, 11.547f}},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<VLLogProjectileWeapon> pWeapon;
        if (c.arced)
            pWeapon = weaponOf<VLLogArcedProjectileWeapon>(pArcher, c.weapon);
        else
            pWeapon = weaponOf<VLLogLinearProjectileWeapon>(pArcher, c.weapon);
        ASSERT_EQ(pWeapon->nAnimations(), c.speeds.size()) << c.weapon;
        for (std::size_t i = 0; i < c.speeds.size(); ++i)
        {
            const NavWeaponMount& mount = pWeapon->animationData(i).shot().mount();
            EXPECT_EQ(mount.arcsLimited(), c.arcsLimited) << c.weapon;
            EXPECT_NEAR(mount.speed(), c.speeds[i], 1e-3f) << c.weapon << " " << i;
            // The shot's own index must equal its place in the weapon's list, because a shot
            // handed back by a fire test is tied to its animation and delay through that number.
            EXPECT_EQ(pWeapon->animationData(i).shot().weaponIndex(), static_cast<std::int32_t>(i));
            EXPECT_DOUBLE_EQ(mount.fireDelay(), pWeapon->weaponData().missileTiming(i).delay());
            // The tangents are compared only where the arcs limit the shot. Of these weapons that
            // is arc_bow, with 356 degrees across and 40 up, while the others have 358 across and
            // no vertical arc.
            if (c.arcsLimited)
            {
                EXPECT_DOUBLE_EQ(mount.tanHorizontalArc(), pWeapon->weaponData().horizontalFireArcTangent());
                EXPECT_DOUBLE_EQ(mount.tanVerticalArc(), pWeapon->weaponData().verticalFireArcTangent());
            }
            MexEulerAngles angles;
            mount.muzzleOffset().rotation(angles);
            EXPECT_NEAR(angles.elevation().asScalar(), i == 0 ? thirty : -1.0472f, 1e-4f) << c.weapon << " " << i;
        }
    }
}

TEST_F(ProjectileWeaponTest, SetUpTakesTheLaunchOffsetFromTheLinkAtTheReleaseAndLeavesClockAndPoseAsTheyWere)
{
    VLLogMobileActor* pArcher = makeMobile("archer", 2.0f, 5.0f);
    ASSERT_NE(pArcher, nullptr);
    W4dEntity& body = *pArcher->pEntity();
    W4dEntity* pHand = nullptr;
    ASSERT_TRUE(body.findLink("hand_r", &pHand));
    W4dEntity* pArm = nullptr;
    ASSERT_TRUE(body.findLink("arm_right", &pArm));
    // Kept so the test can undo its own posing below. Otherwise a hand left in the shooting pose
    // would spoil the later check that set-up restores the rest pose.
    const MexTransform3d restingArm = pArm->localTransform();
    const MexPoint3d restingHand = pHand->globalTransform().position();

    // Where the hand is 0.4 s into "shoot", relative to the archer.
    W4dEntityAnimation* pShoot = nullptr;
    ASSERT_TRUE(body.animations()->operator->()->animation("shoot", &pShoot));
    pShoot->play(&body, now_, 1, 77);
    // The frozen time is the start of the animation plus the 0.4 s launch_delay of omni_bow, so
    // the hand is measured in the pose it has when the arrow leaves.
    W4dManager::instance().freeze(now_ + 0.4);
    MexPoint3d released = pHand->globalTransform().position();
    // The point is converted in place from world coordinates to the archer's own frame, the frame
    // in which the mount keeps its muzzle offset.
    body.globalTransform().transformInverse(released);
    W4dManager::instance().unfreeze();
    body.clearAnimation(77);
    pArm->localTransform(restingArm);
    ASSERT_LT(pHand->globalTransform().position().euclideanDistance(restingHand), 1e-4f);

    // The second pass starts with the clock already frozen at 9.0, one second back. Set-up has to
    // pose the model at another time and then return to exactly this state, not merely unfreeze.
    for (const bool frozen : {false, true})
    {
        if (frozen)
            W4dManager::instance().freeze(now_ - 1.0);
        auto pBow = weaponOf(pArcher, "omni_bow");
        const MexPoint3d offset = pBow->animationData(0).shot().mount().muzzleOffset().position();
        EXPECT_LT(offset.euclideanDistance(released), 1e-4f) << offset << " " << released;
        EXPECT_EQ(W4dManager::instance().isFrozen(), frozen);
        if (frozen)
        {
            EXPECT_DOUBLE_EQ(W4dManager::instance().time(), now_ - 1.0);
        }
        EXPECT_LE(body.endTime(45678), 0.0) << "no posing plan is left";
        EXPECT_LT(pHand->globalTransform().position().euclideanDistance(restingHand), 1e-4f)
            << "the hand is back where it was";
        W4dManager::instance().unfreeze();
    }
    // Guards against an empty success: if the animation had not moved the hand or the link were at
    // the origin, the offsets above could agree while measuring nothing.
    EXPECT_GT(released.euclideanDistance(MexPoint3d(0.0f, 0.0f, 0.0f)), 0.5f);

    // An entry whose animation the model lacks launches from the origin, and still strikes at its
    // delay.
    auto pUnposed = weaponOf<VLLogLinearProjectileWeapon>(pArcher, "unposed");
    // The inherited shoot is entry 0 and nothing_like_it is entry 1, so the entry without an
    // animation is the second one.
    ASSERT_EQ(pUnposed->nAnimations(), 2u);
    EXPECT_EQ(pUnposed->animationData(1).animation(), nullptr);
    EXPECT_LT(pUnposed->animationData(1).shot().mount().muzzleOffset().position().euclideanDistance(
                  MexPoint3d(0.0f, 0.0f, 0.0f)),
              1e-6f);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 5.0f, RACE_2);
    VLLogWeapon::FireTests tests;
    pUnposed->setTarget(pGoblin, tests);
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_DOUBLE_EQ(pUnposed->attack(tests[1]), 1.5) << "the attack time";
    ASSERT_TRUE(pUnposed->hasPendingStrike());
    // The strike is due at 10.0 + 0.3 = 10.3, taken from the entry's launch_delay, so the missing
    // animation affects the launch point but not the timing.
    EXPECT_DOUBLE_EQ(pUnposed->strikeEvent()->time(), now_ + 0.3);
    EXPECT_EQ(pUnposed->currentShot(), tests[1]);
    pUnposed->clearTarget();
}

TEST_F(ProjectileWeaponTest, TheFireTestIsTheBestOfTheShotsAndAPointCountsAsHitWhenTheBlockIsWithinItsRadius)
{
    VLLogMobileActor* pArcher = makeMobile("archer", 2.0f, 5.0f);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 5.0f, RACE_2);
    ASSERT_NE(pGoblin, nullptr);
    ScriptedWeapon weapon(pArcher, "three_shots");
    ASSERT_EQ(weapon.nAnimations(), 3u);
    // The best answer sits in the middle, so neither taking the first result nor taking the last
    // one would give ATTACK_CLEAR.
    const NavAttackResult codes[] = {ATTACK_NOT_AIMED, ATTACK_CLEAR, ATTACK_BLOCKED};
    for (std::size_t i = 0; i < 3; ++i)
        weapon.scripted(i).code = codes[i];
    // Only the last shot reports a blocker. The id reaches the caller even though the overall
    // result comes from the second shot, so a filled blocker does not mean that the attack is
    // blocked.
    weapon.scripted(2).pBlocker = pGoblin->pEntity();
    std::uint32_t blocker = 0;
    EXPECT_EQ(weapon.fireTestWithBlocker(*pGoblin, &blocker, nullptr), ATTACK_CLEAR);
    EXPECT_EQ(blocker, pGoblin->clientData()) << "the last test wrote it";
    EXPECT_EQ(weapon.fireTest(*pGoblin, nullptr, nullptr), ATTACK_CLEAR);
    EXPECT_EQ(weapon.scripted(0).target(), nullptr) << "the test's target is taken back";

    const MexPoint3d point(8.0f, 5.0f, 1.0f);
    const struct
    {
        // Distance between the aimed point and the place where the line is blocked, against a
        // radius of 2. At 1.5 the block lies inside the radius and counts as a hit, and at 2.5 it
        // stays a block.
        float blockedAway;
        NavAttackResult code;
    } cases[] = {{1.5f, ATTACK_CLEAR}, {2.5f, ATTACK_BLOCKED_BY_OBJECT}};
    // Only the second shot is blocked by an object and the others are too far, so the expected
    // code also shows that a blocked shot ranks above one out of range.
    for (std::size_t i = 0; i < 3; ++i)
        weapon.scripted(i).code = i == 1 ? ATTACK_BLOCKED_BY_OBJECT : ATTACK_TOO_FAR;
    for (const auto& c : cases)
    {
        for (std::size_t i = 0; i < 3; ++i)
            weapon.scripted(i).blockedAt = MexPoint3d(point.x() - c.blockedAway, point.y(), point.z());
        MexPoint3d aim;
        EXPECT_EQ(weapon.fireTestAtPoint(point, 2.0f, nullptr, &aim), c.code) << c.blockedAway;
        // The aim point returned is where the line was blocked, not the point asked for: 8 - 1.5 =
        // 6.5 in the first case and 8 - 2.5 = 5.5 in the second.
        EXPECT_FLOAT_EQ(aim.x(), point.x() - c.blockedAway);
    }
}

TEST_F(ProjectileWeaponTest, OnlyAMobileWielderGetsARangedDestinationAndItGoesWhenTheAttackStops)
{
    VLLogMobileActor* pArcher = makeMobile("archer", 2.0f, 5.0f);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 5.0f, RACE_2);
    // The tower is a plain actor that cannot walk, the counterpart to the archer, so a destination
    // to walk to would be of no use to it.
    acttest::TestActor* pPost = make("tower", RACE_1, VLLogActor::ARTIFACT);
    for (VLLogActor* pWielder : {static_cast<VLLogActor*>(pArcher), static_cast<VLLogActor*>(pPost)})
    {
        auto pBow = weaponOf(pWielder, "two_angles");
        VLLogWeapon::FireTests tests;
        pBow->setTarget(pGoblin, tests);
        ASSERT_EQ(tests.size(), 2u);
        const bool mobile = pWielder == pArcher;
        EXPECT_EQ(pBow->rangedDestination() != nullptr, mobile);
        for (std::size_t i = 0; i < 2; ++i)
        {
            // The tests handed out are pointers to the weapon's own shot models, in entry order.
            // They are borrowed and must not be used once the weapon is gone.
            EXPECT_EQ(tests[i], &pBow->animationData(i).shot());
            EXPECT_EQ(tests[i]->approachGoal(), pBow->rangedDestination());
            EXPECT_EQ(tests[i]->target(), &pGoblin->targetShape());
        }
        pBow->clearTarget();
        EXPECT_EQ(pBow->rangedDestination(), nullptr);
        // For the tower this was null from the start. For the archer it has to be cleared along
        // with the destination, or the shot would keep pointing at a goal that the weapon has
        // dropped.
        EXPECT_EQ(tests[0]->approachGoal(), nullptr);
        EXPECT_EQ(tests[0]->target(), nullptr);
    }
    // The bows are scoped to the loop body, so none of them still refers to the tower when it is
    // deleted here.
    delete pPost;
}

TEST_F(ProjectileWeaponTest, TheDemoArcherShootsAGoblinTenUnitsAwayAndAReadArcherShootsAlike)
{
    VLLogMobileActor* pArcher = makeMobile("archer", 0.5f, 5.0f);
    ASSERT_NE(pArcher, nullptr);
    const MexVec3 ahead = forwardOf(*pArcher);
    // Placed along the archer's own facing and not along a fixed axis, so the target is straight
    // ahead whatever way the model is turned when it is made.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 0.5f + 10.0f * ahead.x(), 5.0f + 10.0f * ahead.y(), RACE_2);
    ASSERT_NE(pGoblin, nullptr);
    ASSERT_EQ(pGoblin->hitPoints(), 30);
    auto& bow = dynamic_cast<VLLogArcedProjectileWeapon&>(pArcher->weapon(0));
    EXPECT_TRUE(bow.friendlyFireGuard());
    EXPECT_TRUE(bow.hasProjectileModel());
    ASSERT_NE(bow.launchLink(), nullptr);
    EXPECT_EQ(bow.launchLink()->name().text(), "hand_r");

    VLLogWeapon::FireTests tests;
    bow.setTarget(pGoblin, tests);
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(bow.fireTest(*pGoblin, nullptr, nullptr), ATTACK_CLEAR);
    bow.attack(tests[0]);
    // The clock stops at 10.35, before the release at 10.4, and the next run ends at 10.45, just
    // past it. Together the two checks bracket the 0.4 s launch delay.
    runTo(now_ + 0.35);
    EXPECT_TRUE(bow.hasPendingStrike()) << "the arrow leaves 0.4 s into the shot";
    runTo(now_ + 0.1);
    EXPECT_FALSE(bow.hasPendingStrike());
    runTo(now_ + 2.0);
    // One arrow takes 6 of the goblin's 30 hit points. The read archer's arrow must take the same
    // 6 later, leaving 18.
    EXPECT_EQ(pGoblin->hitPoints(), 24);

    // Read back, the archer shoots from the same offsets with its race's effector and the guard.
    const MexPoint3d offset = bow.animationData(0).shot().mount().muzzleOffset().position();
    // The target is dropped before saving, so the bytes hold an archer at rest and no link to the
    // goblin, which is not saved with it.
    bow.clearTarget();
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pArcher));
    delete pArcher;
    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    // The physical side is fixed up before the logic side finishes its load. The weapons are used
    // only after both steps.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->weaponCount(), 2u);
    auto& readBow = dynamic_cast<VLLogArcedProjectileWeapon&>(pRead->weapon(0));
    ASSERT_EQ(readBow.nAnimations(), 1u);
    EXPECT_LT(readBow.animationData(0).shot().mount().muzzleOffset().position().euclideanDistance(offset), 1e-5f);
    EXPECT_TRUE(readBow.friendlyFireGuard());
    EXPECT_EQ(&*readBow.impactEffector(), &*VLLogProjectileWeapon::impactEffectorFor(readBow.weaponData(), RACE_1));
    // The old entry points at a shot model of the deleted archer's bow, so it must go before the
    // list is filled again.
    tests.clear();
    readBow.setTarget(pGoblin, tests);
    ASSERT_EQ(tests.size(), 1u);
    readBow.attack(tests[0]);
    runTo(now_ + 2.5);
    EXPECT_EQ(pGoblin->hitPoints(), 18);
    readBow.clearTarget();
    deleteWithProcess(pRead);
}

TEST_F(ProjectileWeaponTest, TheLaunchOperationsFlyFromWhereTheyAreToldAndTestFromOtherEntities)
{
    VLLogMobileActor* pArcher = makeMobile("archer", 0.5f, 5.0f);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 5.0f, RACE_2);
    ASSERT_NE(pGoblin, nullptr);
    auto pRecord = CtlCountedPtr<VLLogImpactEffector>(new Recorder);
    // The weapon and the test share the counted recorder, so the log can be read while the weapon
    // still reports to it.
    VLLogLinearProjectileWeapon bolt(pArcher, new VLPhysWeapon(string("bolt7")), pArcher->pEntity(), pRecord);
    const MexPoint3d chest(8.0f, 5.0f, 1.0f);

    // From before the goblin, away from it: the goblin is not met.
    bolt.launchFromTo(MexPoint3d(2.0f, 5.0f, 1.0f), MexPoint3d(5.0f, 5.0f, 1.0f));
    // This flight is aimed from x 2 to x 5, short of the goblin at x 8. One second at speed 20 is
    // ample for those 3 units, so a missing entity entry means that nothing was met.
    runTo(now_ + 1.0);
    EXPECT_EQ(static_cast<Recorder&>(*pRecord).log.find("entity"), std::string::npos)
        << static_cast<Recorder&>(*pRecord).log;
    static_cast<Recorder&>(*pRecord).log.clear();
    bolt.launchFromTo(chest, MexPoint3d(5.0f, 5.0f, 1.0f));
    runTo(now_ + 1.0);
    // Searching backwards from position 0 can match only at the start of the text, so this asks
    // whether the first event was the hit on this goblin. The shot starts at the goblin's own
    // place, so it meets the goblin at once.
    EXPECT_EQ(static_cast<Recorder&>(*pRecord).log.rfind("entity " + std::to_string(pGoblin->clientData()), 0), 0u)
        << static_cast<Recorder&>(*pRecord).log;
    static_cast<Recorder&>(*pRecord).log.clear();
    EXPECT_NE(bolt.launchAt(chest), nullptr);
    runTo(now_ + 1.0);
    EXPECT_EQ(static_cast<Recorder&>(*pRecord).log.rfind("entity", 0), 0u) << static_cast<Recorder&>(*pRecord).log;
    // Launching at a point leaves no target behind in the shot model, so a later launch or test
    // does not inherit this one.
    EXPECT_EQ(bolt.animationData(0).shot().target(), nullptr);

    // As if launched from another entity: a point beside it is clear, a goblin in the way blocks.
    VLLogMobileActor* pOther = makeMobile("goblin", 5.0f, 6.0f, RACE_2);
    // A bare entity with no actor behind it, standing at x 8, y 6. The tests below must measure
    // from here and not from the archer that holds the weapon.
    W4dEntity from(nullptr, MexTransform3d(MexPoint3d(8.0f, 6.0f, 1.2f)));
    std::uint32_t blocker = 0;
    // The line runs from y 6 to y 9 at x 8, away from both goblins. The blocker id keeps the zero
    // it was given.
    EXPECT_EQ(bolt.fireTestFrom(MexPoint3d(8.0f, 9.0f, 1.0f), &from, &blocker, nullptr), ATTACK_CLEAR);
    EXPECT_EQ(blocker, 0u);
    MexPoint3d aim;
    const NavAttackResult code = bolt.fireTestFrom(MexPoint3d(2.0f, 6.0f, 1.0f), &from, &blocker, &aim);
    EXPECT_EQ(code, ATTACK_BLOCKED_BY_ACTOR);
    EXPECT_EQ(blocker, pOther->clientData());
    // The line comes from x 8 towards x 2, so it meets the goblin at x 5 on the side of greater x,
    // about 0.3 before its centre.
    EXPECT_NEAR(aim.x(), 5.3f, 0.05f) << "where the line meets the other goblin";
}

TEST_F(ProjectileWeaponTest, ADirectHitDealsTheTruncatedDamageAndCreditsTheRaceOnceTheShooterIsGone)
{
    VLLogMobileActor* pArcher = makeMobile("archer", 2.0f, 2.0f);
    VLLogMobileActor* pGhoul = makeMobile("ghoul", 6.0f, 6.0f, RACE_2);
    VLLogMobileActor* pGoblin = makeMobile("goblin", 8.0f, 6.0f, RACE_2);
    ASSERT_NE(pGhoul, nullptr);
    ASSERT_EQ(pGhoul->bodyType(), 0) << "undead";
    // The damage is multiplied and then cut to a whole number: 7 * 1.5 = 10.5 gives 10, and 7 *
    // 0.9 = 6.3 gives 6. The goblin is not undead, so the multiplier leaves its 7 alone.
    const struct
    {
        const char* weapon;
        VLLogActor* pVictim;
        std::int32_t damage;
    } cases[] = {{"bolt7", pGhoul, 10}, {"bolt7_weak", pGhoul, 6}, {"bolt7", pGoblin, 7}};
    for (const auto& c : cases)
    {
        auto pBolt = weaponOf<VLLogLinearProjectileWeapon>(pArcher, c.weapon);
        // Away from every actor: only the hit called here counts.
        VLLogProjectile* pProjectile = pBolt->launchAt(MexPoint3d(2.0f, 9.0f, 1.0f));
        ASSERT_NE(pProjectile, nullptr);
        // Read afresh in each case because the ghoul is struck twice, and the second loss must be
        // measured from what the first one left.
        const std::int32_t before = c.pVictim->hitPoints();
        MexPoint3d at;
        c.pVictim->position(&at);
        // The impact is called by hand and no frames are run, so the projectile's own flight
        // cannot add a second hit to the count.
        EXPECT_DOUBLE_EQ(pProjectile->impactOnEntity(MexTransform3d(at), c.pVictim->pEntity()), 0.0);
        EXPECT_EQ(before - c.pVictim->hitPoints(), c.damage) << c.weapon;
        EXPECT_EQ(pProjectile->shooter(), pArcher);
    }

    // Scenery is not hurt; a shooter deleted in flight leaves the race to be credited.
    VLLogMobileActor* pSecond = makeMobile("archer", 2.0f, 4.0f);
    auto pBolt = weaponOf<VLLogLinearProjectileWeapon>(pSecond, "bolt7");
    VLLogProjectile* pProjectile = pBolt->launchAt(MexPoint3d(2.0f, 9.0f, 1.0f));
    ASSERT_NE(pProjectile, nullptr);
    W4dEntity scenery(nullptr, MexTransform3d());
    EXPECT_DOUBLE_EQ(pProjectile->impactOnEntity(MexTransform3d(), &scenery), 0.0);
    // The weapon goes before its wielder, while the projectile stays in flight. After that
    // shooter() must give null and not a dangling pointer, and the race kept in the projectile is
    // what remains for the credit.
    pBolt.reset();
    delete pSecond;
    EXPECT_EQ(pProjectile->shooter(), nullptr);
    const std::int32_t before = pGoblin->hitPoints();
    pProjectile->impactOnEntity(MexTransform3d(), pGoblin->pEntity());
    EXPECT_EQ(before - pGoblin->hitPoints(), 7);
    EXPECT_EQ(pProjectile->race(), RACE_1);
}

TEST_F(ProjectileWeaponTest, ASplashHurtsEveryActorStandingWithinItsRadiusOnceWithTheFullDamage)
{
    // The impact high above the ground: distances count horizontally.
    const MexPoint3d impact(5.9f, 5.0f, 6.0f);
    VLLogMobileActor* pArcher = makeMobile("archer", 2.0f, 5.0f);
    VLLogMobileActor* pNear = makeMobile("goblin", 9.8f, 5.0f, RACE_2);
    VLLogMobileActor* pFar = makeMobile("goblin", 5.9f, 9.1f, RACE_2);
    ASSERT_NE(pFar, nullptr);
    auto pBolt = weaponOf<VLLogLinearProjectileWeapon>(pArcher, "splash_bolt");
    const VLLogProjectileWeapon::EffectorPtr& effector = pBolt->impactEffector();
    ASSERT_TRUE(effector.isSet());

    VLLogProjectile* pProjectile = pBolt->launchAt(MexPoint3d(2.0f, 9.0f, 1.0f));
    ASSERT_NE(pProjectile, nullptr);
    ASSERT_TRUE(pProjectile->entity()->visible());
    // The projectile serves only as the source of the hits: the effector is called directly with
    // chosen impact points, so where the projectile itself flies does not matter.
    std::size_t splashes = splashesAt(impact);
    EXPECT_DOUBLE_EQ(effector->hitGround(pProjectile, MexTransform3d(impact)), 0.0);
    // With a radius of 4, the goblin at x 9.8 is 3.9 from the impact at x 5.9 and loses the full
    // 7, with no falloff near the edge. The one at y 9.1 is 4.1 away and loses nothing, and the 6
    // units of height are not counted.
    EXPECT_EQ(pNear->hitPoints(), 23) << "3.9 away";
    EXPECT_EQ(pArcher->hitPoints(), 13) << "the shooter 3.9 away";
    EXPECT_EQ(pFar->hitPoints(), 30) << "4.1 away";
    EXPECT_EQ(splashesAt(impact), splashes + 1) << "one splash";
    EXPECT_DOUBLE_EQ(effector->flightEnded(pProjectile, MexTransform3d(impact)), 0.0);
    EXPECT_EQ(pNear->hitPoints(), 23) << "an ended flight does nothing";

    // Striking an actor directly: one splash, and the actor hurt once, through it.
    splashes = splashesAt(impact);
    effector->hitEntity(pProjectile, MexTransform3d(MexPoint3d(9.8f, 5.0f, 1.0f)), pNear->pEntity());
    // From 23 to 16 is a single loss of 7. Were the direct hit added to the splash, the goblin
    // would drop to 9. The other goblin is now about 5.7 away, still outside the radius.
    EXPECT_EQ(pNear->hitPoints(), 16);
    EXPECT_EQ(pFar->hitPoints(), 30);
    EXPECT_EQ(splashesAt(impact), splashes + 1);

    // Hidden from the local player: no splash shows, the damage is the same.
    pProjectile->entity()->visible(false);
    splashes = splashesAt(impact);
    effector->hitGround(pProjectile, MexTransform3d(impact));
    EXPECT_EQ(pNear->hitPoints(), 9);
    EXPECT_EQ(splashesAt(impact), splashes);
}

TEST_F(ProjectileWeaponTest, WithTheGuardAnArrowPassesAnAllyOnItsWayAndHitsTheAllyItWasAimedAt)
{
    VLLogMobileActor* pArcher = makeMobile("archer", 0.5f, 5.0f);
    VLLogMobileActor* pPasser = makeMobile("goblin", 4.5f, 5.0f);
    VLLogMobileActor* pAimed = makeMobile("goblin", 8.5f, 5.0f);
    ASSERT_NE(pAimed, nullptr);
    // All three stand on the line y 5 and share a race, so the passer is in the way in both
    // rounds. With the guard the arrow flies through it and the aimed goblin loses 10. Without it
    // the passer takes those 10 and the arrow gets no further.
    for (const bool guard : {true, false})
    {
        auto pBow = weaponOf<VLLogLinearProjectileWeapon>(pArcher, "straight_bow");
        pBow->setFriendlyFireGuard(guard);
        const std::int32_t passer = pPasser->hitPoints();
        const std::int32_t aimed = pAimed->hitPoints();
        VLLogWeapon::FireTests tests;
        pBow->setTarget(pAimed, tests);
        ASSERT_EQ(tests.size(), 1u);
        pBow->attack(tests[0]);
        // Two seconds cover the 0.4 s launch delay and the 8 units of flight at speed 18, about
        // 0.45 s, with time to spare.
        runTo(now_ + 2.0);
        EXPECT_EQ(passer - pPasser->hitPoints(), guard ? 0 : 10) << guard;
        EXPECT_EQ(aimed - pAimed->hitPoints(), guard ? 10 : 0) << guard;
        pBow->clearTarget();
    }
}

TEST_F(ProjectileWeaponTest, TheSplashGrowsToItsSizeAndShrinksAwayBeforeItsUseEnds)
{
    const MexPoint3d where(5.0f, 5.0f, 0.3f);
    W4dEntity* pSplash = showSplashDamageEffect(MexTransform3d(where), 2.0f);
    ASSERT_NE(pSplash, nullptr);
    EXPECT_LT(pSplash->globalTransform().position().euclideanDistance(where), 1e-5f);
    // The splash is handed to the deletion queue as soon as it is made, so the caller does not own
    // it and must not delete it.
    EXPECT_TRUE(pSplash->isQueuedForDeletion());
    W4dEntityAnimation* pUse = nullptr;
    ASSERT_TRUE(pSplash->animations()->operator->()->animation("use", &pUse));
    const double start = now_;
    const double end = start + pUse->duration();
    // The growing takes the first 0.1 s and the shrinking starts 0.2 s before the end, so a
    // shorter animation could make the sample times below overlap or fall out of order.
    ASSERT_GT(end - start, 0.4);
    // For a size of 2 the full scale is 2.4. The scale runs in a straight line between 0.01 and
    // 2.4, so halfway it is (0.01 + 2.4) / 2 = 1.205. It is back at 0.01 a tenth of a second
    // before the end and stays there.
    const struct
    {
        double time;
        float scale;
    } cases[] = {{start, 0.01f}, {start + 0.05, 1.205f}, {start + 0.1, 2.4f}, {end - 0.2, 2.4f},
                 {end - 0.15, 1.205f}, {end - 0.1, 0.01f}, {end, 0.01f}};
    for (const auto& c : cases)
    {
        at(c.time);
        // The scale is worked out when the world renders, so moving the clock alone would leave
        // the previous value in place.
        W4dManager::instance().render();
        EXPECT_NEAR(pSplash->scale().x(), c.scale, 1e-3f) << c.time - start;
    }
}

TEST_F(ProjectileWeaponTest, AProjectileFliesHiddenUnlessTheLocalPlayerSeesItsShooterItsTargetOrAnActorNearIt)
{
    // Race 2's archer, which the local race 1 does not see.
    VLLogMobileActor* pArcher = makeMobile("archer", 0.5f, 5.0f, RACE_2);
    ASSERT_NE(pArcher, nullptr);
    // Checked first because the hidden flight proves nothing if the local race can already see the
    // shooter.
    ASSERT_FALSE(pArcher->isSeenByRace(RACE_1));
    auto pBolt = weaponOf<VLLogLinearProjectileWeapon>(pArcher, "bolt7");
    VLLogProjectile* pHidden = pBolt->launchAt(MexPoint3d(9.0f, 9.0f, 1.0f));
    ASSERT_NE(pHidden, nullptr);
    // Read straight after the launch with no frame run, so the visibility is settled as the
    // projectile is made.
    EXPECT_FALSE(pHidden->entity()->visible());

    // One of the local race's own within 5 of the point it flies at.
    VLLogMobileActor* pWatcher = makeMobile("goblin", 6.0f, 6.0f, RACE_1);
    ASSERT_TRUE(pWatcher->isSeenByRace(RACE_1));
    // The same weapon and the same point as before, so the watcher is the only difference. It
    // stands at (6, 6), about 4.24 from (9, 9) and so within 5.
    VLLogProjectile* pSeen = pBolt->launchAt(MexPoint3d(9.0f, 9.0f, 1.0f));
    ASSERT_NE(pSeen, nullptr);
    EXPECT_TRUE(pSeen->entity()->visible());
}
