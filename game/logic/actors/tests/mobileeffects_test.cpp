// A mobile actor's invisibility (opacity by disposition, the fades, the reveals and the hiding),
// haste (the speeds, the trail of copies and the dust, its end), falling (its time, the lying and
// standing up, the ground impact) and the tornado ride record, on the demo planet.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/hastedata.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/tornadoride.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/flightdata.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "render/meshinstance.hpp"
#include "simulation/manager.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/entityrepository.hpp"
#include "world/icomposite.hpp"
#include "world/physicalobject.hpp"

#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Adds the effect models to the mobile world, and helpers that read a mesh's opacity, raise an
// actor above the ground and count the effects left in a domain.
class MobileEffectsTest : public acttest::MobileWorldTest
{
protected:
    void SetUp() override
    {
        // Set ahead of the base set-up, so that the flag is already in force while that runs.
        boxWolf_ = true;
        MobileWorldTest::SetUp();
        // The fades are looked up when the first body is built.
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
    }

    // The entity, or its first link for a composite: what carries the mesh.
    static const W4dEntity& shown(const W4dEntity& entity)
    {
        // A composite without links falls through and is returned itself; alphaOf then reports the
        // missing mesh.
        if (!entity.hasPhysicalObject() && entity.isComposite() && !entity.composite().links().empty())
            return *entity.composite().links().front();
        return entity;
    }
    static float alphaOf(const W4dEntity& entity)
    {
        const W4dEntity& mesh = shown(entity);
        EXPECT_TRUE(mesh.hasPhysicalObject());
        // An EXPECT does not end the function, so the object is tested again before it is used.
        // The -1.0 lies outside the opacities 0 to 1, so the caller's comparison fails as well.
        return mesh.hasPhysicalObject() ? mesh.physicalObject()->meshInstance(0).alpha() : -1.0f;
    }

    // The entity lifted to the height above the ground under it.
    void lift(VLLogMobileActor& actor, float height)
    {
        W4dEntity& entity = *actor.pEntity();
        MexTransform3d transform = entity.globalTransform();
        MexPoint3d at = transform.position();
        // The height counts from the ground at the entity's own x and y, not from its present z,
        // so repeated lifts do not add up.
        at.setZ(groundAt(at.x(), at.y()) + height);
        transform.setPosition(at);
        entity.globalTransform(transform);
    }

    static std::size_t childrenNamed(const W4dEntity& parent, const char* name)
    {
        // Counts direct children only. Callers that start with such entities already there compare
        // with an earlier count.
        std::size_t n = 0;
        for (W4dEntity* pChild = parent.pFirstChild(); pChild; pChild = pChild->pNextSibling())
            n += pChild->name().text() == name ? 1 : 0;
        return n;
    }
};
} // namespace

