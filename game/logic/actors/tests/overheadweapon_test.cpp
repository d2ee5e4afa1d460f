// The floating weapons of the sword and bow enchantments: how the two enchantments combine and
// end, what the weapon does each update (engaging, dropping a friend, a deleted target, the
// wielder's callbacks, a suspension), the sword's swing by the victim's height, and a bow saved
// and read back.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actorcallback.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentweapon.hpp"
#include "game/logic/actors/hthweaponoverhead.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/overheadweapon.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/entityplans.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/transform3d.hpp"
#include "navigation/target.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <cmath>
#include <vector>

using acttest::MobileWorldTest;

namespace
{
std::int32_t spellIndex(const char* name)
{
    // The result is used unchecked, so the name must be one that the spell store holds.
    return VLPhysSpellDataStore::instance().spellData(name)->index();
}

// Does nothing when called: the suspension test needs only its presence on the wielder, which is
// enough to hold the weapon back.
struct QuietCallback : VLLogActorCallback
{
    void actorAdded(VLLogActor*) override {}
    void actorRemoved(VLLogActor*) override {}
    void actorLeftViaPortal(VLLogActor*, VLLogActor*) override {}
};

// Sets the simulation and world clocks to fixed times. The simulation clock is paused first, so
// that the tests can compare times and update answers exactly.
void clocks(double simulation, double world)
{
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(simulation);
    W4dManager::instance().setTime(world);
}
} // namespace

class OverheadWeaponTest : public MobileWorldTest
{
protected:
    // The base fixture builds the world first; the effects entities are then loaded, before any
    // test adds a weapon enchantment. Races 1 and 2 become enemies, so a goblin of race 2 is a
    // target for a wielder of race 1, and both clocks start at 10.0.
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
        VLLogScenario::instance().setMutualDisposition(RACE_1, RACE_2, Disposition::ENEMY);
        clocks(10.0, 10.0);
    }

    // Makes a goblin at (6, 10) and enchants it, which gives it the overhead weapon the tests then
    // fetch. Any name other than "excalibur" takes the bow branch.
    VLLogMobileActor* wielderWith(const char* spell)
    {
        VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 10.0f);
        if (std::string_view(spell) == "excalibur")
            pGoblin->addEnchantment(new VLLogActorEnchantmentWeaponExcaliburI(spellIndex(spell), pGoblin), true);
        else
            pGoblin->addEnchantment(new VLLogActorEnchantmentWeaponScythianBowI(spellIndex(spell), pGoblin), true);
        return pGoblin;
    }
};

// Follows one wielder through three steps: the same spell again, the other weapon's spell, then
// expiry. At most one weapon enchantment is in the list at each step.
TEST_F(OverheadWeaponTest, TheSameWeaponSpellDoesNotExtendItTheOtherSwapsItAndExpiryEndsIt)
{
    VLLogMobileActor* pGoblin = wielderWith("scythian_bow");
    ASSERT_EQ(pGoblin->overheadWeaponKind(), 1);
    VLLogOverheadWeapon* pBow = pGoblin->overheadWeapon();
    ASSERT_TRUE(pBow->hasEntity());
    EXPECT_EQ(pBow->pEntity()->pParent(), pGoblin->pEntity()) << "the model floats on the wielder";
    EXPECT_TRUE(pBow->weapon().hasLink());
    const double end = pGoblin->enchantments()->list().front()->expiryTime();

    // Five seconds on, a renewed enchantment would expire later than the recorded end, so an equal
    // expiry time shows that the first one was left as it was.
    clocks(15.0, 15.0);
    pGoblin->addEnchantment(new VLLogActorEnchantmentWeaponScythianBowI(spellIndex("scythian_bow"), pGoblin), true);
    ASSERT_EQ(pGoblin->enchantments()->list().size(), 1u);
    EXPECT_EQ(pGoblin->enchantments()->list().front()->expiryTime(), end) << "not extended";
    EXPECT_EQ(pGoblin->overheadWeapon(), pBow);

    pGoblin->addEnchantment(new VLLogActorEnchantmentWeaponExcaliburI(spellIndex("excalibur"), pGoblin), true);
    ASSERT_EQ(pGoblin->enchantments()->list().size(), 1u);
    EXPECT_EQ(pGoblin->enchantments()->list().front()->code(), VLLogEnchantmentCode::EXCALIBUR);
    EXPECT_EQ(pGoblin->overheadWeaponKind(), 0) << "swapped at once";
    // The replaced bow is only marked dead, so pBow can still be read here. It must not be used
    // after deleteDeadActors below.
    EXPECT_TRUE(pBow->isDead()) << "the bow is left to the simulation manager";
    SimManager::instance().deleteDeadActors();

    // At 100.0 the sword's enchantment has run out, but it is updateEnchantments that removes it,
    // and the weapon with it.
    clocks(100.0, 100.0);
    pGoblin->updateEnchantments();
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::EXCALIBUR));
    EXPECT_FALSE(pGoblin->hasOverheadWeapon()) << "the sword goes with its enchantment";
    SimManager::instance().deleteDeadActors();
}

