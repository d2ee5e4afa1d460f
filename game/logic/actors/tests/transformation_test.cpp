// A mobile actor's change of form: the body and class swap, the way back with the upgrades held,
// the automatic switch by the aggression target's distance and the destination, a flier's landing
// for its walking form, a dead actor changing at once and a frozen one without fades, and the
// morph enchantment with its stone delay and its second morph.

#include "game/logic/actors/tests/mobilefixture.hpp"

#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentmorph.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/persistence.hpp"

#include "base/usererror.hpp"
#include "game/data/actor.hpp"
#include "game/data/classdata.hpp"
#include "game/data/physpersistence.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "navigation/bodystate.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/pooledstring.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"

using acttest::MobileWorldTest;

namespace
{
std::int32_t spellIndex(const char* name)
{
    // The result is used unchecked, so the name must be one the loaded spell data holds.
    return VLPhysSpellDataStore::instance().spellData(name)->index();
}

void clocks(double simulation, double world)
{
    // Paused so that simulation time moves only when a test sets it. The world clock is set along
    // with it, because a change of form has effects on both sides, such as the think delay and the
    // timed removal of entities.
    SimTime& clock = SimManager::instance().simTime();
    clock.pause();
    clock.time(simulation);
    W4dManager::instance().setTime(world);
}

std::size_t entitiesNamed(const W4dEntity& root, const char* name)
{
    // Counts the root itself and then each child's whole subtree, so a sound is found however deep
    // it hangs.
    std::size_t count = root.name().text() == name ? 1 : 0;
    for (const W4dEntity* pChild = root.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        count += entitiesNamed(*pChild, name);
    return count;
}

std::string className(const VLLogMobileActor& actor)
{
    // Copied into a std::string so that the checks compare and print the text. This is the class
    // of the present body, which changes with the form.
    return std::string(actor.physicalData().name().c_str());
}
} // namespace

class TransformationTest : public MobileWorldTest
{
protected:
    void SetUp() override
    {
        MobileWorldTest::SetUp();
        // The effects are loaded on top of the fixture's models, before any change of form takes
        // place.
        W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/effects.enf").string()),
                                             true);
        // Times in the tests count from 10.0: a fade of 0.5 s started at once ends at 10.5.
        clocks(10.0, 10.0);
    }
};

TEST_F(TransformationTest, AChangeOfFormSwapsBodyAndClassAndAnUnknownClassChangesNothing)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 20.0f, 20.0f);
    // Set below the maximum, so that a swap which refilled the hit points would show.
    pGoblin->setHitPoints(20);
    const std::uint32_t id = pGoblin->clientData();
    const W4dEntity* pOld = pGoblin->pEntity();
    const std::int32_t maxHitPoints = pGoblin->maxHitPoints();

    // The error count belongs to a shared instance, so the check is on the difference and not on
    // the total.
    const std::uint32_t errors = BaseUserError::instance().recoverableErrorCount();
    // An unknown class name must be found out before anything is touched: the call reports one
    // recoverable error and the same body and class remain.
    EXPECT_FALSE(pGoblin->morphTo("no_such_class", 0.2, 0.5, true, true));
    EXPECT_EQ(BaseUserError::instance().recoverableErrorCount(), errors + 1);
    EXPECT_EQ(pGoblin->pEntity(), pOld);
    EXPECT_EQ(className(*pGoblin), "goblin");

    ASSERT_TRUE(pGoblin->morphTo("wolf", 0.2, 0.5, true, true));
    EXPECT_EQ(className(*pGoblin), "wolf");
    ASSERT_NE(pGoblin->pEntity(), pOld);
    EXPECT_EQ(pGoblin->pEntity()->name().text(), "wolf");
    EXPECT_EQ(pGoblin->clientData(), id);
    EXPECT_EQ(&pGoblin->navActor().entity(), pGoblin->pEntity()) << "a new navigation body";
    EXPECT_EQ(pGoblin->maxHitPoints(), maxHitPoints) << "the maximum is kept";
    EXPECT_EQ(pGoblin->hitPoints(), 20);
    ASSERT_TRUE(pGoblin->hasWeapons());
    // The weapons must follow to the new body, or they would go on pointing at an entity that is
    // about to go.
    EXPECT_EQ(pGoblin->weapon(0).entity(), pGoblin->pEntity());
    EXPECT_EQ(pOld->pParent(), pGoblin->pEntity()) << "the old body follows the new one until it goes";
    EXPECT_TRUE(pGoblin->isThinkDelayed());
    // The delay and the fade add up to 0.7 s, so thinking is held until 10.7, and 10.8 is just
    // past it.
    clocks(10.8, 10.8);
    EXPECT_FALSE(pGoblin->isThinkDelayed()) << "0.2 s delay and 0.5 s fade";
}