// One wolf passes through the four dispositions with the fade skipped; then two actors show when
// the fade animation is played.
TEST_F(MobileEffectsTest, AnInvisibleActorIsSeenThroughByFriendsAndNotAtAllByOthers)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    // (disposition of the local race 1 toward the wolf's race 2, the opacity)
    const struct
    {
        Disposition disposition;
        float opacity;
    } cases[] = {{Disposition::ALLY, 0.34f},
                 {Disposition::PARTY_MEMBER, 0.34f},
                 {Disposition::ENEMY, 0.0f},
                 {Disposition::NEUTRAL, 0.0f}};
    VLLogMobileActor* pWolf = makeMobile("wolf", 6.0f, 6.0f, RACE_2);
    ASSERT_NE(pWolf, nullptr);
    at(20.0);
    for (const auto& c : cases)
    {
        scenario.setDisposition(1, 2, c.disposition);
        // True makes the change without a fade; the second half of the test passes the negated
        // sight of the race instead.
        pWolf->mobileImpl().becomeInvisible(true);
        EXPECT_TRUE(pWolf->isInvisible());
        EXPECT_FLOAT_EQ(alphaOf(*pWolf->pEntity()), c.opacity) << static_cast<int>(c.disposition);
        // Each case is undone, so that the next one starts from a visible wolf with opacity 1.0.
        pWolf->mobileImpl().becomeVisible(true);
        EXPECT_FALSE(pWolf->isInvisible());
        EXPECT_FLOAT_EQ(alphaOf(*pWolf->pEntity()), 1.0f);
    }

    // The own race sees the change: the fade plays; a race that cannot see it gets none.
    VLLogMobileActor* pOwn = makeMobile("wolf", 10.0f, 6.0f, RACE_1);
    // What isSeenByRace answers is brought up to date by updateSight, so the sight is refreshed
    // before it is asked.
    pOwn->navActor().updateSight();
    ASSERT_TRUE(pOwn->isSeenByRace(RACE_1));
    // The actor is seen, so the argument is false and the mesh gets a plan. The opacity already
    // reads 0.34 while the clock stands still.
    pOwn->mobileImpl().becomeInvisible(!pOwn->isSeenByRace(RACE_1));
    EXPECT_FLOAT_EQ(alphaOf(*pOwn->pEntity()), 0.34f);
    EXPECT_TRUE(shown(*pOwn->pEntity()).entityPlan().hasMeshPlan()) << "becomeinvisiblehalf";
    pWolf->navActor().updateSight();
    ASSERT_FALSE(pWolf->isSeenByRace(RACE_1));
    pWolf->mobileImpl().becomeInvisible(!pWolf->isSeenByRace(RACE_1));
    EXPECT_FALSE(shown(*pWolf->pEntity()).entityPlan().hasMeshPlan());
}

TEST_F(MobileEffectsTest, AnInvisibleActorsEnchantmentEffectsFadeWithItButNotAMagicEyesMarker)
{
    VLLogMobileActor* pWolf = makeMobile("wolf", 6.0f, 6.0f, RACE_2);
    at(20.0);
    VLLogScenario::instance().setDisposition(1, 2, Disposition::ALLY);
    const VLPhysSpellDataStore& spells = VLPhysSpellDataStore::instance();
    // The order of adding matters: the bloodlust effect is read from the front of the list below
    // and the magic eye's from the back.
    pWolf->addEnchantment(new VLLogActorEnchantmentBloodlustI(spells.spellData("bloodlust")->index(), pWolf), true);
    pWolf->addEnchantment(
        new VLLogActorEnchantmentMagicEyeI(spells.spellData("magic_eye")->index(), pWolf, RACE_1), true);
    const VLLogActorEnchantmentCollectionI::List& list = pWolf->enchantments()->list();
    W4dEntity* pGlow = list.front()->victimEffect();
    W4dEntity* pMarker = list.back()->victimEffect();
    ASSERT_NE(pGlow, nullptr);
    ASSERT_NE(pMarker, nullptr);
    // Both start at 1.0, so 0.34 on the glow proves a change and 1.0 on the marker proves that it
    // was left alone.
    pGlow->meshInstanceAlpha(1.0f);
    pMarker->meshInstanceAlpha(1.0f);
    pWolf->mobileImpl().becomeInvisible(true);
    EXPECT_FLOAT_EQ(alphaOf(*pGlow), 0.34f);
    EXPECT_FLOAT_EQ(alphaOf(*pMarker), 1.0f) << "the eye's marker keeps its own rule";
    pWolf->mobileImpl().becomeVisible(true);
    EXPECT_FLOAT_EQ(alphaOf(*pGlow), 1.0f);
}