// Takes one bow through its target states by calling update by hand. The answer of update is the
// delay in seconds until the next one is due: 1.0 when there is nothing to fire at, the reload
// after a shot.
TEST_F(OverheadWeaponTest, TheBowEngagesTheEnemyInRangeAndLetsGoOfFriendsAndOfTheDeleted)
{
    VLLogMobileActor* pGoblin = wielderWith("scythian_bow");
    VLLogOverheadWeapon& bow = *pGoblin->overheadWeapon();
    // Kept so that the update which only turns the bow can be shown not to have fired.
    const double lastAttack = bow.weapon().lastAttackTime();

    // Nobody in range: idle, searching once a second.
    EXPECT_DOUBLE_EQ(bow.update(0.0, 0), 1.0);
    EXPECT_FALSE(bow.weapon().hasTarget());

    // Behind the wielder, outside the bow's arc: engaged and turned to, not fired at.
    VLLogMobileActor* pBehind = makeMobile("goblin", 1.0f, 10.0f, RACE_2);
    EXPECT_DOUBLE_EQ(bow.update(0.0, 0), 1.0);
    ASSERT_EQ(bow.weapon().target(), pBehind);
    EXPECT_EQ(bow.checkTarget(), VLLogOverheadWeapon::MUST_TURN);
    EXPECT_TRUE(bow.isObservingTarget());
    ASSERT_NE(bow.trackPlan(), nullptr);
    EXPECT_EQ(bow.trackPlan()->target(), pBehind->pEntity()) << "the model turns towards it";
    EXPECT_EQ(bow.weapon().lastAttackTime(), lastAttack);
    // No update runs between the deletion and the check, so the weapon has to let go of the target
    // when the actor is destroyed, not at its next update.
    delete pBehind;
    EXPECT_FALSE(bow.weapon().hasTarget());

    // Ahead, in the arc: fired at in the same update, the answer the reload.
    VLLogMobileActor* pEnemy = makeMobile("goblin", 12.0f, 10.0f, RACE_2);
    const double answer = bow.update(0.0, 0);
    ASSERT_EQ(bow.weapon().target(), pEnemy);
    EXPECT_GT(answer, 0.0);
    // The clocks have stood at 10.0 since SetUp, so a shot in this update is stamped with exactly
    // that time.
    EXPECT_EQ(bow.weapon().lastAttackTime(), 10.0);
    EXPECT_TRUE(pGoblin->firedWithin(1.0)) << "the overhead weapon counts";

    // Turned friendly: dropped at the next update, another sought at once (none here).
    VLLogScenario::instance().setMutualDisposition(RACE_1, RACE_2, Disposition::NEUTRAL);
    EXPECT_EQ(bow.checkTarget(), VLLogOverheadWeapon::LOST);
    // The answer is the idle 1.0 again: the goblin behind has been deleted and the one ahead is
    // now neutral, so the new search finds nobody.
    EXPECT_DOUBLE_EQ(bow.update(0.0, 0), 1.0);
    EXPECT_FALSE(bow.weapon().hasTarget());
    EXPECT_FALSE(bow.isObservingTarget());
    EXPECT_EQ(bow.trackPlan()->target(), pGoblin->pEntity()) << "facing forward again";

    // Engaged again, then deleted: idle at once.
    VLLogScenario::instance().setMutualDisposition(RACE_1, RACE_2, Disposition::ENEMY);
    bow.update(0.0, 0);
    ASSERT_EQ(bow.weapon().target(), pEnemy);
    delete pEnemy;
    EXPECT_FALSE(bow.weapon().hasTarget());
    EXPECT_FALSE(bow.isObservingTarget());
    EXPECT_EQ(bow.trackPlan()->target(), pGoblin->pEntity());
}