TEST_F(TransformationTest, ADeadActorChangesAtOnceAndAnInvisibleOneEndsVisible)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 20.0f, 20.0f);
    // Set directly in the implementation, so that no enchantment is involved and the visible end
    // comes from the change of form alone.
    pGoblin->mobileImpl().invisible_ = true;
    ASSERT_TRUE(pGoblin->morphTo("wolf", 0.2, 0.5, true, true));
    EXPECT_FALSE(pGoblin->isInvisible());
    EXPECT_TRUE(pGoblin->isThinkDelayed());

    VLLogMobileActor* pDead = makeMobile("goblin", 30.0f, 20.0f);
    // Dead by its hit points alone. The form can still change here, unlike that of the goblin in
    // the next test, whose body has gone to a corpse.
    pDead->setHitPoints(0, true);
    const std::size_t sounds = entitiesNamed(*pSceneRoot_, "morph_sound");
    ASSERT_EQ(sounds, 1u) << "the invisible goblin's";
    ASSERT_TRUE(pDead->morphTo("wolf", 0.2, 0.5, true, true));
    EXPECT_FALSE(pDead->isThinkDelayed()) << "no delay and no fade";
    EXPECT_TRUE(pDead->pEntity()->visible());
    // Its sound lives for the fade asked for all the same.
    ASSERT_EQ(entitiesNamed(*pSceneRoot_, "morph_sound"), sounds + 1);
    // The sounds began at 10.0 and live for the fade of 0.5 s, so both remain at 10.4 and both are
    // gone at 10.6. If the 0.2 s delay were added, they would last until 10.7 and fail the second
    // count.
    clocks(10.4, 10.4);
    // Entities that are due go only when the queue is updated; setting the clocks alone would not
    // change the count.
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(entitiesNamed(*pSceneRoot_, "morph_sound"), sounds + 1);
    clocks(10.6, 10.6);
    W4dDeletionQueue::instance().update();
    EXPECT_EQ(entitiesNamed(*pSceneRoot_, "morph_sound"), 0u) << "the invisible goblin's and the dead one's";
}

TEST_F(TransformationTest, AnActorWhoseBodyWentToItsCorpseKeepsItsForm)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 20.0f, 20.0f);
    // Damage equal to all its hit points kills the goblin the ordinary way, which hands its body
    // to a corpse.
    pGoblin->takeDamage(pGoblin->hitPoints(), RACE_2, false);
    ASSERT_TRUE(pGoblin->hasCorpse());
    VLLogCorpse& corpse = pGoblin->corpse();
    // After death the actor has an entity of its own, while its physical actor is held by the
    // corpse. Both addresses are kept to show that the refused morph replaced neither of them.
    W4dEntity* pEmpty = pGoblin->pEntity();
    const VLPhysActor* pBody = &pGoblin->physicalActor();
    ASSERT_TRUE(corpse.holdsPhysicalActor(pBody));
    // A morph received for the dead goblin: the corpse keeps the body it took.
    EXPECT_FALSE(pGoblin->morphTo("wolf", 0.2, 0.5, true, true));
    EXPECT_EQ(pGoblin->pEntity(), pEmpty);
    EXPECT_EQ(&pGoblin->physicalActor(), pBody);
    ASSERT_NE(corpse.classData(), nullptr);
    EXPECT_EQ(std::string(corpse.classData()->name().c_str()), "goblin");
}