TEST_F(MobileEffectsTest, TheLockHoldsVisibilityUntilItsTimeAndClearingForcesItVisible)
{
    VLLogMobileActor* pWolf = makeMobile("wolf", 6.0f, 6.0f);
    at(20.0);
    pWolf->blockVisibilityChangesUntil(25.0);
    // An earlier time does not shorten the lock: of 25.0 and 22.0 the later one stays.
    pWolf->blockVisibilityChangesUntil(22.0);
    EXPECT_DOUBLE_EQ(pWolf->mobileImpl().visibilityLockedUntil_, 25.0) << "never lowered";
    pWolf->mobileImpl().becomeInvisible(true);
    EXPECT_FALSE(pWolf->isInvisible());
    // The limit itself still counts as locked: at 25.0 the change is refused, at 25.5 it goes
    // through.
    at(25.0);
    pWolf->mobileImpl().becomeInvisible(true);
    EXPECT_FALSE(pWolf->isInvisible()) << "only after the lock's time";
    at(25.5);
    pWolf->mobileImpl().becomeInvisible(true);
    ASSERT_TRUE(pWolf->isInvisible());
    // A lock far in the future shows that clearInvisibility does not wait for it: the wolf becomes
    // visible at 20-odd seconds and the lock goes back to 0.0.
    pWolf->blockVisibilityChangesUntil(99.0);
    pWolf->clearInvisibility();
    EXPECT_FALSE(pWolf->isInvisible());
    EXPECT_FLOAT_EQ(alphaOf(*pWolf->pEntity()), 1.0f);
    EXPECT_DOUBLE_EQ(pWolf->mobileImpl().visibilityLockedUntil_, 0.0);
}

// Two waits are told apart here: more than 1.5 s since the last change of visibility, and 2.0 s
// without damage. Each update decides anew from the clock, so the times are set just around these
// limits.
TEST_F(MobileEffectsTest, AStationaryOnlyWolfShowsWhileBusyOrHurtAndHidesWhenLeftAlone)
{
    VLLogMobileActor* pWolf = makeMobile("wolf", 6.0f, 6.0f);
    VLLogMobileActorImpl& body = pWolf->mobileImpl();
    at(20.0);
    pWolf->update(0.01, 0);
    ASSERT_TRUE(pWolf->isInvisible()) << "idle and left alone from the start";
    EXPECT_DOUBLE_EQ(body.lastVisibilityChangeTime_, 20.0);

    // Not idle (frozen, as no order can be queued yet): revealed at the next update.
    at(21.0);
    pWolf->setFrozen(true);
    pWolf->update(0.01, 0);
    EXPECT_FALSE(pWolf->isInvisible());
    pWolf->setFrozen(false);
    // The reveal was at 21.0, so 22.5 is exactly 1.5 s later and not enough; 22.6 is 1.6 s later
    // and hides the wolf.
    at(22.5);
    pWolf->update(0.01, 0);
    EXPECT_FALSE(pWolf->isInvisible()) << "1.5 s after the reveal, not more";
    at(22.6);
    pWolf->update(0.01, 0);
    EXPECT_TRUE(pWolf->isInvisible());

    // Hurt: revealed, and hidden again only once 2.0 s have passed without damage.
    at(30.0);
    pWolf->takeDamage(1, RACE_2, false);
    pWolf->update(0.01, 0);
    EXPECT_FALSE(pWolf->isInvisible());
    // By now 1.8 s have passed since the reveal, more than the 1.5 s wait, so only the damage
    // still keeps the wolf visible. At 32.1 it is 2.1 s old and the wolf hides.
    at(31.8);
    pWolf->update(0.01, 0);
    EXPECT_FALSE(pWolf->isInvisible()) << "1.8 s after the damage";
    at(32.1);
    pWolf->update(0.01, 0);
    EXPECT_TRUE(pWolf->isInvisible());

    // A class that cannot become invisible is revealed at once.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 6.0f);
    // The direct call gets past the class's rule, which is applied in update; that is why the next
    // update takes the invisibility back.
    pGoblin->mobileImpl().becomeInvisible(true);
    pGoblin->update(0.01, 0);
    EXPECT_FALSE(pGoblin->isInvisible());
    // Several seconds without damage or a change are longer than both waits, so only the class can
    // keep the goblin visible.
    at(40.0);
    pGoblin->update(0.01, 0);
    EXPECT_FALSE(pGoblin->isInvisible()) << "and never hides";
}

