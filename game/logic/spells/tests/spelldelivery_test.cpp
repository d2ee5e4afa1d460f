// Spells on their way on the demo level: the location chain's delays, the growing circle and its
// height slab, the avoidance area, the victims of a detonation, the actor chain's saving throws,
// sub-spells and vanished victims, and where effects show.

#include "game/logic/spells/tests/spellfixture.hpp"

#include "game/logic/spells/ispelleffectormodule.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/spellareaeffect.hpp"
#include "game/logic/spells/spellevents.hpp"
#include "game/logic/spells/spellimpacteffector.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/impacteffector.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/tests/quietbroker.hpp"
#include "game/logic/services/tests/servicesfixture.hpp"

#include "game/data/actor.hpp"
#include "game/data/heldweapon.hpp"
#include "game/data/key.hpp"
#include "game/data/savingthrowtable.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/avoidanceareabody.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/sweepwave.hpp"
#include "network/network.hpp"
#include "render/boundingvolume.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"

namespace spelltest
{
namespace
{
// The navigation implementation of the loaded level. The tests look into its lists of live sweep
// waves and avoidance areas to see what a spell has left running.
NavManagerImpl& space()
{
    return VLLogScenario::instance().navigation().impl();
}

// Shown effects are counted through the deletion queue, where their models wait for removal. The
// total means nothing by itself, so each test takes a count first and compares against it.
std::size_t queuedModels()
{
    return W4dDeletionQueue::instance().size();
}

// A model of the demo's effects queues itself and its particles' holder.
constexpr std::size_t perEffect = 2;

// The detonation of the space's only sweep wave.
VLLogISpellAreaEffectDetonation* onlyDetonation()
{
    // No wave and several waves both give null, as does a wave whose owner is no spell detonation,
    // so one null check in a test covers all three.
    if (space().sweepWaves().size() != 1)
        return nullptr;
    return dynamic_cast<VLLogISpellAreaEffectDetonation*>(space().sweepWaves().front()->owner());
}

using DeliveryTest = SpellWorldTest;

// Follows one delivery through its chain by stepping to just before and then exactly onto each due
// time. Delivered at 10.0, the impact falls due at 11.5 and the detonation at 12.0, so a step that
// came early or late would fail one check of a pair.
TEST_F(DeliveryTest, ALocationSpellDeliversImpactsAndDetonatesAfterItsDelays)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f);
    auto spark = spell("spark");
    at(10.0);
    const std::size_t before = queuedModels();
    spark->impl().deliverAt(MexPoint2d(5.0f, 5.0f));
    EXPECT_EQ(queuedModels(), before + perEffect) << "the delivery effect shows at once";
    stepAt(11.49);
    EXPECT_EQ(queuedModels(), before + perEffect);
    stepAt(11.5);
    EXPECT_EQ(queuedModels(), before + 2 * perEffect) << "the impact effect at t + 1.5";
    stepAt(11.99);
    EXPECT_EQ(pGoblin->hitPoints(), 30);
    stepAt(12.0);
    // The goblin starts with 30 hit points and the spell's module takes 7.
    EXPECT_EQ(pGoblin->hitPoints(), 23) << "the module acts at t + 2.0";
}

TEST_F(DeliveryTest, WithoutDelaysTheChainRunsInsideTheCallAndOffTheLevelLandsAtHeightZero)
{
    auto blast = spell("quick_blast");
    at(10.0);
    // No step follows this call before the wave is looked for, so a chain that queued any of its
    // stages would leave no detonation to find.
    blast->impl().deliverAt(MexPoint2d(15.0f, 5.0f));
    ASSERT_NE(onlyDetonation(), nullptr) << "delivered, impacted and detonated in the call";
    EXPECT_GT(onlyDetonation()->point().z(), 0.5f) << "on the slope";
    // The first wave has to be gone before the second delivery, since onlyDetonation gives null
    // when two waves are alive.
    stepAt(13.0);
    ASSERT_TRUE(space().sweepWaves().empty()) << "the wave ended at its final radius";

    // There is no ground at x = -40, so the point's height must fall back to exactly 0.
    blast->impl().deliverAt(MexPoint2d(-40.0f, 5.0f));
    ASSERT_NE(onlyDetonation(), nullptr);
    EXPECT_EQ(onlyDetonation()->point().z(), 0.0f);
}

