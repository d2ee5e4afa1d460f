// Weapons: readiness and reload, the strike event (moved, cancelled, lost in a save), the blow
// and its drain, reach at the strike, the animation choice, the weapon lines, the actor's weapons.

#include "game/logic/actors/tests/actorfixture.hpp"

#include "game/logic/actors/hthweaponcreature.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/iweapondelayedevent.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/axismarker.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/heldweapon.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/pointtarget.hpp"
#include "network/network.hpp"
#include "network/tests/pump.hpp"
#include "render/meshinstance.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"
#include "world/subject.hpp"

#include <chrono>
#include <fstream>
#include <iterator>

namespace
{
using acttest::TestActor;

// Weapons over the goblin's animations: "walk" lasts 1.5 s and "Stand" 1.0 s.
const char* const testWeapons = R"(weapon slash
{
type closecombat
range 1.5
damage 10
attack_time 1.0
weapon_link arm_right
animation walk
{
hit_delay 0.5
}
}

weapon slash_slow : slash
{
attack_time 2.0
}

weapon claws : slash
{
animation Stand
{
hit_delay 0.2
}
}

weapon feint
{
type closecombat
attack_time 1.0
weapon_link head
animation no_such_animation
{
hit_delay 0.1
}
}

)";

// Carries the drain that the healing test needs. Its 20 hit points leave room for that test, which
// starts it at 10 and heals it to 15.
const char* const testClass = R"(class ghoul
{
    stringid IDS_GOBLIN
    hitpoints 20
    weapon claws
    clearance 0.3 0.6
    speed 2.0
    locomotion biped
    ai_characteristics drains_life
}
)";

// A hand-to-hand weapon that shows its protected steps and counts its strikes.
class TestClaws : public VLLogHTHWeaponCreature
{
public:
    // The weapon's data is looked up by name, so the name must be in the class data that SetUp
    // writes. The weapon isn't added to the wielder's own list: a goblin can hold "claws" here
    // whatever its class says.
    TestClaws(VLLogActor* pWielder, const char* weaponName)
        : VLLogHTHWeaponCreature(pWielder, new VLPhysWeapon(string(weaponName)))
    {
    }
    using VLLogHTHWeapon::dealDamage;
    using VLLogHTHWeapon::strikeVictim;

    int strikes = 0;

protected:
    // Replaces the blow by a count, so the tests of timing don't depend on dice or distance. The
    // tests of damage call strikeVictim and dealDamage directly instead.
    void strike() override { ++strikes; }
};

// Adds the test weapons and the ghoul to the class data before each test, and offers helpers to
// place actors and to run the clock.
class WeaponTest : public acttest::ActorWorldTest
{
protected:
    // The base goes first, as the data file edited here must already be in the test's folder. The
    // file is then read whole, extended, written back and parsed again.
    void SetUp() override
    {
        ActorWorldTest::SetUp();
        std::ifstream in("data/parmdata.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string registered = "registered_classes\n{\n";
        // The header must match to the line break; if the data file is laid out otherwise, the
        // set-up stops here. The ghoul goes in as the first entry of the list, because a class has
        // to be registered as well as defined.
        const std::size_t at = text.find(registered);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + registered.size(), "    mobile ghoul\n");
        text = testWeapons + text + testClass;
        // The stream is a temporary, destroyed at the end of this statement. The file is therefore
        // flushed and closed before the parser reads it again.
        std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
        VLPhysDataParser::instance().reload();
        ASSERT_TRUE(VLPhysDataParser::instance().hasClass("ghoul"));
    }

    // An actor at the point, aimed at as a point with a radius of 0.3.
    TestActor* place(const std::string& className, const MexPoint3d& at, VLPhysRace race = RACE_1)
    {
        TestActor* pActor = make(className, race);
        // The entity's place and the shape aimed at are two separate things. Moving the actor
        // later doesn't move the point target, so a test that moves one has to set both.
        pActor->pEntity()->localTransform(MexTransform3d(at));
        pActor->shape = std::make_unique<NavPointTarget>(at, 0.3f);
        return pActor;
    }

    // Sets the clock and then runs what is due by then; later events stay queued. With a strike
    // pending for 20.8, a call with 20.6 leaves it waiting.
    static void runEventsAt(double t)
    {
        at(t);
        SimManager::instance().executeDueEvents();
    }
};

// Gives -1 when nothing is pending, a time no test uses, so a missing strike fails a comparison
// instead of following a null pointer.
double pendingStrikeTime(const VLLogWeapon& weapon)
{
    return weapon.strikeEvent() ? weapon.strikeEvent()->time() : -1.0;
}
} // namespace