// Differs from deletion in that the actor object outlives its death: pEnemy is still read
// afterwards. The release must therefore come with the corpse, not with a destructor.
TEST_F(OverheadWeaponTest, TheBowLetsGoOfATargetThatLeavesItsCorpse)
{
    VLLogMobileActor* pGoblin = wielderWith("scythian_bow");
    VLLogOverheadWeapon& bow = *pGoblin->overheadWeapon();
    VLLogMobileActor* pEnemy = makeMobile("goblin", 12.0f, 10.0f, RACE_2);
    bow.update(0.0, 0);
    ASSERT_EQ(bow.weapon().target(), pEnemy);
    // The corpse takes the target's aim shape with it.
    pEnemy->takeDamage(pEnemy->hitPoints(), RACE_1, false);
    ASSERT_TRUE(pEnemy->hasCorpse());
    EXPECT_FALSE(bow.weapon().hasTarget());
    EXPECT_FALSE(bow.isObservingTarget());
    EXPECT_EQ(bow.trackPlan()->target(), pGoblin->pEntity());
}

// No update follows the change of race, so the target must already be dropped when changeRace
// returns. Waiting for the next update would leave the bow aimed at a member of its wielder's own
// race.
TEST_F(OverheadWeaponTest, AWielderThatChangesRaceHasItsWeaponStopAttackingAtOnce)
{
    VLLogMobileActor* pGoblin = wielderWith("scythian_bow");
    VLLogOverheadWeapon& bow = *pGoblin->overheadWeapon();
    VLLogMobileActor* pEnemy = makeMobile("goblin", 12.0f, 10.0f, RACE_2);
    bow.update(0.0, 0);
    ASSERT_EQ(bow.weapon().target(), pEnemy);

    pGoblin->changeRace(RACE_2, false);
    ASSERT_EQ(pGoblin->race(), RACE_2);
    EXPECT_FALSE(bow.weapon().hasTarget()) << "the old enemy is its own race now";
    EXPECT_FALSE(bow.isObservingTarget());
    EXPECT_EQ(bow.trackPlan()->target(), pGoblin->pEntity()) << "facing forward again";
    EXPECT_EQ(pGoblin->overheadWeapon(), &bow) << "the weapon stays";
}

// Covers two separate reasons not to attack, one after the other: first a suspension, then a
// callback on the wielder. The enemy stays in reach throughout, so only these can explain a
// missing target.
TEST_F(OverheadWeaponTest, ASuspendedWeaponWaitsAndOneWhoseWielderHasCallbacksAttacksNothing)
{
    VLLogMobileActor* pGoblin = wielderWith("excalibur");
    VLLogOverheadWeapon& sword = *pGoblin->overheadWeapon();
    // The sword needs a close victim: this one stands 1.5 from the wielder at x 6.0, where the bow
    // tests use 6.0.
    VLLogMobileActor* pEnemy = makeMobile("goblin", 7.5f, 10.0f, RACE_2);
    sword.update(0.0, 0);
    ASSERT_EQ(sword.weapon().target(), pEnemy);

    // A suspension that begins while it attacks stops the attack; each update answers the time left.
    sword.suspendUntil(13.0);
    EXPECT_FALSE(sword.weapon().hasTarget());
    // The suspension ends at 13.0 and the clock reads 10.0, so 3.0 remain; at 12.5 the answer is
    // 0.5.
    EXPECT_DOUBLE_EQ(sword.update(0.0, 0), 3.0);
    clocks(12.5, 12.5);
    EXPECT_DOUBLE_EQ(sword.update(0.0, 0), 0.5);
    EXPECT_FALSE(sword.weapon().hasTarget()) << "neither searching nor attacking";

    // The time is past 13.0, so the suspension no longer counts and the callback alone holds the
    // sword back.
    clocks(14.0, 14.0);
    QuietCallback callback;
    pGoblin->addActorCallback(&callback);
    EXPECT_DOUBLE_EQ(sword.update(0.0, 0), 1.0);
    EXPECT_FALSE(sword.weapon().hasTarget());
    // The callback lives on the stack, so it has to be taken off the goblin before the test ends,
    // besides freeing the sword to attack.
    pGoblin->removeActorCallback(&callback);
    sword.update(0.0, 0);
    EXPECT_EQ(sword.weapon().target(), pEnemy) << "free again, it engages";
}