TEST_F(DeliveryTest, TheCircleReachesEachActorOnceAsItGrows)
{
    // The goblins stand 6.3 and 9.3 from the centre at (2, 5). With a clearance of 0.3 they are
    // touched once the radius reaches 6.0 and 9.0, which at 5 per second is 1.2 s and 1.8 s after
    // the cast.
    VLLogMobileActor* pNear = makeMobile("goblin", 2.0f + 6.3f, 5.0f);
    VLLogMobileActor* pFar = makeMobile("goblin", 2.0f, 5.0f + 9.3f);
    auto blast = spell("quick_blast");
    at(10.0);
    blast->impl().deliverAt(MexPoint2d(2.0f, 5.0f));
    stepAt(10.0);
    stepAt(11.15);
    EXPECT_EQ(pNear->hitPoints(), 30) << "radius 5.75 does not touch a clearance of 0.3 at 6.3";
    // At 11.25 the radius is 1.25 * 5 = 6.25, past the 6.0 that touches the near goblin but well
    // short of the far one's 9.0.
    stepAt(11.25);
    EXPECT_EQ(pNear->hitPoints(), 25) << "growing 5 per second";
    EXPECT_EQ(pFar->hitPoints(), 30);
    // The radius is 7.5 at 11.5 and 9.5 at 11.9, where it first touches the far goblin. The near
    // goblin lies inside the circle at each of these steps and must not be hurt again.
    for (const double t : {11.5, 11.9, 12.0, 12.5})
        stepAt(t);
    EXPECT_EQ(pNear->hitPoints(), 25) << "reached once";
    EXPECT_EQ(pFar->hitPoints(), 25);
    EXPECT_TRUE(space().sweepWaves().empty());
}

TEST_F(DeliveryTest, AnExpansionIntervalOfZeroReachesTheFinalRadiusAtTheFirstStep)
{
    // The same distance as the far goblin of the growing circle, which needs 1.8 s to be reached
    // there. Here a single step at the time of the cast has to do it.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 2.0f, 5.0f + 9.3f);
    auto blast = spell("still_blast");
    at(10.0);
    blast->impl().deliverAt(MexPoint2d(2.0f, 5.0f));
    stepAt(10.0);
    EXPECT_EQ(pGoblin->hitPoints(), 25);
    EXPECT_TRUE(space().sweepWaves().empty());
}

TEST_F(DeliveryTest, TheHeightSlabKeepsActorsAboveOrBelowIt)
{
    // The detonation is built by hand and asked directly, so no wave runs and the actor's height
    // is the one thing that changes between the cases.
    auto blast = spell("slab_blast");
    VLLogISpellAreaEffectDetonation detonation(blast->countedPointer(), MexPoint3d(2.0f, 5.0f, 5.0f), 10.0, 0.0f,
                                               10.0f, 5.0f);
    acttest::TestActor* pGoblin = make("goblin");
    W4dEntity& entity = *pGoblin->pEntity();
    // The model's origin need not lie at the bottom of its box. Subtracting low when placing the
    // actor puts the bottom of the box, not the origin, at the height of the case.
    const float low = entity.boundingVolume().box().minCorner().z();
    const float high = entity.boundingVolume().box().maxCorner().z();
    // Each case puts the box's bottom at a height; whether the slab from 5 to 7 meets it.
    const struct
    {
        // Both ends of the slab count as met. A bottom at 7 touches its top, and a bottom at 5 -
        // (high - low) brings the top of the box to 5. With 4.9 in place of 5 the box ends 0.1
        // below the slab and misses it.
        float bottom;
        bool reached;
    } cases[] = {{8.0f, false}, {6.0f, true}, {7.0f, true}, {5.0f - (high - low), true},
                 {4.9f - (high - low), false}};
    for (const auto& c : cases)
    {
        pGoblin->physicalActor().setTransform(MexTransform3d(MexPoint3d(2.0f, 5.0f, c.bottom - low)));
        EXPECT_EQ(detonation.meetsSlab(*pGoblin, 2.0f), c.reached) << "bottom at " << c.bottom;
    }
}