TEST_F(WeaponTest, ANewWeaponIsReadyAtOnceAndAgainAfterTheLongerOfItsAnimationAndAttackTime)
{
    // Both weapons use "walk", which lasts 1.5 s. For slash the attack time of 1.0 is shorter, so
    // the animation decides; for slash_slow the attack time of 2.0 does.
    const struct
    {
        const char* weapon;
        double delay;
    } cases[] = {{"slash", 1.5}, {"slash_slow", 2.0}};
    for (const auto& c : cases)
    {
        at(10.0);
        TestActor* pGoblin = make("goblin");
        TestClaws weapon(pGoblin, c.weapon);
        EXPECT_DOUBLE_EQ(weapon.timeUntilReady(), 0.0) << c.weapon;
        EXPECT_DOUBLE_EQ(weapon.attack(nullptr), c.delay) << c.weapon;
        EXPECT_DOUBLE_EQ(weapon.lastAttackTime(), 10.0);
        at(10.0 + c.delay - 0.25);
        EXPECT_NEAR(weapon.timeUntilReady(), 0.25, 1e-9) << c.weapon;
        at(10.0 + c.delay);
        EXPECT_DOUBLE_EQ(weapon.timeUntilReady(), 0.0) << c.weapon;
        // The attack left a strike due at 10.5 that this test doesn't run; it is cleared so that
        // it can't reach the next case.
        SimManager::instance().clearEvents();
        delete pGoblin;
    }
}

TEST_F(WeaponTest, FiringAgainMovesThePendingStrikeAndStoppingCancelsIt)
{
    TestActor* pGoblin = place("goblin", MexPoint3d(0, 0, 0));
    TestActor* pVictim = place("goblin", MexPoint3d(1, 0, 0), RACE_2);
    TestClaws weapon(pGoblin, "slash");
    VLLogWeapon::FireTests tests;
    weapon.setTarget(pVictim, tests);
    EXPECT_EQ(tests.size(), 1u);

    at(20.0);
    weapon.attack(nullptr);
    EXPECT_TRUE(weapon.hasPendingStrike());
    EXPECT_NEAR(pendingStrikeTime(weapon), 20.5, 1e-9) << "simulation now plus the hit delay";
    // The first attack keeps the weapon reloading until 21.5, yet this one is accepted: attack()
    // doesn't ask for readiness itself, so that is up to its caller.
    at(20.3);
    weapon.attack(nullptr);
    EXPECT_EQ(SimManager::instance().eventCount(), 1u) << "moved, not a second event";
    EXPECT_NEAR(pendingStrikeTime(weapon), 20.8, 1e-9);
    // After the first due time of 20.5 and before the moved one of 20.8, so a count of 0 shows
    // that the old time is gone.
    runEventsAt(20.6);
    EXPECT_EQ(weapon.strikes, 0);
    runEventsAt(20.8);
    EXPECT_EQ(weapon.strikes, 1) << "one blow";
    EXPECT_FALSE(weapon.hasPendingStrike());

    at(30.0);
    weapon.attack(nullptr);
    at(30.1);
    weapon.clearTarget();
    EXPECT_FALSE(weapon.hasPendingStrike());
    EXPECT_EQ(SimManager::instance().eventCount(), 0u);
    // The cancelled strike was due at 30.5, so it would have run by now.
    runEventsAt(31.0);
    EXPECT_EQ(weapon.strikes, 1) << "no blow after the weapon stopped";
    EXPECT_EQ(weapon.target(), nullptr);
}