// Saves a wielder whose bow is engaged and reads it into a new actor. The enchantment and the
// suspension time come back from the data, the model and its links are rebuilt, and the target is
// left out.
TEST_F(OverheadWeaponTest, ASavedBowReadsBackRebuiltWithoutItsTarget)
{
    VLLogPersistence::instance();
    VLLogMobileActor* pGoblin = wielderWith("scythian_bow");
    makeMobile("goblin", 12.0f, 10.0f, RACE_2);
    pGoblin->overheadWeapon()->update(0.0, 0);
    ASSERT_TRUE(pGoblin->overheadWeapon()->weapon().hasTarget());
    // A recognisable value for the saved field; at clock 10.0 it already lies in the past.
    pGoblin->overheadWeapon()->suspendUntil(5.0);
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    // The original is deleted before loading, so nothing checked below can come from it.
    deleteWithProcess(pGoblin);

    // Registrations of an earlier load are cleared first. After the read, fixUp and then
    // finishLoad complete the objects, and only then are the links between actor, weapon and model
    // checked.
    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->overheadWeaponKind(), 1);
    VLLogOverheadWeapon& bow = *pRead->overheadWeapon();
    EXPECT_EQ(bow.wielder(), pRead);
    ASSERT_TRUE(bow.hasEntity()) << "the model is made again";
    EXPECT_EQ(bow.pEntity()->pParent(), pRead->pEntity());
    EXPECT_EQ(bow.weapon().entity(), bow.pEntity());
    EXPECT_TRUE(bow.weapon().hasLink());
    EXPECT_FALSE(bow.weapon().hasTarget());
    EXPECT_NE(bow.trackPlan(), nullptr);
    EXPECT_DOUBLE_EQ(bow.suspendedUntil(), 5.0);
    ASSERT_TRUE(pRead->hasEnchantment(VLLogEnchantmentCode::SCYTHIAN_BOW));
    deleteWithProcess(pRead);
}

// The choice of swing compares the height of the victim's aim point with that of the sword's
// model. animationRange answers it as a half-open range of indices into animations().
TEST_F(OverheadWeaponTest, TheSwordSwingsLowAtAVictimBelowItAndHighAtOneLevelWithItOrAbove)
{
    VLLogMobileActor* pGoblin = wielderWith("excalibur");
    VLLogOverheadWeapon& sword = *pGoblin->overheadWeapon();
    auto& blade = dynamic_cast<VLLogHTHWeaponOverhead&>(sword.weapon());
    W4dEntityAnimation* pLow = nullptr;
    W4dEntityAnimation* pHigh = nullptr;
    ASSERT_TRUE(findEntityPlan(*sword.pEntity(), "low_swing", &pLow));
    ASSERT_TRUE(findEntityPlan(*sword.pEntity(), "high_swing", &pHigh));
    ASSERT_EQ(blade.animations(), (std::vector<W4dEntityAnimation*>{pLow, pHigh}));
    // One low swing comes first in the list, so low is the range 0 to 1 and high the range 1 to 2.
    EXPECT_EQ(blade.lowAnimationCount(), 1);

    // The victim's aim point set just below, at and above the floating sword's height.
    VLLogMobileActor* pVictim = makeMobile("goblin", 7.5f, 10.0f, RACE_2);
    const float swordHeight = sword.pEntity()->globalTransform().position().z();
    const MexTransform3d standing = pVictim->pEntity()->globalTransform();
    // The aim point lies above the entity's origin. Its offset is measured once on the standing
    // goblin, so that each case can place the origin to bring the aim point to a chosen height.
    const float aimAboveBase = pVictim->targetShape().aimPoint().z() - standing.position().z();
    ASSERT_LT(aimAboveBase + standing.position().z(), swordHeight) << "a goblin on the ground is below it";
    struct Case
    {
        float aimOverSword;
        std::size_t first;
        std::size_t last;
    };
    // At 0.0 the aim point is level with the sword and already counts as high; only -0.3 gives the
    // low range. The case at 3.0 shows that a much higher victim still gets the high swing.
    for (const Case c : {Case{-0.3f, 0, 1}, Case{0.0f, 1, 2}, Case{0.3f, 1, 2}, Case{3.0f, 1, 2}})
    {
        MexTransform3d placed = standing;
        const MexPoint3d at = standing.position();
        // The origin goes to the sword's height plus the case's offset, less the aim point's own
        // offset. With -0.3, adding the aim offset back leaves the aim point 0.3 below the sword.
        placed.setPosition(MexPoint3d(at.x(), at.y(), swordHeight + c.aimOverSword - aimAboveBase));
        pVictim->pEntity()->globalTransform(placed);
        // 9 lies outside both expected ranges, so an output that animationRange left unset would
        // fail the checks.
        std::size_t first = 9;
        std::size_t last = 9;
        blade.animationRange(*pVictim, &first, &last);
        EXPECT_EQ(first, c.first) << c.aimOverSword;
        EXPECT_EQ(last, c.last) << c.aimOverSword;
    }
}