TEST_F(DeliveryTest, TheImpactMakesAnAvoidanceAreaThatSparesTheSpellRacesFriends)
{
    VLLogMobileActor* pFriend = makeMobile("goblin", 16.0f, 16.0f, RACE_1);
    VLLogMobileActor* pEnemy = makeMobile("goblin", 17.0f, 16.0f, RACE_2);
    auto blast = spell("area_blast");
    at(10.0);
    // Enters the chain at the impact, so the area is there without any delivery or step of time.
    blast->impl().impactAt(MexPoint3d(5.0f, 5.0f, 0.0f));
    ASSERT_EQ(space().avoidanceAreas().size(), 1u);
    const NavAvoidanceAreaBody& area = *space().avoidanceAreas().front();
    EXPECT_EQ(area.radius(), 5.0f);
    EXPECT_EQ(area.weight(), 2.0f);
    EXPECT_EQ(area.height(), 100.0f);
    EXPECT_DOUBLE_EQ(area.expiryTime(), 13.0) << "world time now + duration";
    // This point is about 5.66 from the area's centre at (5, 5), outside its radius of 5. Both
    // goblins are asked about the same point, so the differing answers come from the goblins.
    const MexPoint2d beyond(1.0f, 1.0f);
    EXPECT_FALSE(area.applies(pFriend->navActor().impl(), beyond));
    EXPECT_TRUE(area.applies(pEnemy->navActor().impl(), beyond));
    stepAt(13.1);
    EXPECT_TRUE(space().avoidanceAreas().empty());
}

// Goes the whole way from weapon data to damage: the weapon's data gives an impact effector for a
// race, the effector carries the spell, and hitGround sets the spell off at the place of impact.
// The goblins stand 1 and 2 away from it, and the detonation radius lies between.
TEST_F(DeliveryTest, ADemoFireboltReachesOnlyTheActorsWithinItsDetonationRadius)
{
    VLLogMobileActor* pNear = makeMobile("goblin", 6.0f, 5.0f, RACE_1);
    VLLogMobileActor* pFar = makeMobile("goblin", 5.0f, 7.0f, RACE_1);
    // The wizards' "firebolt" weapon (type 3) fires the spell of its "spell_name".
    const VLPhysWeapon weapon(string("firebolt"));
    ASSERT_NE(weapon.weaponData(), nullptr);
    const CtlCountedPtr<VLLogImpactEffector> effector =
        VLLogProjectileWeapon::impactEffectorFor(*weapon.weaponData(), RACE_2);
    ASSERT_TRUE(effector.isSet());
    const auto* pSpellEffector = dynamic_cast<const VLLogIImpactEffectorSpellProjectile*>(effector.operator->());
    ASSERT_NE(pSpellEffector, nullptr);
    EXPECT_EQ(pSpellEffector->spell()->name(), "firebolt");
    EXPECT_EQ(pSpellEffector->spell()->race(), RACE_2);
    // The clock is set before the hit because the spell acts inside hitGround; no step follows
    // before the hit points are read.
    at(10.0);
    VLPhysSavingThrowTable::instance().set("fire", 0); // no fire is resisted
    EXPECT_EQ(effector->hitGround(nullptr, MexTransform3d(MexPoint3d(5.0f, 5.0f, 0.0f))), 0.0);
    EXPECT_EQ(pNear->hitPoints(), 15);
    EXPECT_EQ(pFar->hitPoints(), 30);
    EXPECT_EQ(pNear->lastEnchanterRace(), RACE_2) << "an aggressive spell";
    EXPECT_TRUE(pNear->isBurning()) << "the spell's burn data";
    EXPECT_EQ(pNear->impl().burnData_.race(), RACE_2);
    EXPECT_FALSE(pFar->isBurning());
}