// The rule behind the table: the ratio of attack to defence is held between 1 and 2, and the
// damage is 1 + trunc((ratio - 1) × (weapon damage - 1)). The victim's multiplier scales the
// weapon damage before this, the attack multiplier scales the result after it. For 6 against 4
// that is 1 + trunc(4.5) = 5, and with an attack multiplier of 1.5 it is trunc(7.5) = 7.
TEST_F(WeaponTest, BlowsFromGivenRolls)
{
    const struct
    {
        float attack;
        float defence;
        float victimMultiplier;
        float attackMultiplier;
        std::int32_t damage;
    } cases[] = {
        {10, 5, 1, 1, 10},   // ratio 2: the weapon's whole damage
        {6, 4, 1, 1, 5},     // 1 + trunc(0.5 × 9)
        {3, 4, 1, 1, 1},     // below 1: at least 1
        {0, 0, 1, 1, 1},     // both rolls 0: no 0/0
        {2, 0, 1, 1, 10},    // a positive attack against no defence: the cap
        {6, 4, 1, 1.5f, 7},  // trunc(1.5 × 5)
        {10, 5, 0.5f, 1, 5}, // 1 + trunc(1 × 4): the undead multiplier on 10
        {30, 5, 1, 1, 10},   // the ratio is capped at 2
    };
    // The rolls are passed in, so the arithmetic is tested without dice, actors or a clock.
    for (const auto& c : cases)
        EXPECT_EQ(VLLogHTHWeapon::blowDamage(c.attack, c.defence, 10, c.victimMultiplier, c.attackMultiplier), c.damage)
            << c.attack << " against " << c.defence << ", x" << c.victimMultiplier << ", x" << c.attackMultiplier;
}

TEST_F(WeaponTest, ADrainingWielderHealsTheSmallerOfTheDamageAndTheVictimsHitPoints)
{
    TestActor* pGhoul = make("ghoul");
    TestActor* pVictim = make("goblin", RACE_2);
    pGhoul->setHitPoints(10);
    pVictim->setHitPoints(5);
    TestClaws& weapon = static_cast<TestClaws&>(*new TestClaws(pGhoul, "claws"));
    // The blow of 12 is more than the victim's 5 hit points: the ghoul gains 5, from 10 to 15, and
    // the victim stops at 0 instead of going below.
    weapon.dealDamage(*pVictim, 12);
    EXPECT_EQ(pGhoul->hitPoints(), 15);
    EXPECT_EQ(pVictim->hitPoints(), 0);
    delete &weapon;

    TestActor* pGoblin = make("goblin");
    TestActor* pOther = make("goblin", RACE_2);
    // Lowered from its full 30, so that a heal would have room to show.
    pGoblin->setHitPoints(10);
    TestClaws plain(pGoblin, "slash");
    plain.dealDamage(*pOther, 4);
    EXPECT_EQ(pGoblin->hitPoints(), 10) << "a wielder without the drain heals nothing";
    EXPECT_EQ(pOther->hitPoints(), 26);
}

TEST_F(WeaponTest, ABlowLandsWithinReachAtTheStrikeAndTheVictimIsToldEitherWay)
{
    // The reach is 1.2 × 1.5 = 1.8. A victim at 2.3 with a radius of 0.3 is met at 2.0, and less
    // the wielder's 0.3 that leaves 1.7, a hit. At 2.6 the same sum gives 2.0, a miss.
    const struct
    {
        MexPoint3d victimAt;
        bool lands;
    } cases[] = {
        {MexPoint3d(0, 0, 0), true}, // straight under the wielder: hit at the line's start
        {MexPoint3d(0, 0, 2), true}, // straight above
        {MexPoint3d(1.2f, 0, 0), true},
        {MexPoint3d(2.3f, 0, 0), true},  // met at 2.0, less the wielder's clearance 0.3: within 1.2 × 1.5
        {MexPoint3d(2.6f, 0, 0), false}, // met at 2.3, less 0.3: beyond
    };
    for (const auto& c : cases)
    {
        at(40.0);
        TestActor* pGoblin = place("goblin", MexPoint3d(0, 0, 0));
        TestActor* pVictim = place("goblin", c.victimAt, RACE_2);
        TestClaws weapon(pGoblin, "slash");
        // Set to a time other than the present, so that finding 40.0 afterwards proves the notice
        // was given, for a miss as well as for a hit.
        pVictim->impl().lastAutoAttackCheckTime_ = 100.0;
        weapon.strikeVictim(*pVictim);
        EXPECT_DOUBLE_EQ(pVictim->impl().lastAutoAttackCheckTime_, 40.0) << "told it is attacked";
        if (c.lands)
        {
            // The rolls are random here, so the result is a range: a blow takes at least 1 and at
            // most 10 from the goblin's 30.
            EXPECT_LT(pVictim->hitPoints(), 30) << c.victimAt.x() << " " << c.victimAt.z();
            EXPECT_GE(pVictim->hitPoints(), 20) << "at most the weapon's damage";
        }
        else
            EXPECT_EQ(pVictim->hitPoints(), 30) << c.victimAt.x();
        delete pVictim;
        delete pGoblin;
    }
}