// The result is 0.0 for both races, so it does not tell who sees the goblin. The answer is in the
// entity's visible flag, which follows the race asked about last.
TEST_F(MobileEffectsTest, TheVisibilityForARaceShowsOrHidesTheEntityAtOnceWithoutFadeAnimations)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 6.0f, 6.0f, RACE_1);
    ASSERT_NE(pGoblin, nullptr);
    pGoblin->navActor().updateSight();
    ASSERT_FALSE(pGoblin->isSeenByRace(RACE_2));
    EXPECT_FLOAT_EQ(pGoblin->visibilityFor(RACE_2), 0.0f);
    EXPECT_FALSE(pGoblin->pEntity()->visible()) << "race 2 has no one there";
    EXPECT_FLOAT_EQ(pGoblin->visibilityFor(RACE_1), 0.0f);
    EXPECT_TRUE(pGoblin->pEntity()->visible()) << "its own race sees it";
}

TEST_F(MobileEffectsTest, AnEnemyNearbyRevealsTheWolfOnlyWhenItsRaceSeesIt)
{
    VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    VLLogMobileActor* pWolf = makeMobile("wolf", 6.0f, 6.0f);
    at(20.0);
    pWolf->update(0.01, 0);
    ASSERT_TRUE(pWolf->isInvisible());

    // An enemy goblin 4 units away whose race does not see the wolf: no reveal.
    VLLogMobileActor* pGoblin = makeMobile("goblin", 10.0f, 6.0f, RACE_2);
    // A sight radius of 0.5 does not reach over the 4 units to the wolf, so the enemy is near but
    // its race sees nothing.
    pGoblin->navActor().setSightRadius(0.5f);
    pWolf->navActor().updateSight();
    ASSERT_FALSE(pWolf->isSeenByRace(RACE_2));
    at(21.0);
    pWolf->update(0.01, 0);
    EXPECT_TRUE(pWolf->isInvisible());

    // Once its race sees the wolf (its sight shared with race 2), it is revealed.
    pWolf->navActor().setSightSharedWith(NavRaceMask(1u << 2));
    pWolf->navActor().updateSight();
    ASSERT_TRUE(pWolf->isSeenByRace(RACE_2));
    at(22.0);
    pWolf->update(0.01, 0);
    EXPECT_FALSE(pWolf->isInvisible());
    EXPECT_DOUBLE_EQ(pWolf->mobileImpl().lastVisibilityChangeTime_, 22.0);
}

TEST_F(MobileEffectsTest, HasteSpeedsUpTheBodyAndLeavesFadingCopiesWhileItMoves)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    VLLogMobileActor* pBat = makeMobile("bat", 8.0f, 4.0f);
    ASSERT_NE(pBat, nullptr);
    EXPECT_FALSE(pGoblin->isHasted());
    // The first number is the speed factor: the goblin's 2.0 becomes 2.0 × 1.5 = 3.0 and the bat's
    // 3.5 becomes 5.25. The third, 0.5, is the life of a copy in seconds. Each actor gets its own
    // data object.
    pGoblin->setHasteData(new VLLogHasteData(1.5f, 0.2f, 0.5f, string("haste_dust"), string("swirl")));
    pBat->setHasteData(new VLLogHasteData(1.5f, 0.2f, 0.5f, string("haste_dust"), string("swirl")));
    EXPECT_TRUE(pGoblin->isHasted());
    EXPECT_FLOAT_EQ(pGoblin->navActor().impl().speed(), 3.0f);
    EXPECT_FLOAT_EQ(pBat->navActor().flyingMotion().speed, 5.25f);
    EXPECT_FLOAT_EQ(pBat->navActor().flyingMotion().climbRate,
                    1.5f * pBat->physicalData().flierData().climbRate);
    // Reading the class data again starts from the plain speed, so the factor has to be applied
    // once more; without it the goblin would drop to 2.0.
    pGoblin->mobileImpl().dataReloaded();
    EXPECT_FLOAT_EQ(pGoblin->navActor().impl().speed(), 3.0f) << "a re-read keeps the haste";

    // Moving: one copy per step, each deleted 0.5 s after it was left; the dust at the hip.
    at(20.0);
    VLLogMobileActorImpl& body = pBat->mobileImpl();
    // The copies are left in the bat's parent and not under the bat, so they stay behind as it
    // moves on.
    W4dEntity& domain = *pBat->pEntity()->pParent();
    const std::size_t before = childrenNamed(domain, "bat");
    // The speed is written straight into the motion state, so the trail sees a moving body without
    // any navigation being run.
    pBat->navActor().impl().state().speed = 2.0f;
    body.leaveHasteTrail();
    at(20.2);
    body.leaveHasteTrail();
    EXPECT_EQ(childrenNamed(domain, "bat"), before + 2);
    ASSERT_TRUE(body.pHasteData_->dustShown_);
    W4dEntity* pDust = body.pHasteData_->pDustEffect_;
    ASSERT_NE(pDust, nullptr);
    W4dEntity* pHip = nullptr;
    ASSERT_TRUE(pBat->pEntity()->findLink("hip", &pHip));
    EXPECT_EQ(pDust->pParent(), pHip);
    // The copies were left at 20.0 and 20.2, so they are due at 20.5 and 20.7. Only the first goes
    // now; the second is gone by 20.8.
    at(20.5);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(childrenNamed(domain, "bat"), before + 1) << "the first copy is gone";

    // Standing: no copy, no dust.
    pBat->navActor().impl().state().speed = 0.0f;
    body.leaveHasteTrail();
    EXPECT_FALSE(body.pHasteData_->dustShown_);
    EXPECT_EQ(body.pHasteData_->pDustEffect_, nullptr);
    at(20.8);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(childrenNamed(domain, "bat"), before);
}