TEST_F(TransformationTest, AShifterSwitchesByItsTargetsDistanceAndComesBackWithItsUpgrades)
{
    VLLogMobileActor* pShifter = makeMobile("shifter", 20.0f, 20.0f);
    ASSERT_TRUE(pShifter->canTransform());
    // Each ratio sets the other form against the present one: 60 to 40 gives 1.5 in strength, 3.5
    // to 2.0 gives 1.75 in speed.
    EXPECT_FLOAT_EQ(pShifter->transformationStrengthRatio(), 60.0f / 40.0f);
    EXPECT_FLOAT_EQ(pShifter->transformationSpeedRatio(), 3.5f / 2.0f);

    struct Case
    {
        float distance;
        bool switches;
    };
    // The switch is not a matter of a single limit: a target at 5 or at 12 brings it about, while
    // one at 8, in between, does not. Testing only two distances would miss that.
    for (const Case c : {Case{5.0f, true}, Case{8.0f, false}, Case{12.0f, true}})
    {
        VLLogMobileActor* pActor = makeMobile("shifter", 20.0f, 40.0f);
        VLLogMobileActor* pTarget = makeMobile("goblin", 20.0f + c.distance, 40.0f, RACE_2);
        // Busy attacking: the idle rule does not apply.
        pActor->attack(pTarget);
        pActor->setAggressionTarget(pTarget);
        // The qualified call asks the base class's own test, not an override in the mobile actor.
        ASSERT_FALSE(pActor->VLLogActor::isIdle());
        const double answer = pActor->autoTransform(0.5);
        EXPECT_EQ(pActor->isTransformed(), c.switches) << c.distance;
        // After this switch the call answers 0.25; without one it hands back the 0.5 it was given.
        EXPECT_DOUBLE_EQ(answer, c.switches ? 0.25 : 0.5) << c.distance;
        // Both go before the next case, which puts a new pair on the same row.
        delete pTarget;
        delete pActor;
    }

    // Told to move far, it flies off; idle with room for its walking form, it switches back.
    VLLogMobileActor* pTraveller = makeMobile("shifter", 2.0f, 2.0f);
    pTraveller->giveOrder(new VLLogMoveToOperation(pTraveller, MexPoint3d(2.0f, 18.0f, 0.0f), false, -1.0f), 0);
    EXPECT_DOUBLE_EQ(pTraveller->autoTransform(0.5), 0.25);
    EXPECT_TRUE(pTraveller->isTransformed()) << "20 away, faster in its other form";
    pTraveller->cancelOrders();
    ASSERT_TRUE(pTraveller->VLLogActor::isIdle());
    // The way back also hands back the 0.5 it was given, so the answer is no sign of whether the
    // form changed; isTransformed has to be asked.
    EXPECT_DOUBLE_EQ(pTraveller->autoTransform(0.5), 0.5);
    EXPECT_FALSE(pTraveller->isTransformed());
    EXPECT_EQ(className(*pTraveller), "shifter");

    // Upgraded before the switch: upgraded after it and after the way back.
    pShifter->applyUpgrade();
    ASSERT_EQ(className(*pShifter), "shifter_elder");
    pShifter->transform();
    EXPECT_TRUE(pShifter->isTransformed());
    EXPECT_EQ(className(*pShifter), "shifter_bat_elder");
    EXPECT_TRUE(pShifter->navActor().canFly());
    pShifter->revertTransformation();
    EXPECT_FALSE(pShifter->isTransformed());
    EXPECT_EQ(className(*pShifter), "shifter_elder");
}

TEST_F(TransformationTest, AWalkerFormSwitchedOnInFlightWaitsUntilTheFlierHasStopped)
{
    VLLogMobileActor* pShifter = makeMobile("shifter", 8.0f, 8.0f);
    pShifter->transform();
    ASSERT_TRUE(pShifter->isTransformed());
    NavMobileActor& body = pShifter->navActor();
    // The destination is 8.0 away and no navigation update runs in this test, so the flier counts
    // as moving until the destination is cancelled.
    body.setDestination(NavMobileActor::Destination(new NavExplicitDestination(&body, MexPoint3d(16.0f, 8.0f, 0.0f), 0)));
    ASSERT_TRUE(pShifter->isMoving());
    ASSERT_TRUE(body.canLandHere());
    // A moving flier does not change at once: the call holds a landing and leaves the switch
    // pending.
    pShifter->transformNow();
    ASSERT_TRUE(body.isMotionModeHeld()) << "a landing is held";
    EXPECT_TRUE(pShifter->isTransformed()) << "waiting, moving";
    // While the switch is pending, the automatic test changes nothing and answers 0.25.
    EXPECT_DOUBLE_EQ(pShifter->autoTransform(0.5), 0.25);
    EXPECT_TRUE(pShifter->isTransformed());
    body.cancelDestination();
    ASSERT_FALSE(pShifter->isMoving());
    // This call carries out the waiting switch, yet it answers false, so its result does not tell
    // that the form changed.
    EXPECT_FALSE(pShifter->finishPendingTransformation());
    EXPECT_FALSE(pShifter->isTransformed()) << "switched once stopped";
    EXPECT_EQ(className(*pShifter), "shifter");
}