TEST_F(WeaponTest, TheAttackAnimationDecidesTheHitMomentOrThatThereIsNoAttack)
{
    TestActor* pGoblin = make("goblin");
    at(50.0);
    // One animation found: always its entry, index 0.
    TestClaws one(pGoblin, "slash");
    ASSERT_EQ(one.animations().size(), 1u);
    // The clock stands still, so each further attack moves the same pending strike, and it must
    // land on the same moment every time.
    for (int i = 0; i < 5; ++i)
    {
        one.attack(nullptr);
        EXPECT_NEAR(pendingStrikeTime(one), 50.5, 1e-9);
    }
    one.cancelStrike();

    // Two: either entry, with its own hit moment.
    TestClaws two(pGoblin, "claws");
    // claws inherits "walk" from slash and adds "Stand": a derived weapon's animation joins those
    // of its parent instead of replacing them.
    ASSERT_EQ(two.animations().size(), 2u);
    bool seen[2] = {false, false};
    // The choice is random, so many attempts are needed to see both entries. If the two are
    // equally likely, the chance of missing one in 64 attempts is 1 in 2 to the 63rd.
    for (int i = 0; i < 64; ++i)
    {
        const double duration = two.attack(nullptr);
        const double strikeAt = pendingStrikeTime(two);
        // The returned duration tells which entry was chosen: 1.5 is "walk", struck after 0.5 s,
        // and 1.0 is "Stand", struck after 0.2 s. Pairing the two shows that duration and hit
        // moment come from the same entry.
        if (duration == 1.5)
        {
            EXPECT_NEAR(strikeAt, 50.5, 1e-9);
            seen[0] = true;
        }
        else
        {
            EXPECT_DOUBLE_EQ(duration, 1.0);
            EXPECT_NEAR(strikeAt, 50.2, 1e-9);
            seen[1] = true;
        }
        // Cancelled each time, so that the time read in the next round belongs to that round's
        // attack.
        two.cancelStrike();
    }
    EXPECT_TRUE(seen[0] && seen[1]);

    // None found: nothing plays, nothing is scheduled, the attack time still sets the reload.
    TestClaws none(pGoblin, "feint");
    EXPECT_TRUE(none.animations().empty());
    EXPECT_DOUBLE_EQ(none.attack(nullptr), 1.0);
    EXPECT_FALSE(none.hasPendingStrike());
    // The strikes of the two weapons above were cancelled, so an event found here could only come
    // from this one.
    EXPECT_EQ(SimManager::instance().eventCount(), 0u);
    EXPECT_DOUBLE_EQ(none.timeUntilReady(), 1.0);
}

TEST_F(WeaponTest, TheWeaponLinesMarkASharedMeshOnceAndEveryWeaponsLink)
{
    // Must be set before the first goblin is made, since the lines are added along with an actor's
    // weapons. A value that merely begins with yes counts as on.
    SysRegistry::instance().setStringValue("in game options", "display weapon lines", "YES please",
                                           SysRegistry::CURRENT_USER);
    TestActor* pFirst = make("goblin");
    W4dEntity* pLink = pFirst->weapon(0).link();
    ASSERT_NE(pLink, nullptr);
    EXPECT_EQ(pLink->name().text(), "arm_right");
    const auto vertices = [](W4dEntity* pEntity) { return pEntity->physicalObject()->meshInstance(0).nVertices(); };
    // Counts the axis markers among the direct children of the link; the comparison adds 1 for
    // each child of that type.
    const auto markers = [](W4dEntity* pEntity)
    {
        int n = 0;
        for (W4dEntity* pChild = pEntity->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            n += dynamic_cast<VLPhysAxisMarker*>(pChild) != nullptr;
        return n;
    };
    // Taken when the first goblin's line is already in the mesh. Goblins share that mesh, so an
    // equal count later means no second line. The link entities are separate, so each one gets a
    // marker of its own.
    const std::uint16_t marked = vertices(pLink);
    TestActor* pSecond = make("goblin");
    W4dEntity* pOtherLink = pSecond->weapon(0).link();
    EXPECT_EQ(vertices(pOtherLink), marked) << "the second goblin adds no second line";
    EXPECT_EQ(markers(pLink), 1);
    EXPECT_EQ(markers(pOtherLink), 1);

    // Turning the option off is tested on an actor made afterwards, of a class not used before in
    // this test.
    SysRegistry::instance().setStringValue("in game options", "display weapon lines", "no", SysRegistry::CURRENT_USER);
    TestActor* pThird = make("wolf");
    EXPECT_EQ(markers(pThird->weapon(0).link()), 0);
}

TEST_F(WeaponTest, AnActorsWeaponsComeFromItsClassAndGoWithANotice)
{
    TestActor* pArcher = make("archer");
    ASSERT_EQ(pArcher->weaponCount(), 2u);
    EXPECT_EQ(pArcher->weapon(0).data().name(), "bow");
    EXPECT_EQ(pArcher->weapon(1).data().name(), "claw");
    // The longest range among the actor's weapons, recomputed when they change: it falls to 0
    // below, once they are gone.
    EXPECT_FLOAT_EQ(pArcher->maxWeaponRange(), 12.0f);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(&pArcher->weapon(i).wielder(), pArcher);
        EXPECT_EQ(pArcher->weapon(i).entity(), pArcher->pEntity());
    }

    // Records the data of event 1, which carries the code of what happened to the weapons; other
    // events are passed over.
    struct Listener : W4dObserver
    {
        std::vector<std::int32_t> codes;
        bool beNotified(W4dSubject*, std::int32_t event, std::int32_t data) override
        {
            if (event == 1)
                codes.push_back(data);
            return event != 0;
        }
    } listener;
    // Attached after the actor is complete, so the first building of its weapons isn't in the
    // list.
    pArcher->attach(&listener);
    pArcher->deleteWeapons();
    EXPECT_FALSE(pArcher->hasWeapons());
    EXPECT_FLOAT_EQ(pArcher->maxWeaponRange(), 0.0f);
    pArcher->buildWeapons();
    EXPECT_EQ(listener.codes, (std::vector<std::int32_t>{VLLogActor::WEAPONS_DELETED, VLLogActor::WEAPONS_BUILT}));
    // The listener is a local of this test, so it is detached before it goes out of scope.
    pArcher->detach(&listener);
}