TEST_F(MobileEffectsTest, TheSpeedStaysUntilTheNextHasteUpdateFindsNoHaste)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    // The haste data is set without an enchantment behind it, which is the state the scheduled
    // update has to notice and clear.
    pGoblin->setHasteData(new VLLogHasteData(1.5f, 0.2f, 0.5f, string("haste_dust"), string("swirl")));
    at(20.0);
    // The first argument is a delay: 20.0 + 0.2 = 20.2, so nothing is due yet at 20.1 and the
    // speed stays at 3.0.
    VLLogActorEvent::schedule(0.2, pGoblin, HASTE_UPDATE);
    at(20.1);
    SimManager::instance().executeDueEvents();
    EXPECT_FLOAT_EQ(pGoblin->navActor().impl().speed(), 3.0f);
    // The clock reads back through the device clock's offset: step just past the event's time.
    at(20.2 + 1e-6);
    SimManager::instance().executeDueEvents();
    EXPECT_FALSE(pGoblin->isHasted()) << "no haste enchantment";
    EXPECT_FLOAT_EQ(pGoblin->navActor().impl().speed(), 2.0f);
}

// Both events are due at once and are aimed at an artifact, so the handlers must cope with an
// actor that has no mobile body.
TEST_F(MobileEffectsTest, ImpactAndHasteEventsOnAnActorThatIsNotMobileDoNothing)
{
    acttest::TestActor* pShrine = make("shrine", RACE_1, VLLogActor::ARTIFACT);
    const std::int32_t hitPoints = pShrine->hitPoints();
    VLLogActorEvent::schedule(0.0, pShrine, GROUND_IMPACT);
    VLLogActorEvent::schedule(0.0, pShrine, HASTE_UPDATE);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(pShrine->hitPoints(), hitPoints);
    EXPECT_EQ(SimManager::instance().eventCount(), 0u) << "no haste update scheduled again";
}