TEST_F(DeliveryTest, InASessionTheFireboltOfARaceDrivenElsewhereHarmsNobodyHere)
{
    // This computer hosts and drives race 1; race 2 is driven by another, whose copy of the
    // firebolt is dealt there and told here.
    ASSERT_TRUE(logictest::hostSession());
    logictest::QuietBroker broker;
    // From here on a firebolt made for race 2 counts as a copy of one dealt on another computer.
    // Race 1 stays local, so the goblin's own state is still decided here.
    VLLogNetwork::instance().setLocalRace(2, false);
    // Where it is asked to stand: the host's own creation would look for a free place.
    VLLogMobileActor* pGoblin = VLLogActorMaker::createMobileActorFromNetwork(
        5, RACE_1, "goblin", MexTransform3d(MexPoint3d(6.0f, 5.0f, 0.0f)), 30, 30, VLLogActor::CREATURE);
    ASSERT_NE(pGoblin, nullptr);
    const VLPhysWeapon weapon(string("firebolt"));
    ASSERT_NE(weapon.weaponData(), nullptr);
    at(10.0);
    VLPhysSavingThrowTable::instance().set("fire", 0);
    // Counted after the goblin is made, so that no message from its creation enters the sum.
    const std::uint32_t sent = broker.sentCount();
    VLLogProjectileWeapon::impactEffectorFor(*weapon.weaponData(), RACE_2)
        ->hitGround(nullptr, MexTransform3d(MexPoint3d(5.0f, 5.0f, 0.0f)));
    EXPECT_EQ(pGoblin->hitPoints(), 30) << "a copy's blast";
    EXPECT_TRUE(pGoblin->isBurning()) << "its fire burns the goblin driven here all the same";
    EXPECT_EQ(broker.sentCount(), sent + 1) << "only the flames (type 53)";
    // The same blast at the same place, now for a race driven here, takes the 15 points that the
    // copy left alone. The goblin is of race 1 too, so the blast does not spare its own side.
    VLLogProjectileWeapon::impactEffectorFor(*weapon.weaponData(), RACE_1)
        ->hitGround(nullptr, MexTransform3d(MexPoint3d(5.0f, 5.0f, 0.0f)));
    EXPECT_EQ(pGoblin->hitPoints(), 15) << "race 1's own firebolt, driven here";
    // The network services are shared by the whole test program, so the race is made local again
    // and the session closed for the tests that follow.
    VLLogNetwork::instance().setLocalRace(2, true);
    NetNetwork::instance().closeSession();
}

TEST_F(DeliveryTest, SavingThrowsSpareTheOwnRaceOnlyFromSpellsAimedAtActors)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f, RACE_1);
    // A current immunity for both spells' names.
    pGoblin->rememberSavingThrow(vlPhysKey("nudge"), 100.0);
    pGoblin->rememberSavingThrow(vlPhysKey("quick_blast"), 100.0);
    at(10.0);
    // The nudge takes 1 point, from 30 to 29, although the goblin holds an immunity under the
    // spell's name.
    spell("nudge", RACE_1)->impl().affectActor(*pGoblin);
    EXPECT_EQ(pGoblin->hitPoints(), 29) << "no saving throw against the own race's actor spell";

    const std::size_t before = queuedModels();
    spell("quick_blast", RACE_1)->impl().affectActor(*pGoblin);
    EXPECT_EQ(pGoblin->hitPoints(), 29) << "an area of the own race still meets the immunity";
    EXPECT_EQ(queuedModels(), before + perEffect) << "the magic resistance flash, gone at its animation's end";

    // The same spell and the same immunity as in the first call. With the race alone changed, the
    // saving throw counts and the goblin stays at 29.
    spell("nudge", RACE_2)->impl().affectActor(*pGoblin);
    EXPECT_EQ(pGoblin->hitPoints(), 29) << "another race's spell meets it too";
}