TEST_F(WeaponTest, TheActorAsksItsWeaponsWhetherItCanAttackAndWhetherItFiredLately)
{
    at(60.0);
    // The goblin faces along x and its weapon reaches 1.5, which puts one victim in front, one in
    // reach but behind, and one at 6 out of reach.
    TestActor* pGoblin = place("goblin", MexPoint3d(0, 0, 0));
    TestActor* pNear = place("goblin", MexPoint3d(1, 0, 0), RACE_2);
    TestActor* pBehind = place("goblin", MexPoint3d(-1, 0, 0), RACE_2);
    TestActor* pFar = place("goblin", MexPoint3d(6, 0, 0), RACE_2);
    EXPECT_TRUE(pGoblin->canAttackWithAnyWeapon(*pNear));
    EXPECT_TRUE(pGoblin->canAttackWithAnyWeapon(*pBehind)) << "a turn away: code 4 counts";
    // The same victim gets a different answer from the weapon than from the actor: the weapon
    // reports that it isn't aimed, and the actor counts that as able to attack.
    EXPECT_EQ(pGoblin->weapon(0).fireTest(*pBehind, nullptr, nullptr), ATTACK_NOT_AIMED);
    EXPECT_EQ(pGoblin->weapon(0).fireTest(*pNear, nullptr, nullptr), ATTACK_CLEAR);
    EXPECT_FALSE(pGoblin->canAttackWithAnyWeapon(*pFar));

    EXPECT_FALSE(pGoblin->firedWithin(2.0));
    pGoblin->weapon(0).attack(nullptr);
    // Exactly 1.5 s after the shot. Within 2.0 holds and within 1.5 doesn't, so the limit itself
    // is excluded.
    at(61.5);
    EXPECT_TRUE(pGoblin->firedWithin(2.0));
    EXPECT_FALSE(pGoblin->firedWithin(1.5));
}