TEST_F(TransformationTest, AMovingFlierOverGroundWhereItCannotLandDoesNotStartTheSwitch)
{
    VLLogMobileActor* pShifter = makeMobile("shifter", 8.0f, 8.0f);
    pShifter->transform();
    ASSERT_TRUE(pShifter->isTransformed());
    NavMobileActor& body = pShifter->navActor();
    body.setDestination(
        NavMobileActor::Destination(new NavExplicitDestination(&body, MexPoint3d(40.0f, 8.0f, 0.0f), 0)));
    // Three seconds on its way: in low flight over the grass.
    for (int i = 1; i <= 60; ++i)
    {
        clocks(10.0 + 0.05 * i, 10.0 + 0.05 * i);
        VLLogScenario::instance().navigation().update();
    }
    ASSERT_TRUE(pShifter->isMoving());
    ASSERT_NE(body.motionMode(), NavMotionMode::GROUND);
    // Another body under it: no room to land.
    VLLogMobileActor* pBelow = makeMobile("goblin", body.position().x(), body.position().y());
    ASSERT_FALSE(body.canLandHere());
    pShifter->transformNow();
    // The ask is dropped, not put off: no landing is held, and finishing finds nothing to do.
    EXPECT_FALSE(body.isMotionModeHeld()) << "no landing held";
    EXPECT_FALSE(pShifter->finishPendingTransformation());
    EXPECT_TRUE(pShifter->isTransformed());
    EXPECT_EQ(className(*pShifter), "shifter_bat");

    // The next ask, with the ground clear, holds the landing.
    delete pBelow;
    ASSERT_TRUE(body.canLandHere());
    // As the refused ask left nothing waiting, clearing the ground is not enough and the switch
    // has to be asked for again.
    pShifter->transformNow();
    EXPECT_TRUE(body.isMotionModeHeld());
    EXPECT_TRUE(pShifter->isTransformed()) << "waiting, moving";
}

TEST_F(TransformationTest, AFrozenActorMorphsWithoutFadesTheNewBodyShownAndTheOldHiddenAtOnce)
{
    // The same steps run twice, the unfrozen run being the control: there both bodies have a scale
    // plan and the old one is still visible.
    for (const bool frozen : {false, true})
    {
        VLLogMobileActor* pGoblin = makeMobile("goblin", 20.0f, 20.0f);
        pGoblin->setFrozen(frozen);
        W4dEntity* pOld = pGoblin->pEntity();
        ASSERT_TRUE(pGoblin->morphTo("wolf", 0.2, 0.5, true, true)) << frozen;
        W4dEntity* pNew = pGoblin->pEntity();
        EXPECT_TRUE(pNew->visible()) << frozen;
        EXPECT_EQ(pOld->visible(), !frozen) << frozen << ": the old body fades out or goes at once";
        EXPECT_EQ(pNew->entityPlan().hasScalePlan(), !frozen) << frozen;
        EXPECT_EQ(pOld->entityPlan().hasScalePlan(), !frozen) << frozen;
        // Freezing takes away the fades only. A dead actor, by contrast, has no think delay
        // either.
        EXPECT_TRUE(pGoblin->isThinkDelayed()) << frozen << ": the change still takes its time";
        pGoblin->setFrozen(false);
        delete pGoblin;
    }
}