TEST_F(DeliveryTest, AVictimGoneBeforeItsDetonationReceivesNothing)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 5.0f, 5.0f, RACE_1);
    VLLogMobileActor* pOther = makeMobile("goblin", 8.0f, 5.0f, RACE_1);
    auto zap = spell("zap", RACE_2);
    at(10.0);
    // Each call deals 1 point at once through the sub-spell and leaves the spell's own detonation
    // pending for that victim.
    zap->impl().affectActor(*pGoblin);
    zap->impl().affectActor(*pOther);
    EXPECT_EQ(pGoblin->hitPoints(), 29) << "the sub-spell comes at once";
    // The goblin dies with its detonation still pending, so the step at 11.0 must cope with a
    // victim that no longer exists.
    delete pGoblin;
    // Gives up the test's own reference. What still holds the spell now is the pending work, which
    // must carry it to 11.0, where the other goblin drops from 29 to 25.
    zap.reset();
    stepAt(11.0);
    EXPECT_EQ(pOther->hitPoints(), 25) << "the pending detonation kept the spell alive";
}

TEST_F(DeliveryTest, AnEffectInTheFogShowsOnlyNearAFriendOfTheLocalRace)
{
    auto spark = spell("spark", RACE_2);
    const MexPoint3d point(15.0f, 15.0f, 0.0f);
    EXPECT_FALSE(spark->impl().effectVisibleAt(point));
    // The goblin is of the spell's own race and only 1 away, yet it reveals nothing: what counts
    // is friendship with the local race, not with the caster's.
    VLLogMobileActor* pEnemy = makeMobile("goblin", 16.0f, 15.0f, RACE_2);
    EXPECT_FALSE(spark->impl().effectVisibleAt(point)) << "the local race 1 holds race 2 no friend";
    // At 2.5 from the point, this goblin is inside the reach of 3.0.
    VLLogMobileActor* pFriend = makeMobile("goblin", 17.5f, 15.0f, RACE_1);
    EXPECT_TRUE(spark->impl().effectVisibleAt(point)) << "within 3.0";
    EXPECT_NE(pEnemy, pFriend);
}
TEST_F(DeliveryTest, SavedStepsReadBackInertAndThoseThatKeepNothingAreDueAtZero)
{
    auto spark = spell("spark");
    // The two kinds of step differ in what they save. The delivery's time of 11.5 comes back,
    // while the corpse step's 12.5 is lost and reads as 0.
    const VLLogISpellDeliveryDelay delivery(11.5, spark->countedPointer(), MexPoint2d(5.0f, 5.0f));
    const VLLogICorpseTargetedSpellDetonationDelay corpse(12.5, spark->countedPointer(), nullptr);
    VLLogISpellDeliveryDelay* pDelivery = nullptr;
    ASSERT_EQ(acttest::load(acttest::saved(&delivery), pDelivery), "");
    ASSERT_NE(pDelivery, nullptr);
    EXPECT_TRUE(pDelivery->isInert());
    EXPECT_DOUBLE_EQ(pDelivery->time(), 11.5);
    VLLogICorpseTargetedSpellDetonationDelay* pCorpse = nullptr;
    ASSERT_EQ(acttest::load(acttest::saved(&corpse), pCorpse), "");
    ASSERT_NE(pCorpse, nullptr);
    EXPECT_EQ(pCorpse->time(), 0.0);
    EXPECT_EQ(pCorpse->corpse(), nullptr);
    // Steps read back from a save can still be executed when due, so running both must neither
    // fail nor show an effect.
    const std::size_t before = queuedModels();
    pDelivery->execute();
    pCorpse->execute();
    EXPECT_EQ(queuedModels(), before) << "nothing delivered";
    // The loaded steps belong to the test and were never handed to a queue, so it deletes them
    // itself; the two originals are locals.
    delete pDelivery;
    delete pCorpse;
}
} // namespace
} // namespace spelltest