TEST_F(MobileEffectsTest, WithNoDropSpeedTheActorLandsAtOnce)
{
    std::ifstream in("data/parmdata.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // This local name hides the fixture's at() for the rest of the test, so the clock cannot be
    // set by that call here.
    const std::size_t at = text.find("drop_speed 5");
    ASSERT_NE(at, std::string::npos);
    // The 12 characters are the length of "drop_speed 5", so any text that follows the digit stays
    // as it was.
    text.replace(at, 12, "drop_speed 0");
    // The temporary stream is closed at the end of this statement, so the reload that follows
    // reads the whole file.
    std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
    VLPhysDataParser::instance().reload();
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    lift(*pGoblin, 4.0f);
    // With a speed of 0 there is no height over speed to work out: the fall takes 0.0 s, and the
    // entity is on the ground without a motion plan.
    EXPECT_DOUBLE_EQ(pGoblin->startFall(), 0.0);
    const MexPoint3d landed = pGoblin->pEntity()->globalTransform().position();
    EXPECT_NEAR(landed.z(), groundAt(landed.x(), landed.y()), 1e-4);
    EXPECT_FALSE(pGoblin->pEntity()->entityPlan().hasMotionPlan());
}

TEST_F(MobileEffectsTest, AFallLastsTheHeightOverTheDropSpeed)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    at(20.0);
    // (height, seconds)
    const struct
    {
        float height;
        double seconds;
    } cases[] = {{0.1f, 0.0}, {10.0f, 2.0}, {4.0f, 0.8}};
    for (const auto& c : cases)
    {
        lift(*pGoblin, c.height);
        EXPECT_NEAR(pGoblin->startFall(), c.seconds, 1e-5) << c.height;
    }
    VLLogMobileActorImpl& body = pGoblin->mobileImpl();
    ASSERT_NE(body.pFallLandingPoint_, nullptr);
    EXPECT_NEAR(body.fallEndTime_, 20.8, 1e-5);
    EXPECT_NEAR(body.pFallLandingPoint_->z(), groundAt(body.pFallLandingPoint_->x(), body.pFallLandingPoint_->y()),
                1e-4);
    EXPECT_TRUE(pGoblin->pEntity()->entityPlan().hasMotionPlan());

    // A frozen actor lands at once.
    pGoblin->setFrozen(true);
    lift(*pGoblin, 6.0f);
    EXPECT_DOUBLE_EQ(pGoblin->startFall(), 0.0);
    const MexPoint3d landed = pGoblin->pEntity()->globalTransform().position();
    EXPECT_NEAR(landed.z(), groundAt(landed.x(), landed.y()), 1e-4);
}

TEST_F(MobileEffectsTest, AFallOfOverASecondEndsInAGroundImpactAndTheActorStandsUp)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 4.0f, 4.0f);
    at(20.0);
    // Events left from making the goblin are dropped, so that the counts below are those of the
    // falls alone.
    SimManager::instance().clearEvents();
    lift(*pGoblin, 4.0f);
    // 0.8 s: "Falling" once (0.6 s), no impact; then lying (1.0 s) and standing up (1.5 s).
    EXPECT_NEAR(pGoblin->mobileImpl().fallAndStandUp(nullptr), 0.6 + 2.5, 1e-5);
    EXPECT_EQ(SimManager::instance().eventCount(), 0u);

    // 1.8 s: "Falling" round(1.8 / 0.6) = 3 times, the impact at its end.
    lift(*pGoblin, 9.0f);
    EXPECT_NEAR(pGoblin->mobileImpl().fallAndStandUp(nullptr), 1.8 + 2.5, 1e-5);
    ASSERT_EQ(SimManager::instance().eventCount(), 1u);
    const std::int32_t hitPoints = pGoblin->hitPoints();
    // The fall began at 20.0, so its impact is due at 21.8: not yet at 21.7, but at 21.81.
    at(21.7);
    SimManager::instance().executeDueEvents();
    EXPECT_EQ(pGoblin->hitPoints(), hitPoints);
    at(21.81);
    SimManager::instance().executeDueEvents();
    EXPECT_LT(pGoblin->hitPoints(), hitPoints) << "the ground impact";
    EXPECT_EQ(pGoblin->activity(), VLLogActivityCode::NONE) << "carried only while the damage is taken";
}