TEST_F(WeaponTest, ASavedWeaponReadsBackReadyWithoutItsPendingStrike)
{
    loadLevel();
    TestActor* pGoblin = make("goblin", RACE_1, VLLogActor::CREATURE, 88);
    at(70.0);
    pGoblin->weapon(0).attack(nullptr);
    ASSERT_TRUE(pGoblin->weapon(0).hasPendingStrike());
    // Saved while the strike is still pending, which is the state the reading has to cope with.
    // The cast makes the writing go through the same base type as the pointer read into below.
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    // Deleted before the load, so that world id 88 is free for the actor read back.
    delete pGoblin;
    EXPECT_EQ(SimManager::instance().eventCount(), 0u) << "the deleted weapon took its strike away";

    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    ASSERT_NE(pRead, nullptr);
    // Loading has two steps, and the checks on wielder, link and animations come after the second.
    VLLogPersistence::instance().finishLoad();
    ASSERT_EQ(pRead->weaponCount(), 1u);
    const auto& weapon = static_cast<const VLLogHTHWeaponCreature&>(pRead->weapon(0));
    EXPECT_DOUBLE_EQ(weapon.lastAttackTime(), 70.0);
    // The clock still stands at the moment of the attack, so the weapon before saving would have
    // had 1.5 s to wait. The time of the attack is kept, the wait is not.
    EXPECT_DOUBLE_EQ(weapon.timeUntilReady(), 0.0) << "no reload survives a load";
    EXPECT_FALSE(weapon.hasPendingStrike());
    EXPECT_FALSE(weapon.hasTarget());
    EXPECT_EQ(&weapon.wielder(), pRead);
    EXPECT_EQ(weapon.entity(), pRead->pEntity());
    EXPECT_TRUE(weapon.hasLink()) << "the link is found again";
    EXPECT_EQ(weapon.animations().size(), 1u) << "and the animations";
    EXPECT_FLOAT_EQ(pRead->maxWeaponRange(), 1.5f);
    // The test made this actor by loading it, so it has to remove it itself, along with its
    // process.
    deleteWithProcess(pRead);
}

TEST_F(WeaponTest, AStrikeEventReadBackDoesNothing)
{
    // Built without a weapon, so executing the copy shows that the event copes with a null one;
    // the test passes by getting to the end.
    VLLogIWeaponDelayedEvent event(12.5, nullptr);
    const std::string bytes = acttest::saved(&event);
    VLLogIWeaponDelayedEvent* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    ASSERT_NE(pRead, nullptr);
    EXPECT_DOUBLE_EQ(pRead->time(), 12.5);
    EXPECT_EQ(pRead->weapon(), nullptr);
    pRead->execute();
    delete pRead;
}

// The test process joins the session that a child (ActorSessionHostChild.Run) hosts on 127.0.0.1.
TEST_F(WeaponTest, OnlyTheComputerDrivingTheWieldersRaceDealsTheBlowButEveryOneShowsTheBlood)
{
    using namespace std::chrono_literals;
    W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()), true);
    auto host = nettest::startChild("ActorSessionHostChild.Run", {"VL2_ACTOR_ROLE=host"});
    // The session has to exist before it can be searched for, so the child's signal comes first.
    ASSERT_TRUE(testsupport::waitForMeeting("hosting", 120s));
    NetNetwork& net = nettest::network();
    ASSERT_EQ(net.initialiseConnection(), NetError::OK);
    net.enumerateSessions();
    nettest::pumpUntil([&] { return !net.sessionNames().empty(); }, 10s);
    ASSERT_EQ(net.joinGame(0, string("joey")), NetError::OK);
    ASSERT_TRUE(net.isSessionOpen());

    // The two rounds differ in nothing but who drives the wielder's race. The open session
    // matters: it is what makes the difference between driven here and driven elsewhere count.
    for (const bool driven : {false, true})
    {
        VLLogNetwork::instance().setLocalRace(RACE_2, driven);
        TestActor* pWielder = place("goblin", MexPoint3d(0, 0, 0), RACE_2);
        TestActor* pVictim = place("goblin", MexPoint3d(1, 0, 0), RACE_1);
        TestClaws weapon(pWielder, "slash");
        weapon.strikeVictim(*pVictim);
        // The blow is struck in both rounds, but the hit points may fall only in the second.
        EXPECT_EQ(pVictim->hitPoints() < 30, driven) << (driven ? "driven here" : "driven elsewhere");
        bool spurt = false;
        // The blood is a child entity of the victim, found by its name. It must be there in both
        // rounds, even where no hit points are taken.
        for (W4dEntity* pChild = pVictim->pEntity()->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            spurt = spurt || pChild->name().text() == "bloodspurt";
        EXPECT_TRUE(spurt) << (driven ? "driven here" : "driven elsewhere");
        delete pVictim;
        delete pWielder;
    }
    VLLogNetwork::instance().setLocalRace(RACE_2, true);

    // Releases the child, whose output is then collected so that a failure after this point shows
    // it.
    testsupport::signalMeeting("end");
    const std::string out = nettest::wait(host);
    SCOPED_TRACE(out);
    net.closeSession();
}