TEST_F(TransformationTest, AMorphTakesTheTargetsFormAndWaitsForTheStareBeforeItEnds)
{
    VLLogMobileActor* pGoblin = makeMobile("goblin", 20.0f, 20.0f);
    VLLogMobileActor* pWolf = makeMobile("wolf", 25.0f, 20.0f);
    VLLogMobileActor* pBat = makeMobile("bat", 25.0f, 25.0f);
    const std::int32_t morph = spellIndex("morph");
    pGoblin->addEnchantment(new VLLogActorEnchantmentMorphI(morph, pWolf, pGoblin), true);
    EXPECT_EQ(className(*pGoblin), "wolf");
    // The list holds just this one enchantment, so the front is the morph. The pointer stays in
    // use through the second morph, because the first object is kept and takes on the new form.
    auto* pMorph = dynamic_cast<VLLogActorEnchantmentMorphI*>(pGoblin->enchantments()->list().front());
    ASSERT_NE(pMorph, nullptr);
    EXPECT_EQ(pMorph->ownClassName(), "goblin");
    const double firstEnd = pMorph->expiryTime();

    // A second morph changes the form and restarts the duration; one morph stays.
    clocks(15.0, 15.0);
    pGoblin->addEnchantment(new VLLogActorEnchantmentMorphI(morph, pBat, pGoblin), true);
    ASSERT_EQ(pGoblin->enchantments()->list().size(), 1u);
    EXPECT_EQ(className(*pGoblin), "bat");
    EXPECT_DOUBLE_EQ(pMorph->expiryTime(), firstEnd + 5.0);

    // Ending while stone: it waits for the stare.
    pGoblin->addEnchantment(new VLLogActorEnchantmentGorgonStareI(spellIndex("gorgon_stare"), pGoblin), true);
    // Far past the end of the morph. The goblin is still stone, so the update only marks the
    // expiry as pending and the form stays.
    clocks(200.0, 200.0);
    pGoblin->updateEnchantments();
    EXPECT_TRUE(pGoblin->hasEnchantment(VLLogEnchantmentCode::MORPH));
    EXPECT_TRUE(pMorph->expiryPending());
    pGoblin->removeEnchantment(VLLogEnchantmentCode::GORGON_STARE, true);
    // With the stare removed, the morph's own update completes the pending end and takes it off
    // the goblin. The pointer must not be used after this call.
    pMorph->update();
    EXPECT_FALSE(pGoblin->hasEnchantment(VLLogEnchantmentCode::MORPH));
    // Its own class was noted at the first morph, so it returns to goblin and not to the wolf it
    // was in between.
    EXPECT_EQ(className(*pGoblin), "goblin") << "back in its own form";
}

TEST_F(TransformationTest, ASavedMorphReadsBackItsFormsAndFlags)
{
    VLLogPersistence::instance();
    VLLogMobileActor* pGoblin = makeMobile("goblin", 20.0f, 20.0f);
    VLLogMobileActor* pBat = makeMobile("bat", 25.0f, 20.0f);
    pGoblin->addEnchantment(new VLLogActorEnchantmentMorphI(spellIndex("morph"), pBat, pGoblin), true);
    ASSERT_EQ(className(*pGoblin), "bat");
    const std::string bytes = acttest::saved(static_cast<const VLLogActor*>(pGoblin));
    // The original goes with its process before the load, so that it is not there beside the
    // goblin read back.
    deleteWithProcess(pGoblin);

    VLLogPersistence::instance().clearLoadRegistrations();
    VLLogActor* pRead = nullptr;
    ASSERT_EQ(acttest::load(bytes, pRead), "");
    // The physical side is fixed up before the logic side finishes, and the form and enchantment
    // are looked at only after both.
    VLPhysPersistence::instance().fixUp();
    VLLogPersistence::instance().finishLoad();
    ASSERT_NE(pRead, nullptr);
    ASSERT_TRUE(pRead->hasEnchantment(VLLogEnchantmentCode::MORPH));
    auto* pBack = dynamic_cast<VLLogActorEnchantmentMorphI*>(pRead->enchantments()->list().front());
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->ownClassName(), "goblin");
    EXPECT_EQ(pBack->targetModelName(), "bat");
    // The goblin returns in the bat's form, while the morph still knows the goblin class it has to
    // go back to.
    EXPECT_EQ(className(*dynamic_cast<VLLogMobileActor*>(pRead)), "bat");
    EXPECT_FALSE(pBack->targetIsLocalWizard());
    EXPECT_FALSE(pBack->expiryPending());
    // After a load the target can no longer be found through the morph; what remains of it is the
    // model name checked above.
    EXPECT_EQ(pBack->targetId(), 0u) << "the target's id is not saved";
    deleteWithProcess(pRead);
}