TEST_F(MobileEffectsTest, AGroundImpactHurtsByTheTornadoSharesWhereTheRaceIsDriven)
{
    VLLogMobileActor* pWizard = makeMobile("wizard_chaos", 10.0f, 10.0f);
    ASSERT_NE(pWizard, nullptr);
    ASSERT_EQ(pWizard->maxHitPoints(), 55);
    at(20.0);
    W4dEntity& domain = *pWizard->pEntity()->pParent();
    // 55 × 4 / 100 = 2 to 55 × 9 / 100 = 4.
    for (int i = 0; i < 20; ++i)
    {
        pWizard->setHitPoints(55);
        lift(*pWizard, 3.0f);
        pWizard->groundImpact();
        EXPECT_GE(pWizard->hitPoints(), 55 - 4);
        EXPECT_LE(pWizard->hitPoints(), 55 - 2);
    }
    const MexPoint3d landed = pWizard->pEntity()->globalTransform().position();
    EXPECT_NEAR(landed.z(), groundAt(landed.x(), landed.y()), 1e-4) << "put on the ground";
    // The clock has stood at 20.0 and the deletion queue has not run, so the models of all 20
    // passes are still there.
    EXPECT_EQ(childrenNamed(domain, "tornado_hit"), 20u);

    // A race driven elsewhere: only the impact model and the entity on the ground.
    VLLogNetwork::instance().setLocalRace(1, false);
    pWizard->setHitPoints(55);
    lift(*pWizard, 3.0f);
    pWizard->groundImpact();
    EXPECT_EQ(pWizard->hitPoints(), 55);
    EXPECT_EQ(childrenNamed(domain, "tornado_hit"), 21u);
    const MexPoint3d down = pWizard->pEntity()->globalTransform().position();
    EXPECT_NEAR(down.z(), groundAt(down.x(), down.y()), 1e-4);
    // The network object is shared by the whole program, so race 1 is made local again before the
    // test goes on.
    VLLogNetwork::instance().setLocalRace(1, true);

    // The impact model goes at the end of its "spin".
    at(25.0);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(childrenNamed(domain, "tornado_hit"), 0u);
}

TEST_F(MobileEffectsTest, ABatSavedMidFallWithATornadoRideReadsBackLandedWithTheRide)
{
    VLLogMobileActor* pBat = makeMobile("bat", 6.0f, 4.0f);
    at(20.0);
    lift(*pBat, 5.0f);
    // 5 / 5 = 1.0 s, so the fall ends at 21.0. The bat is saved at 20.0 and read at 20.5, both
    // before that.
    ASSERT_NEAR(pBat->startFall(), 1.0, 1e-5);
    // The point is copied, because the bat that holds it is deleted before the comparison.
    const MexPoint3d landing = *pBat->mobileImpl().pFallLandingPoint_;
    pBat->setTornadoRide(VLLogTornadoActorPersistenceDetailsI(MexPoint3d(1.0f, 2.0f, 3.0f), 18.0, 6.5, 20.5, 23.0));
    ASSERT_TRUE(pBat->isRiding());
    // The bat is saved through the base class, the same type as the pointer it is loaded into.
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pBat));
    delete pBat;

    at(20.5);
    // The order matters: old registrations are cleared before the load, and the references are
    // fixed up before the load is finished. Only then is the actor examined.
    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    auto* pBack = dynamic_cast<VLLogMobileActor*>(pRead);
    ASSERT_NE(pBack, nullptr);
    const MexPoint3d back = pBack->pEntity()->globalTransform().position();
    // The actor read back stands at the landing point, although half a second of the fall was
    // still to come.
    EXPECT_NEAR(back.x(), landing.x(), 1e-4);
    EXPECT_NEAR(back.y(), landing.y(), 1e-4);
    EXPECT_NEAR(back.z(), landing.z(), 1e-4);
    const VLLogTornadoActorPersistenceDetailsI* pRide = pBack->tornadoRide();
    ASSERT_NE(pRide, nullptr);
    EXPECT_EQ(pRide->centre(), MexPoint3d(1.0f, 2.0f, 3.0f));
    EXPECT_DOUBLE_EQ(pRide->startTime(), 18.0);
    EXPECT_DOUBLE_EQ(pRide->duration(), 6.5);
    EXPECT_DOUBLE_EQ(pRide->approachEndTime(), 20.5);
    EXPECT_DOUBLE_EQ(pRide->circleEndTime(), 23.0);
    // Only the sizes are compared, as the entity was saved in the air and now stands on the
    // ground.
    EXPECT_EQ(acttest::saved(pRead).size(), bytes.size()) << "the same form, the entity landed";
    pBack->clearTornadoRide();
    EXPECT_FALSE(pBack->isRiding());
    deleteWithProcess(pRead);
}
